#include "store/CalculateIntent.h"

#include "store/EvaluationDefaults.h"

#include "CalcCore/engine/MathJSEngineError.h"
#include "tests/core/LentEngine.h"

#include <sstream>
#include <variant>

#include <gtest/gtest.h>

namespace {

struct Failed {
    std::string message;
    bool operator==(const Failed&) const = default;
};
using Outcome = std::variant<std::string, Failed>;

void PrintTo(const Failed& failed, std::ostream* out)
{
    *out << "failure \"" << failed.message << "\"";
}

Outcome calculate(const CalculateIntent& intent, std::string_view text, const std::optional<CurrencyRates>& rates)
{
    try {
        return intent.evaluate(text, rates);
    } catch (const CalculateIntent::Failure& failure) {
        return Failed {failure.message()};
    }
}

CurrencyRates testRates()
{
    CurrencyRates rates;
    rates.date = "2024-01-02";
    for (auto [code, rate] : {std::pair {"USD", "1"}, {"INR", "83.5"}})
        rates.perUSD[code] = *Decimal::parse(rate);
    return rates;
}

const ResultFormatter utc("en_US", "UTC", ResultFormatter::Grouping::System, std::nullopt);

// The command's kind of engine, one for a whole table.
class EngineForATable {
public:
    NotebookEvaluator::EngineFactory factory()
    {
        return [this] { return std::make_unique<LentEngine>(*m_engine); };
    }

private:
    std::unique_ptr<Engine> m_engine = EvaluationDefaults::makeEngineLoadingMathWhenNeeded();
};

} // namespace

TEST(CalculateIntent, AnswersTheLastLineThatHasAnAnswer)
{
    EngineForATable engine;
    const CalculateIntent intent(utc, engine.factory());
    const std::vector<std::pair<const char*, Outcome>> cases {
        {"rent = 25000\nrent * 12", "300000"},
        {"5 km\n3 km\ntotal\n// done\n\n", "8 km"},
        {"1/0\n2", "2"},
        {"2\n1/0\n# Later\n", Failed {"Division by zero"}},
        {"", Failed {"There's nothing to calculate"}},
        {"# Costs\n// none yet\n\n", Failed {"There's nothing to calculate"}},
        {"Buy milk and eggs", Failed {"There's nothing to calculate"}},
        // The plain form: every digit, no grouping, whatever the settings say.
        {"1234567.891 * 1", "1234567.891"},
        {"25 Dec 2026 + 10 days", "2027-01-04"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(calculate(intent, text, std::nullopt), expected);
    }
}

TEST(CalculateIntent, ConvertsCurrenciesWithTheRatesItIsGiven)
{
    const CalculateIntent intent(utc);
    EXPECT_EQ(calculate(intent, "100 USD to INR", testRates()), Outcome("8350.00 INR"));
    EXPECT_EQ(calculate(intent, "100 USD to INR", std::nullopt), Outcome(Failed {"Currency rates aren't loaded yet"}));
}

TEST(CalculateIntent, ShowsDatesInItsTimeZone)
{
    NotebookOutput output;
    EngineValue date(EngineValue::Date {instantFromSecondsSince1970(1700000000), std::nullopt, true});
    output.lines.push_back(LineOutput {std::nullopt, ParsedLine::Expression {"now"}, date, false});
    output.lines.push_back(LineOutput {std::nullopt, ParsedLine::Blank {}, LineResult::None {}, false});
    const ResultFormatter tokyo("en_US", "Asia/Tokyo", ResultFormatter::Grouping::Thousands, 2);
    EXPECT_EQ(CalculateIntent(tokyo).lastResultText(output), "2023-11-15T07:13:20+09:00");
    EXPECT_EQ(CalculateIntent(utc).lastResultText(output), "2023-11-14T22:13:20Z");
}

TEST(CalculateIntent, RunsAsACommand)
{
    struct CommandCase {
        std::vector<std::string> arguments;
        const char* input;
        int status;
        const char* output;
        const char* errors;
    };
    const char* usage
        = "Usage: numbrook calculate TEXT\n       numbrook calculate -   (reads the text from standard input)\n";
    const std::vector<CommandCase> cases {
        {{"20% of 5000"}, "", 0, "1000\n", ""},
        {{"-"}, "rent = 25000\nrent * 12\n", 0, "300000\n", ""},
        {{"-"}, "rent = 25000\r\nrent * 12\r\n", 0, "300000\n", ""},
        // Any line break counts as one, the last line is the last one a person sees.
        {{"-"}, "rent = 25000\rrent * 12\u2028rent * 2", 0, "50000\n", ""},
        {{"rent = 25000\u0085rent * 2\u2029// done"}, "", 0, "50000\n", ""},
        {{"-"}, "", 1, "", "There's nothing to calculate\n"},
        {{"1/0"}, "", 1, "", "Division by zero\n"},
        {{}, "", 2, "", usage},
        {{"1", "+ 2"}, "", 2, "", usage},
    };
    EngineForATable engine;
    const CalculateIntent intent(utc, engine.factory());
    for (const auto& [arguments, input, status, output, errors] : cases) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(intent.runCommand(arguments, QString(), in, out, err), status);
        EXPECT_EQ(out.str(), output);
        EXPECT_EQ(err.str(), errors);
    }
}

TEST(CalculateIntent, ReportsAnEngineThatCannotStart)
{
    const CalculateIntent intent(
        utc, []() -> std::unique_ptr<Engine> { throw MathJSEngineError::missingResource("math.js"); });
    EXPECT_THROW(intent.evaluate("1 + 1", std::nullopt), MathJSEngineError);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(intent.runCommand({"1 + 1"}, QString(), in, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "The engine resource math.js is missing\n");
}

TEST(CalculateIntent, ReportsAnAnswerItCouldNotWrite)
{
    std::istringstream in;
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(CalculateIntent(utc).runCommand({"1 + 1"}, QString(), in, out, err), 1);
    EXPECT_EQ(err.str(), "Couldn't write the answer\n");
}
