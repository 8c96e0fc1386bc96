#include "CalcCore/engine/MathJSEngine.h"
#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookEvaluator.h"
#include "tests/core/EngineResults.h"
#include "tests/core/QuickStopEngine.h"

#include "bench/RealisticNotebook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <random>

// Whole notebooks through the real evaluator scripts: what the user reads beside each line.

namespace {

using Lines = std::vector<std::string>;

struct NotebookCase {
    const char* text;
    Lines expected;
};

std::unique_ptr<Engine> makeEngine()
{
    return std::make_unique<MathJSEngine>();
}

// Each line's plain answer, "! " and the message for an error, "" for nothing.
Lines shown(const NotebookOutput& output)
{
    static const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::System, std::nullopt);
    Lines lines;
    for (const auto& line : output.lines) {
        if (auto* value = line.result.as<EngineValue>())
            lines.push_back(formatter.plain(*value));
        else if (auto* error = line.result.as<LineResult::Error>())
            lines.push_back("! " + error->message);
        else
            lines.emplace_back();
    }
    return lines;
}

CurrencyRates testRates()
{
    CurrencyRates rates;
    rates.date = "2024-01-02";
    for (auto [code, rate] : {std::pair {"USD", "1"}, {"INR", "83.5"}, {"EUR", "0.9"}})
        rates.perUSD[code] = *Decimal::parse(rate);
    return rates;
}

class NotebookEvaluatorEngineTest : public ::testing::Test {
protected:
    // Each line within its own budget only, however busy the machine: the notebook's budget has tests of its own.
    NotebookEvaluator evaluator {makeEngine, {.slowTime = std::chrono::milliseconds::max()}};

    // Every case in one evaluator: reloading must leave nothing of the case before in the engine.
    void expectNotebooks(const std::vector<NotebookCase>& cases)
    {
        for (const auto& [text, expected] : cases) {
            SCOPED_TRACE(text);
            EXPECT_EQ(shown(evaluator.reload(text)), expected);
        }
    }
};

} // namespace

TEST_F(NotebookEvaluatorEngineTest, AnswersNamesTotalsAndPreviousAnswers)
{
    expectNotebooks({
        {"rent = 25000\nrent * 12\n\nmonthly rent = 1200\nMonthly  Rent * 12",
            {"25000", "300000", "", "1200", "14400"}},
        // A name from the case before is gone after the reload.
        {"rent * 2", {"! Unknown name 'rent'"}},
        {"Groceries: 4500\nRent: 25000\ntotal", {"4500", "25000", "29500"}},
        {"100\n200\naverage\ncount\nmax\nmedian", {"100", "200", "150", "2", "200", "150"}},
        // A blank line and a heading end a block, a comment does not, and a total above is left out.
        {"10\n\n20\n30\nsum\n// note\n5\ntotal\n# Food\n7\nsubtotal",
            {"10", "", "20", "30", "50", "", "5", "55", "", "7", "7"}},
        {"5 km\n3 km\ntotal\n500 m\ntotal", {"5 km", "3 km", "8 km", "500 m", "8.5 km"}},
        {"5 km\n3 kg\ntotal", {"5 km", "3 kg", "! Can't convert kg to km"}},
        {"total = 7\n1\ntotal * 2", {"7", "1", "14"}},
        {"count = 5\n\n100\n200\ntotal / count", {"5", "", "100", "200", "60"}},
        {"prev = 3\n10\nans + prev", {"3", "10", "13"}},
        // prev passes over blank lines, comments and headings, and reads the nearest calculation above.
        {"5\nprev * 2\n\n// note\nans + 1\n# Next\nprev * 2", {"5", "10", "", "", "11", "", "22"}},
        {"# Start\nprev * 2\n\ntotal", {"", "! No result above to use", "", "! Nothing above to add up"}},
        // Exact decimals, also past the digits a double holds.
        {"20% of 5000\n0.1 + 0.2\n2^64 + 1", {"1000", "0.3", "18446744073709551617"}},
    });
}

