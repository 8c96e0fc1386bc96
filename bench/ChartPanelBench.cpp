// Painting the curve of a 30-year monthly series (361 values) as the pointer moves over it: each move selects
// another period and repaints the chart. The first paint, which also draws the grid, labels, area and line that
// hovering reuses, is timed on its own.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>

#include "screen/TimeChart.h"

namespace {

LineSeries thirtyYearsMonthly()
{
    LineSeries series {"month", {}};
    double balance = 500000;
    for (int month = 0; month <= 360; ++month) {
        series.values.push_back(balance);
        balance = std::max(0.0, balance * (1 + 0.08 / 12) - 3668.82);
    }
    return series;
}

struct Chart {
    Chart()
    {
        chart.resize(320, TimeChart::chartHeight);
        chart.setSeries(thirtyYearsMonthly());
    }

    void paint() { chart.render(&image); }

    TimeChart chart;
    QImage image {QSize(320, TimeChart::chartHeight), QImage::Format_ARGB32_Premultiplied};
};

void HoverRepaint(benchmark::State& state)
{
    Chart chart;
    chart.paint();
    int index = 0;
    for (auto _ : state) {
        chart.chart.setHovered(index);
        chart.paint();
        index = (index + 7) % 361;
    }
}
BENCHMARK(HoverRepaint)->Unit(benchmark::kMicrosecond);

void FirstPaint(benchmark::State& state)
{
    Chart chart;
    bool wider = false;
    for (auto _ : state) {
        // Another size makes the chart lay out and draw everything again.
        wider = !wider;
        chart.chart.resize(wider ? 321 : 320, TimeChart::chartHeight);
        chart.paint();
    }
}
BENCHMARK(FirstPaint)->Unit(benchmark::kMicrosecond);

} // namespace
