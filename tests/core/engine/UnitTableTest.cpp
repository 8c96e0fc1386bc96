#include "CalcCore/base/Json.h"
#include "CalcCore/base/ResourceBundle.h"
#include "CalcCore/engine/MathJSEngine.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "tests/core/EngineResults.h"
#include "tests/core/TempBundle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace EngineResults;

namespace {

// What a line gets from an engine whose math.js refuses to load: anything else was answered by the unit table alone.
const EngineResult leftToTheLibrary = failure("The engine script failed: Error: the unit table needed math.js");

struct Unit {
    std::string name;
    std::string kind;
    // Whether the unit's value is one the table repeats the library's arithmetic on: a plain or a big number.
    bool plainValue;
    // What a temperature scale adds, which the table leaves to the library unless both units add the same.
    std::string offset;
};

// The units of the generated table, with one prefixed form of each unit that takes prefixes ("km", "kilometer").
std::vector<Unit> tableUnits()
{
    std::string text = *ResourceBundle::engine().read("unit-table", "js");
    size_t start = text.find('{');
    auto table = JsonValue::parse(std::string_view(text).substr(start, text.rfind('}') + 1 - start));
    std::map<std::string, std::vector<std::string>> prefixes;
    for (const auto& [group, entries] : table->findPresent("prefixes")->members()) {
        for (const JsonValue& entry : entries.items()) {
            if (!entry.items()[0].text().empty())
                prefixes[group].push_back(entry.items()[0].text());
        }
    }
    std::vector<Unit> units;
    std::vector<Unit> prefixed;
    for (const JsonValue& entry : table->findPresent("units")->items()) {
        const auto& fields = entry.items();
        Unit unit {fields[0].text(), fields[2].text(), !fields[1].isNull(), fields[4].text()};
        const std::vector<std::string>& own = prefixes[fields[3].text()];
        if (!own.empty()) {
            const std::string& prefix = own[units.size() % own.size()];
            prefixed.push_back({prefix + unit.name, unit.kind, unit.plainValue, unit.offset});
        }
        units.push_back(unit);
    }
    units.insert(units.end(), prefixed.begin(), prefixed.end());
    return units;
}

// A bundle with the real scripts but a math.js that throws when a line needs it.
class TableOnlyBundle {
public:
    TableOnlyBundle()
    {
        m_folder.copyRealLibraries().write("math.js", "throw new Error('the unit table needed math.js');");
        std::filesystem::copy_file(
            *ResourceBundle::engine().path("bridge", "js"), m_folder.bundle().directory() / "bridge.js");
    }
    ResourceBundle bundle() const { return m_folder.bundle(); }

private:
    TempBundle m_folder;
};

// Fri 14 March 2025, 10:30 UTC.
constexpr long long clockMs = 1741948200000;

// An engine that has only the unit table next to one that loads the library first, given the same rates, clock and
// variables: each line the table answers must be answered exactly as the library answers it.
class UnitTable : public testing::Test {
protected:
    void SetUp() override
    {
        for (Engine* engine : {static_cast<Engine*>(&tableOnly), static_cast<Engine*>(&library)}) {
            engine->setRates(*CurrencyRates::seed());
            engine->setClock(instantFromSecondsSince1970(double(clockMs) / 1000), "Europe/Berlin");
        }
    }

    void assignBoth(const std::string& name, const std::string& expression)
    {
        tableOnly.assign(name, expression);
        library.assign(name, expression);
    }

    // Whether the table answered the line; when it did, its answer must be the library's.
    bool answeredAsTheLibrary(const std::string& line)
    {
        SCOPED_TRACE(line);
        EngineResult onTable = tableOnly.evaluate(line);
        if (onTable == leftToTheLibrary)
            return false;
        EXPECT_EQ(onTable, library.evaluate(line));
        return true;
    }

    // Whether the library fails the line.
    bool libraryFails(const std::string& line) { return library.evaluate(line).as<EngineResult::Failure>() != nullptr; }

    TableOnlyBundle folder;
    MathJSEngine tableOnly {folder.bundle(), MathJSEngine::MathScript::loadedWhenNeeded};
    MathJSEngine library {MathJSEngine::MathScript::loadedFirst};
};

const std::vector<std::string> amounts {"5", "0.125", "1234.5678", "3e-7", "100", "1e21", "7.25"};

} // namespace