TEST_F(NotebookEvaluatorEngineTest, ReportsWhatCannotBeAnswered)
{
    expectNotebooks({
        {"x = 1\nx = 2\nx + 1", {"1", "! 'x' is already defined on line 1", "2"}},
        {"monthly rent = 1\nMonthly  Rent = 2", {"1", "! 'monthly rent' is already defined on line 1"}},
        {"a = b + 1\nb = a + 1\nc = a\nx = x + 1",
            {
                "! Circular reference: a \xE2\x86\x92 b \xE2\x86\x92 a",
                "! Circular reference: b \xE2\x86\x92 a \xE2\x86\x92 b",
                "! Uses 'a', which has an error",
                "! Circular reference: x \xE2\x86\x92 x",
            }},
        // A total whose block reads it.
        {"a = 5\nb = s * 2\ns = total\nc = 1\ntotal",
            {
                "5",
                "! Circular reference: b \xE2\x86\x92 s \xE2\x86\x92 b",
                "! Circular reference: s \xE2\x86\x92 b \xE2\x86\x92 s",
                "1",
                "! Uses 'b', which has an error",
            }},
        {"x =", {"! Nothing after '='"}},
        {"a = 1/0\nb = a + 1\n2\n1/0\ntotal\nprev",
            {
                "! Division by zero",
                "! Uses 'a', which has an error",
                "2",
                "! Division by zero",
                "! Uses 'a', which has an error",
                "! Uses line 5, which has an error",
            }},
        // Words the engine cannot read stay quiet unless a digit or a sign says they were meant as a sum.
        {"Buy milk and eggs\nhello\nnote: hello // greeting\nBuy 2 eggs", {"", "", "", "! Unknown name 'Buy'"}},
        {"hello = 1\nhello", {"1", "1"}},
        {"Groceries and rent\n100\ntotal\n\nGroceries and rent\nthe total of it\ntotal",
            {"", "100", "100", "", "", "", "! Nothing above to add up"}},
    });
}

TEST_F(NotebookEvaluatorEngineTest, AnswersDatesClockTimesAndFinance)
{
    expectNotebooks({
        {"loan 500000 at 8% for 5 years\n1000 at 5% for 3 years compounded yearly\nsave 500 monthly at 6% for 2 years",
            {"10138.2", "1157.62", "12715.98"}},
        {"Loan 500000 At 8% For 5 Years\n1,500,000 at 5% for 3 years", {"10138.2", "1736437.5"}},
        {"25 Dec 2026 + 10 days\n1 Mar 2024 - 1 Feb 2024", {"2027-01-04", "29 days"}},
        // Date differences show their failure even where the words read like prose.
        {"days until 31 Feb\ndays until christmas\nuntil christmas",
            {"! There is no 31 February this year", "! Unknown name 'christmas'", ""}},
    });
    // Today's date varies; the clock time and the zone do not.
    auto tokyo = shown(evaluator.reload("3pm UTC in Tokyo"));
    EXPECT_TRUE(tokyo[0].ends_with("T00:00:00+09:00")) << tokyo[0];
}

TEST_F(NotebookEvaluatorEngineTest, KeepsTheEngineInStepWithEdits)
{
    struct Step {
        const char* text;
        Lines expected;
        int evaluatedCount;
    };
    const std::vector<Step> steps {
        {"a = 1\nb = a + 1\n\n10\n20\ntotal", {"1", "2", "", "10", "20", "30"}, 6},
        {"a = 1\nb = a + 1\n\n10\n20\ntotal", {"1", "2", "", "10", "20", "30"}, 0},
        {"a = 2\nb = a + 1\n\n10\n20\ntotal", {"2", "3", "", "10", "20", "30"}, 2},
        // A line inserted into the block is added by the total, which reads no name.
        {"a = 2\nb = a + 1\n\n10\n5\n20\ntotal", {"2", "3", "", "10", "5", "20", "35"}, 2},
        // The old name leaves the engine with its line.
        {"c = 2\nb = a + 1\n\n10\n5\n20\ntotal", {"2", "! Unknown name 'a'", "", "10", "5", "20", "35"}, 2},
        {"x = 1\nx = 2\ny = x * 10", {"1", "! 'x' is already defined on line 1", "10"}, 3},
        // The second assignment becomes the definer and the line that reads it follows.
        {"x = 2\ny = x * 10", {"2", "20"}, 2},
        {"x = 1\nx = 2\ny = x * 10", {"1", "! 'x' is already defined on line 1", "10"}, 3},
        // Lines that came above move the line a message names.
        {"\n\nx = 1\nx = 2\ny = x * 10", {"", "", "1", "! 'x' is already defined on line 3", "10"}, 3},
    };
    for (const auto& [text, expected, evaluatedCount] : steps) {
        SCOPED_TRACE(text);
        auto output = evaluator.update(text);
        EXPECT_EQ(shown(output), expected);
        EXPECT_EQ(output.evaluatedCount, evaluatedCount);
    }
}

TEST_F(NotebookEvaluatorEngineTest, AsksForRatesUntilTheyArrive)
{
    auto output = evaluator.update("100 USD to INR\n100 XYZ\n100 xyz\n20 + 1");
    EXPECT_EQ(shown(output),
        (Lines {
            "! Currency rates aren't loaded yet", "! Currency rates aren't loaded yet", "! Unknown name 'xyz'", "21"}));

    output = evaluator.setRates(testRates());
    EXPECT_EQ(output.evaluatedCount, 4);
    EXPECT_EQ(shown(output), (Lines {"8350.00 INR", "! Unknown currency 'XYZ'", "! Unknown name 'xyz'", "21"}));
    EXPECT_TRUE(output.usesCurrency());

    // Once rates were given, a code they lack shows the engine's own message.
    expectNotebooks({
        {"100 USD to JPY\n50 EUR + 10 USD\n10 USD / 3", {"! Unknown currency 'JPY'", "59.00 EUR", "3.33 USD"}},
    });
}

