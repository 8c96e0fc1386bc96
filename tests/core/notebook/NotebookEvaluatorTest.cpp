#include "CalcCore/notebook/NotebookEvaluator.h"

#include "tests/core/FakeEngine.h"

#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Each line's result as text: the number the fake echoed, "! " and the message for an error, "" for none.
std::vector<std::string> shown(const NotebookOutput& output)
{
    std::vector<std::string> lines;
    for (const auto& line : output.lines) {
        if (auto* value = line.result.as<EngineValue>()) {
            auto* number = value->as<EngineValue::Number>();
            lines.push_back(number ? number->text : "?");
        } else if (auto* error = line.result.as<LineResult::Error>()) {
            lines.push_back("! " + error->message);
        } else {
            lines.emplace_back();
        }
    }
    return lines;
}

using Lines = std::vector<std::string>;

struct TextCase {
    const char* input;
    const char* expected;
};

class NotebookEvaluatorTest : public ::testing::Test {
protected:
    FakeEngine* engine = nullptr;
    NotebookEvaluator evaluator {FakeEngine::factory(engine)};

    // What the engine was asked since the last call, of one kind.
    std::vector<std::string> takeCalls(const std::string& kind)
    {
        auto calls = engine->callsOf(kind);
        engine->calls.clear();
        return calls;
    }
};

} // namespace

TEST_F(NotebookEvaluatorTest, EvaluatesOnlyWhatChanged)
{
    auto first = evaluator.update("");
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_EQ(first.lines[0].parsed, ParsedLine(ParsedLine::Blank {}));
    EXPECT_EQ(first.evaluatedCount, 1);
    EXPECT_EQ(evaluator.update("").evaluatedCount, 0);

    const std::string text = "a = 1\nb = a + 1\nc = b * 2\nd = 5";
    auto output = evaluator.update(text);
    EXPECT_EQ(output.evaluatedCount, 4);
    auto again = evaluator.update(text);
    EXPECT_EQ(again.evaluatedCount, 0);
    EXPECT_EQ(again.lines, output.lines);

    engine->calls.clear();
    EXPECT_EQ(evaluator.update("a = 2\nb = a + 1\nc = b * 2\nd = 5").evaluatedCount, 3);
    EXPECT_EQ(takeCalls("assign"), (Lines {"a = 2", "b = a + 1", "c = b * 2"}));
}

// Each pass hands out the whole notebook; a line it left as it was is the one the output before held, so a long
// notebook's outputs do not each cost all of its lines.
TEST_F(NotebookEvaluatorTest, OutputsShareTheLinesAnEditLeftAlone)
{
    const auto before = evaluator.update("a = 1\nb = a + 1\n# Costs\nc = 5\nd = 6");
    const auto after = evaluator.update("a = 1\nb = a + 1\n# Costs\nc = 7\ne = 2\nd = 6");
    ASSERT_EQ(after.lines.size(), 6u);
    for (size_t i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(&after.lines[i], &before.lines[i]);
    }
    EXPECT_EQ(&after.lines[5], &before.lines[4]);
    EXPECT_NE(&after.lines[3], &before.lines[3]);
    EXPECT_EQ(shown(after)[3], "7");
    EXPECT_EQ(shown(before)[3], "5");
}

TEST_F(NotebookEvaluatorTest, KeepsLineIdsAcrossInsertions)
{
    evaluator.update("1\n2\ntotal\n\n5\nprev * 2");
    engine->calls.clear();
    // The new line joins the total's block, so the total is evaluated again; the lines around keep their ids
    // and nothing else is asked of the engine.
    auto output = evaluator.update("1\n7\n2\ntotal\n\n5\nprev * 2");
    EXPECT_EQ(output.evaluatedCount, 2);
    EXPECT_EQ(shown(output)[3], "(_L1 + _L7 + _L2)");
    EXPECT_EQ(takeCalls("refs"), (Lines {"7"}));

    output = evaluator.update("1\n7\n2\ntotal\n\n5\n\nprev * 2");
    EXPECT_EQ(output.evaluatedCount, 1);
    EXPECT_EQ(shown(output)[7], "_L5 * 2");

    engine->calls.clear();
    output = evaluator.update("1\n2\ntotal\n\n5\n\nprev * 2");
    EXPECT_EQ(output.evaluatedCount, 1);
    EXPECT_EQ(shown(output)[2], "(_L1 + _L2)");
    EXPECT_EQ(takeCalls("remove"), (Lines {"_L7", "_L3"}));
}