// Every unit of the table, and a prefixed form of each, converted to every other of its kind: the table answers all but
// the temperatures of different offsets and the units of other than plain values, as the library does.
TEST_F(UnitTable, ConvertsEveryPairOfUnitsOfAKindAsTheLibrary)
{
    std::vector<Unit> units = tableUnits();
    size_t pairs = 0;
    for (const Unit& from : units) {
        for (const Unit& to : units) {
            if (from.kind != to.kind)
                continue;
            std::string line
                = amounts[pairs % amounts.size()] + " " + from.name + (pairs % 2 ? " in " : " to ") + to.name;
            ++pairs;
            bool onTable = from.plainValue && to.plainValue && from.offset == to.offset;
            EXPECT_EQ(answeredAsTheLibrary(line), onTable) << line;
        }
    }
    EXPECT_GT(pairs, 5000u);
}

// The currencies of the seed rates (177 codes, 31,152 ordered pairs, too many to run in a test): every code
// converted to and from each of a few common ones, and every eleventh pair of the rest in a fixed order; "to" and
// "in" in turn.
TEST_F(UnitTable, ConvertsSeedCurrenciesAsTheLibrary)
{
    const CurrencyRates seed = *CurrencyRates::seed();
    const std::vector<std::string> common {"USD", "EUR", "INR", "JPY", "BTC"};
    size_t pairs = 0;
    auto convert = [&](const std::string& from, const std::string& to) {
        std::string line = amounts[pairs % amounts.size()] + " " + from + (pairs % 2 ? " in " : " to ") + to;
        ++pairs;
        EXPECT_TRUE(answeredAsTheLibrary(line)) << line;
    };
    size_t index = 0;
    for (const auto& [from, fromRate] : seed.perUSD) {
        for (const std::string& other : common) {
            ASSERT_TRUE(seed.perUSD.contains(other)) << other;
            if (other != from) {
                convert(from, other);
                convert(other, from);
            }
        }
        for (const auto& [to, toRate] : seed.perUSD) {
            if (to != from && ++index % 11 == 0)
                convert(from, to);
        }
    }
    EXPECT_GT(pairs, 4000u);
}