TEST_F(NotebookEvaluatorEngineTest, AnswersTheSeriesOfFinanceLines)
{
    evaluator.update("loan 500000 at 8% for 5 years\nsave 500 monthly at 6% for 2 years\n5 km to mi\n"
                     "loan 500000 at 8% for 0 years");
    auto loan = evaluator.series(0);
    ASSERT_TRUE(loan);
    EXPECT_EQ(loan->step, "year");
    ASSERT_EQ(loan->values.size(), 6u);
    EXPECT_EQ(loan->values.front(), 500000);
    EXPECT_EQ(loan->values.back(), 0);

    auto saving = evaluator.series(1);
    ASSERT_TRUE(saving);
    EXPECT_EQ(saving->step, "month");
    EXPECT_EQ(saving->values.size(), 25u);
    EXPECT_EQ(saving->values.front(), 0);

    for (size_t line : {2, 3, 4}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(evaluator.series(line), std::nullopt);
    }
}

// Every line has a budget: a line past it says so and the lines after it are answered as ever.
TEST(NotebookEvaluatorEngine, GivesEveryLineABudget)
{
    const std::string tooLong = "! " + EngineResults::tooLongMessage;
    NotebookEvaluator runaway([] {
        return QuickStopEngine::make(MathJSEngine::MathScript::loadedFirst, QuickStopEngine::runawayOnlyLimitSeconds);
    });
    const char* text
        = "x = 5\nsum(1:3000000)\nzeros(20000, 20000)\nrange(1, 1e9)\n1:1e8\nfactorial(1e9)\ny = x + 1\n2 + 2";
    EXPECT_EQ(shown(runaway.reload(text)), (Lines {"5", tooLong, tooLong, tooLong, tooLong, tooLong, "6", "4"}));
    // Lists written out count their items as they are built, under the real time limit: a busy computer may take
    // longer than the short one to build the last, and longer than a pass may spend on slow lines.
    NotebookEvaluator evaluator([] { return std::make_unique<MathJSEngine>(); });
    NotebookOutput output
        = evaluator.reload("[[1:99999, 1:99999], [1:99999, 1:99999]]\n[1:99999, 1:99999]\nsize([1:99999])");
    while (output.unfinishedCount > 0)
        output = evaluator.resume();
    EXPECT_EQ(shown(output), (Lines {tooLong, tooLong, "[1, 99999]"}));
}

TEST_F(NotebookEvaluatorEngineTest, AddsUpLongBlocks)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "1\n";
    Lines shownLines = shown(evaluator.reload(text + "total\naverage\nmax"));
    EXPECT_EQ(Lines(shownLines.end() - 3, shownLines.end()), (Lines {"20000", "1", "1"}));
}

namespace {

// Small limits, so that the notebook's budget shows in a few short lines: a line may build 1,000 values and all
// names together may hold 5,000.
std::unique_ptr<Engine> makeSmallEngine()
{
    return std::make_unique<MathJSEngine>(
        MathJSEngine::MathScript::loadedFirst, MathJSEngine::Limits {.lineItems = 1000, .heldItems = 5000});
}

// Like shown(), with long lists as "[…]".
Lines verdicts(const NotebookOutput& output)
{
    Lines lines = shown(output);
    for (auto& line : lines) {
        if (line.starts_with("[") && line.size() > 40)
            line = "[…]";
    }
    return lines;
}

const std::string tooLong = "! " + EngineResults::tooLongMessage;

} // namespace

// Each line builds less than its own limit, but the names hold at most so much together: the lines past that say so,
// and answer once lines above them hold less. The last line reads every name, so that each is held.
TEST(NotebookEvaluatorEngineBudget, NamesHoldAtMostTheNotebooksShare)
{
    NotebookEvaluator evaluator(makeSmallEngine);
    const std::string lists = "a4 = 1:999\na5 = 1:999\na6 = 1:999\na7 = 1:999\nsum(a6)\nsum(1:999)\n"
                              "sum(a1) + sum(a2) + sum(a3) + sum(a4) + sum(a5) + sum(a6) + sum(a7)";
    EXPECT_EQ(verdicts(evaluator.reload("a1 = 1:999\na2 = 1:999\na3 = 1:999\n" + lists)),
        (Lines {"[…]", "[…]", "[…]", "[…]", "[…]", tooLong, tooLong, "! Uses 'a6', which has an error", tooLong,
            "! Uses 'a6', which has an error"}));
    EXPECT_EQ(verdicts(evaluator.update("a1 = 1\na2 = 1:999\na3 = 1:999\n" + lists)),
        (Lines {
            "1", "[…]", "[…]", "[…]", "[…]", "[…]", tooLong, "499500", tooLong, "! Uses 'a7', which has an error"}));
    // What a line builds counts too, while it is built.
    EXPECT_EQ(verdicts(evaluator.update("a1 = 1\na2 = 1\na3 = 1\n" + lists)),
        (Lines {"1", "1", "1", "[…]", "[…]", "[…]", "[…]", "499500", "499500", "1998003"}));
}

