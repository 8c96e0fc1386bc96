/*
 * Checks how the changeable numbers of a line are found and how one of them is moved by a count of
 * steps. scrubRanges answers a start and a length for each number, and scrubbed takes the text of
 * a single number and answers its new text. Both are called on plain strings, so no editor or
 * running application is needed. Results are compared as exact text, commas and trailing zeros
 * included.
 */
#include "screen/NumberScrub.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The numbers of a line as text, which also checks that the ranges count UTF-16 units.
std::vector<std::string> numbersOf(const QString& line)
{
    std::vector<std::string> numbers;
    for (const NumberScrub::Range& range : NumberScrub::scrubRanges(line))
        numbers.push_back(line.mid(range.start, range.length).toStdString());
    return numbers;
}

} // namespace

// A number that is part of something larger is left out: a heading, a comment, a time, a range, a
// word or a date. Signs, currency signs and percent signs stay outside the range, so "-5" gives 5.
// A space matters before a unit: "5 km" gives 5, "5km" gives nothing.
TEST(NumberScrub, FindsOnlyChangeableNumbers)
{
    struct Case {
        const char16_t* line;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {u"rent = 1200", {"1200"}},
        {u"Groceries: 4500", {"4500"}},
        {u"# Budget 2024", {}},
        {u" \t# Budget 2024", {}},
        {u"100 + 5 // was 200", {"100", "5"}},
        {u"5//7", {"5"}},
        {u"1,234.50 + 1,234,567", {"1,234.50", "1,234,567"}},
        {u"5 km", {"5"}},
        {u"$5", {"5"}},
        {u"5%", {"5"}},
        {u"-5", {"5"}},
        // Clock times, ranges, words and day-first dates.
        {u"3:45pm", {}},
        {u"10-20", {}},
        {u"5 pm", {}},
        {u"5 PM", {}},
        {u"x2", {}},
        {u"5km", {}},
        {u"25th Dec", {}},
        {u"25 DECEMBER", {}},
        {u"1.5.3", {}},
        // Month-first dates: the day and the year.
        {u"Dec 25, 2024", {}},
        {u"jan. 3 + 4", {"4"}},
        {u"in Dec 5 and 6", {"6"}},
        {u"3 apples in 2 boxes", {"3", "2"}},
        // Characters outside the BMP take two UTF-16 units.
        {u"\U0001F355 pizza 12.5 \U0001F355 3", {"12.5", "3"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(numbersOf(line), c.numbers);
    }
}

// With decimals a step is one unit of the last decimal place, so 1.99 goes to 2.00. Without them
// it is the place just below the first digit, and at least 1: 1200 steps by 100, 99 by 1. Leading
// zeros count as digits here, so 007 steps by 10 and gives 17. Results stop at zero and keep their
// decimals, as 0.5 less ten steps gives 0.0.
TEST(NumberScrub, StepsByTheNumbersOwnPrecision)
{
    struct Case {
        const char* number;
        // Both ends of the 64-bit range are tried: the lowest count stops at 0, and the highest
        // added to 1 gives a number that no longer fits in qint64.
        qint64 steps;
        // Commas are set anew from the digits, so even zero steps may rewrite the text: "1,2,3"
        // becomes 123, which is too short for a comma.
        const char* expected;
    };
    const Case cases[] = {
        {"1200", 1, "1300"},
        {"1,200", 1, "1,300"},
        {"12", 1, "13"},
        {"99", 1, "100"},
        {"100", 1, "110"},
        {"0.25", -1, "0.24"},
        {"0.5", 1, "0.6"},
        {"1.99", 1, "2.00"},
        {"5", -10, "0"},
        {"0.5", -10, "0.0"},
        {"1200", -13, "0"},
        {"1,00,000", 1, "1,10,000"},
        {"1,234,567", 1, "1,334,567"},
        {"999,999", 1, "1,009,999"},
        {"99,999", 1, "100,999"}, // no two-digit group between commas: thousands grouping
        {"9,99,999", 1, "10,09,999"},
        {"007", 1, "17"},
        {"1,2,3", 0, "123"},
        {"00.50", 0, "0.50"},
        {"1200", 37, "4900"},
        // Far beyond 64 bits: exact.
        {"123456789012345678901234567890123456789012", 1, "133456789012345678901234567890123456789012"},
        {"0.000000000000000000000000000000000000000001", 1, "0.000000000000000000000000000000000000000002"},
        {"5", -9223372036854775807LL - 1, "0"},
        {"1", 9223372036854775807LL, "9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " by " + std::to_string(c.steps));
        EXPECT_EQ(NumberScrub::scrubbed(QString::fromLatin1(c.number), c.steps).toStdString(), c.expected);
    }
}

// Digits are needed on both sides of a point, and only ASCII digits count. "-5" comes back whole
// because a sign is no part of a number here, just as scrubRanges leaves it out.
TEST(NumberScrub, LeavesTextThatIsNoPlainNumberAlone)
{
    for (const char16_t* text : {u"", u"abc", u".5", u"5.", u"1.2.3", u"-5", u"\u0663\u0664", u"1e3"}) {
        QString number = QString::fromUtf16(text);
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(NumberScrub::scrubbed(number, 1), number);
    }
}

TEST(NumberScrub, KeepsEveryNumberOfAVeryLongLine)
{
    // Thousands of numbers on one line must all survive the match time limit.
    QString line = QStringLiteral("1 + ").repeated(5000) + QStringLiteral("Dec 5");
    // The date at the end adds no number of its own, so exactly the 5000 ones must come back.
    EXPECT_EQ(numbersOf(line), std::vector<std::string>(5000, "1"));
}
