/*
 * Paints one line's answer and turns a left click on a value into a call of the copy handler.
 * configure() supplies the line, the text and the baseline; painting, tooltip and accessible texts
 * all follow from them. A click doesn't start the flash by itself: whoever does the copying calls
 * flashCopied(), which sets the deadline that paintEvent() tests. Measuring uses the same fonts
 * and tabular layout as drawing, so the truncation test and the width asked for agree with what is
 * painted.
 */
#include "screen/ResultChip.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "screen/AppColors.h"
#include "screen/Contrast.h"
#include "screen/EditorFonts.h"
#include "screen/PlainText.h"
#include "screen/ResultChipAccessible.h"
#include "screen/ResultColumn.h"
#include "text/TabularLine.h"

namespace {

constexpr qreal errorSizeDecrease = 2;
constexpr qreal rightPadding = 6;
// Room left of the text for the hover pill's rounded end.
constexpr qreal pillLead = 8;
// The flash is redrawn a little after it ends, so the redraw never lands just before the deadline.
constexpr int redrawAfterCopiedMs = 950;

} // namespace

QColor ResultChip::errorColour() const
{
    return Contrast::readable(AppColors::errorRed().resolved(palette()), ResultColumn::bandColour(palette()));
}

ResultChip::ResultChip(QWidget* parent)
    : QWidget(parent)
{
    ResultChipAccessible::install();
    setToolTip(tr("Click to copy"));
}

void ResultChip::setFontSize(qreal fontSize)
{
    if (m_fontSize == fontSize)
        return;
    m_fontSize = fontSize;
    // The font size changes the text's width, and with it whether the tooltip must hold the whole
    // text.
    updateToolTip();
    update();
}

void ResultChip::configure(int index, const LineDisplay& display, qreal baseline)
{
    // ResultColumn::layout() configures each shown chip on every pass, so an unchanged chip stops
    // here without a repaint.
    if (index == m_index && display == m_display && baseline == m_baseline)
        return;
    if (index != m_index)
        m_copiedUntil = QDeadlineTimer(0); // the flash belonged to another line
    m_index = index;
    m_display = display;
    m_baseline = baseline;

    const bool isError = display.kind == LineDisplay::Kind::Error;
    setObjectName((isError ? QStringLiteral("error-") : QStringLiteral("result-")) + QString::number(index));
    setAccessibleName(display.text);
    setAccessibleDescription(isValue() ? tr("Copies the result") : QString());
    if (isValue())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // A value can turn into an error under a resting pointer, with no leave event to clear the
    // pill.
    if (!isValue())
        m_hovering = false;
    updateToolTip();
    update();
}

void ResultChip::updateToolTip()
{
    if (m_display.kind == LineDisplay::Kind::Error)
        setToolTip(PlainText::toolTip(m_display.text));
    else if (isTruncated())
        setToolTip(PlainText::toolTip(m_display.text + u'\n' + tr("Click to copy")));
    else
        setToolTip(tr("Click to copy"));
}

bool ResultChip::isTruncated() const
{
    // The room for the pill isn't counted: a chip 100 wide shows up to 94 of text whole, though
    // neededWidth() asks 108 for that text.
    return textWidth(m_display.text) > width() - rightPadding;
}

qreal ResultChip::textWidth(const QString& text) const
{
    if (m_display.kind == LineDisplay::Kind::Error)
        return QFontMetricsF(textFont()).horizontalAdvance(text);
    return TabularLine(text, textFont(), this).width();
}

void ResultChip::flashCopied()
{
    m_copiedUntil = QDeadlineTimer(copiedMs);
    update();
    // This only repaints, 50 ms after the 900 ms deadline. A second copy in between moves the
    // deadline, so the first timer's repaint still shows "Copied".
    QTimer::singleShot(redrawAfterCopiedMs, this, [this] { update(); });
}

bool ResultChip::isCopied() const
{
    return !m_copiedUntil.hasExpired();
}

bool ResultChip::press()
{
    // Without a value or a handler nothing is called and the answer is false.
    return isValue() && m_onCopy && m_onCopy(m_index);
}

QFont ResultChip::textFont() const
{
    return fontFor(m_display.kind, m_fontSize);
}

QFont ResultChip::fontFor(LineDisplay::Kind kind, qreal fontSize)
{
    if (kind == LineDisplay::Kind::Error)
        return EditorFonts::proportional(fontSize - errorSizeDecrease);
    return EditorFonts::proportional(fontSize, QFont::Medium);
}

