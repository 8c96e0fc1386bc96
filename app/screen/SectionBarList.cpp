/*
 * Draws a chart's amounts as a column of rows and moves them to new lengths with one shared
 * animation. A changed chart discards the old rows and builds new ones, carrying over only where
 * the bar of each line stood. The animation then runs from 0 to 1 through a spring curve and hands
 * the same progress to each row, so the bars move in step.
 */
#include "screen/SectionBarList.h"

#include <QEasingCurve>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "screen/ChartBarRow.h"
#include "screen/ChartNumbers.h"

namespace {

// A spring with a response of 0.5 s and a damping fraction of 0.85, over the animation's duration: it settles
// within a fraction of a percent of its target by the end, overshooting it a little on the way.
qreal spring(qreal progress)
{
    // The formula below gives about 1.003 at 600 ms, so the end is pinned to 1 for the bars to
    // stop exactly at their lengths.
    if (progress >= 1)
        return 1;
    constexpr double response = 0.5;
    constexpr double damping = 0.85;
    const double seconds = progress * SectionBarList::springDurationMs / 1000.0;
    const double natural = 2 * std::numbers::pi / response;
    const double decay = damping * natural;
    const double damped = natural * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

} // namespace

SectionBarList::SectionBarList(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(rowSpacing);
    QEasingCurve curve;
    curve.setCustomType(spring);
    m_spring.setEasingCurve(curve);
    m_spring.setDuration(springDurationMs);
    m_spring.setStartValue(0.0);
    m_spring.setEndValue(1.0);
    connect(&m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        for (ChartBarRow* row : std::as_const(m_rows))
            row->setProgress(value.toReal());
    });
}

bool SectionBarList::showsShares(const SectionChart& chart)
{
    if (!chart.hasTotal)
        return false;
    double sum = 0;
    for (const auto& bar : chart.bars) {
        // One negative amount rules out shares: 30 and -10 add up to 20, and the 30 would count as
        // 150 percent.
        if (bar.value < 0)
            return false;
        sum += bar.value;
    }
    return sum > 0;
}

void SectionBarList::setChart(const SectionChart& chart, Motion motion)
{
    if (chart == m_chart)
        return;
    // A spring still running would go on setting the progress of the new rows, even after an
    // immediate change.
    m_spring.stop();
    // Where each line's bar stands now, so that its new bar grows or shrinks from there.
    std::map<int, qreal> extents;
    for (ChartBarRow* row : std::as_const(m_rows)) {
        // Read before the row is deleted, and kept by notebook line.
        extents[row->bar().id] = row->currentExtent();
        delete row;
    }
    m_rows.clear();

    double maxAbs = 0;
    double sum = 0;
    for (const auto& bar : chart.bars) {
        maxAbs = std::max(maxAbs, std::abs(bar.value));
        sum += bar.value;
    }
    const bool shares = showsShares(chart);
    for (const auto& bar : chart.bars) {
        std::optional<QString> share;
        // showsShares has made sure that the sum is above 0; amounts of 30 and 10 give 0.75 and
        // 0.25.
        if (shares)
            share = ChartNumbers::current().percent(bar.value / sum);
        auto* row = new ChartBarRow(bar, maxAbs, share, this);
        if (motion == Motion::Animated) {
            auto earlier = extents.find(bar.id);
            row->startFrom(earlier == extents.end() ? std::nullopt : std::optional<qreal>(earlier->second));
        }
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    m_chart = chart;
    if (motion == Motion::Animated)
        m_spring.start();
}
