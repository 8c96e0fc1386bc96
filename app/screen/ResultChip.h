#pragma once

#include <functional>

#include <QDeadlineTimer>
#include <QWidget>

#include "store/LineDisplay.h"

// One line's answer in the result column: a value, an error message in red, or nothing. A click on a value asks
// the editor to copy it and then shows "Copied" for a moment; a click anywhere else goes on to the text beneath.
class ResultChip : public QWidget {
    Q_OBJECT

public:
    // Asks the editor to copy the line's answer; answers whether something was copied.
    using CopyHandler = std::function<bool(int line)>;

    static constexpr int copiedMs = 900;

    explicit ResultChip(QWidget* parent = nullptr);

    void setOnCopy(CopyHandler onCopy) { m_onCopy = std::move(onCopy); }

    int index() const { return m_index; }
    const LineDisplay& display() const { return m_display; }
    // From the top of the line to the baseline of its first glyph.
    qreal baseline() const { return m_baseline; }

    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal fontSize);

    // Shows `display` for line `index`; nothing happens when all three are what the chip already shows.
    void configure(int index, const LineDisplay& display, qreal baseline);

    void flashCopied();
    bool isCopied() const;
    bool isHovering() const { return m_hovering; }

    // What a click on a value does, also reachable without a mouse; false on anything but a value.
    bool press();

    // The font and colour a row is drawn in.
    QFont textFont() const;
    static QFont fontFor(LineDisplay::Kind kind, qreal fontSize);
    // The width a chip needs to show `display` whole at `fontSize`.
    static qreal neededWidth(const LineDisplay& display, qreal fontSize);
    // Set while the chip reaches left of the result band, over its line's room: it then lays the band's colour
    // under its answer, so neither the band's edge nor the line's end runs through it.
    void setReachesIntoText(bool reaches);
    bool reachesIntoText() const { return m_reachesIntoText; }
    // Whether the row's text is cut short by the chip's width; its tooltip then holds the whole text.
    bool isTruncated() const;
    // How wide `text` is drawn: an answer's digits each take the room of the widest digit.
    qreal textWidth(const QString& text) const;

    // The colour of error text: the platform's red, darkened or lightened as far as the result band beneath needs
    // for small text to stay readable.
    QColor errorColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isValue() const { return m_display.kind == LineDisplay::Kind::Value; }
    void updateToolTip();

    CopyHandler m_onCopy;
    qreal m_fontSize = 14;
    int m_index = 0;
    LineDisplay m_display;
    qreal m_baseline = 14;
    bool m_hovering = false;
    bool m_reachesIntoText = false;
    QDeadlineTimer m_copiedUntil {0};
};