// Each function the table answers, over a table of arguments: wherever the library answers with a real number, the
// table answers, and alike; it leaves to the library what the library answers with a complex number (a root or
// logarithm of a negative number). Lines the library fails (too large, no number, decimals that are not a whole
// number) the table leaves or fails alike.
TEST_F(UnitTable, FunctionsAnswerAsTheLibraryOverATableOfArguments)
{
    const std::vector<std::string> numbers {"0", "-0", "1", "-1", "0.5", "2", "2.5", "-2.5", "3.5", "10", "1e-20",
        "-987.654321", "2.9999999999999999", "3.0000000000000001", "0.1 + 0.2", "1/3", "pi", "e", "-7.4999999999999"};
    // decimal.js takes seconds over the hyperbolic functions of these, and the engine stops both roads alike.
    const std::vector<std::string> large {"123456.789", "1e20"};
    const std::vector<std::string> decimals {"0", "1", "2", "20", "-1", "1.5"};
    const std::vector<std::string> angles {"30 deg", "1 rad", "0.25 cycle", "100 grad", "90 degrees", "60 arcmin"};
    auto isNegative = [](const std::string& number) { return number.front() == '-'; };

    auto check = [&](const std::string& line, bool complexAnswer) {
        bool onTable = answeredAsTheLibrary(line);
        if (complexAnswer) {
            EXPECT_FALSE(onTable) << line;
        } else if (!onTable) {
            EXPECT_TRUE(libraryFails(line)) << line << " is left to the library, which answers it";
        }
    };
    for (const char* function : {"sqrt", "cbrt", "abs", "sign", "square", "cube", "round", "floor", "ceil", "fix",
             "exp", "log", "log10", "log2", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh"}) {
        std::string name = function;
        bool realOnly = name == "sqrt" || name.starts_with("log");
        bool hyperbolic = name.ends_with('h');
        std::vector<std::string> arguments = numbers;
        if (!hyperbolic)
            arguments.insert(arguments.end(), large.begin(), large.end());
        for (const std::string& x : arguments) {
            check(name + "(" + x + ")", realOnly && isNegative(x));
            if (name == "round" || name == "floor" || name == "ceil" || name == "fix") {
                for (const std::string& n : decimals)
                    check(name + "(" + x + ", " + n + ")", false);
            }
            if (name == "log") {
                for (const char* base : {"2", "10", "0.5", "e"})
                    check("log(" + x + ", " + base + ")", isNegative(x));
            }
        }
        if (name == "sin" || name == "cos" || name == "tan") {
            for (const std::string& angle : angles)
                EXPECT_TRUE(answeredAsTheLibrary(name + "(" + angle + ")")) << name << "(" << angle << ")";
        }
    }
    for (const char* constant : {"pi", "e", "tau", "phi", "PI", "E", "LN2", "LN10", "LOG2E", "LOG10E", "SQRT2",
             "SQRT1_2", "2 pi", "pi / 2 + e", "sqrt(2) * pi"})
        EXPECT_TRUE(answeredAsTheLibrary(constant)) << constant;
}

// The lines that people write most, answered without the library.
TEST_F(UnitTable, AnswersTheEverydayLinesWithoutTheLibrary)
{
    assignBoth("day", "date(2025, 3, 5)");
    assignBoth("distance", "5 km");
    assignBoth("price", "(20 EUR)");
    for (const char* line : {"5 km to mi", "100 USD to INR", "sqrt(2)*pi", "today() + 3 weeks", "day - 10 days",
             "tomorrow()", "day + 1 month", "daysUntil(date(0, 12, 25))", "3 ft 4 in", "5 ft 10 in to cm",
             "(50 USD) + (20 EUR)", "((100 USD)) in EUR", "500 m + 600 m", "3 hours + 20 minute", "10 km / 2 h",
             "100 km / h to mi / h", "5 km^2 to m^2", "1 acre to m^2", "60 km/h * 2 h", "distance to mi",
             "distance * 3", "price to INR", "price + (5 USD)", "2 m * 3 m * 4 m", "1 kWh to J", "8 GB to MB"})
        EXPECT_TRUE(answeredAsTheLibrary(line)) << line;
}

// A seeded corpus of lines (seed 30, 2,000 lines): sums, products and conversions of one kind at a time, calls and
// constants, dates and durations, with now and then a unit of another kind or a temperature, which the table leaves
// to the library. Each line the table answers is the library's answer and reads the same names; what a line stores
// is what a later line reads. Lines the table leaves are not run on the library here, so that both look up the same
// units in the same order (the unit an answer is simplified into is the one of its kind looked up last).
TEST_F(UnitTable, AgreesWithTheLibraryOnARandomCorpus)
{
    assignBoth("x", "2.5");
    assignBoth("distance", "5 km");
    assignBoth("price", "(20 EUR)");
    assignBoth("day", "date(2025, 3, 5)");
    std::mt19937 random(30);
    auto pick
        = [&](const auto& items) { return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)]; };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(random) <= percent; };
    struct Kind {
        std::vector<std::string> units;
        std::vector<std::string> targets;
        std::string variable;
    };
    const std::vector<Kind> kinds {
        {{"km", "m", "cm", "mi", "ft", "in", "yard"}, {"km", "m", "mi", "in", "cm"}, "distance"},
        {{"kg", "g", "lb", "oz", "tonne"}, {"g", "kg", "lb"}, ""},
        {{"h", "minute", "s", "day", "weeks", "ms"}, {"s", "h", "minute", "days"}, ""},
        {{"l", "ml", "cup", "m^3", "gallon"}, {"l", "cm^3", "ml"}, ""},
        {{"USD", "EUR", "INR", "JPY", "GBP", "CHF"}, {"USD", "EUR", "INR"}, "price"},
        {{"kWh", "J", "cal"}, {"J", "kWh"}, ""},
        {{"GB", "MB", "kB", "bit"}, {"MB", "GB", "byte"}, ""},
        {{"acre", "km^2", "m^2", "hectare"}, {"m^2", "acre"}, ""},
        {{"km / h", "m / s", "mi / h"}, {"km / h", "m / s"}, ""},
    };
    const std::vector<std::string> numbers {"5", "2.5", "0.75", ".5", "1e3", "100", "0", "12345.678", "1e-20", "7"};
    const std::vector<std::string> strays {"degC", "degF", "K", "rad", "N", "Pa"};
    const std::vector<std::string> calls {"sqrt", "round", "floor", "abs", "log", "exp", "sin", "cbrt"};

    std::function<std::string(int)> plain = [&](int depth) -> std::string {
        if (depth > 0 && chance(20))
            return pick(calls) + "(" + plain(depth - 1) + ")";
        if (depth > 0 && chance(20))
            return "(" + plain(depth - 1) + pick(std::vector<std::string> {" + ", " - ", " * ", " / ", " ^ "})
                + plain(depth - 1) + ")";
        if (chance(15))
            return pick(std::vector<std::string> {"x", "pi", "e", "undefinedName"});
        return (chance(10) ? "-" : "") + pick(numbers);
    };
    auto quantity = [&](const Kind& kind) -> std::string {
        if (!kind.variable.empty() && chance(15))
            return kind.variable;
        std::string unit = chance(8) ? pick(strays) : pick(kind.units);
        std::string amount = pick(numbers) + " " + unit;
        if (unit.size() == 3 && std::isupper(static_cast<unsigned char>(unit[0])) && chance(50))
            amount = "(" + amount + ")";
        if (chance(15))
            return (chance(50) ? plain(1) + " * " : "") + amount + (chance(50) ? " / " + plain(1) : "");
        return (chance(8) ? "-" : "") + amount;
    };
    auto line = [&]() -> std::string {
        if (chance(15))
            return plain(3);
        if (chance(10)) {
            return pick(std::vector<std::string> {"day", "today()", "tomorrow()", "date(2025, 1, 31)"})
                + (chance(50) ? " + " : " - ") + quantity(kinds[2]);
        }
        const Kind& kind = pick(kinds);
        std::string text = quantity(kind);
        for (int more = std::uniform_int_distribution<int>(0, 3)(random); more > 0; --more)
            text += (chance(50) ? " + " : " - ") + quantity(kind);
        if (chance(50))
            text += (chance(80) ? " to " : " in ") + (chance(8) ? pick(pick(kinds).targets) : pick(kind.targets));
        return text;
    };

    int answered = 0;
    const int lines = 2000;
    for (int i = 0; i < lines; ++i) {
        std::string text = line();
        if (answeredAsTheLibrary(text))
            ++answered;
        SCOPED_TRACE(text);
        if (auto names = tableOnly.refs(text)) {
            EXPECT_EQ(names, library.refs(text));
        }
        if (i % 10 == 0) {
            EngineResult stored = tableOnly.assign("_L1", text);
            if (stored == leftToTheLibrary) {
                library.remove("_L1");
            } else {
                EXPECT_EQ(library.assign("_L1", text), stored);
                answeredAsTheLibrary("_L1 * 2 + _L1");
            }
        }
    }
    // Most lines of the mix are the table's: the rest mix kinds, convert temperatures or fail.
    EXPECT_GT(answered, lines * 2 / 3);
}