// A name no line reads holds no room. Once a line reads it, it is held, and counts.
TEST(NotebookEvaluatorEngineBudget, OnlyNamesThatLinesReadHoldRoom)
{
    NotebookEvaluator evaluator(makeSmallEngine);
    const std::string lists = "a1 = 1:999\na2 = 1:999\na3 = 1:999\na4 = 1:999\na5 = 1:999\na6 = 1:999";
    EXPECT_EQ(verdicts(evaluator.reload(lists)), Lines(6, "[…]"));
    EXPECT_EQ(verdicts(evaluator.update(lists + "\nsum(a1) + sum(a2) + sum(a3) + sum(a4) + sum(a5) + sum(a6)")),
        (Lines {"[…]", "[…]", "[…]", "[…]", "[…]", tooLong, "! Uses 'a6', which has an error"}));
}

// A line that no line read is left out of the engine; a line that comes to read it, by name, as its previous line or
// in a total, finds it there all the same.
TEST_F(NotebookEvaluatorEngineTest, ALineReadOnlyAfterAnEditIsThereToRead)
{
    const std::pair<const char*, const char*> edits[] = {
        {"a = 5\nb = 2", "a = 5\nb = 2\na * b"},
        {"a = 5\nb = 2", "a * b\na = 5\nb = 2"},
        {"a = 2\nb = a * 3", "a = 2\nb = a * 3\nb + 1"},
        {"3 + 4\n5 km to m", "3 + 4\n5 km to m\nprev * 2"},
        {"10 USD\n20 USD in EUR", "10 USD\n20 USD in EUR\ntotal"},
        {"rent = 25000\n20% of rent\n\nx = 1", "rent = 25000\n20% of rent\nprev + rent\n\nx = 1\nx"},
        {"x = 3\ny = 4\n\nz = 5", "x = 3\ny = 4\ntotal\n\nz = 5\nz + total"},
    };
    for (const auto& [before, after] : edits) {
        SCOPED_TRACE(after);
        NotebookEvaluator fresh {makeEngine};
        fresh.setRates(testRates());
        evaluator.setRates(testRates());
        evaluator.reload(before);
        const NotebookOutput expected = fresh.reload(after);
        EXPECT_EQ(shown(evaluator.update(after)), shown(expected));
        for (const auto& line : shown(expected))
            EXPECT_FALSE(line.starts_with("!")) << line;
    }
}

