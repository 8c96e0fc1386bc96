#include "screen/Spring.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The highest the spring gets, sampled every millisecond until it has settled.
qreal highest(const Spring& spring)
{
    qreal top = 0;
    for (int ms = 0; ms <= spring.settleMs(); ++ms)
        top = std::max(top, spring.at(ms / 1000.0));
    return top;
}

} // namespace

TEST(Spring, StartsAtZeroAndSettlesAtOne)
{
    const Spring springs[] = {{0.5, 0.85}, {0.3, 0.85}, {0.5, 1}};
    for (const Spring& spring : springs) {
        SCOPED_TRACE(testing::Message() << spring.response << " s, damping " << spring.damping);
        EXPECT_DOUBLE_EQ(spring.at(0), 0);
        EXPECT_NEAR(spring.at(spring.settleMs() / 1000.0), 1, 0.001);
        EXPECT_NEAR(spring.at(10), 1, 1e-9);
    }
}

TEST(Spring, OvershootsOnlyBelowCriticalDamping)
{
    const qreal bouncy = highest({0.5, 0.85});
    EXPECT_GT(bouncy, 1);
    EXPECT_LT(bouncy, 1.01);
    EXPECT_LE(highest({0.5, 1}), 1);
    // The tour's spring settles in about seven tenths of a second.
    EXPECT_NEAR(Spring({0.5, 0.85}).settleMs(), 707, 2);
}
