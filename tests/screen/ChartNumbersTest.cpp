/*
 * Checks how one value is written as a whole number, a percentage and a short form in two locales.
 */
#include "screen/ChartNumbers.h"

#include <gtest/gtest.h>

TEST(ChartNumbers, WritesInTheLocalesForm)
{
    struct Case {
        const char* locale;
        double value;
        const char* whole;
        const char* percent;
        const char* compact;
    };
    // Halves go to the even neighbour: 516396.5 gives 516,396, -2.5 gives -2 and 1.25 million
    // gives 1.2M. German puts a no-break space before the percent sign and the unit.
    const Case cases[] = {
        {"en_US", 516396.5, "516,396", "51,639,650%", "516K"},
        {"en_US", 0.7272, "1", "73%", "0.73"},
        {"en_US", 1250000, "1,250,000", "125,000,000%", "1.2M"},
        {"en_US", -2.5, "-2", "-250%", "-2.5"},
        {"de_DE", 0.2727, "0", "27\u00a0%", "0,27"},
        {"de_DE", 1234567, "1.234.567", "123.456.700\u00a0%", "1,2\u00a0Mio."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.value);
        const ChartNumbers numbers(c.locale);
        EXPECT_EQ(numbers.whole(c.value).toStdString(), c.whole);
        EXPECT_EQ(numbers.percent(c.value).toStdString(), c.percent);
        EXPECT_EQ(numbers.compact(c.value).toStdString(), c.compact);
    }
}
