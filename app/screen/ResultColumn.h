#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>

#include <utility>

#include "store/LineDisplay.h"

class CalcTextView;
class QPainter;
class QPalette;
class ResultChip;

// The band on the right of the editor's text in which each line's answer stands level with the line. Chips are
// made only for the lines in view and handed on to other lines as the text scrolls, so a notebook of any length
// costs the same few widgets.
class ResultColumn : public QObject {
    Q_OBJECT

public:
    static constexpr qreal chipGap = 16; // between the text column and the chips
    static constexpr qreal bandGap = 8; // between the text column and the band
    static constexpr qreal rightMargin = 24;
    static constexpr qreal minimumRightMargin = 4;
    static constexpr qreal minimumChipWidth = 60;
    static constexpr qreal minimumChipHeight = 18;

    explicit ResultColumn(CalcTextView* view);

    const QList<LineDisplay>& results() const { return m_results; }
    // Answers whether the rows differ from those shown.
    bool setResults(const QList<LineDisplay>& results);
    // Hands the rows over and holds none until the next setResults, which must come before the next layout.
    QList<LineDisplay> takeResults() { return std::exchange(m_results, {}); }

    void layout();
    bool copy(int line);
    void paintBand(QPainter& painter, const QRect& exposed) const;

    ResultChip* chipForLine(int line) const { return m_byLine.value(line); }
    // The chips shown beside the lines in view, in line order.
    QList<ResultChip*> shownChips() const;
    const QList<ResultChip*>& chips() const { return m_chips; }

    // Where a chip `needed` wide stands beside a line whose visual rows are `rows` (each as wide as its text):
    // in the column beside the first row when it fits; else reaching left into the room after a row's text, the
    // first row's if it has it; else beside the first row, over the end of its text when `overText` allows, never
    // left of `leftmost`.
    enum class OverText { Never, AsLastResort };
    struct Place {
        QRectF frame;
        int row = 0;
    };
    static Place placeChip(const QList<QRectF>& rows, qreal columnX, qreal columnWidth, qreal needed, qreal leftmost,
        OverText overText = OverText::AsLastResort);

    // Left edges in viewport coordinates for a view `width` wide, before any horizontal scrolling.
    static qreal chipX(qreal width);
    static qreal chipWidth(qreal width);
    static qreal bandX(qreal width);
    // The band's opaque colour over the editor's background.
    static QColor bandColour(const QPalette& palette);

signals:
    void laidOut();

private:
    ResultChip* makeChip();

    CalcTextView* m_view;
    QList<LineDisplay> m_results;
    QList<ResultChip*> m_chips;
    QHash<int, ResultChip*> m_byLine;
};
