#include "CalcCore/Preprocessor.h"

#include <gtest/gtest.h>

namespace {

struct Pass {
    const icu::RegexPattern& (*pattern)();
    Preprocessor::Builder builder;
};

const Pass isoDate {Preprocessor::isoDatePattern, Preprocessor::isoDateCall};
const Pass dayMonth {Preprocessor::dayMonthPattern, Preprocessor::dayMonthCall};
const Pass monthDay {Preprocessor::monthDayPattern, Preprocessor::monthDayCall};
const Pass clock12 {Preprocessor::clock12Pattern, Preprocessor::clock12Call};
const Pass clock24 {Preprocessor::clock24Pattern, Preprocessor::clock24Call};
const Pass relativeDay {Preprocessor::relativeDayPattern, Preprocessor::relativeDayCall};
const Pass days {Preprocessor::daysBetweenPattern, Preprocessor::daysCall};
const Pass conversion {Preprocessor::conversionPattern, Preprocessor::conversionCall};
const Pass scale {Preprocessor::scalePattern, Preprocessor::scaleNumber};
const Pass loan {Preprocessor::loanPattern, Preprocessor::loanPaymentCall};
const Pass loanCost {Preprocessor::loanCostPattern, Preprocessor::loanCostCall};
const Pass saveMonthly {Preprocessor::saveMonthlyPattern, Preprocessor::saveMonthlyCall};
const Pass saveGoal {Preprocessor::saveGoalPattern, Preprocessor::saveGoalCall};
const Pass interest {Preprocessor::interestPattern, Preprocessor::growInterestCall};
const Pass grow {Preprocessor::growPattern, Preprocessor::growCall};
const Pass after {Preprocessor::growAfterPattern, Preprocessor::afterCall};

} // namespace

TEST(PreprocessorBuilders, RewriteOnePassOverAText)
{
    struct Case {
        const char* text;
        const char* result;
        const Pass& pass;
    };
    const Case cases[] = {
        {"2024-03-05", "date(2024, 3, 5)", isoDate},
        {"2024-03-05 to 2024-12-25", "date(2024, 3, 5) to date(2024, 12, 25)", isoDate},
        {"5th March", "date(0, 3, 5)", dayMonth},
        {"25 DEC, 2025", "date(2025, 12, 25)", dayMonth},
        {"1 sept", "date(0, 9, 1)", dayMonth},
        {"Mar. 5, 2025", "date(2025, 3, 5)", monthDay},
        {"may 09", "date(0, 5, 9)", monthDay},
        {"12am", "clock(0, 0, \"\")", clock12},
        {"12:30pm", "clock(12, 30, \"\")", clock12},
        {"1 PM", "clock(13, 0, \"\")", clock12},
        {"9pm IST", "clock(21, 0, \"Asia/Kolkata\")", clock12},
        {"3pm in Tokyo", "clock(15, 0, \"\") in Tokyo", clock12},
        {"0am", "0am", clock12},
        {"13pm", "13pm", clock12},
        {"15:45", "clock(15, 45, \"\")", clock24},
        {"0:30", "clock(0, 30, \"\")", clock24},
        {"09:05 jst", "clock(9, 5, \"Asia/Tokyo\")", clock24},
        {"now", "now()", relativeDay},
        {"Today + TOMORROW", "today() + tomorrow()", relativeDay},
        {"days until date(0, 12, 25)", "daysUntil(date(0, 12, 25))", days},
        {"Days till x", "daysUntil(x)", days},
        {"weeks since date(2024, 1, 1)", "(daysSince(date(2024, 1, 1)) to weeks)", days},
        {"time in New York", "inZone((now()), \"America/New_York\")", conversion},
        {"The  Time to utc", "inZone((now()), \"UTC\")", conversion},
        {"x in tokyo ", "inZone((x), \"Asia/Tokyo\")", conversion},
        {"5 km to mi", "5 km to mi", conversion},
        {"5K", "5000", scale},
        {"1.5 lakh", "150000", scale},
        {"2 crores", "20000000", scale},
        {"1.2345 thousand", "1234.5", scale},
        {"007k", "7000", scale},
        {"0.0001 million", "100", scale},
        {"123456789012345678901234567890.5 crore", "1234567890123456789012345678905000000", scale},
        {"\xD9\xA3 lakh", "\xD9\xA3 lakh", scale}, // Arabic-Indic three: \d takes it, the plain reading does not
        {"loan 500000 at 8% for 5 years", "loanPayment(500000, 8%, 5 years)", loan},
        {"EMI on 20 lakh at 9% over 240 months", "loanPayment(20 lakh, 9%, 240 months)", loan},
        {"loan total of 500000 at 8% for 5 years", "loanPaid(500000, 8%, 5 years)", loanCost},
        {"loan interest 500000 at 8% for 5 years", "loanInterest(500000, 8%, 5 years)", loanCost},
        {"save 5000 monthly for 10 years", "saveMonthly(5000, 0, 10 years)", saveMonthly},
        {"save 5000 per month at 6% for 10 years", "saveMonthly(5000, 6%, 10 years)", saveMonthly},
        {"save 100000 in 3 years", "saveGoal(100000, 0, 3 years)", saveGoal},
        {"save 100000 by 3 years at 6%", "saveGoal(100000, 6%, 3 years)", saveGoal},
        {"interest on 100000 at 7% for 10 years compounded quarterly", "growInterest(100000, 7%, 10 years, 4)",
            interest},
        {"interest on 100000 at 7% for 10 years", "growInterest(100000, 7%, 10 years, 1)", interest},
        {"1000 at 7% for 5 years compounded Monthly", "grow(1000, 7%, 5 years, 12)", grow},
        {"10000 after 5 years at 8%", "grow(10000, 8%, 5 years, 1)", after},
        {"10000 after 5 years at 8% compounded daily", "grow(10000, 8%, 5 years, 365)", after},
        // The phrases match in any case; the term's unit words reach the evaluator lower-cased, names as typed.
        {"Loan 500000 At 8% For 5 Years", "loanPayment(500000, 8%, 5 years)", loan},
        {"LOAN TOTAL OF 500000 AT 8% FOR 60 MONTHS", "loanPaid(500000, 8%, 60 months)", loanCost},
        {"Save 5000 Monthly For 2.5Years", "saveMonthly(5000, 0, 2.5years)", saveMonthly},
        {"Save 100000 In 3 Years + 6 Months At 6%", "saveGoal(100000, 6%, 3 years + 6 months)", saveGoal},
        {"Interest On 100000 At 7% For 10 Years", "growInterest(100000, 7%, 10 years, 1)", interest},
        {"1000 At 7% For Term Years", "grow(1000, 7%, Term Years, 1)", grow},
        {"10000 After 5 Years At 8%", "grow(10000, 8%, 5 years, 1)", after},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Preprocessor::replaceMatches(c.pass.pattern(), c.text, c.pass.builder), c.result);
    }
}