// A list written out counts the values of its items, however deep they nest, and stops as soon as they are too many.
TEST(NotebookEvaluatorEngineBudget, CountsListsWrittenOut)
{
    NotebookEvaluator evaluator(makeSmallEngine);
    const std::vector<NotebookCase> cases {
        {"[1:500, 1:500]", {"[…]"}},
        {"[1:500, 1:501]", {tooLong}},
        {"[[1:400, 1:400], [1:400, 1:400]]", {tooLong}},
        {"m = 1:999\nn = [m, m]\n[[m]]", {"[…]", tooLong, "[…]"}},
        {"f(x) = [x, x, x]\nf(1:400)", {"! 'f' is a function: give it values in parentheses", tooLong}},
        {"[[1:2, 1:2], [1:2, 1:2]]", {"[[[1, 2], [1, 2]], [[1, 2], [1, 2]]]"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(verdicts(evaluator.reload(text)), expected);
    }
}

// However many lines run away, one pass starts them only until it has spent its time on slow lines; the lines it has
// no time left for wait, and the passes after it take them up.
TEST(NotebookEvaluatorEngineBudget, RunawayLinesShareOnePassTime)
{
    // Every reading of this clock is a second after the one before: each line handed to the engine takes a second.
    auto ticks = std::make_shared<int>(0);
    NotebookEvaluator evaluator(
        [] {
            return QuickStopEngine::make(
                MathJSEngine::MathScript::loadedFirst, QuickStopEngine::runawayOnlyLimitSeconds);
        },
        {.slowTime = std::chrono::milliseconds(2500),
            .clock = [ticks] { return std::chrono::steady_clock::time_point() + std::chrono::seconds(++*ticks); }});
    std::string text = "x = 5\ng(n) = g(n + 1)";
    for (int i = 0; i < 10; ++i)
        text += "\ng(1)";
    text += "\ny = x + 1";

    NotebookOutput first = evaluator.reload(text);
    Lines answers = shown(first);
    EXPECT_EQ(first.unfinishedCount, 9);
    EXPECT_EQ(answers[0], "5");
    EXPECT_EQ(answers.back(), "6");
    EXPECT_EQ(Lines(answers.begin() + 3, answers.end() - 1), Lines(9, tooLong));

    int passes = 0;
    for (NotebookOutput output = first; output.unfinishedCount > 0; ++passes)
        output = evaluator.resume();
    EXPECT_EQ(passes, 3);
    answers = shown(evaluator.update(text));
    for (size_t line = 2; line < 12; ++line) {
        SCOPED_TRACE(line);
        // Unending recursion runs out of time or, where calls are not in tail position, out of stack.
        EXPECT_THAT(answers[line], testing::AnyOf(tooLong, "! " + EngineResults::tooDeepMessage));
    }
}

// Lines a person checks by hand, with what is copied (the plain form: a spreadsheet gets it) and what the column
// shows: no guard digits of the evaluator's 64, and enough digits for a currency worth far more than the one
// converted from.
TEST_F(NotebookEvaluatorEngineTest, AnswersWithoutNoiseInBothForms)
{
    CurrencyRates rates;
    rates.date = "2024-01-02";
    for (auto [code, rate] : {std::pair {"USD", "1"}, {"XAU", "0.00023817"}, {"XAG", "0.0331"}, {"JPY", "151.3"},
             {"EUR", "0.92"}, {"BTC", "0.000015"}})
        rates.perUSD[code] = *Decimal::parse(rate);
    evaluator.setRates(rates);
    const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::System, std::nullopt);

    struct Case {
        const char* line;
        const char* plain;
        const char* shown;
    };
    const Case cases[] = {
        {"1/3 + 1/3 + 1/3", "1", "1"},
        {"1/3 * 3", "1", "1"},
        {"10 / 3 * 3", "10", "10"},
        {"2/3", "0.666666666666666666666666666666666666666666666666666666666667", "0.6666666667"},
        {"60 mi/h to km/h", "96.56064 km / h", "96.56064 km / h"},
        {"1 mi to km", "1.609344 km", "1.609344 km"},
        {"10 km to mi", "6.2137119223733396961743418436331822158593812137119223733397 mi", "6.213712 mi"},
        // Exact within 60 digits: as ever.
        {"2^128", "3.40282366920938463463374607431768211456e+38", "3.4028236692e+38"},
        {"2^64", "18446744073709551616", "18,446,744,073,709,551,616"},
        {"0.1 + 0.2", "0.3", "0.3"},
        {"100 USD", "100.00 USD", "100.00 USD"},
        {"100 USD / 3", "33.33 USD", "33.33 USD"},
        {"0.125 USD", "0.12 USD", "0.12 USD"},
        // A conversion that its currency's digits would show with fewer than three significant digits gets four.
        {"100 USD to XAU", "0.02382 XAU", "0.02382 XAU"},
        {"100 USD in XAU", "0.02382 XAU", "0.02382 XAU"},
        {"-100 USD to XAU", "-0.02382 XAU", "-0.02382 XAU"},
        {"1 USD to XAG", "0.03310 XAG", "0.03310 XAG"},
        {"1 JPY to USD", "0.006609 USD", "0.006609 USD"},
        {"100 JPY to USD", "0.6609 USD", "0.6609 USD"},
        {"1 JPY to BTC", "0.00000009914 BTC", "0.00000009914 BTC"},
        {"(100 USD to XAU) * 2", "0.04763 XAU", "0.04763 XAU"},
        {"10000 USD to XAU", "2.38 XAU", "2.38 XAU"},
        {"1000 JPY to USD", "6.61 USD", "6.61 USD"},
        {"1 USD to EUR", "0.92 EUR", "0.92 EUR"},
        {"0 USD to XAU", "0.00 XAU", "0.00 XAU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        NotebookOutput output = evaluator.reload(c.line);
        ASSERT_EQ(output.lines.size(), 1u);
        const auto* value = output.lines[0].result.as<EngineValue>();
        ASSERT_TRUE(value) << formatter.formatResult(output.lines[0].result);
        EXPECT_EQ(formatter.plain(*value), c.plain);
        EXPECT_EQ(formatter.format(*value), c.shown);
    }
}

// A zone word that names a season is that offset whatever the date; a place follows its clocks through the year.
TEST(NotebookEvaluatorEngineZones, SeasonWordsKeepTheirOffsetAllYear)
{
    struct Case {
        const char* line;
        const char* december;
        const char* july;
    };
    const Case cases[] = {
        {"3pm EDT in UTC", "2025-12-15T19:00:00Z", "2025-07-15T19:00:00Z"},
        {"3pm EST in UTC", "2025-12-15T20:00:00Z", "2025-07-15T20:00:00Z"},
        {"3pm CDT in UTC", "2025-12-15T20:00:00Z", "2025-07-15T20:00:00Z"},
        {"3pm CST in UTC", "2025-12-15T21:00:00Z", "2025-07-15T21:00:00Z"},
        {"3pm MDT in UTC", "2025-12-15T21:00:00Z", "2025-07-15T21:00:00Z"},
        {"3pm MST in UTC", "2025-12-15T22:00:00Z", "2025-07-15T22:00:00Z"},
        {"3pm PDT in UTC", "2025-12-15T22:00:00Z", "2025-07-15T22:00:00Z"},
        {"3pm PST in UTC", "2025-12-15T23:00:00Z", "2025-07-15T23:00:00Z"},
        {"3pm GMT in UTC", "2025-12-15T15:00:00Z", "2025-07-15T15:00:00Z"},
        {"3pm BST in UTC", "2025-12-15T14:00:00Z", "2025-07-15T14:00:00Z"},
        {"3pm CET in UTC", "2025-12-15T14:00:00Z", "2025-07-15T14:00:00Z"},
        {"3pm CEST in UTC", "2025-12-15T13:00:00Z", "2025-07-15T13:00:00Z"},
        {"3pm EET in UTC", "2025-12-15T13:00:00Z", "2025-07-15T13:00:00Z"},
        {"3pm EEST in UTC", "2025-12-15T12:00:00Z", "2025-07-15T12:00:00Z"},
        {"3pm AEST in UTC", "2025-12-15T05:00:00Z", "2025-07-15T05:00:00Z"},
        {"3pm AEDT in UTC", "2025-12-15T04:00:00Z", "2025-07-15T04:00:00Z"},
        {"3pm NZST in UTC", "2025-12-15T03:00:00Z", "2025-07-15T03:00:00Z"},
        {"3pm NZDT in UTC", "2025-12-15T02:00:00Z", "2025-07-15T02:00:00Z"},
        {"3pm IST in UTC", "2025-12-15T09:30:00Z", "2025-07-15T09:30:00Z"},
        {"3pm JST in UTC", "2025-12-15T06:00:00Z", "2025-07-15T06:00:00Z"},
        {"3pm KST in UTC", "2025-12-15T06:00:00Z", "2025-07-15T06:00:00Z"},
        {"3pm SGT in UTC", "2025-12-15T07:00:00Z", "2025-07-15T07:00:00Z"},
        {"3pm HKT in UTC", "2025-12-15T07:00:00Z", "2025-07-15T07:00:00Z"},
        {"3pm PKT in UTC", "2025-12-15T10:00:00Z", "2025-07-15T10:00:00Z"},
        {"3pm UTC in GMT", "2025-12-15T15:00:00Z", "2025-07-15T15:00:00Z"},
        {"15:00 EDT in UTC", "2025-12-15T19:00:00Z", "2025-07-15T19:00:00Z"},
        // As the target too.
        {"3pm UTC in EDT", "2025-12-15T11:00:00-04:00", "2025-07-15T11:00:00-04:00"},
        {"3pm UTC in PST", "2025-12-15T07:00:00-08:00", "2025-07-15T07:00:00-08:00"},
        {"3pm UTC in CEST", "2025-12-15T17:00:00+02:00", "2025-07-15T17:00:00+02:00"},
        {"3pm UTC in AEDT", "2025-12-16T02:00:00+11:00", "2025-07-16T02:00:00+11:00"},
        {"time in EDT", "2025-12-15T06:00:00-04:00", "2025-07-15T06:00:00-04:00"},
        {"3pm EST in PDT", "2025-12-15T13:00:00-07:00", "2025-07-15T13:00:00-07:00"},
        // Places, and the words that name a region's time, follow the season.
        {"3pm UTC in New York", "2025-12-15T10:00:00-05:00", "2025-07-15T11:00:00-04:00"},
        {"3pm UTC in London", "2025-12-15T15:00:00Z", "2025-07-15T16:00:00+01:00"},
        {"3pm ET in UTC", "2025-12-15T20:00:00Z", "2025-07-15T19:00:00Z"},
        {"3pm PT in UTC", "2025-12-15T23:00:00Z", "2025-07-15T22:00:00Z"},
        {"3pm UTC in Sydney", "2025-12-16T02:00:00+11:00", "2025-07-16T01:00:00+10:00"},
    };
    // Mon 15 December and Tue 15 July 2025, 10:00 UTC.
    for (double seconds : {1765792800.0, 1752573600.0}) {
        const bool december = seconds == 1765792800.0;
        NotebookEvaluator evaluator([seconds] {
            auto engine = std::make_unique<MathJSEngine>();
            engine->setClock(instantFromSecondsSince1970(seconds), "UTC");
            return engine;
        });
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.line) + (december ? " in December" : " in July"));
            EXPECT_EQ(shown(evaluator.reload(c.line)), Lines {december ? c.december : c.july});
        }
    }
}