TEST_F(NotebookEvaluatorTest, ReloadStartsAfreshWithNewIds)
{
    evaluator.update("1\n2\ntotal");
    auto output = evaluator.reload("1\n2\ntotal");
    EXPECT_EQ(output.evaluatedCount, 3);
    EXPECT_EQ(shown(output)[2], "(_L4 + _L5)");
    EXPECT_EQ(engine->callsOf("reset").size(), 1u);
}

TEST_F(NotebookEvaluatorTest, ReloadForgetsMultiWordNames)
{
    evaluator.update("monthly rent = 1200\nmonthly rent * 2");
    EXPECT_EQ(shown(evaluator.reload("monthly rent * 2")), (Lines {"! Undefined symbol monthly"}));
}

TEST_F(NotebookEvaluatorTest, FollowsNamesAsTheyMove)
{
    evaluator.update("a = 1\nb = a + 1");
    engine->calls.clear();
    auto output = evaluator.update("c = 1\nb = a + 1");
    EXPECT_EQ(output.evaluatedCount, 2);
    EXPECT_EQ(shown(output), (Lines {"1", "! Undefined symbol a"}));
    auto removed = engine->callsOf("remove");
    EXPECT_NE(std::find(removed.begin(), removed.end(), "a"), removed.end());

    // The lower of two assignments of one name becomes its definer once the upper one goes.
    output = evaluator.update("x = 1\nx = 2\ny = x");
    EXPECT_EQ(shown(output), (Lines {"1", "! 'x' is already defined on line 1", "x"}));
    EXPECT_EQ(output.lines[1].name, "x");
    output = evaluator.update("x = 2\ny = x");
    EXPECT_EQ(output.evaluatedCount, 2);
    EXPECT_EQ(shown(output), (Lines {"2", "x"}));

    output = evaluator.update("a = 0\nmonthly rent = 1\nMonthly  Rent = 2");
    EXPECT_EQ(shown(output)[2], "! 'monthly rent' is already defined on line 2");
    EXPECT_EQ(output.lines[2].name, "monthly rent");
}

TEST_F(NotebookEvaluatorTest, StartsAfreshWhenMultiWordNamesChange)
{
    evaluator.update("monthly rent = 1200\nmonthly rent * 2\n3");
    engine->calls.clear();
    auto output = evaluator.update("monthly rents = 1200\nmonthly rent * 2\n3");
    EXPECT_EQ(output.evaluatedCount, 3);
    EXPECT_EQ(engine->callsOf("reset").size(), 1u);
    EXPECT_EQ(shown(output)[1], "! Undefined symbol monthly");
}

TEST_F(NotebookEvaluatorTest, ReportsCircularReferences)
{
    auto output = evaluator.update("a = b + 1\nb = a + 1\nc = a\nx = x + 1\n4\nprev");
    EXPECT_EQ(shown(output),
        (Lines {
            "! Circular reference: a \xE2\x86\x92 b \xE2\x86\x92 a",
            "! Circular reference: b \xE2\x86\x92 a \xE2\x86\x92 b",
            "! Uses 'a', which has an error",
            "! Circular reference: x \xE2\x86\x92 x",
            "4",
            "_L5",
        }));
}

