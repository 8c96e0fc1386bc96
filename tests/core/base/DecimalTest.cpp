#include "CalcCore/base/Decimal.h"

#include <gtest/gtest.h>

TEST(Decimal, WritesPlainDigits)
{
    struct Case {
        const char* input;
        const char* plain;
    };
    const Case cases[] = {
        {"0", "0"},
        {"-0.0", "0"},
        {"1.50", "1.5"},
        {"83.123456789", "83.123456789"},
        {"0.000011", "0.000011"},
        {"1.1e-5", "0.000011"},
        {"12e3", "12000"},
        {"-4.5", "-4.5"},
        {"100", "100"},
        {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
        // 38 significant digits are kept; the 39th rounds half-even.
        {"1.234567890123456789012345678901234567850", "1.2345678901234567890123456789012345678"},
        {"1.234567890123456789012345678901234567851", "1.2345678901234567890123456789012345679"},
        {"99999999999999999999999999999999999999.5", "100000000000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto value = Decimal::parse(c.input);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->toString(), c.plain);
    }
}

TEST(Decimal, RefusesNonNumbersAndHugeExponents)
{
    for (const char* text : {"", "abc", "1.", ".5", "+1", "1e", "1e999", "1e-999", "1,5", " 1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Decimal::parse(text));
    }
}

TEST(Decimal, ComparesByValue)
{
    auto d = [](const char* t) { return *Decimal::parse(t); };
    EXPECT_EQ(d("0.90"), d("0.9"));
    EXPECT_EQ(d("9e-1"), d("0.9"));
    EXPECT_LT(d("0.8"), d("0.9"));
    EXPECT_LT(d("-2"), d("-1"));
    EXPECT_LT(d("-1"), d("0"));
    EXPECT_LT(d("0"), d("0.0000001"));
    EXPECT_GT(d("10"), d("9.99"));
    EXPECT_LT(d("0.000011"), d("0.00011"));
}