namespace {

// Notebooks of every kind of line the evaluator orders: names read before and after their definition, totals,
// previous answers, cycles, redefinitions, errors, units, currencies, dates and finance.
std::vector<std::string> notebookCorpora()
{
    return {
        joinedLines(realisticNotebookLines(120)),
        "x * 2\nx = 3\ny = x + z\nz = 4\nx = 5\nx",
        "a = b + 1\nb = a + 1\nc = a\nd = 7\nd * 2",
        "# Costs\n10\n20\n// a note\n30\nsubtotal\n\n5 kg to lb\n40 EUR in USD\ntotal\nprev * 2\nans + 1",
        "loan 200000 at 5% for 20 years\n1 / 0\nfoo bar baz\nsqrt(-4)\n3 days after 1 Jan 2025\nnot a thing + 1",
    };
}

std::unique_ptr<Engine> makeEngineAtNoon()
{
    auto engine = std::make_unique<MathJSEngine>();
    engine->setClock(instantFromSecondsSince1970(1765800000.0), "UTC");
    return engine;
}

// Every output of a pass handed out a line at a time; each line of each one is either not reached yet (no answer)
// or its answer at the end.
class StreamedNotebookTest : public ::testing::Test {
protected:
    NotebookEvaluator whole {makeEngineAtNoon};
    NotebookEvaluator sliced {makeEngineAtNoon};

