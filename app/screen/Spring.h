#pragma once

#include <QtGlobal>

// A damped spring let go at 0 towards 1: `response` is the time in seconds of one swing were it not damped,
// `damping` the fraction of critical damping (below 1 it passes 1 a little and comes back; above 1 it is taken as 1).
struct Spring {
    qreal response = 0.5;
    qreal damping = 0.85;

    // Where the spring stands `seconds` after it was let go.
    qreal at(qreal seconds) const;
    // How long until it stays within a thousandth of 1.
    int settleMs() const;
};
