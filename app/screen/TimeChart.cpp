#include "screen/TimeChart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "screen/ChartNumbers.h"
#include "screen/ChartStyle.h"

namespace {

constexpr int maxAmountTicks = 5;
// Room each period label gets at least, so that they never run into each other.
constexpr qreal periodTickSpacing = 56;
constexpr qreal labelGap = 6;
constexpr qreal lineWidth = 2;
constexpr qreal areaOpacity = 0.12;
constexpr qreal ruleOpacity = 0.4;
constexpr qreal pointDiameter = 8;

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

TimeChart::TimeChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("time-chart"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(ChartStyle::caption());
}

void TimeChart::setSeries(const LineSeries& series)
{
    if (series == m_series)
        return;
    m_series = series;
    layOut();
    m_base = QPixmap();
    update();
}

void TimeChart::setHovered(std::optional<int> hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
    emit hoveredChanged();
}

QString TimeChart::xTitle() const
{
    return m_series.step == "year" ? tr("Years") : tr("Months");
}

QRectF TimeChart::plotRect() const
{
    return m_plot;
}

int TimeChart::indexAt(qreal x) const
{
    if (lastIndex() < 1 || m_plot.width() <= 0)
        return std::max(0, lastIndex());
    return std::clamp(qRound((x - m_plot.left()) / m_plot.width() * lastIndex()), 0, lastIndex());
}

QPointF TimeChart::pointAt(int index) const
{
    const double value = index >= 0 && index <= lastIndex() ? m_series.values[size_t(index)] : 0.0;
    return {xAt(index), yAt(value)};
}

qreal TimeChart::xAt(double index) const
{
    return m_plot.left() + m_plot.width() * index / std::max(1, lastIndex());
}

qreal TimeChart::yAt(double value) const
{
    return m_plot.bottom() - (value - m_amounts.low) / (m_amounts.high - m_amounts.low) * m_plot.height();
}

QSize TimeChart::sizeHint() const
{
    return {320, chartHeight};
}

QSize TimeChart::minimumSizeHint() const
{
    return {120, chartHeight};
}

void TimeChart::layOut()
{
    m_amountLabels.clear();
    if (m_series.values.size() < 2) {
        m_plot = rect();
        return;
    }
    const auto [least, most] = std::minmax_element(m_series.values.begin(), m_series.values.end());
    // The area stands on the zero line, so zero is always on the axis.
    m_amounts = ChartAxis::covering(std::min(0.0, *least), std::max(0.0, *most), maxAmountTicks);
    const QFontMetricsF metrics(font());
    qreal labelWidth = 0;
    for (double tick : m_amounts.ticks) {
        m_amountLabels.append(ChartNumbers::current().compact(tick));
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(m_amountLabels.back()));
    }
    const qreal lineHeight = metrics.height();
    // Half a line above for the top label; below, a row of period labels and the axis title.
    const qreal top = std::ceil(lineHeight / 2);
    const qreal bottom = height() - 2 * (lineHeight + labelGap / 2);
    const qreal right = width() - labelWidth - labelGap;
    m_plot = QRectF(lineWidth / 2, top, std::max(1.0, right - lineWidth / 2), std::max(1.0, bottom - top));
    m_periods = ChartAxis::indices(lastIndex(), std::max(2, int(m_plot.width() / periodTickSpacing)));
}

void TimeChart::paintBase()
{
    const qreal ratio = devicePixelRatioF();
    m_base = QPixmap(size() * ratio);
    m_base.setDevicePixelRatio(ratio);
    m_base.fill(Qt::transparent);
    QPainter painter(&m_base);
    painter.setFont(font());
    const QColor secondary = ChartStyle::secondary(palette());
    const QColor grid = faded(secondary, 0.3);
    const QColor accent = ChartStyle::accent(palette());
    const QFontMetricsF metrics(font());
    const auto& numbers = ChartNumbers::current();

    // Grid lines sit on pixel centres so that they stay one pixel wide.
    auto crisp = [ratio](qreal at) { return (std::floor(at * ratio) + 0.5) / ratio; };
    for (size_t i = 0; i < m_amounts.ticks.size(); ++i) {
        const qreal y = crisp(yAt(m_amounts.ticks[i]));
        painter.setPen(QPen(grid, 1 / ratio));
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
        painter.setPen(secondary);
        const QRectF label(m_plot.right() + labelGap, y - metrics.height() / 2, width(), metrics.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, m_amountLabels[qsizetype(i)]);
    }
    const qreal labelTop = m_plot.bottom() + labelGap / 2;
    for (double tick : m_periods.ticks) {
        const qreal x = crisp(xAt(tick));
        painter.setPen(QPen(grid, 1 / ratio, Qt::DashLine));
        painter.drawLine(QPointF(x, m_plot.top()), QPointF(x, m_plot.bottom()));
        painter.setPen(secondary);
        const QString label = numbers.whole(tick);
        const qreal labelWidth = metrics.horizontalAdvance(label);
        const qreal left = std::clamp(x - labelWidth / 2, 0.0, std::max(0.0, width() - labelWidth));
        painter.drawText(QRectF(left, labelTop, labelWidth, metrics.height()), Qt::AlignCenter, label);
    }
    painter.drawText(
        QRectF(m_plot.left(), labelTop + metrics.height() + labelGap / 2, m_plot.width(), metrics.height()),
        Qt::AlignCenter, xTitle());

    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    for (int index = 0; index <= lastIndex(); ++index) {
        const QPointF point(xAt(index), yAt(m_series.values[size_t(index)]));
        if (index == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    QPainterPath area = line;
    const qreal zero = yAt(0);
    area.lineTo(xAt(lastIndex()), zero);
    area.lineTo(xAt(0), zero);
    area.closeSubpath();
    painter.fillPath(area, faded(accent, areaOpacity));
    painter.setPen(QPen(accent, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
}

void TimeChart::paintEvent(QPaintEvent*)
{
    if (m_series.values.size() < 2)
        return;
    if (m_base.isNull() || m_base.deviceIndependentSize() != QSizeF(size()))
        paintBase();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_base);
    if (!m_hovered || *m_hovered < 0 || *m_hovered > lastIndex())
        return;
    const QPointF point = pointAt(*m_hovered);
    painter.setPen(QPen(faded(ChartStyle::secondary(palette()), ruleOpacity), 1));
    painter.drawLine(QPointF(point.x(), m_plot.top()), QPointF(point.x(), m_plot.bottom()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ChartStyle::accent(palette()));
    painter.drawEllipse(point, pointDiameter / 2, pointDiameter / 2);
}

void TimeChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
    m_base = QPixmap();
}

void TimeChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange) {
        layOut();
        m_base = QPixmap();
        update();
    }
}

void TimeChart::mouseMoveEvent(QMouseEvent* event)
{
    if (m_series.values.size() >= 2)
        setHovered(indexAt(event->position().x()));
    QWidget::mouseMoveEvent(event);
}

void TimeChart::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}