// Each line of a cycle names the cycle from itself on, up to a dozen names and then "…", so that every line of a
// long cycle costs no more than a line of a short one.
TEST(NotebookEvaluator, ShortensTheChainsOfLongCycles)
{
    // The message of line `from` in a cycle of `length` lines, each reading the next.
    auto message = [](int from, int length) {
        std::vector<std::string> labels;
        for (int step = 0; step <= length && labels.size() <= NotebookEvaluator::maxChainLabels; ++step)
            labels.push_back("a" + std::to_string((from + step) % length));
        if (labels.size() > NotebookEvaluator::maxChainLabels)
            labels.back() = "\xE2\x80\xA6"; // "…"
        std::string text = "! Circular reference: " + labels[0];
        for (size_t i = 1; i < labels.size(); ++i)
            text += " \xE2\x86\x92 " + labels[i]; // " → "
        return text;
    };
    ASSERT_EQ(NotebookEvaluator::maxChainLabels, 12u);
    EXPECT_EQ(message(1, 2), "! Circular reference: a1 \xE2\x86\x92 a0 \xE2\x86\x92 a1");
    for (int length : {1, 11, 12, 10000}) {
        SCOPED_TRACE(length);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += "a" + std::to_string(i) + " = a" + std::to_string((i + 1) % length) + " + 1\n";
        FakeEngine* engine = nullptr;
        NotebookEvaluator evaluator(FakeEngine::factory(engine));
        engine->logsCalls = false;
        auto lines = shown(evaluator.update(text));
        EXPECT_EQ(lines[0], message(0, length));
        EXPECT_EQ(lines[size_t(length) - 1], message(length - 1, length));
    }
    // With twelve lines, the thirteenth name would close the cycle; it is cut all the same.
    EXPECT_TRUE(message(0, 12).ends_with("a11 \xE2\x86\x92 \xE2\x80\xA6"));
}

TEST_F(NotebookEvaluatorTest, ReportsLinesThatCannotBeEvaluated)
{
    engine->answers.emplace("oops", EngineResult::failure("Bad input"));
    engine->answers.emplace("oops + 1", EngineResult::failure("Bad input"));
    auto output = evaluator.update("x =\na = oops\nb = a + 1\nprev * 2\n\n1\noops + 1\ntotal");
    EXPECT_EQ(shown(output),
        (Lines {
            "! Nothing after '='",
            "! Bad input",
            "! Uses 'a', which has an error",
            "! Uses 'b', which has an error",
            "",
            "1",
            "! Bad input",
            "! Uses line 7, which has an error",
        }));
}

