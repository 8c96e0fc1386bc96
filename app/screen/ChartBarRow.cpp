/*
 * Draws one labelled amount as a bar and presents it to assistive technology as a single named
 * value. The bar's length comes from the amount's size relative to the chart's largest, times the
 * room left beside the share. A row at rest shows its final length; startFrom puts it back at an
 * earlier extent or makes it transparent, and later setProgress calls bring it to rest. The size
 * hint and the bar's position use the same font metrics, so they have to change together.
 */
#include "screen/ChartBarRow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "screen/ChartStyle.h"
#include "screen/WordElide.h"

namespace {

// A row is one element for assistive technology: its label as the name, its numbers as the value.
class ChartBarRowAccessible : public QAccessibleWidget {
public:
    explicit ChartBarRowAccessible(ChartBarRow* row)
        : QAccessibleWidget(row, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        auto* row = static_cast<ChartBarRow*>(widget());
        if (kind == QAccessible::Name)
            return QString::fromStdString(row->bar().label);
        if (kind == QAccessible::Value)
            return row->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* rowInterface(const QString& className, QObject* object)
{
    // Qt asks an installed factory about objects of other classes too; returning null leaves those
    // to the default handling.
    if (className == QLatin1String(ChartBarRow::staticMetaObject.className()) && object && object->isWidgetType())
        return new ChartBarRowAccessible(static_cast<ChartBarRow*>(object));
    return nullptr;
}

void installAccessible()
{
    // The static initialiser runs once per process, so creating many rows still installs a single
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(rowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

ChartBarRow::ChartBarRow(SectionChart::Bar bar, double maxAbs, std::optional<QString> share, QWidget* parent)
    : QWidget(parent)
    , m_bar(std::move(bar))
    , m_maxAbs(maxAbs)
    , m_share(std::move(share))
{
    installAccessible();
    setObjectName(QStringLiteral("chart-bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(ChartStyle::callout());
}

QString ChartBarRow::accessibleValue() const
{
    QStringList parts;
    if (!m_bar.shown.empty())
        parts.append(QString::fromStdString(m_bar.shown));
    if (m_share && !m_share->isEmpty())
        parts.append(*m_share);
    return parts.join(QStringLiteral(", "));
}

qreal ChartBarRow::barWidth(double value, double maxAbs, qreal available)
{
    if (maxAbs <= 0)
        return minimumBarWidth;
    // The sign is dropped here: -50 against a largest of 200 in 300 of room gives 75, and 0 gives
    // the minimum of 2.
    return std::max(minimumBarWidth, std::abs(value) * available / maxAbs);
}

qreal ChartBarRow::availableWidth() const
{
    return std::max(0.0, width() - (m_share ? shareGap + shareWidth : 0.0));
}

qreal ChartBarRow::extent() const
{
    return m_maxAbs > 0 ? std::abs(m_bar.value) / m_maxAbs : 0.0;
}

qreal ChartBarRow::currentExtent() const
{
    if (!m_startExtent)
        return extent();
    // Starting at 0.2 and belonging at 0.6, the bar stands at 0.4 when progress is 0.5.
    return *m_startExtent + (extent() - *m_startExtent) * m_progress;
}

QRectF ChartBarRow::barRect() const
{
    const qreal available = availableWidth();
    // A started row works in extents rather than pixels, so a resize during the movement rescales
    // the bar.
    const qreal length = m_startExtent ? std::max(minimumBarWidth, currentExtent() * available)
                                       : barWidth(m_bar.value, m_maxAbs, available);
    const qreal lineHeight = QFontMetricsF(font()).height();
    const qreal secondLine = std::max(barHeight, QFontMetricsF(ChartStyle::caption()).height());
    // The bar is centred in the second line, which is as high as the share's caption text when
    // that is taller than the bar.
    const qreal top = lineHeight + lineGap + (secondLine - barHeight) / 2;
    return {0, top, length, barHeight};
}

void ChartBarRow::startFrom(std::optional<qreal> extent)
{
    m_startExtent = extent;
    // With no earlier extent the bar has its full length from the start, and just the opacity
    // changes.
    m_fadesIn = !extent;
    m_progress = 0;
    update();
}

void ChartBarRow::setProgress(qreal progress)
{
    m_progress = progress;
    update();
}

QSize ChartBarRow::sizeHint() const
{
    const qreal lineHeight = QFontMetricsF(font()).height();
    const qreal secondLine = std::max(barHeight, QFontMetricsF(ChartStyle::caption()).height());
    return {200, int(std::ceil(lineHeight + lineGap + secondLine))};
}

QSize ChartBarRow::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}

void ChartBarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Progress is stored unclamped, so a value past 1 moves the bar beyond its place, but opacity
    // must stay within 0 to 1.
    if (m_fadesIn)
        painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
    const QFontMetricsF metrics(font());
    const QColor text = palette().color(QPalette::WindowText);
    const QColor secondary = ChartStyle::secondary(palette());

    // First line: the value keeps its room, the label gives way. Both are painted as plain text.
    const QString shown = QString::fromStdString(m_bar.shown);
    const qreal shownWidth = metrics.horizontalAdvance(shown);
    const qreal labelRoom = std::max(0.0, width() - shownWidth - 8);
    const QString label = WordElide::elided(QString::fromStdString(m_bar.label), metrics, labelRoom);
    const QRectF firstLine(0, 0, width(), metrics.height());
    painter.setPen(text);
    painter.drawText(firstLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    painter.drawText(firstLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    const QRectF bar = barRect();
    QColor fill = ChartStyle::accent(palette());
    // The bar's length ignores the sign; the paler fill tells a negative amount apart.
    if (m_bar.value < 0)
        fill.setAlphaF(float(negativeOpacity));
    QPainterPath path;
    // Each radius is at most half of its side, so a bar at the minimum width of 2 gets a
    // horizontal radius of 1.
    path.addRoundedRect(bar, std::min(4.0, bar.width() / 2), std::min(4.0, bar.height() / 2));
    painter.fillPath(path, fill);

    if (m_share) {
        painter.setFont(ChartStyle::caption());
        painter.setPen(secondary);
        const QRectF box(width() - shareWidth, bar.center().y() - metrics.height() / 2, shareWidth, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *m_share);
    }
}