qreal ResultChip::neededWidth(const LineDisplay& display, qreal fontSize)
{
    const QFont font = fontFor(display.kind, fontSize);
    // Answers are drawn with digits of one width, so they need that line's room, not the font's own advance.
    const qreal textWidth = display.kind == LineDisplay::Kind::Error
        ? QFontMetricsF(font).horizontalAdvance(display.text)
        : TabularLine(display.text, font).width();
    // Rounded up so that a fraction of a pixel can't get the text cut: an advance of 50.2 asks for
    // 51 + 6 + 8 = 65.
    return std::ceil(textWidth) + rightPadding + pillLead;
}

void ResultChip::setReachesIntoText(bool reaches)
{
    if (reaches == m_reachesIntoText)
        return;
    m_reachesIntoText = reaches;
    update();
}

void ResultChip::paintEvent(QPaintEvent*)
{
    const bool copied = isCopied();
    // The flash swaps the text only while painting; m_display stays as it is, so the tooltip and
    // the accessible name keep the answer.
    const QString text = copied ? tr("Copied") : m_display.text;
    const QFont font = textFont();
    QColor colour;
    if (m_display.kind == LineDisplay::Kind::Error) {
        colour = errorColour();
    } else {
        colour = palette().color(copied ? QPalette::PlaceholderText : QPalette::Text);
    }

    const QFontMetricsF metrics(font);
    // The text sits on the baseline of the line beside it, its right edge a little in from the chip's.
    const QRectF textRect(0, m_baseline - metrics.ascent(), width() - rightPadding, metrics.height());
    // Text wider than the chip is elided below, so the backdrop and the pill are sized to the room
    // there is.
    const qreal textWidth = std::min(textRect.width(), this->textWidth(text));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_reachesIntoText) {
        // The band's colour under the answer, fading in from the left so a line's end beneath it fades out.
        const qreal left = std::max<qreal>(0, textRect.right() - textWidth - pillLead);
        const QColor band = ResultColumn::bandColour(palette());
        QColor clear = band;
        clear.setAlpha(0);
        // In a chip 100 wide with text 60 wide, left is 94 - 60 - 8 = 26: the fade spans 26 to 34,
        // and the solid band runs from 34, where the text begins, to the chip's right edge.
        QLinearGradient fade(QPointF(left, 0), QPointF(left + pillLead, 0));
        fade.setColorAt(0, clear);
        fade.setColorAt(1, band);
        painter.fillRect(QRectF(left, 0, pillLead, height()), fade);
        painter.fillRect(QRectF(left + pillLead, 0, width() - left - pillLead, height()), band);
    }
    if (m_hovering || copied) {
        QColor pill = AppColors::appAccent().resolved(palette());
        pill.setAlphaF(copied ? 0.18f : 0.12f);
        // The 14 is pillLead plus rightPadding, so an unclamped pill ends at the chip's right
        // edge.
        const QRectF pillRect(std::max<qreal>(0, textRect.right() - textWidth - pillLead), textRect.top() - 2,
            textWidth + 14, metrics.height() + 4);
        constexpr qreal cornerRadius = 5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(pill);
        painter.drawRoundedRect(pillRect, cornerRadius, cornerRadius);
    }
    painter.setFont(font);
    painter.setPen(colour);
    if (m_display.kind == LineDisplay::Kind::Error) {
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
            metrics.elidedText(text, Qt::ElideRight, textRect.width()));
        return;
    }
    // Answers line up digit under digit down the column, whatever the font's own digits.
    const TabularLine line(TabularLine::elided(text, font, textRect.width(), this), font, this);
    // The line is right-aligned by hand, from the width left after eliding.
    line.draw(painter, QPointF(textRect.right() - line.width(), textRect.top()));
}

void ResultChip::enterEvent(QEnterEvent* event)
{
    m_hovering = isValue();
    update();
    QWidget::enterEvent(event);
}

void ResultChip::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void ResultChip::mousePressEvent(QMouseEvent* event)
{
    // The copy happens on the press. The event is accepted even when the handler copies nothing,
    // so a click on a value doesn't also reach the text.
    if (event->button() == Qt::LeftButton && isValue() && m_onCopy) {
        m_onCopy(m_index);
        event->accept();
        return;
    }
    // Ignored, the click reaches the text beneath as an ordinary click.
    QWidget::mousePressEvent(event);
}

void ResultChip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateToolTip(); // the width decides whether the text is cut short
}

void ResultChip::mouseReleaseEvent(QMouseEvent* event)
{
    // The press was taken by the chip, so its release stops here too; the text beneath would
    // otherwise get a release without its press.
    if (isValue() && m_onCopy) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
