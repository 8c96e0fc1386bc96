#pragma once

#include <vector>

// The marks of one chart axis, at round steps: 1, 2 or 5 times a power of ten.
struct ChartAxis {
    // The axis runs from `low` to `high`; the ticks lie within, in ascending order.
    double low = 0;
    double high = 1;
    std::vector<double> ticks;

    // An axis that takes in [low, high] and widens it to whole steps, with at most `maxTicks` + 1 ticks. An empty
    // range is widened to hold one step.
    static ChartAxis covering(double low, double high, int maxTicks);
    // Whole-number ticks from 0 to `last` (at least 1), which stays the axis's end.
    static ChartAxis indices(int last, int maxTicks);

    bool operator==(const ChartAxis&) const = default;
};
