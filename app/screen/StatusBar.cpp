/*
 * Shows one status line with its marks on the left and a hint on the right, and shortens them to
 * the width at hand. setLine and setHint store the whole texts and colour the labels, then
 * fitTexts decides what the labels display; it runs again on a resize or show, working from the
 * stored texts rather than from the labels. Each mark is a pair of widgets, an icon and a busy
 * indicator, of which showMark shows at most one. A palette change sends the stored line and hint
 * through the setters again, because the labels hold colours already resolved.
 */
#include "screen/StatusBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

#include "screen/AppColors.h"
#include "screen/BusyIndicator.h"
#include "screen/PlainText.h"
#include "screen/SymbolIcon.h"
#include "screen/TextStyle.h"
#include "screen/WordElide.h"

namespace {

QColor commentGrey(const QPalette& palette)
{
    return AppColors::commentGrey().resolved(palette);
}

// Ignores the palette, but keeps the signature of commentGrey so that an icon can be given either
// function.
QColor failureRed(const QPalette&)
{
    return QColor(215, 58, 50);
}

QString symbolFor(StatusLine::Mark mark)
{
    switch (mark) {
    case StatusLine::Mark::Warning:
        return QStringLiteral("exclamationmark.triangle");
    case StatusLine::Mark::Done:
        return QStringLiteral("checkmark.circle");
    case StatusLine::Mark::Offline:
        return QStringLiteral("wifi.slash");
    // Neither has a symbol: a busy mark is drawn by the indicator, and no mark leaves both widgets
    // hidden.
    case StatusLine::Mark::None:
    case StatusLine::Mark::Busy:
        break;
    }
    return {};
}

bool isFailure(StatusLine::Kind kind)
{
    return kind == StatusLine::Kind::EngineFailed || kind == StatusLine::Kind::SaveFailed;
}

QLabel* captionLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Notices and dates come from feeds and the network: shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::caption());
    // The bar shortens its texts itself; a label never holds the window wider.
    label->setMinimumWidth(1);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // Over the notebook's background, Qt draws children's text in the Text role rather than WindowText.
    palette.setColor(widget->foregroundRole(), color);
    widget->setPalette(palette);
}

} // namespace

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent)
    , m_leading(makeMark())
    , m_text(captionLabel(this))
    , m_trailing(makeMark())
    , m_hint(captionLabel(this))
{
    setObjectName(QStringLiteral("status-bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(insetX, insetY, insetX, insetY);
    layout->setSpacing(spacing);
    // The icon and the indicator of a mark are neighbours in the layout, where a hidden widget
    // takes no room, so whichever is shown stands in the same place.
    for (QWidget* widget : {static_cast<QWidget*>(m_leading.icon), static_cast<QWidget*>(m_leading.busy)})
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
    for (QWidget* widget : {static_cast<QWidget*>(m_trailing.icon), static_cast<QWidget*>(m_trailing.busy)})
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(m_hint, 0, Qt::AlignVCenter);
    // The bar keeps one height whatever it shows, so the editor above never jumps.
    setFixedHeight(std::max(QFontMetrics(TextStyle::caption()).height(), markSize) + 2 * insetY);
    setLine({});
}

// Called while the constructor is still initialising members, so it may use only the QWidget base
// and constants.
StatusBar::MarkView StatusBar::makeMark()
{
    MarkView mark {new SymbolIcon(QString(), markSize, commentGrey, this), new BusyIndicator(markSize, this)};
    mark.icon->hide();
    mark.busy->hide();
    return mark;
}

void StatusBar::setLine(const StatusLine& line)
{
    m_line = line;
    const bool failure = isFailure(line.kind);
    m_text->setAccessibleName(line.text);
    m_text->setVisible(!line.text.isEmpty());
    // Kinds other than these two clear the name, so none is left over from an earlier line.
    m_text->setObjectName(line.kind == StatusLine::Kind::Notice ? QStringLiteral("rates-notice")
            : line.kind == StatusLine::Kind::RatesDate          ? QStringLiteral("rates-date")
                                                                : QString());
    setTextColor(m_text, failure ? failureRed(palette()) : commentGrey(palette()));
    m_text->setToolTip(line.kind == StatusLine::Kind::SaveFailed ? PlainText::toolTip(line.toolTip) : QString());
    m_leading.icon->setColor(failure ? failureRed : commentGrey);
    setTextColor(m_leading.busy, commentGrey(palette()));
    setTextColor(m_trailing.busy, commentGrey(palette()));
    // The marks must be set before fitTexts, which takes the room of the visible ones off the
    // width. An empty tooltip replaces the one an earlier line left.
    showMark(m_leading, line.leading, line.kind == StatusLine::Kind::SaveFailed ? line.toolTip : QString());
    showMark(m_trailing, line.trailing, line.trailing == StatusLine::Mark::Offline ? line.toolTip : QString());
    fitTexts();
}

void StatusBar::setHint(const QString& hint)
{
    m_hintText = hint;
    m_hint->setAccessibleName(hint);
    setTextColor(m_hint, commentGrey(palette()));
    fitTexts();
}

void StatusBar::fitTexts()
{
    if (!isVisible()) {
        // Not laid out yet: the whole texts, shortened once the bar has its width.
        m_text->setText(m_line.text);
        m_hint->setText(m_hintText);
        m_hint->setVisible(!m_hintText.isEmpty());
        return;
    }
    const QFontMetricsF metrics(m_text->font());
    qreal room = width() - 2 * insetX;
    for (const MarkView& mark : {m_leading, m_trailing}) {
        if (mark.icon->isVisibleTo(this) || mark.busy->isVisibleTo(this))
            room -= markSize + spacing;
    }
    const QString text = m_line.text;
    // The gap to the hint is counted with the text, so an empty text costs the hint nothing.
    const qreal textWidth = text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(text)) + spacing;
    const qreal hintWidth = std::ceil(QFontMetricsF(m_hint->font()).horizontalAdvance(m_hintText));
    // In a bar 400 wide with one mark the room is 400 - 48 - 21 = 331: a text 200 wide takes 208,
    // which leaves space for a hint of up to 123.
    const bool hintFits = textWidth + hintWidth <= room;
    m_hint->setText(hintFits ? m_hintText : QString());
    m_hint->setVisible(hintFits && !m_hintText.isEmpty());
    // When the hint fits, the text fits whole as well, so the text is cut only after the hint has
    // gone.
    m_text->setText(WordElide::elided(text, metrics, std::max<qreal>(0, room - spacing)));
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTexts();
}

void StatusBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A line set while hidden holds its whole text, and the resize event of a first show comes before it is visible.
    fitTexts();
}

