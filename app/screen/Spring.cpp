/*
 * Computes the motion of a damped spring directly from the elapsed time and, from the curve that
 * bounds its swing, the time after which it counts as settled.
 */
#include "screen/Spring.h"

#include <cmath>
#include <numbers>

namespace {

constexpr qreal settledWithin = 0.001;

} // namespace

qreal Spring::at(qreal seconds) const
{
    const qreal stiffness = 2 * std::numbers::pi / response;
    const qreal decay = std::exp(-damping * stiffness * seconds);
    // At a damping of 1 the swing below would be 0, and the last line would divide by it.
    if (damping >= 1)
        return 1 - decay * (1 + stiffness * seconds);
    const qreal swing = stiffness * std::sqrt(1 - damping * damping);
    return 1 - decay * (std::cos(swing * seconds) + damping * stiffness / swing * std::sin(swing * seconds));
}

int Spring::settleMs() const
{
    // The swing's envelope, which only shrinks: where the spring may still stand away from 1.
    const qreal stiffness = 2 * std::numbers::pi / response;
    auto envelope = [&](qreal seconds) {
        if (damping >= 1)
            return (1 + stiffness * seconds) * std::exp(-stiffness * seconds);
        return std::exp(-damping * stiffness * seconds) / std::sqrt(1 - damping * damping);
    };
    int ms = 0;
    // The defaults, 0.5 and 0.85, give 707 ms.
    while (envelope(ms / 1000.0) > settledWithin)
        ++ms;
    return ms;
}