    void SetUp() override
    {
        whole.setRates(testRates());
        sliced.setRates(testRates());
        sliced.evaluateInSlices(std::chrono::milliseconds(0), std::chrono::milliseconds(0), 1);
    }

    // Goes on with the stopped pass to its end; the outputs on the way, `first` included.
    std::vector<NotebookOutput> toTheEnd(NotebookOutput first)
    {
        std::vector<NotebookOutput> outputs {std::move(first)};
        while (outputs.back().unreachedCount > 0 && outputs.size() < 100000)
            outputs.push_back(sliced.continuePass());
        return outputs;
    }

    static void expectNothingStale(const std::vector<NotebookOutput>& outputs, const NotebookOutput& expected)
    {
        for (const auto& output : outputs) {
            ASSERT_EQ(output.lines.size(), expected.lines.size());
            for (size_t line = 0; line < output.lines.size(); ++line) {
                const LineResult& result = output.lines[line].result;
                if (!result.as<LineResult::None>()) {
                    EXPECT_EQ(result, expected.lines[line].result) << "line " << line;
                }
            }
        }
        EXPECT_EQ(outputs.back().lines, expected.lines);
        EXPECT_EQ(outputs.back().unreachedCount, 0);
    }
};

} // namespace

TEST_F(StreamedNotebookTest, AnswersLineByLineAsTheWholePassDoes)
{
    for (const auto& text : notebookCorpora()) {
        SCOPED_TRACE(text.substr(0, 40));
        const NotebookOutput expected = whole.reload(text);
        const auto outputs = toTheEnd(sliced.reload(text));
        EXPECT_EQ(outputs.size(), size_t(expected.evaluatedCount));
        expectNothingStale(outputs, expected);
    }
}

// An edit made while a pass is under way, above, at and below the line it has reached, ends with the answers of a
// fresh evaluation of the edited text, and never shows an answer from before the edit on the way.
TEST_F(StreamedNotebookTest, AnEditOnTheWayEndsAsAFreshEvaluation)
{
    const auto lines = realisticNotebookLines(120);
    const size_t reached = 40;
    struct Edit {
        const char* where;
        size_t line;
        const char* text;
        bool inserted;
    };
    const Edit edits[] = {
        {"top", 1, "rent0 = 30000", false},
        {"reached line", reached, "Monthly Bills 2 * 11", false},
        {"middle, inserted", 33, "rent2 = 9", true},
        {"below the reached line", 85, "rent6 = 100 USD to INR", false},
        {"below, a name the top reads", 100, "monthly bills 0 = 1", true},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.where);
        auto editedLines = lines;
        if (edit.inserted)
            editedLines.insert(editedLines.begin() + std::ptrdiff_t(edit.line), edit.text);
        else
            editedLines[edit.line] = edit.text;
        const std::string edited = joinedLines(editedLines);

        NotebookOutput output = sliced.reload(joinedLines(lines));
        while (output.unreachedCount > 0 && output.lines.size() - size_t(output.unreachedCount) < reached)
            output = sliced.continuePass();
        ASSERT_GT(output.unreachedCount, 0);
        expectNothingStale(toTheEnd(sliced.update(edited)), whole.reload(edited));
    }
}

// Random edits of a small notebook of names, previous answers, totals and units, each ending as a fresh evaluation of
// the text does, whether evaluated whole or a line at a time: lines that no line read are left out of the engine and
// must be there again once an edit makes a line read them.
TEST_F(StreamedNotebookTest, RandomEditsEndAsAFreshEvaluation)
{
    const std::vector<std::string> kinds {"# Part", "", "n0 = 4", "n1 = n0 * 3", "n2 = 7 km", "n0 + n1", "n2 to m",
        "prev + 1", "prev * 2", "total", "12", "5 USD in EUR", "n1 = 2", "ans / 4", "n3 = total", "n3 - prev",
        "n2 =", "n0 = n2 + 1"};
    std::mt19937 random(7);
    auto pick = [&] { return kinds[random() % kinds.size()]; };
    std::vector<std::string> lines {"n0 = 1", "n1 = n0 + 1", "3"};
    NotebookEvaluator fresh {makeEngineAtNoon};
    fresh.setRates(testRates());
    for (int step = 0; step < 150; ++step) {
        const size_t at = random() % (lines.size() + 1);
        switch (random() % 3) {
        case 0:
            lines.insert(lines.begin() + std::ptrdiff_t(at), pick());
            break;
        case 1:
            if (at < lines.size())
                lines.erase(lines.begin() + std::ptrdiff_t(at));
            break;
        default:
            if (at < lines.size())
                lines[at] = pick();
            break;
        }
        const std::string text = joinedLines(lines);
        SCOPED_TRACE(text);
        const NotebookOutput expected = fresh.reload(text);
        EXPECT_EQ(shown(whole.update(text)), shown(expected));
        EXPECT_EQ(shown(toTheEnd(sliced.update(text)).back()), shown(expected));
        // A whole new text, read and evaluated a stretch at a time.
        EXPECT_EQ(shown(toTheEnd(sliced.reload(text)).back()), shown(expected));
    }
}