// Once a line needs the library, it takes over what the table kept: the variables' quantities, the currencies at
// the rates they were made with, and the units that answers are simplified into. Every answer is the one an engine
// that loaded the library first gives.
TEST(UnitTableHandOver, TheLibraryCarriesOnWhereTheTableLeftOff)
{
    MathJSEngine whenNeeded(MathJSEngine::MathScript::loadedWhenNeeded);
    MathJSEngine first(MathJSEngine::MathScript::loadedFirst);
    CurrencyRates rates = *CurrencyRates::seed();
    CurrencyRates later = rates;
    later.perUSD["EUR"] = *Decimal::parse("0.5");
    for (Engine* engine : {static_cast<Engine*>(&whenNeeded), static_cast<Engine*>(&first)}) {
        engine->setRates(rates);
        engine->setClock(instantFromSecondsSince1970(double(clockMs) / 1000), "Europe/Berlin");
    }
    auto both = [&](const std::function<EngineResult(Engine&)>& call, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(call(whenNeeded), call(first));
    };
    auto assign = [&](const std::string& name, const std::string& line) {
        both([&](Engine& engine) { return engine.assign(name, line); }, name + " = " + line);
    };
    auto evaluate = [&](const std::string& line) { both([&](Engine& engine) { return engine.evaluate(line); }, line); };

    assign("distance", "5 km");
    assign("price", "(20 EUR)");
    assign("volume", "5 l");
    assign("trip", "today() + 3 weeks");
    assign("speed", "100 km / h");
    evaluate("100 USD to INR");
    whenNeeded.setRates(later);
    first.setRates(later);
    assign("cheaper", "(10 EUR)");
    evaluate("2 m * 3 m * 4 m");
    // The library loads here.
    evaluate("10 degC to degF");
    for (const char* line : {"distance to mi", "distance * 2", "price", "price to INR", "price + cheaper", "cheaper",
             "volume", "volume to ml", "trip", "speed * 2 h", "speed to mi / h", "2 m * 3 m * 4 m", "1 EUR to USD",
             "3 ft 4 in", "(10 EUR) / (2 h) * 3 h"})
        evaluate(line);
}

