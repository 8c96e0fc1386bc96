#include "screen/ChartAxis.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest round step of at least `rough` (which is above 0).
double roundStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double multiple : {1.0, 2.0, 5.0}) {
        // A little slack so that 0.2 / 0.1 computed as 2.0000000000000004 still takes 2.
        if (rough <= multiple * power * (1 + 1e-9))
            return multiple * power;
    }
    return 10 * power;
}

} // namespace

ChartAxis ChartAxis::covering(double low, double high, int maxTicks)
{
    if (high < low)
        std::swap(low, high);
    if (high == low)
        high = low + (low == 0 ? 1 : std::abs(low));
    const double step = roundStep((high - low) / std::max(1, maxTicks - 1));
    ChartAxis axis;
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    axis.low = first * step;
    axis.high = last * step;
    // Each tick from its own multiple, so that no rounding error piles up along the axis.
    for (double multiple = first; multiple <= last; ++multiple)
        axis.ticks.push_back(multiple * step);
    return axis;
}

ChartAxis ChartAxis::indices(int last, int maxTicks)
{
    last = std::max(1, last);
    const int step = int(roundStep(std::max(1.0, double(last) / std::max(1, maxTicks - 1))));
    ChartAxis axis;
    axis.low = 0;
    axis.high = last;
    for (int index = 0; index <= last; index += step)
        axis.ticks.push_back(index);
    return axis;
}
