/*
 * Runs complete lines through Preprocessor::process, where several rewrites can act on one line,
 * and pins down what it leaves alone. The first test compares exact results; the later ones feed
 * it malformed bytes, an embedded NUL and lines of 100,000 characters or more. The last test asks
 * only for a non-empty answer, since its point is that the call comes back at all.
 */
#include "CalcCore/text/Preprocessor.h"

#include <gtest/gtest.h>

#include <random>

TEST(Preprocessor, RewritesPlainWordLines)
{
    // Percent phrases become plain arithmetic: 15% off 2000 is 2000 * (1 - 15 / 100), which is
    // 1700, and 5% on 100000 comes to 105000. Rewrites build on each other, so "days until 25 Dec"
    // ends as a date inside daysUntil. Commas inside max( stay, as they separate arguments there.
    // Some literals are split in two because a hex escape takes in every hex digit after it, so
    // the 50 would otherwise become part of the euro sign's last byte.
    const std::pair<const char*, const char*> cases[] = {
        {"20% of rent", "(20 / 100) * rent"},
        {"20 percent of rent", "(20 / 100) * rent"},
        {"15% off 2000", "((2000) * (1 - 15 / 100))"},
        {"5% on 100000", "((100000) * (1 + 5 / 100))"},
        {"3 x 4", "3 * 4"},
        {"0x1F", "0x1F"},
        {"7 \xC3\xB7 2", "7 / 2"},
        {"6 \xC3\x97 7 \xE2\x88\x92 1", "6 * 7 - 1"}, // × and the minus sign
        {"10 plus 5", "10 + 5"},
        {"10 Divided By 4 minus 1", "10 / 4 - 1"},
        {"$100 + \xE2\x82\xAC"
         "50",
            "((100 USD)) + ((50 EUR))"},
        {"100$", "(100 USD)"},
        {"\xE2\x82\xB9"
         "2,500",
            "((2500 INR))"}, // ₹ with thousands grouping
        {"1,50,000 + 2 lakh", "150000 + 200000"},
        {"1,500,000", "1500000"},
        {"12,345,678.90", "12345678.90"},
        {"1,234,567 * 2", "1234567 * 2"},
        {"1,00,00,000 - 1,000", "10000000 - 1000"},
        {"max(1,000, 2,000)", "max(1,000, 2,000)"},
        {"max(1,500,000, 2)", "max(1,500,000, 2)"},
        {"1,23,456,789", "1,23,456,789"}, // neither grouping
        {"5 mins", "5 minute"},
        {"10 MIN", "10 minute"},
        {"5\xE2\x84\xAA", "5000"}, // the Kelvin sign folds to k
        {"2hrs 30 secs", "2hour 30 second"},
        {"100 USD as INR", "100 USD to INR"},
        {"3pm UTC in Tokyo", "inZone((clock(15, 0, \"UTC\")), \"Asia/Tokyo\", \"Tokyo\")"},
        {"3pm IST in London", "inZone((clock(15, 0, \"Asia/Kolkata\")), \"Europe/London\", \"London\")"},
        {"3pm in Tokyo", "inZone((clock(15, 0, \"\")), \"Asia/Tokyo\", \"Tokyo\")"},
        {"9am to 5pm", "clock(9, 0, \"\") to clock(17, 0, \"\")"},
        {"days until 25 Dec", "daysUntil(date(0, 12, 25))"},
        {"weeks since 2024-01-01", "(daysSince(date(2024, 1, 1)) to weeks)"},
        {"time in New York", "inZone((now()), \"America/New_York\", \"New York\")"},
        {"now()", "now()"},
        {"NOW", "now()"},
        {"Today + 3 days", "today() + 3 days"},
        {"5 km to mi", "5 km to mi"},
        {"2 + 3", "2 + 3"},
        {"loan 500000 at 8% for 5 years", "loanPayment(500000, 8%, 5 years)"},
        {"Loan 500000 At 8% For 5 Years", "loanPayment(500000, 8%, 5 years)"},
        {"save 100000 in 3 years", "saveGoal(100000, 0, 3 years)"},
        {"10 lakh at 7% for 5 years compounded monthly", "grow(1000000, 7%, 5 years, 12)"},
        {"loan total of 5 lakh at 8% for 5 years", "loanPaid(500000, 8%, 5 years)"},
        {" \t\xC2\xA0 2  +  3 \xE2\x80\x83", "2  +  3"}, // trimmed at both ends, inner spacing kept
        {"", ""},
    };
    for (const auto& [expression, result] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(Preprocessor::process(expression), result);
    }
}

TEST(Preprocessor, LeavesUntouchedBytesAsTyped)
{
    EXPECT_EQ(Preprocessor::process(" a\xff\xfe b "), "a\xff\xfe b");
    // The explicit length keeps the NUL inside the string; built from the literal alone, it would
    // stop after the x.
    EXPECT_EQ(Preprocessor::process(std::string("x\0y", 3)), std::string("x\0y", 3));
}

TEST(Preprocessor, LeavesAStepThatRunsTooLongAsWritten)
{
    // Trying every start inside a 100,000-letter word for "x% of" takes quadratic time; that one rule gives up
    // and leaves the line whole, while the other passes still run.
    const std::string word(100'000, 'a');
    EXPECT_EQ(Preprocessor::process(word + " 5% of 2 lakh"), word + " 5% of 200000");
}

TEST(Preprocessor, GivesAResultForAnyLongOrMalformedLine)
{
    // Stops at the first whole piece that reaches 100,000 bytes, so the line may be slightly
    // longer. An empty piece would loop forever.
    auto repeated = [](const std::string& piece) {
        std::string line;
        while (line.size() < 100'000)
            line += piece;
        return line;
    };
    std::mt19937 random(7);
    std::string bytes(100'000, ' ');
    // The cast keeps the low eight bits, so NUL and bytes that are not valid UTF-8 can turn up as
    // well.
    for (char& byte : bytes)
        byte = char(random());
    // Long runs of one character, phrases begun over and over but not finished, such as a loan
    // without its "for", and many short phrases in one line.
    const std::string lines[] = {
        repeated("a"),
        repeated("1"),
        "1" + repeated(" ") + "x",
        "loan " + repeated("1 at 2 "),
        repeated("1 after 2 at "),
        repeated("5 km to mi 3pm UTC 1,50,000 lakh 20% of rent $4 "),
        bytes,
    };
    for (const auto& line : lines) {
        // Only the first 20 bytes, so a failure does not print the whole line.
        SCOPED_TRACE(line.substr(0, 20));
        EXPECT_FALSE(Preprocessor::process(line).empty());
    }
}
