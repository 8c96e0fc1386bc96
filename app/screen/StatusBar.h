#pragma once

#include <QWidget>

#include "screen/StatusLine.h"

class BusyIndicator;
class QLabel;
class SymbolIcon;

// The strip under the notebook: what the engine, the store and the rates have to say on the left (a StatusLine),
// the editor's hint on the right. In a narrow window the hint gives way first, then the left text is shortened
// at a word; screen readers always get the whole texts.
class StatusBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int insetX = 24;
    static constexpr int insetY = 6;
    static constexpr int spacing = 8;
    static constexpr int markSize = 13;

    explicit StatusBar(QWidget* parent = nullptr);

    const StatusLine& line() const { return m_line; }
    void setLine(const StatusLine& line);
    void setHint(const QString& hint);

    // The parts as shown, for tests and accessibility checks.
    QLabel* textLabel() const { return m_text; }
    QLabel* hintLabel() const { return m_hint; }
    // The symbol of the mark before or after the text; empty when that mark is hidden or busy.
    QString leadingSymbol() const;
    QString trailingSymbol() const;
    bool isBusy() const;
    QString trailingToolTip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct MarkView {
        SymbolIcon* icon;
        BusyIndicator* busy;
    };

    MarkView makeMark();
    void showMark(MarkView mark, StatusLine::Mark kind, const QString& toolTip);
    static QString symbolOf(const MarkView& mark);
    // Fits the two texts into the bar's width: the left one first, cut at a word when it must be, and the hint
    // only when it fits whole beside it.
    void fitTexts();

    StatusLine m_line;
    QString m_hintText;
    MarkView m_leading;
    QLabel* m_text;
    MarkView m_trailing;
    QLabel* m_hint;
};