TEST_F(NotebookEvaluatorTest, ExpandsTotalWordsOverTheBlock)
{
    const std::vector<TextCase> cases {
        {"100\n200\ntotal", "(_L1 + _L2)"},
        {"100\n200\naverage", "((_L1 + _L2) / 2)"},
        {"100\n200\ncount", "2"},
        {"100\n200\nmax", "max(_L1, _L2)"},
        {"100\n200\nTOTAL * sum", "(_L1 + _L2) * (_L1 + _L2)"},
        {"rent = 100\n200\ntotal", "(rent + _L2)"},
        {"total = 5\n1\ntotal * 2", "total * 2"},
        // The user's own names keep their meaning beside a total word that is not theirs.
        {"count = 5\n\n100\n200\ntotal / count", "(_L3 + _L4) / count"},
        {"max = 9\n1\nsum + max", "(max + _L2) + max"},
        {"avg = 2\n\n4\nmedian * avg", "median(_L3) * avg"},
        // A comment stays inside the block; a blank line and a heading end it; totals above are left out.
        {"1\n2\ntotal\n// note\n3\nsum", "(_L1 + _L2 + _L5)"},
        {"1\n\n2\n# Costs\n3\ntotal", "(_L5)"},
        {"Groceries and rent\n100\ntotal", "(_L2)"},
        {"total", "! Nothing above to add up"},
        {"1\n\ntotal", "! Nothing above to add up"},
        {"Groceries and rent\ntotal", "! Nothing above to add up"},
        {"Groceries and rent\nthe total of it", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        FakeEngine* fresh = nullptr;
        NotebookEvaluator notebook(FakeEngine::factory(fresh));
        auto output = notebook.update(text);
        EXPECT_EQ(shown(output).back(), expected);
        EXPECT_EQ(output.lines.back().isAggregate, std::string_view(text).find("total =") == std::string_view::npos);
    }
}

TEST(NotebookEvaluator, ExpandsOnlyStandaloneTotalWords)
{
    const std::vector<TextCase> cases {
        {"Total + avg", "(a + _L2) + ((a + _L2) / 2)"},
        {"subtotal * count", "(a + _L2) * 2"},
        {"median - min", "median(a, _L2) - min(a, _L2)"},
        {"max(1, 2) + max (3)", "max(1, 2) + max (3)"},
        {"x.total + totals + total_1", "x.total + totals + total_1"},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        FakeEngine* fresh = nullptr;
        NotebookEvaluator notebook(FakeEngine::factory(fresh));
        notebook.update("a = 1\n2\n" + std::string(expression));
        // The third line's symbol holds what the engine was given for it.
        EXPECT_EQ(fresh->callsOf("assign").back(), "_L3 = " + std::string(expected));
    }
}

TEST_F(NotebookEvaluatorTest, ReplacesPreviousAnswers)
{
    engine->answers.emplace("hello world", EngineResult::empty());
    const std::vector<TextCase> cases {
        {"5\n\n// note\nprev * 2 + ANS", "_L1 * 2 + _L1"},
        {"prev_1 = 5\nprev + prev_1", "prev_1 + prev_1"},
        {"prev = 3\n10\nans + prev", "_L8 + prev"},
        {"# Costs\nprev * 2", "! No result above to use"},
        {"hello world\nprev * 2", "! No result above to use"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(shown(evaluator.reload(text)).back(), expected);
    }
}

TEST_F(NotebookEvaluatorTest, KeepsProseQuiet)
{
    auto output = evaluator.update("Buy milk and eggs\nBuy 2 eggs\nhello\nnote: hello // greeting\nworld = 1\nworld");
    EXPECT_EQ(shown(output), (Lines {"", "! Undefined symbol Buy", "", "", "1", "world"}));
    // Assignments always show their failure.
    EXPECT_EQ(shown(evaluator.update("nice day = sunny"))[0], "! Undefined symbol sunny");
}

TEST_F(NotebookEvaluatorTest, AsksForRatesBeforeTheyArrive)
{
    engine->answers.emplace("100 XYZ", EngineResult::failure("Unknown unit 'XYZ'"));
    engine->answers.emplace("100 xyz", EngineResult::failure("Unknown unit 'xyz'"));
    EXPECT_EQ(shown(evaluator.update("100 XYZ\n100 xyz\n3")),
        (Lines {"! Currency rates aren't loaded yet", "! Unknown unit 'xyz'", "3"}));
    engine->calls.clear();
    auto output = evaluator.setRates(CurrencyRates {"2024-01-02", {}, std::nullopt});
    EXPECT_EQ(shown(output)[0], "! Unknown unit 'XYZ'");
    EXPECT_EQ(output.evaluatedCount, 3);
    EXPECT_EQ(engine->calls.front(), "setRates");
}

TEST_F(NotebookEvaluatorTest, AnswersTheSeriesOfFinanceLines)
{
    const std::string loan = "loanPayment(500000, 8%, 5 years)";
    engine->answers.emplace(loan, EngineValue(EngineValue::Number {"10138"}));
    engine->answers.emplace("loanSeries(500000, 8%, 5 years)",
        EngineValue(EngineValue::Text {R"({"step": "month", "values": [1.5, 2e3, -3]})"}));
    engine->answers.emplace("grow(1)", EngineValue(EngineValue::Number {"1"}));
    engine->answers.emplace(
        "growSeries(1)", EngineValue(EngineValue::Text {R"({"step": "year", "values": [1, "2"]})"}));
    engine->answers.emplace("loanPaid(x)", EngineResult::failure("Undefined symbol x"));
    evaluator.update("pay = " + loan + "\n5 km to mi\ngrow(1)\nloanPaid(x)");

    EXPECT_EQ(evaluator.series(0), (LineSeries {"month", {1.5, 2000, -3}}));
    for (size_t line : {1, 2, 3, 4}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(evaluator.series(line), std::nullopt);
    }
}

TEST(NotebookEvaluator, PassesOnTheFactoryFailure)
{
    auto failing = []() -> std::unique_ptr<Engine> { throw std::runtime_error("no engine"); };
    EXPECT_THROW(NotebookEvaluator {failing}, std::runtime_error);
}

TEST(NotebookEvaluator, EvaluatesLongChainsWithoutDeepCalls)
{
    constexpr int lineCount = 20000;
    std::string previous = "1";
    std::string forward;
    for (int i = 1; i < lineCount; ++i) {
        previous += "\nprev + 1";
        // Each line reads the one below it, so every walk from the top goes the whole length down.
        forward += "a" + std::to_string(i) + " = a" + std::to_string(i + 1) + " + 1\n";
    }
    forward += "a" + std::to_string(lineCount) + " = 1";

    for (const auto& text : {previous, forward}) {
        FakeEngine* engine = nullptr;
        NotebookEvaluator evaluator(FakeEngine::factory(engine));
        engine->logsCalls = false;
        auto output = evaluator.update(text);
        EXPECT_EQ(output.evaluatedCount, lineCount);
        EXPECT_TRUE(output.lines.front().result.as<EngineValue>());
        EXPECT_TRUE(output.lines.back().result.as<EngineValue>());
    }
}

namespace {

// An evaluator on a clock that only moves while the fake engine "runs" a slow line: 2 s each.
class NotebookBudgetTest : public ::testing::Test {
protected:
    NotebookBudgetTest()
    {
        engine->unbounded = {"slow(1)", "slow(2)", "slow(3)", "slow(4)", "big"};
        engine->whileRunning = [this](const std::string& expression) {
            if (expression.starts_with("slow"))
                now += std::chrono::seconds(2);
        };
    }

    std::chrono::steady_clock::time_point now;
    FakeEngine* engine = nullptr;
    NotebookEvaluator evaluator {
        FakeEngine::factory(engine), {.slowTime = std::chrono::milliseconds(3000), .clock = [this] { return now; }}};
    const std::string overBudget = "! " + FakeEngine::overBudget;
};

} // namespace

// However many lines could run long, a pass starts them only until its time is up; the rest say so and wait, and
// lines that cannot run long are answered as ever. The next pass, or a resume, takes the waiting ones up first.
TEST_F(NotebookBudgetTest, LinesPastThePassTimeWaitForTheNextPass)
{
    const std::string text = "x = 1\nslow(1)\nslow(2)\nslow(3)\nslow(4)\ny = x + 1\nslow(3) + y";
    engine->unbounded.insert("slow(3) + y");
    NotebookOutput first = evaluator.update(text);
    EXPECT_EQ(shown(first), (Lines {"1", "slow(1)", "slow(2)", overBudget, overBudget, "x + 1", overBudget}));
    EXPECT_EQ(first.unfinishedCount, 3);
    EXPECT_EQ(engine->callsOf("assign"), (Lines {"x = 1", "_L2 = slow(1)", "_L3 = slow(2)", "y = x + 1"}));

    engine->calls.clear();
    NotebookOutput typed = evaluator.update("z = 5\n" + text);
    EXPECT_EQ(shown(typed), (Lines {"5", "1", "slow(1)", "slow(2)", "slow(3)", "slow(4)", "x + 1", overBudget}));
    EXPECT_EQ(typed.unfinishedCount, 1);
    EXPECT_EQ(engine->callsOf("assign"), (Lines {"z = 5", "_L4 = slow(3)", "_L5 = slow(4)"}));

    NotebookOutput resumed = evaluator.resume();
    EXPECT_EQ(shown(resumed).back(), "slow(3) + y");
    EXPECT_EQ(resumed.unfinishedCount, 0);
    EXPECT_EQ(resumed.evaluatedCount, 1);
    EXPECT_EQ(evaluator.resume().evaluatedCount, 0);
}

// Only slow lines spend a pass's time: a long notebook of quick lines never waits, however long it takes as a whole.
TEST_F(NotebookBudgetTest, QuickLinesNeverSpendThePassTime)
{
    engine->unbounded.insert("quick");
    engine->answers.insert_or_assign("quick", EngineValue(EngineValue::Number {"q"}));
    engine->whileRunning = [this](const std::string& expression) {
        now += expression == "quick" ? std::chrono::milliseconds(10) : std::chrono::milliseconds(2000);
    };
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "quick\n";
    NotebookOutput output = evaluator.update(text + "slow(1)\nslow(2)\nslow(3)\n2");
    EXPECT_EQ(output.unfinishedCount, 1);
    const Lines answers = shown(output);
    EXPECT_EQ(Lines(answers.end() - 5, answers.end()), (Lines {"q", "slow(1)", "slow(2)", overBudget, "2"}));
}

// A line refused for what the other lines hold is tried again at every pass, and answers once there is room.
TEST_F(NotebookBudgetTest, ALineThatDidNotFitIsTriedAgain)
{
    engine->answers.insert_or_assign("big", EngineResult::Failure {FakeEngine::overBudget, true});
    NotebookOutput output = evaluator.update("a = 1\nlist = big\nlist");
    EXPECT_EQ(shown(output), (Lines {"1", overBudget, "! Uses 'list', which has an error"}));
    EXPECT_EQ(output.unfinishedCount, 0);

    engine->answers.insert_or_assign("big", EngineValue(EngineValue::Number {"big"}));
    engine->calls.clear();
    EXPECT_EQ(shown(evaluator.update("a = 2\nlist = big\nlist")), (Lines {"2", "big", "list"}));
    EXPECT_EQ(engine->callsOf("assign"), (Lines {"a = 2", "list = big", "_L3 = list"}));
    EXPECT_EQ(evaluator.update("a = 2\nlist = big\nlist").evaluatedCount, 0);
}

// A pass handed out a line at a time asks the engine the same things in the same order as one pass at once, and
// each call gives the lines reached so far.
TEST_F(NotebookEvaluatorTest, SlicesEvaluateInTheOrderOfTheWholePass)
{
    // Read before it is defined, a total, prev, a cycle, and a line that reads the cycle.
    const std::string text = "x * 2\nx = 3\n1\n2\ntotal\nprev + 1\na = b\nb = a\nc = a + x";
    FakeEngine* wholeEngine = nullptr;
    NotebookEvaluator whole(FakeEngine::factory(wholeEngine));
    const NotebookOutput expected = whole.reload(text);

    evaluator.evaluateInSlices(std::chrono::milliseconds(0), std::chrono::milliseconds(0), 1);
    NotebookOutput output = evaluator.reload(text);
    int calls = 1;
    while (output.unreachedCount > 0) {
        EXPECT_EQ(output.evaluatedCount, 1);
        const int unreached = output.unreachedCount;
        output = evaluator.continuePass();
        EXPECT_EQ(output.unreachedCount, unreached - 1);
        ++calls;
    }
    EXPECT_EQ(calls, expected.evaluatedCount);
    EXPECT_EQ(output.lines, expected.lines);
    EXPECT_EQ(engine->callsOf("assign"), wholeEngine->callsOf("assign"));
    // Nothing is left to go on with.
    EXPECT_EQ(evaluator.continuePass().evaluatedCount, 0);
}

// However short its slices, the first output of a long text answers the lines a window shows.
TEST_F(NotebookEvaluatorTest, ASliceAnswersAWindowOfLines)
{
    std::string text;
    for (int i = 0; i < 3 * NotebookEvaluator::windowOfLines; ++i)
        text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    evaluator.evaluateInSlices(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    const NotebookOutput first = evaluator.reload(text);
    EXPECT_EQ(first.evaluatedCount, NotebookEvaluator::windowOfLines);
    EXPECT_EQ(shown(first)[NotebookEvaluator::windowOfLines - 1], std::to_string(NotebookEvaluator::windowOfLines - 1));
    EXPECT_EQ(evaluator.continuePass().evaluatedCount, NotebookEvaluator::windowOfLines);
}

// A new text evaluated in slices asks for the names of its lines a batch at a time, just before evaluating them: the
// first answers don't wait for the whole text. A stretch reaches down to the lines its lines read.
TEST_F(NotebookEvaluatorTest, ASlicedNewTextIsReadAStretchAtATime)
{
    evaluator.evaluateInSlices(std::chrono::milliseconds(0), std::chrono::milliseconds(0), 1);
    Lines expressions {"x * 2", "1", "3"};
    std::string text = "x * 2\n1\nx = 3";
    for (size_t i = 0; i < 2 * NotebookEvaluator::refsAtOnce; ++i) {
        expressions.push_back(std::to_string(i + 10));
        text += "\n" + expressions.back();
    }
    NotebookOutput output = evaluator.reload(text);
    EXPECT_EQ(engine->callsOf("refs"), Lines(expressions.begin(), expressions.begin() + NotebookEvaluator::refsAtOnce));
    EXPECT_EQ(takeCalls("assign").front(), "x = 3");
    while (output.unreachedCount > 0)
        output = evaluator.continuePass();
    EXPECT_EQ(takeCalls("refs"), Lines(expressions.begin() + NotebookEvaluator::refsAtOnce, expressions.end()));
    EXPECT_EQ(shown(output), expressions);
}

// An edit before a stopped pass has ended takes up the lines it had not reached, and shows no answer from before
// the edit for a line it has yet to evaluate again.
TEST_F(NotebookEvaluatorTest, AnEditTakesUpTheLinesAStoppedPassLeft)
{
    evaluator.evaluateInSlices(std::chrono::milliseconds(0), std::chrono::milliseconds(0), 1);
    evaluator.reload("a = 1\nb = a + 1\nc = b + 1\nd = 4");
    evaluator.continuePass();
    const NotebookOutput edited = evaluator.update("a = 2\nb = a + 1\nc = b + 1\nd = 4");
    EXPECT_EQ(shown(edited), (Lines {"2", "", "", ""}));
    EXPECT_EQ(edited.unreachedCount, 3);
    NotebookOutput output = edited;
    while (output.unreachedCount > 0)
        output = evaluator.continuePass();
    EXPECT_EQ(shown(output), (Lines {"2", "a + 1", "b + 1", "4"}));
}

TEST_F(NotebookEvaluatorTest, AsksForTheNamesOfEachExpressionOncePerText)
{
    const auto output = evaluator.update("2 + 2\n2 + 2\nx = 2 + 2\ny + 1\n2 + 2");
    EXPECT_EQ(takeCalls("refs"), (Lines {"2 + 2", "y + 1"}));
    EXPECT_EQ(shown(output), (Lines {"2 + 2", "2 + 2", "2 + 2", "! Undefined symbol y", "2 + 2"}));
    // A later text asks again: rates given meanwhile may have made a word a currency.
    evaluator.update("2 + 2\n2 + 2\nx = 2 + 2\ny + 1\n2 + 2\n2 + 2");
    EXPECT_EQ(takeCalls("refs"), (Lines {"2 + 2"}));
}
