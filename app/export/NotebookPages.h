#pragma once

#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookOutput.h"

#include <QColor>
#include <QPageSize>
#include <QPointF>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QLocale;
class QPagedPaintDevice;
class QPainter;
class QTextLayout;

// A notebook with its answers laid out on pages: the title, then each line as a block of wrapped text, a result
// right-aligned in a column of its own beside a calculation. The PDF and the printer both paint these pages, so
// what is printed is what is exported.
//
// Measures are points, with the origin at a page's top-left corner and y growing downward. Text is measured at
// 72 dots per inch without hinting, so the layout is the same on every device it is painted on.
class NotebookPages {
public:
    // The resolution at which a device unit is a point.
    static constexpr int pointsPerInch = 72;
    static constexpr qreal margin = 54;
    // Share of the content width left to a calculation that has a result beside it.
    static constexpr qreal textColumnShare = 0.6;
    static constexpr qreal columnGap = 12;
    // Space below each kind of block; a blank line draws nothing and moves down by blankLineAdvance.
    static constexpr qreal titleSpacing = 14;
    static constexpr qreal headingSpacing = 6;
    static constexpr qreal lineSpacing = 5;
    static constexpr qreal blankLineAdvance = 10;

    // Letter where the locale measures in US units, A4 everywhere else.
    static QPageSize pageSize(const QLocale& locale);

    // `lines` is the notebook text split at "\n"; lines and outputs are paired by position, as far as both reach.
    NotebookPages(const QString& title, const std::vector<std::string>& lines, const OutputLines& outputs,
        const ResultFormatter& formatter, const QPageSize& pageSize);
    ~NotebookPages();
    NotebookPages(NotebookPages&&) noexcept;
    NotebookPages& operator=(NotebookPages&&) noexcept;

    const QPageSize& pageSize() const { return m_pageSize; }
    qsizetype pageCount() const { return qsizetype(m_pages.size()); }

    // Paints every page with `painter`, open on `device`, at `scale` device units per point, turning to a new
    // device page between them. False when the device could not turn a page.
    bool paint(QPainter& painter, QPagedPaintDevice& device, qreal scale) const;

private:
    // One block of text, drawn at `origin` and cut off below `height` (and beside `width`) when it is taller.
    struct Block {
        QPointF origin;
        qreal width = 0;
        qreal height = 0;
        bool clips = false;
        QColor colour;
        std::unique_ptr<QTextLayout> text;
    };
    using Page = std::vector<Block>;
    struct Style;
    struct Styles;

    // Each line first becomes a row of blocks side by side, measured; then the rows are put on pages.
    enum class Keep { Alone, WithNext };
    struct Row {
        std::vector<Block> blocks;
        qreal height = 0; // at most a page's content height
        qreal spacing = 0;
        Keep keep = Keep::Alone; // a heading keeps with the line below it
        bool draws = true; // a blank line moves down only
    };

    // `text` wrapped within `width`, between words where it can and anywhere in a word too long for the column.
    static Block makeBlock(const QString& text, const Style& style, qreal x, qreal width);
    // `blocks` side by side, as tall as the tallest of them up to a page's content height, cut off below that.
    Row makeRow(std::vector<Block> blocks, qreal spacing, Keep keep) const;
    std::vector<Row> makeRows(const QString& title, const std::vector<std::string>& lines, const OutputLines& outputs,
        const ResultFormatter& formatter) const;
    // Where the rows from `first` end when laid from `top` on: a heading is taken together with the headings
    // after it and the first line below them, so that none ends a page with its lines on the next.
    static qreal keptTogetherBottom(const std::vector<Row>& rows, size_t first, qreal top);
    void putOnPages(std::vector<Row> rows);
    void paintPage(QPainter& painter, const Page& page) const;

    QPageSize m_pageSize;
    std::vector<Page> m_pages;
};
