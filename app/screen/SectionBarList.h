#pragma once

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

#include "screen/SectionChart.h"

class ChartBarRow;
class QVBoxLayout;

// The bars of a section chart, one row per amount. A change of the chart springs the bars to their new lengths.
class SectionBarList : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowSpacing = 12;
    static constexpr int springDurationMs = 600;

    enum class Motion { Animated, Immediate };

    explicit SectionBarList(QWidget* parent = nullptr);

    const std::optional<SectionChart>& chart() const { return m_chart; }
    // Rebuilds the rows unless the chart is the one shown.
    void setChart(const SectionChart& chart, Motion motion);
    const QList<ChartBarRow*>& rows() const { return m_rows; }

    // Shares are shown for a section that ends in a total and whose amounts are none negative and add up to more
    // than 0.
    static bool showsShares(const SectionChart& chart);

private:
    QVBoxLayout* m_layout;
    std::optional<SectionChart> m_chart;
    QList<ChartBarRow*> m_rows;
    QVariantAnimation m_spring;
};
