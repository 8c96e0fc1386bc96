/*
 * Checks where chart axes put their ticks, both for a range of values and for numbered periods.
 */
#include "screen/ChartAxis.h"

#include <gtest/gtest.h>

TEST(ChartAxis, CoversTheValuesInRoundSteps)
{
    struct Case {
        double low;
        double high;
        ChartAxis expected;
    };
    // From -100 to 1200, steps of 500 widen the axis to -500 and 1500. The empty range 0 to 0
    // becomes 0 to 1, so the axis keeps a length.
    const Case cases[] = {
        {0, 516397, {0, 600000, {0, 200000, 400000, 600000}}},
        {0, 100, {0, 100, {0, 50, 100}}},
        {-100, 1200, {-500, 1500, {-500, 0, 500, 1000, 1500}}},
        {0, 3, {0, 3, {0, 1, 2, 3}}},
        {0, 0, {0, 1, {0, 0.5, 1}}},
        {-40, 0, {-40, 0, {-40, -30, -20, -10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high);
        EXPECT_EQ(ChartAxis::covering(c.low, c.high, 5), c.expected);
    }
}

TEST(ChartAxis, MarksWholePeriodsUpToTheLast)
{
    struct Case {
        int last;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {5, {0, 1, 2, 3, 4, 5}},
        {24, {0, 5, 10, 15, 20}},
        {60, {0, 20, 40, 60}},
        {360, {0, 100, 200, 300}},
        {1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        const ChartAxis axis = ChartAxis::indices(c.last, 6);
        EXPECT_EQ(axis.ticks, c.ticks);
        // The axis ends at the last period even without a tick there: for 24 the ticks stop at 20.
        EXPECT_EQ(axis.high, c.last);
    }
}