namespace {

// A long section of one kind of amount (exact decimals, percentages, currencies, lengths, lists), with prose and a
// name, and a total word every few lines.
std::vector<std::string> longSectionLines(const std::vector<std::string>& amounts, unsigned seed)
{
    const std::vector<std::string> totals {
        "total", "subtotal", "sum", "total * 2", "average", "avg", "count", "min", "max", "median", "total + prev"};
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    for (int i = 0; i < 160; ++i) {
        const auto pick = random() % 40;
        if (i == 30)
            lines.push_back("rent = " + amounts[0]);
        else if (pick == 0)
            lines.push_back("groceries and rent");
        else if (pick < 10)
            lines.push_back(totals[random() % totals.size()]);
        else
            lines.push_back(amounts[random() % amounts.size()]);
    }
    return lines;
}

// The kinds of amount of those sections.
std::vector<std::vector<std::string>> sectionAmounts()
{
    return {
        {"0.1", "0.2", "1234567.891234567891", "-7.25", "1e-20", "1/3"},
        {"12%", "0.5", "3"},
        {"5 USD", "3 EUR", "2 INR", "0.01 USD"},
        {"2 km", "500 m", "1.5 mi"},
        // Lists are added up as before, never held.
        {"[1, 2]", "[0.5, 3]"},
    };
}

} // namespace

// The totals of long sections, whose sums are held, answer line by line as the whole pass does.
TEST_F(StreamedNotebookTest, LongSectionsAnswerAsTheWholePassDoes)
{
    const auto kinds = sectionAmounts();
    for (unsigned seed = 0; seed < kinds.size(); ++seed) {
        SCOPED_TRACE(seed);
        const std::string text = joinedLines(longSectionLines(kinds[seed], seed));
        const NotebookOutput expected = whole.reload(text);
        expectNothingStale(toTheEnd(sliced.reload(text)), expected);
    }
}

// A total of a long block adds to the sum of the total above it; the answers are those of adding every line again,
// after edits too (a member changed, removed or added, an error brought in and mended).
TEST(NotebookEvaluatorEngineHeldSums, AnswerAsAddingEveryLineDoes)
{
    const auto withHeldSums
        = NotebookEvaluator::Limits {.slowTime = std::chrono::milliseconds::max(), .heldSumFrom = 1};
    const auto adding = NotebookEvaluator::Limits {
        .slowTime = std::chrono::milliseconds::max(), .heldSumFrom = std::numeric_limits<size_t>::max()};
    NotebookEvaluator held(makeEngine, withHeldSums);
    NotebookEvaluator fresh(makeEngine, adding);
    held.setRates(testRates());
    fresh.setRates(testRates());
    const auto kinds = sectionAmounts();
    for (unsigned seed = 0; seed < kinds.size(); ++seed) {
        SCOPED_TRACE(seed);
        auto lines = longSectionLines(kinds[seed], seed);
        EXPECT_EQ(shown(held.reload(joinedLines(lines))), shown(fresh.reload(joinedLines(lines))));
        const std::function<void(std::vector<std::string>&)> edits[] = {
            [](auto& text) { text[1] = text[2]; },
            [](auto& text) { text.erase(text.begin() + 20); },
            [](auto& text) { text.insert(text.begin() + 60, text[61]); },
            // A line the others cannot be added to, and mended.
            [](auto& text) { text[70] = "3 kg"; },
            [](auto& text) { text[70] = text[71]; },
            [](auto& text) { text.insert(text.begin() + 80, "1/0"); },
            [](auto& text) { text.erase(text.begin() + 80); },
            // The section split in two, and joined again.
            [](auto& text) { text.insert(text.begin() + 100, ""); },
            [](auto& text) { text.erase(text.begin() + 100); },
        };
        for (size_t step = 0; step < std::size(edits); ++step) {
            SCOPED_TRACE(step);
            edits[step](lines);
            const std::string text = joinedLines(lines);
            EXPECT_EQ(shown(held.update(text)), shown(fresh.reload(text)));
        }
    }
}