void StatusBar::showMark(MarkView mark, StatusLine::Mark kind, const QString& toolTip)
{
    mark.busy->setVisible(kind == StatusLine::Mark::Busy);
    const QString symbol = symbolFor(kind);
    mark.icon->setSymbol(symbol);
    mark.icon->setVisible(!symbol.isEmpty());
    mark.icon->setToolTip(PlainText::toolTip(toolTip));
}

QString StatusBar::symbolOf(const MarkView& mark)
{
    // Asks whether the icon itself was hidden, so the answer holds even while the window is not
    // shown.
    return mark.icon->isVisibleTo(mark.icon->parentWidget()) ? mark.icon->symbol() : QString();
}

QString StatusBar::leadingSymbol() const
{
    return symbolOf(m_leading);
}

QString StatusBar::trailingSymbol() const
{
    return symbolOf(m_trailing);
}

bool StatusBar::isBusy() const
{
    return m_leading.busy->isVisibleTo(this) || m_trailing.busy->isVisibleTo(this);
}

QString StatusBar::trailingToolTip() const
{
    return m_trailing.icon->toolTip();
}

void StatusBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The greys differ between light and dark.
    if (event->type() == QEvent::PaletteChange) {
        setLine(m_line);
        setHint(m_hintText);
    }
}

void StatusBar::paintEvent(QPaintEvent*)
{
    // The window's own colour, under a hairline that sets it off from the notebook.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor line = palette().color(QPalette::WindowText);
    // A faint tint of the text colour contrasts with a light or a dark window alike; it is drawn
    // after the fill, which would cover it.
    line.setAlphaF(0.12f);
    painter.fillRect(QRect(0, 0, width(), 1), line);
}