// Loans, savings and growth as the finance lines write them: rates with and without "%", terms in years, months and
// days or bare, 0% and over 100%, tiny and huge amounts, sums of money and their minor digits, and the series the
// charts read. Wherever the library answers, the table answers alike; what the library fails, the table leaves to it.
TEST_F(UnitTable, FinanceFunctionsAnswerAsTheLibrary)
{
    assignBoth("principal", "500000");
    assignBoth("rate", "0.08");
    assignBoth("term", "5 years");
    assignBoth("price", "(20000 EUR)");
    for (const char* line :
        {"loanPayment(500000, 8%, 5 years)", "loanPaid(500000, 8%, 5 years)", "loanInterest(500000, 8%, 5 years)",
            "loanPayment(2000000, 9%, 240 months)", "loanPayment(500000, 8, 5)", "loanPayment(1000, 0.05, 2 years)",
            "loanPayment(1000, 8.25 %, 30 years)", "loanPayment(1200, 0%, 1 year)", "loanPayment(1200, 0, 18 months)",
            "loanPayment(1000, 100%, 10 years)", "loanPayment(1000, 150%, 2 years)", "loanPayment(1000, 150, 2 years)",
            "loanPayment(0.01, 0.5%, 1 month)", "loanPayment(1e-20, 8%, 5 years)", "loanPayment(1e30, 8%, 30 years)",
            "loanPayment(1000, 5%, 90 days)", "loanPayment(1000, 5%, 2.5 years)", "loanPayment(1000, 5%, 0.04 years)",
            "loanPayment(500000 INR, 8%, 5 years)", "loanPayment((1000 USD), 5%, 2 years)",
            "loanPaid(100000 JPY, 3%, 1 year)", "loanInterest(2 BTC, 7%, 3 years)", "loanPayment(price, 4%, 4 years)",
            "loanPayment(principal, rate, term)", "loanPayment(1000, (8%), 5 years)",
            "loanPayment(1000, 2 * 4%, 5 years)", "loanPayment(1000, 8%, 5 years) * 2",
            "loanPayment(1000 USD, 5%, 5 years) to EUR", "saveMonthly(5000, 6%, 10 years)",
            "saveMonthly(5000, 0, 10 years)", "saveMonthly(1e25, 6%, 100 years)", "saveGoal(100000, 0, 3 years)",
            "saveGoal(100000, 6%, 3 years)", "saveGoal(1000000 INR, 7.5%, 20 years)", "grow(1000, 5%, 3 years, 1)",
            "grow(1000, 5%, 2.5 years, 4)", "growInterest(1000, 5%, 3, 12)", "grow(1000 EUR, 120%, 6 months, 365)",
            "loanSeries(500000, 8%, 5 years)", "loanSeries(1000, 0%, 18 months)", "saveSeries(500, 6%, 2 years)",
            "growSeries(1000, 5%, 3 years, 1)", "growSeries(1000, 5%, 2 weeks, 12)",
            // Failures: each is the library's message.
            "loanPayment(1000, -5%, 2 years)", "loanPayment(1000, 5%)", "loanPayment(1000, 5%, 0 years)",
            "loanPayment(1000, 5%, 5 km)", "loanPayment(-1000, 5%, 1 year)", "loanPayment(1000, 5%, 1 day)",
            "grow(1000, 5%, 1 year, 0)", "saveGoal(1000, 5%, 2 years, 1)", "loanPayment(5 km, 5%, 1 year)"}) {
        if (!answeredAsTheLibrary(line)) {
            EXPECT_TRUE(libraryFails(line)) << line << " is left to the library, which answers it";
        }
    }
}

// A percentage that ends the line or a call's value: alone, or added to and taken from a number or a quantity, as
// the library adds it (its part of what comes before). A percentage the table doesn't read is the library's.
TEST_F(UnitTable, PercentagesAnswerAsTheLibrary)
{
    assignBoth("x", "2500");
    assignBoth("distance", "5 km");
    for (const char* line : {"18%", "100 + 18%", "100 - 18%", "x + 18%", "x - 0.5 %", "100 + -18%", "100 + 2 * 18%",
             "100 + 150%", "(18%) + 5", "2 * (18%)", "distance + 10%", "(50 USD) - 15%", "100 + 10 + 5%", "sqrt(16%)",
             "round(x + 18%, 2)"})
        EXPECT_TRUE(answeredAsTheLibrary(line)) << line;
    for (const char* line : {"18% + 5", "100 + 18% + 5", "10 % 3", "100 + 18% of 5", "5 km%", "100 + (5 km)%"})
        answeredAsTheLibrary(line);
}
