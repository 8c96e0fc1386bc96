#include "CalcCore/engine/MathJSEngine.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "tests/core/EngineResults.h"
#include "tests/core/QuickStopEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace EngineResults;

namespace {

struct Case {
    std::string expression;
    EngineResult expected;
};

CurrencyRates rates(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    CurrencyRates table;
    table.date = "2025-03-14";
    for (auto [code, rate] : entries)
        table.perUSD[code] = *Decimal::parse(rate);
    return table;
}

// Fri 14 March 2025, 10:30 UTC.
constexpr long long clockMs = 1741948200000;

EngineResult day(long long ms, std::optional<std::string> zone = std::nullopt)
{
    return date(double(ms) / 1000, std::move(zone), false);
}

EngineResult moment(long long ms, std::optional<std::string> zone = std::nullopt)
{
    return date(double(ms) / 1000, std::move(zone), true);
}

void setClock(Engine& engine, long long ms, const char* zone)
{
    engine.setClock(instantFromSecondsSince1970(double(ms) / 1000), zone);
}

const CurrencyRates sampleRates = rates({{"USD", "1"}, {"EUR", "0.92"}, {"INR", "83.12"}, {"JPY", "151.3"},
    {"BHD", "0.376"}, {"GBP", "0.79"}, {"CUP", "24"}, {"ALL", "93.5"}, {"BTN", "83.1"}, {"BTC", "0.000015"},
    {"DOGE", "6.25"}, {"LINK", "0.0625"}, {"TON", "0.25"}});

// The real scripts in the application's bundle, one engine per test, with math.js loaded first and when needed.
class BridgeScript : public testing::TestWithParam<MathJSEngine::MathScript> {
protected:
    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expression);
            EXPECT_EQ(engine.evaluate(c.expression), c.expected);
        }
    }

    // A comment, which no shortcut past the library's parser takes, sends the same line through the parser: both
    // must give the same answer or failure, read the same names and store the same value.
    void expectSameThroughTheParser(const std::string& expression)
    {
        SCOPED_TRACE(expression);
        const std::string viaParser = expression + " # through the parser";
        EXPECT_EQ(engine.evaluate(expression), engine.evaluate(viaParser));
        EXPECT_EQ(engine.refs(expression), engine.refs(viaParser));
        EngineResult assigned = engine.assign("_L1", expression);
        EngineResult stored = engine.evaluate("_L1");
        EXPECT_EQ(assigned, engine.assign("_L1", viaParser));
        EXPECT_EQ(stored, engine.evaluate("_L1"));
    }

    // Each answer as expected, and the same through the parser.
    void expectAllAlsoThroughTheParser(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expression);
            EXPECT_EQ(engine.evaluate(c.expression), c.expected);
            expectSameThroughTheParser(c.expression);
        }
    }

    MathJSEngine engine {GetParam()};
};

std::string mathScriptName(const testing::TestParamInfo<MathJSEngine::MathScript>& info)
{
    return info.param == MathJSEngine::MathScript::loadedFirst ? "LoadedFirst" : "LoadedWhenNeeded";
}

const auto bothMathScripts
    = testing::Values(MathJSEngine::MathScript::loadedFirst, MathJSEngine::MathScript::loadedWhenNeeded);
// For tests whose first call loads the library whichever way the engine loads it: there both kinds run alike.
const auto libraryFirst = testing::Values(MathJSEngine::MathScript::loadedFirst);

} // namespace

INSTANTIATE_TEST_SUITE_P(MathScript, BridgeScript, bothMathScripts, mathScriptName);

TEST_P(BridgeScript, AnswersNumbersAsExactDecimalText)
{
    expectAll({
        {"0.1 + 0.2", number("0.3")},
        {"1000 - 20%", number("800")},
        {"1 / 1e-16", number("10000000000000000")},
        {"1 / 1e-16 # through the library", number("10000000000000000")},
        {"2 km / 1e-16", quantity("20000000000000000", "km")},
        {"2^64", number("18446744073709551616")},
        {"2^100", number("1.267650600228229401496703205376e+30")},
        {"1/3", number("0.3333333333333333333333333333333333333333333333333333333333333333")},
        {"1e-7", number("0.0000001")},
        {"1e-8", number("1e-8")},
        {"999999999999999999999", number("999999999999999999999")},
        {"1e21", number("1e+21")},
        {"-0", number("0")},
        {"-2^2", number("-4")},
        {"2^3^2", number("512")},
        {"2^-3", number("0.125")},
        {"7 / 2 / 2", number("1.75")},
        {"(20 / 100) * 5000", number("1000")},
        {"0x1F", number("31")},
        {"100 m / (5 m)", number("20")},
        {"a = 2; a * 3", number("6")},
        {"", EngineResult::empty()},
        {"[1, 2] * 2", text("[2, 4]")},
        {"\"abc\"", text("abc")},
        {"3 > 2", text("true")},
    });
}

TEST_P(BridgeScript, AnswersQuantitiesWithFullPrecision)
{
    expectAll({
        {"5 km to mi", quantity("3.106855961186669848087170921816591107929690606855961186669848087", "mi")},
        {"5 km in m", quantity("5000", "m")},
        {"3 hours + 20 minute", quantity("3.333333333333333333333333333333333333333333333333333333333333333", "hours")},
        {"500 m + 600 m", quantity("1100", "m")},
        {"5 km / 2 h", quantity("2.5", "km / h")},
        {"3 m * 2 m", quantity("6", "m^2")},
        {"60 km/h * 2 h", quantity("120", "km")},
        {"10 kg m / s^2", quantity("10", "N")},
        {"1 cup", quantity("1", "cup")},
        {"5 min", quantity("5", "min")},
    });
}

TEST_P(BridgeScript, FailsWithShortSentences)
{
    expectAll({
        {"rent * 12", failure("Unknown name 'rent'")},
        {"1/0", failure("Division by zero")},
        {"0/0", failure("Division by zero")},
        {"5 km / 0", failure("Division by zero")},
        {"5 km to kg", failure("Can't convert km to kg")},
        {"5 km + 3 kg", failure("Can't convert kg to km")},
        {"5 km + 3", failure("Can't mix a plain number with km")},
        {"5 to km", failure("A plain number can't be converted to km")},
        {"foo(2)", failure("Unknown function 'foo'")},
        {"1 +", failure("The expression is incomplete")},
        {"1e+", failure("A number is incomplete")},
        {"(1", failure("A closing parenthesis is missing")},
        {"sin", failure("'sin' is a function: give it values in parentheses")},
        {"km", failure("Put a number before km")},
        {"2 ^ 10000000000000000000", failure("The answer is too large")},
    });
}

// Plain lines (arithmetic, text and calls of the date functions) are worked out without the library's parser.
TEST_P(BridgeScript, PlainLinesAnswerAsTheLibraryDoes)
{
    setClock(engine, clockMs, "Europe/Berlin");
    engine.assign("x", "2.5");
    engine.assign("tiny", "1e-16");
    engine.assign("distance", "5 km");
    engine.assign("zone", "\"Asia/Tokyo\"");
    engine.assign("day", "date(2025, 3, 5)");
    for (const char* expression : {"(20 / 100) * 5000", "0.1 + 0.2", "2 - 3 - 4", "-x^2", "(-8)^(1/3)", "(-8)^2", "+5",
             "--5", "5. + .5", "1e3 - 1E-3", "2.5e+2 * 4", "1/3 * 3", "x * 2 + x / 4", "x^x", "1 / 0", "1 / tiny",
             "1 / 2e-15", "x / (x - x)", "1e400 * 10", "1e400 - 1e400", "2 ^ 10000000000000000000", "distance * 2",
             "missing + 1", "pi * 2", "e", "2(3)", "(2)(3)", "2 x", "1/2 x", "2e", "1.5.5", "5 mod 3", "true + 1",
             "NaN", "\t3 + 4  ", "(1 + 2", "1 +", ")", "3 +\n4", "inZone((clock(15, 0, \"UTC\")), \"Asia/Tokyo\")",
             "inZone((day), zone)", "clock(9, 30, \"\")", "clock(9, 0, \"Mars/Base\")", "date(2025, 2, 31)",
             "date(2025, 3)", "date(0, 12, 25)", "date(12, 3, 4)", "daysUntil(date(0, 12, 25))", "tomorrow()", "today",
             "today() + 1", "day", "zone", "\"text\"", "\"2\" * 3", "3 * \"2\"", "1 + today()", "-\"2\"",
             "clock(1, 2, \"UTC\",)", "sqrt(4)", "inZone(5, \"UTC\")"}) {
        expectSameThroughTheParser(expression);
    }
}

// Quantity lines (numbers, names, units, + - * / ^, parentheses, "to" and "in") are worked out through the library's
// units without its parser.
class QuantityLines : public BridgeScript {
protected:
    void SetUp() override
    {
        engine.setRates(sampleRates);
        setClock(engine, clockMs, "Europe/Berlin");
        engine.assign("x", "2.5");
        engine.assign("distance", "5 km");
        engine.assign("price", "(20 EUR)");
        engine.assign("day", "date(2025, 3, 5)");
        engine.assign("mi", "7");
    }
};

INSTANTIATE_TEST_SUITE_P(MathScript, QuantityLines, bothMathScripts, mathScriptName);

TEST_P(QuantityLines, ReadTheWayTheParserReadsThem)
{
    for (const char* expression :
        {"5 km to mi", "5 km in mi", "5 in", "5 in to cm", "-5 in to cm", "(5 in)", "3 ft 4 in to cm", "8 / 2 km",
            "-8 / 2 km", "8 / 2 / 2 km", "8 / 2 (3)", "x / 2 km", "10 km / 2 h", "10 km / 2 h to m / s",
            "100 km / h to mi / h", "5 kg + 300 g", "5 kg - 300 g to g", "2 hours 30 minute", "(50 USD) + (20 EUR)",
            "(20 / 100) * 5000 INR", "100 USD to INR", "1 BTC to USD", "1 USD to DOGE", "1 JPY + 1 BHD", "5 km + 3",
            "5 to km", "5 km to kg", "km", "EUR", "5 km^2 to m^2", "2 m * 3 m", "(2 m)^2", "2^3 m", "2 m^-1", "-5 km",
            "+5 km", "--5 km", "5 km * -2", "distance to mi", "distance + 1 km", "x km", "x distance", "price to INR",
            "day + 3 days", "day - 1 week", "3 days + day", "day + 5 km", "5 mi to km to m", "mi km", "5 mi", "mi + 1",
            "5 km to", "to km", "5 km to mi to", "5km to mi", "5kg+3g", "0x10 km", "2e3 m to km", "2e km", "2e+x",
            "5 km mod 3", "5 km / 0", "5 km / (2 - 2)", "1 km + 1 m + 1 cm", "5 (2 km)", "(2 km) (3)", "(2 km)(3 m)",
            "5 km (3)", "km(3)", "5 XYZ to EUR", "5 EUR to XYZ", "5 ABC", "undefinedName km", "5 km + undefinedName",
            "pi km", "5 true", "5 km and 3", "5 km to in", "5 km in in", "(5 km in)", "in", "1 / 1e-16 km", "1e400 km",
            "5 km ^ 2 to m ^ 2", "(((5 km)))", "2 x km", "5 km/h", "5 km / h / h", "5 g / cm^3 to kg / m^3",
            "1 lb to kg", "1 acre to m^2", "10 degC to degF", "1 kWh to J", "1 N m to J", "5.5 USD + 3 EUR - 2 GBP",
            "5 km (", ")", "5 km)", "(5 km", "5 km 3 m", "1 (2) (3) km", "5 km * (2 + 3)", "5 km * 2 + 3"}) {
        expectSameThroughTheParser(expression);
    }
}

// A trailing "in" after the number that ends a product or a quotient converts the whole line when a unit or a
// currency follows; elsewhere "in" stays the inch.
TEST_P(QuantityLines, InAfterAProductConvertsTheWholeLine)
{
    engine.assign("rent", "(1200 USD)");
    engine.assign("speed", "36 km / h");
    expectAllAlsoThroughTheParser({
        {"(1200 USD) / 12 in EUR", money("92.00", "EUR")},
        {"(20 USD) * 3 in EUR", money("55.20", "EUR")},
        {"6 km / 2 in mi", quantity("1.864113576712001908852302553089954664757814364113576712001908852", "mi")},
        {"1 hour / 3 in minutes", quantity("20", "minutes")},
        {"1 kg / 2 in g", quantity("500", "g")},
        {"rent / 12 in EUR", money("92.00", "EUR")},
        {"speed * -2 in m / s", quantity("-20", "m / s")},
        {"1 m^2 / 2 in cm^2", quantity("5000", "cm^2")},
        {"1 kg / 2in g", quantity("500", "g")},
        {"6 km / 2 in m^2", failure("Can't convert km to m^2")},
        // The inch.
        {"12 in", quantity("12", "in")},
        {"5 in to cm", quantity("12.7", "cm")},
        {"5 in cm", quantity("12.7", "cm^2")},
        {"2 * 3 in", quantity("6", "in")},
        {"10 / 2 in", quantity("5", "in")},
        {"2 * 3 in in cm", quantity("15.24", "cm")},
        {"6 / 2 in foo", failure("Unknown name 'foo'")},
        {"10 / 2 in^2", quantity("5", "in^2")},
    });
}

// Quantities side by side, each a number and a unit of one kind, largest first, are their sum in the last unit, and
// that sum is one value in the rest of the line; other values side by side stay a product.
TEST_P(QuantityLines, QuantitiesSideBySideAreTheirSum)
{
    engine.assign("n", "3");
    expectAllAlsoThroughTheParser({
        {"3 ft 4 in", quantity("40", "in")},
        {"2 hours 30 minute", quantity("150", "minute")},
        {"2 kg 300 g", quantity("2300", "g")},
        {"5 ft 10 in to cm", quantity("177.8", "cm")},
        {"1 h 30 minute to min", quantity("90", "min")},
        {"1 m 20 cm", quantity("120", "cm")},
        {"1 km 200 m to mi", quantity("0.7456454306848007635409210212359818659031257456454306848007635409", "mi")},
        {"1 h 2 minute 3 second", quantity("3723", "second")},
        {"-3 ft 4 in", quantity("-40", "in")},
        {"1.5 m 20 cm", quantity("170", "cm")},
        {"3ft 4in", quantity("40", "in")},
        {"3 feet 4 inches", quantity("40", "inches")},
        {"n ft 4 in", quantity("40", "in")},
        {"2 * (3 ft 4 in)", quantity("80", "in")},
        {"2 * 3 ft 4 in", quantity("80", "in")},
        {"3 ft 4 in / 2", quantity("20", "in")},
        {"1 h 30 minute + 15 minute", quantity("105", "minute")},
        {"3 ft 4 in in cm", quantity("101.6", "cm")},
        {"max(3 ft 4 in, 1 m)", quantity("40", "in")},
        // Readings that stay: one quantity, an operator between, units of different kinds, not largest first, a power
        // or a value after the last unit, a value bound before the first, text.
        {"5 km", quantity("5", "km")},
        {"2 m * 3 m", quantity("6", "m^2")},
        {"3 ft to in", quantity("36", "in")},
        {"36 km / h to m / s", quantity("10", "m / s")},
        {"3 ft - 4 in", quantity("2.666666666666666666666666666666666666666666666666666666666666667", "ft")},
        {"5 kg m", quantity("5", "kg m")},
        {"2 m 3 s", quantity("6", "m s")},
        {"2 m 3 m", quantity("6", "m^2")},
        {"3 ft 4 in^2", quantity("144", "in^3")},
        {"3 ft 4 in 5", failure("Can't use a number in a conversion")},
        {"n 3 ft 4 in", quantity("432", "in^2")},
        {"\"3 ft 4 in\"", text("3 ft 4 in")},
    });
    // A line the library can't read is quoted as it was written.
    EXPECT_EQ(engine.evaluate("@ + 3 ft 4 in"), failure("Can't read '@ + 3 ft 4 in'"));
}

// A random corpus of quantity lines: mixed lines, lines with a trailing "in" after the number that ends a product or a
// quotient, and quantities side by side, mostly of one kind and largest first (each kind's units are listed so),
// anywhere in a line.
namespace {

struct QuantityCorpus {
    std::vector<std::string> mixed;
    std::vector<std::string> trailingIn;
    std::vector<std::string> sideBySide;
};

const QuantityCorpus& randomQuantityCorpus()
{
    static const QuantityCorpus corpus = [] {
        QuantityCorpus corpus;
        std::mt19937 random(22);
        auto pick = [&](const auto& items) {
            return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)];
        };
        auto chance = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(random) <= percent; };
        const std::vector<std::string> numbers {
            "5", "2.5", "0.75", ".5", "5.", "1e3", "3E-2", "100", "0", "12345.678", "1e-20", "7"};
        const std::vector<std::string> units {"km", "m", "cm", "mi", "ft", "inch", "kg", "g", "lb", "h", "minute", "s",
            "day", "l", "ml", "USD", "EUR", "INR", "JPY", "GBP", "BTC", "DOGE", "km^2", "m^3", "in"};
        const std::vector<std::string> targets {"km", "m", "mi", "g", "kg", "s", "h", "USD", "EUR", "INR", "BTC", "m^2",
            "km / h", "m / s", "cm^3", "in", "l"};
        const std::vector<std::string> names {"x", "distance", "price", "day", "mi"};
        const std::vector<std::string> operators {" + ", " - ", " * ", " / ", " ^ ", " "};

        std::function<std::string(int)> term = [&](int depth) -> std::string {
            std::string text = chance(15) ? "-" : "";
            if (depth > 0 && chance(20))
                return text + "(" + term(depth - 1) + pick(operators) + term(depth - 1) + ")";
            if (chance(15))
                return text + pick(names);
            text += pick(numbers);
            if (chance(75))
                text += " " + pick(units);
            return text;
        };
        for (int i = 0; i < 2000; ++i) {
            std::string expression = term(2);
            for (int more = std::uniform_int_distribution<int>(0, 2)(random); more > 0; --more)
                expression += (chance(70) ? (chance(50) ? " + " : " - ") : pick(operators)) + term(2);
            if (chance(60))
                expression += (chance(80) ? " to " : " in ") + pick(targets);
            corpus.mixed.push_back(expression);
        }
        for (int i = 0; i < 300; ++i) {
            std::string expression = term(2);
            expression += chance(50) ? " * " : " / ";
            expression += pick(numbers) + " in ";
            expression += pick(targets);
            corpus.trailingIn.push_back(expression);
        }
        const std::vector<std::vector<std::string>> kinds {
            {"km", "m", "cm", "mm"}, {"mi", "ft", "in"}, {"day", "h", "minute", "s"}, {"kg", "g"}, {"m", "s", "kg"}};
        for (int i = 0; i < 300; ++i) {
            std::vector<std::string> runUnits = pick(kinds);
            if (chance(20))
                std::shuffle(runUnits.begin(), runUnits.end(), random);
            for (size_t keep = std::uniform_int_distribution<size_t>(2, runUnits.size())(random);
                 runUnits.size() > keep;)
                runUnits.erase(
                    runUnits.begin() + std::uniform_int_distribution<size_t>(0, runUnits.size() - 1)(random));
            std::string run = chance(15) ? pick(names) : pick(numbers);
            for (size_t u = 0; u < runUnits.size(); ++u)
                run += (u ? " " + pick(numbers) + " " : " ") + runUnits[u];
            std::string expression = chance(50) ? run : term(1) + pick(operators) + run;
            if (chance(40))
                expression += pick(operators) + term(1);
            if (chance(40))
                expression += (chance(50) ? " to " : " in ") + pick(targets);
            corpus.sideBySide.push_back(expression);
        }
        return corpus;
    }();
    return corpus;
}

} // namespace

// The corpus, each line worked out both ways, in parts side by side; the fixture's quantities load the library.
class RandomQuantityLines : public QuantityLines { };

INSTANTIATE_TEST_SUITE_P(MathScript, RandomQuantityLines, libraryFirst, mathScriptName);

TEST_P(RandomQuantityLines, AgreeWithTheParser)
{
    for (const std::string& expression : randomQuantityCorpus().mixed)
        expectSameThroughTheParser(expression);
}

TEST_P(RandomQuantityLines, EndingInInAfterAProductAgreeWithTheParser)
{
    for (const std::string& expression : randomQuantityCorpus().trailingIn)
        expectSameThroughTheParser(expression);
}

TEST_P(RandomQuantityLines, SideBySideAgreeWithTheParser)
{
    for (const std::string& expression : randomQuantityCorpus().sideBySide)
        expectSameThroughTheParser(expression);
}

// A percentage after + or - takes its part of everything before it, left to right, and what follows goes on with
// the sum; a "%" before a sign is never the modulo.
// Values carry guard digits past the 60th; a sum that cancels leaves only them, and that is no answer.
TEST_P(QuantityLines, SumsThatCancelLeaveNoGuardDigits)
{
    engine.assign("third", "1/3");
    expectAllAlsoThroughTheParser({
        {"1 - 1/3 - 1/3 - 1/3", number("0")},
        {"1/3 + 1/3 + 1/3 - 1", number("0")},
        {"1 - third - third - third", number("0")},
        {"1 km - 1/3 km - 1/3 km - 1/3 km", quantity("0", "km")},
        {"2/3 m - 1/3 m - 1/3 m", quantity("0", "m")},
        // What stands above the operands' 60th digit stays.
        {"1 - 0.999999", number("0.000001")},
        {"1e-30 + 1e-30", number("2e-30")},
        {"2^-200 - 2^-201", number("3.111507638930570853572032026890062120295126084360583566550558308e-61")},
        {"1 - 1e-59", number("0.99999999999999999999999999999999999999999999999999999999999")},
        {"5 - 5", number("0")},
        {"-0.5 + 0.5", number("0")},
    });
}

// A zone word that is also a unit ("pt": Pacific time, and the pint) is the unit after a quantity.
TEST_P(BridgeScript, AZoneWordThatIsAUnitConvertsAQuantity)
{
    setClock(engine, clockMs, "UTC");
    expectAll({
        {"inZone((1 gal), \"America/Los_Angeles\", \"pt\")", quantity("8", "pt")},
        {"inZone((3 l), \"America/Los_Angeles\", \"pt\")",
            quantity("6.340129256595561969117598118619900191022388384893346123741025476", "pt")},
        {"inZone((now()), \"America/Los_Angeles\", \"pt\")", moment(clockMs, "America/Los_Angeles")},
        {"inZone((5 km), \"Asia/Tokyo\", \"Tokyo\")",
            failure("Only a date or a time can be shown in another time zone")},
        {"inZone((5), \"America/Los_Angeles\", \"pt\")",
            failure("Only a date or a time can be shown in another time zone")},
    });
}

TEST_P(BridgeScript, PercentagesAfterASignApplyToEverythingBefore)
{
    engine.setRates(sampleRates);
    engine.assign("price", "200");
    expectAll({
        {"100 + 10% + 5", number("115")},
        {"100 + 10% + 10%", number("121")},
        {"80 - 20% - 10%", number("57.6")},
        {"1000 - 20% - 20%", number("640")},
        {"price + 10% + 5%", number("231")},
        {"100 * 10% + 5", number("15")},
        {"50 / 10% + 1", number("501")},
        {"2 * 10% + 1", number("1.2")},
        {"1000 - 20% - 100", number("700")},
        {"1000 - 20% + 100", number("900")},
        {"500 + 10% - 100", number("450")},
        {"10% + 10%", number("0.2")},
        {"20% - 5%", number("0.15")},
        {"10% + 5", number("5.1")},
        {"10% - 10", number("-9.9")},
        {"10% + 5 + 10%", number("5.61")},
        {"10%+5", number("5.1")},
        {"100 + -10%", number("90")},
        {"(100 + 10%) * 2", number("220")},
        {"5 % -2", number("-1.95")},
        {"(100 USD) + 10% + 10%", money("121.00", "USD")},
        {"100 USD - 20% - 10 USD", money("70.00", "USD")},
        {"5 km + 10% + 10%", quantity("6.05", "km")},
        {"[10% + 5, 20% - 1]", text("[5.1, -0.8]")},
        // Readings that stay: a percentage alone after a sign, the modulo between two values, a percentage in
        // parentheses or multiplied, and text.
        {"100 + 10%", number("110")},
        {"1000 - 20%", number("800")},
        {"17 % 5", number("2")},
        {"17 mod 5", number("2")},
        {"10% mod 3", number("0.1")},
        {"100 + (10%)", number("100.1")},
        {"100 + 10% * 2", number("100.2")},
        {"\"10% + 5\"", text("10% + 5")},
        {"10% + 5 # 10% + 5", number("5.1")},
        {"5 @ 10% + 1", failure("Can't read '@ 10% + 1'")},
        {"10% +", failure("The expression is incomplete")},
        {"today() + 10%", failure("Can't use a date in a multiplication")},
    });
}

TEST_P(BridgeScript, MessagesNeverShowPositionsOrLibraryTypes)
{
    // U+E000 marks a percentage for the parser.
    const std::regex leaked(
        R"(char|\d+:\d+|BigNumber|Matrix|\bUnit\b|Fraction|Complex|Error|function [a-z]+ \(|@|\* "|\xEE\x80\x80)");
    for (const char* expression :
        {"2 +* 3", "(1", "sin(5 kg)", "min(5, 3 km)", "max()", "\"a\" * 2", "5 to km", "[1, 2] + 5 kg", "f(", "a..b",
            "1 2 3 +", "median(1 km, 2 kg)", "sqrt(5 kg, 1)", "{a: 1} * 2", "concat(1, 2)", "5 km ^ (1 kg)",
            "x = ", "[1, 2] to km", "5 $ 10% + 1", "10% + * 2", "10%+ 5 ]", "5 10% - 1 [", "\"abc %+ 5", "(10% - 5"}) {
        SCOPED_TRACE(expression);
        EngineResult result = engine.evaluate(expression);
        auto failure = result.as<EngineResult::Failure>();
        ASSERT_TRUE(failure);
        EXPECT_FALSE(failure->message.empty());
        EXPECT_FALSE(std::regex_search(failure->message, leaked)) << failure->message;
    }
}

TEST_P(BridgeScript, AssignKeepsVariablesUntilRemovedOrReset)
{
    EXPECT_EQ(engine.assign("rent", "25000"), number("25000"));
    EXPECT_EQ(engine.assign("monthly_rent", "rent / 2"), number("12500"));
    EXPECT_EQ(engine.assign("_L3", "monthly_rent * 12"), number("150000"));
    EXPECT_EQ(engine.evaluate("_L3 + rent"), number("175000"));
    EXPECT_EQ(engine.assign("_L4", "2; 3 km"), quantity("3", "km"));
    EXPECT_EQ(engine.evaluate("_L4 * 2"), quantity("6", "km"));

    // evaluate stores nothing, not even an assignment inside the expression.
    EXPECT_EQ(engine.evaluate("spare = 5"), number("5"));
    EXPECT_EQ(engine.evaluate("spare"), failure("Unknown name 'spare'"));

    engine.remove("rent");
    EXPECT_EQ(engine.evaluate("rent"), failure("Unknown name 'rent'"));
    EXPECT_EQ(engine.evaluate("monthly_rent"), number("12500"));

    // A line that fails leaves no stale value behind.
    EXPECT_EQ(engine.assign("monthly_rent", "1/0"), failure("Division by zero"));
    EXPECT_EQ(engine.evaluate("monthly_rent"), failure("Unknown name 'monthly_rent'"));

    engine.reset();
    EXPECT_EQ(engine.evaluate("_L3"), failure("Unknown name '_L3'"));
}

TEST_P(BridgeScript, RefsListEveryNameReadAsAVariable)
{
    using Names = std::set<std::string>;
    const std::pair<const char*, std::optional<Names>> cases[] = {
        {"5 km", Names {}},
        {"rent * 12", Names {"rent"}},
        {"total", Names {"total"}},
        {"prev * 2 + ans", Names {"prev", "ans"}},
        {"max(a, b) + max", Names {"a", "b", "max"}},
        {"min", Names {"min"}},
        {"5 min + 2 h", Names {}},
        {"hours * 25", Names {"hours"}},
        {"100 USD to INR", Names {}},
        {"(50 EUR) + (10 GBP)", Names {}},
        {"2 ABC", Names {"ABC"}},
        {"speed to km/h", Names {"speed"}},
        {"5 km/h + 3 m/s^2 * t", Names {"t"}},
        {"2 rent", Names {"rent"}},
        {"f(x) = x^2 + y", Names {"y"}},
        {"a = b + 1", Names {"b"}},
        {"_L3 + monthly_rent + _L3", Names {"_L3", "monthly_rent"}},
        {"price + 10% + 5% - tax", Names {"price", "tax"}},
        {"rent / 12 in EUR", Names {"rent"}},
        {"rent / 12 in foo", Names {"rent", "foo"}},
        {"n ft 4 in + 1 m 20 cm", Names {"n"}},
        {"1 +", std::nullopt},
    };
    std::vector<std::string_view> all;
    std::vector<std::optional<Names>> expected;
    for (const auto& [expression, names] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(engine.refs(expression), names);
        all.push_back(expression);
        expected.push_back(names);
    }
    // Asked all at once, each answers as it does alone.
    EXPECT_EQ(engine.refsOfEach(all), expected);
}

TEST_P(BridgeScript, AUnitPlaceReadsTheUnitEvenWhenAVariableSharesItsName)
{
    engine.assign("m", "5");
    expectAll({
        {"2 m", quantity("2", "m")},
        {"m * 2", number("10")},
    });
}

TEST_P(BridgeScript, CurrencyCodesAreUnknownUntilRatesArrive)
{
    expectAll({
        {"100 USD", failure("Unknown currency 'USD'")},
        {"100 USD to INR", failure("Unknown currency 'USD'")},
        {"100 XYZ", failure("Unknown currency 'XYZ'")},
    });
}

TEST_P(BridgeScript, RatesTurnCodesIntoCurrencyUnits)
{
    engine.setRates(sampleRates);
    expectAll({
        {"100 USD to INR", money("8312.00", "INR")},
        {"100 USD in EUR", money("92.00", "EUR")},
        {"(50 EUR) + (10 USD)", money("59.20", "EUR")},
        {"(10 USD) + (50 EUR)", money("64.35", "USD")},
        {"100 USD * 12", money("1200.00", "USD")},
        {"1000 JPY to USD", money("6.61", "USD")},
        // A conversion whose currency's fraction digits would show fewer than three significant digits shows four.
        {"1 JPY to USD", money("0.006609", "USD")},
        {"100 JPY in USD", money("0.6609", "USD")},
        {"(1 JPY to USD) * 2", money("0.01322", "USD")},
        {"1 JPY to BTC", money("0.00000009914", "BTC")},
        {"1 INR to JPY", money("1.820", "JPY")},
        {"83.12 INR to JPY", money("151", "JPY")},
        {"2 JPY to JPY", money("2", "JPY")}, // no zeros that say nothing
        {"10 USD to BHD", money("3.760", "BHD")},
        {"1 USD to JPY", money("151", "JPY")},
        {"1 USD to BHD", money("0.376", "BHD")},
        {"0.125 USD", money("0.12", "USD")},
        {"0.135 USD", money("0.14", "USD")},
        {"-0.001 USD", money("0.00", "USD")},
        {"1 USD to BTC", money("0.00001500", "BTC")},
        {"10 DOGE to USD", money("1.60", "USD")},
        {"100 USD / 2 h", quantity("50", "USD / h")},
        {"100 USD / (2 h) * 3 h", money("150.00", "USD")},
        {"100 XYZ", failure("Unknown currency 'XYZ'")},
        {"5 km to USD", failure("Can't convert km to USD")},
        // Codes that look like unit names stay apart from them: units are lower case, codes upper case.
        {"3 CUP", money("3.00", "CUP")},
        {"3 cup", quantity("3", "cup")},
        {"2 ALL + 1 BTN", money("3.13", "ALL")},
        {"5 min", quantity("5", "min")},
        {"1 LINK to USD", money("16.00", "USD")},
        {"1 USD to LINK", money("0.06250000", "LINK")},
        {"2 link", quantity("2", "link")},
        {"2 TON + 1 ton to kg", failure("Can't convert ton to TON")},
    });
}

TEST_P(BridgeScript, ResetKeepsRatesAndNewRatesReplaceOldOnes)
{
    engine.setRates(sampleRates);
    engine.reset();
    EXPECT_EQ(engine.evaluate("1 GBP to USD"), money("1.27", "USD"));

    engine.setRates(rates({{"USD", "1"}, {"EUR", "0.5"}}));
    expectAll({
        {"1 USD to EUR", money("0.50", "EUR")},
        {"1 GBP", failure("Unknown currency 'GBP'")},
        // A crypto code that earlier rates named is still read as a currency.
        {"1 DOGE", failure("Unknown currency 'DOGE'")},
    });

    // A code without a usable rate cannot be priced.
    engine.setRates(rates({{"USD", "1"}, {"EUR", "0"}}));
    EXPECT_EQ(engine.evaluate("1 USD to EUR"), failure("Unknown currency 'EUR'"));
}

// A priced code becomes a unit when a line first names it, so no row names a code that a row before it named (but
// for the currency converted to). One engine takes every row in steps: the lines assigned before the rates arrive,
// the rates, the lines assigned after, then the lines under test.
// Rates are read when a line first needs them: rates replaced before any line read them still leave their crypto
// codes known, and a line without codes leaves them unread without changing what later lines get.
TEST_P(BridgeScript, RatesReplacedBeforeAnyLineReadsThemAnswerAsIfRead)
{
    engine.setRates(sampleRates);
    engine.setRates(rates({{"USD", "1"}, {"EUR", "0.5"}}));
    expectAll({
        {"2 km + 3 m", quantity("2.003", "km")},
        {"1 DOGE", failure("Unknown currency 'DOGE'")},
        {"1 GBP", failure("Unknown currency 'GBP'")},
        {"2 USD to EUR", money("1.00", "EUR")},
    });
}

TEST(BridgeScriptCurrencies, ACodeWorksWhereverALineFirstNamesIt)
{
    using Lines = std::vector<std::pair<std::string, std::string>>; // name, line
    struct FirstUse {
        Lines beforeRates;
        Lines afterRates;
        std::string expression;
        EngineResult expected;
    };
    const FirstUse cases[] = {
        {{}, {}, "1 USD to INR", money("83.12", "INR")},
        {{}, {}, "5 km to BHD", failure("Can't convert km to BHD")},
        {{}, {}, "(50 EUR) + (10 GBP)", money("61.65", "EUR")},
        {{}, {{"_A1", "5 km to mi"}, {"_A2", "rent = 20"}}, "rent * (3 BTC) to USD", money("4000000.00", "USD")},
        {{}, {}, "1 TON to DOGE", money("25.00000000", "DOGE")},
        {{}, {}, "max((1 BTN), (1 ALL))", money("1.00", "BTN")},
        {{}, {}, "CHF", failure("Put a number before CHF")},
        // Codes the line doesn't spell out: joined from pieces, written with escapes, or held in a variable.
        {{}, {}, "unit(concat(\"5 C\", \"UP\"))", money("5.00", "CUP")},
        {{}, {}, "unit(\"5 \\u0053EK\")", money("5.00", "SEK")},
        {{{"_B1", "\"5 NOK\""}}, {}, "unit(_B1)", money("5.00", "NOK")},
        {{{"_B2", "g(x) = unit(concat(x, \" JPY\"))"}}, {}, "g(\"5\")", money("5", "JPY")},
    };
    CurrencyRates firstUseRates = sampleRates;
    for (auto [code, rate] : {std::pair {"CHF", "0.9"}, {"SEK", "10.5"}, {"NOK", "10.8"}})
        firstUseRates.perUSD[code] = *Decimal::parse(rate);
    for (auto mathScript : {MathJSEngine::MathScript::loadedFirst, MathJSEngine::MathScript::loadedWhenNeeded}) {
        SCOPED_TRACE(mathScriptName(testing::TestParamInfo(mathScript, 0)));
        MathJSEngine engine(mathScript);
        for (const FirstUse& c : cases) {
            for (const auto& [name, line] : c.beforeRates)
                engine.assign(name, line);
        }
        engine.setRates(firstUseRates);
        for (const FirstUse& c : cases) {
            for (const auto& [name, line] : c.afterRates)
                engine.assign(name, line);
        }
        for (const FirstUse& c : cases) {
            SCOPED_TRACE(c.expression);
            EXPECT_EQ(engine.evaluate(c.expression), c.expected);
        }
    }
}

TEST_P(BridgeScript, NewRatesReachTheCodesAlreadyInUse)
{
    engine.setRates(sampleRates);
    engine.assign("saved", "(24 EUR)");
    engine.assign("owed", "(10 GBP)");
    EXPECT_EQ(engine.evaluate("1 USD to EUR"), money("0.92", "EUR"));

    engine.setRates(rates({{"USD", "1"}, {"EUR", "0.5"}, {"INR", "80"}}));
    expectAll({
        {"1 USD to EUR", money("0.50", "EUR")},
        // A value kept from before answers in its currency, though the line doesn't name it.
        {"loanPayment(saved, 0, 1 year)", money("2.00", "EUR")},
        {"1 GBP", failure("Unknown currency 'GBP'")},
    });

    // A code that goes and comes back.
    engine.setRates(rates({{"USD", "1"}, {"INR", "80"}}));
    EXPECT_EQ(engine.evaluate("1 EUR"), failure("Unknown currency 'EUR'"));
    engine.setRates(sampleRates);
    EXPECT_EQ(engine.evaluate("loanPayment(saved, 0, 1 year)"), money("2.00", "EUR"));

    engine.reset();
    EXPECT_EQ(engine.evaluate("8 INR to USD"), money("0.09625", "USD"));
}

TEST_P(BridgeScript, BuildsCalendarDatesAndClockTimes)
{
    setClock(engine, clockMs, "UTC");
    expectAll({
        {"date(2024, 3, 5)", day(1709596800000)},
        {"date(0, 12, 25)", day(1766620800000)},
        {"date(2024, 2, 29)", day(1709164800000)},
        {"today()", day(1741910400000)},
        {"tomorrow()", day(1741996800000)},
        {"yesterday()", day(1741824000000)},
        {"now()", moment(clockMs)},
        {"clock(15, 0, \"UTC\")", moment(1741964400000, "UTC")},
        {"clock(9, 30, \"\")", moment(1741944600000)},
        {"clock(21, 0, \"Asia/Kolkata\")", moment(1741966200000, "Asia/Kolkata")},
        {"inZone((clock(15, 0, \"UTC\")), \"Asia/Tokyo\")", moment(1741964400000, "Asia/Tokyo")},
        {"inZone((now()), \"America/New_York\")", moment(clockMs, "America/New_York")},
        {"inZone((date(2025, 3, 5)), \"Asia/Tokyo\")", day(1741100400000, "Asia/Tokyo")},
        {"date(2025, 2, 31)", failure("There is no 31 February 2025")},
        {"date(0, 2, 29)", failure("There is no 29 February this year")},
        {"date(2025, 13, 1)", failure("There is no month 13")},
        {"date(2025, 1.5, 1)", failure("The month must be a whole number")},
        {"date(10000, 1, 1)", failure("The date is out of range")},
        // 24:00 is the midnight that ends the day.
        {"clock(24, 0, \"\")", moment(1741996800000)},
        {"clock(24, 0, \"Asia/Tokyo\", 0)", moment(1741964400000, "Asia/Tokyo")},
        {"clock(9, 30, \"\", 15)", moment(1741944615000)},
        {"clock(24, 30, \"\")", failure("There is no time past 24:00")},
        {"clock(24, 0, \"\", 1)", failure("There is no time past 24:00")},
        {"clock(25, 0, \"\")", failure("There is no hour 25")},
        {"clock(9, 60, \"\")", failure("There is no minute 60")},
        {"clock(9, 30, \"\", 60)", failure("There is no second 60")},
        {"clock(9, 30)", failure("clock needs an hour, a minute and a time zone")},
        {"clock(9, 0, \"Mars/Base\")", failure("Unknown time zone 'Mars/Base'")},
        {"inZone(5, \"UTC\")", failure("Only a date or a time can be shown in another time zone")},
    });
}

// A range that is the whole line and holds nothing was meant as something else; any other range is the list it makes.
TEST_P(BridgeScript, AnEmptyRangeAsTheWholeLineIsRefused)
{
    expectAll({
        {"9:5", failure("An empty range; for a time, write 9:05")},
        {"x = (16:9)", failure("An empty range; for a time, write 16:09")},
        {"5:1:1", failure("The range 5:1:1 is empty")},
        {"100:1", failure("The range 100:1 is empty")},
        {"1:5", text("[1, 2, 3, 4, 5]")},
        {"0:0.5:2", text("[0, 0.5, 1, 1.5, 2]")},
        {"[9:5]", text("[[]]")},
        {"sum(9:5)", number("0")},
        {"size(9:5)", text("[0]")},
    });
}

TEST_P(BridgeScript, StepsTheCalendarAndCountsDays)
{
    setClock(engine, clockMs, "UTC");
    expectAll({
        {"today() + 2 weeks", day(1743120000000)},
        {"date(2025, 1, 31) + 1 month", day(1740700800000)},
        {"date(2024, 2, 29) + 1 year", day(1740700800000)},
        {"date(2025, 3, 14) - 10 days", day(1741046400000)},
        {"3 days + today()", day(1742169600000)},
        {"today() + 3 hours", moment(1741921200000)},
        {"now() + 90 minute", moment(1741953600000)},
        {"date(2025, 12, 25) - date(2025, 3, 14)", quantity("286", "days")},
        {"date(2025, 3, 15) - today()", quantity("1", "day")},
        {"now() - today()", quantity("0.4375", "days")},
        {"today() + 5", failure("Only a time, such as 3 days, can be added to a date")},
        {"today() + 5 km", failure("Only a time, such as 3 days, can be added to a date")},
        {"today() + today()", failure("Two dates can't be added")},
        {"3 days - today()", failure("A date can't be subtracted from a time")},
        {"today() * 2", failure("Can't use a date in a multiplication")},
        {"daysUntil(date(0, 12, 25))", quantity("286", "days")},
        {"(daysUntil(date(0, 12, 25)) to weeks)",
            quantity("40.85714285714285714285714285714285714285714285714285714285714286", "weeks")},
        // A yearless date that has passed counts to next year's; one still ahead counts from last year's.
        {"daysUntil(date(0, 1, 1))", quantity("293", "days")},
        {"daysSince(date(0, 12, 25))", quantity("79", "days")},
        {"daysSince(date(0, 3, 1))", quantity("13", "days")},
        {"daysUntil(date(0, 3, 14))", quantity("0", "days")},
        {"daysSince(date(2024, 1, 1))", quantity("438", "days")},
        {"daysUntil(date(2025, 3, 1))", quantity("-13", "days")},
        {"daysUntil(5)", failure("daysUntil needs a date")},
        // A day this year lacks is counted to the nearest year in the direction of the count that has it.
        {"daysUntil(date(0, 2, 29))", quantity("1082", "days")},
        {"daysSince(date(0, 2, 29))", quantity("379", "days")},
        {"(daysUntil(date(0, 2, 29)) to weeks)",
            quantity("154.5714285714285714285714285714285714285714285714285714285714286", "weeks")},
        {"daysUntil(date(0, 2, 30))", failure("There is no 30 February this year")},
        {"daysUntil(date(2025, 2, 29))", failure("There is no 29 February 2025")},
        {"date(0, 2, 29)", failure("There is no 29 February this year")},
    });

    // Late December: 25 December has just passed, so the count runs to next year's.
    setClock(engine, 1766923200000, "UTC");
    EXPECT_EQ(engine.evaluate("daysUntil(date(0, 12, 25))"), quantity("362", "days"));
}

TEST_P(BridgeScript, DaylightSavingComesFromTheZoneDatabase)
{
    // Sat 29 March 2025, 12:00 in Berlin; the clocks go forward that night.
    setClock(engine, 1743246000000, "Europe/Berlin");
    expectAll({
        {"now() + 1 day", moment(1743328800000)},
        {"now() + 24 hours", moment(1743332400000)},
    });
    // On the Sunday, 02:30 does not exist and moves on by the gap.
    setClock(engine, 1743325200000, "Europe/Berlin");
    EXPECT_EQ(engine.evaluate("clock(2, 30, \"Europe/Berlin\")"), moment(1743298200000, "Europe/Berlin"));
    // A week stepped across the autumn change keeps the time of day in New York.
    setClock(engine, 1761919200000, "UTC");
    EXPECT_EQ(engine.evaluate("clock(9, 0, \"America/New_York\") + 1 week"), moment(1762524000000, "America/New_York"));
}

TEST_P(BridgeScript, WorksOutLoansSavingsAndGrowth)
{
    engine.setRates(sampleRates);
    expectAll({
        // Known figures: 500,000 at 8% over 5 years pays 10,138.20 a month; 100,000 at 7% for 10 years
        // compounded quarterly grows to 200,159.73.
        {"loanPayment(500000, 8%, 5 years)", number("10138.2")},
        {"loanPayment((500000 INR), 8%, 5 years)", money("10138.20", "INR")},
        {"loanPayment(500000, 8%, 60 months)", number("10138.2")},
        {"loanPayment(500000, 8, 5)", number("10138.2")},
        {"loanPaid(500000, 8%, 5 years)", number("608292")},
        {"loanInterest((500000 INR), 8%, 5 years)", money("108292.00", "INR")},
        {"loanPayment(12000, 0, 1 year)", number("1000")},
        {"loanPayment((1000000 JPY), 1.5%, 10 years)", money("8979", "JPY")},
        {"grow(100000, 7%, 10 years, 4)", number("200159.73")},
        {"growInterest((100000 USD), 7%, 10 years, 4)", money("100159.73", "USD")},
        {"grow(10000, 8%, 5 years, 1)", number("14693.28")},
        {"grow(1000000, 7%, 5 years, 12)", number("1417625.26")},
        {"grow(1000, 0, 18 months, 365)", number("1000")},
        {"saveMonthly(5000, 0, 10 years)", number("600000")},
        {"saveMonthly(5000, 6%, 10 years)", number("819396.73")},
        {"saveGoal(100000, 0, 3 years)", number("2777.78")},
        {"saveGoal(100000, 6%, 3 years)", number("2542.19")},
        {"loanPayment(500000, 8%, 5 km)", failure("The term must be a time, such as 5 years")},
        {"loanPayment(5 km, 8%, 5 years)", failure("The amount must be a number or a sum of money")},
        {"loanPayment(1000, 8%, 1 day)", failure("The term must be at least a month")},
        {"loanPayment(1000, -2%, 1 year)", failure("The rate can't be negative")},
        {"loanPayment(1000, 8%)", failure("loanPayment needs an amount, a rate and a term")},
        {"grow(1000, 8%, 2 years, 0)", failure("Interest must be compounded at least once a year")},
    });
}

// A rate written with "%" is that percentage whatever its size; a bare number of 1 or more is a percentage figure
// ("at 8" is 8%), a smaller one a fraction.
TEST_P(BridgeScript, ReadsRatesOfAnySizeAsWritten)
{
    struct Rate {
        const char* written;
        const char* payment; // loanPayment(1000, rate, 1 year)
        const char* saved; // saveMonthly(100, rate, 1 year)
        const char* grown; // grow(1000, rate, 1 year, 1)
    };
    const Rate cases[] = {
        {"0.5%", "83.56", "1202.75", "1005"},
        {"0.5", "107.59", "1517.03", "1500"},
        {"1%", "83.79", "1205.52", "1010"},
        {"1", "83.79", "1205.52", "1010"},
        {"99%", "134.42", "1926.08", "1990"},
        {"99", "134.42", "1926.08", "1990"},
        {"100%", "135", "1935.64", "2000"},
        {"100", "135", "1935.64", "2000"},
        {"150%", "165.19", "2487.91", "2500"},
        {"150", "165.19", "2487.91", "2500"},
        {"1000%", "833.91", "172892.89", "11000"},
        {"1000", "833.91", "172892.89", "11000"},
        // A name keeps the form its value was written in; so does a sum of percentages.
        {"rate", "135", "1935.64", "2000"},
        {"bare", "83.79", "1205.52", "1010"},
        {"50% + 50%", "135", "1935.64", "2000"},
        {"(100%)", "135", "1935.64", "2000"},
    };
    engine.assign("rate", "100%");
    engine.assign("bare", "1");
    for (const Rate& rate : cases) {
        SCOPED_TRACE(rate.written);
        const std::string written = rate.written;
        EXPECT_EQ(engine.evaluate("loanPayment(1000, " + written + ", 1 year)"), number(rate.payment));
        EXPECT_EQ(engine.evaluate("saveMonthly(100, " + written + ", 1 year)"), number(rate.saved));
        EXPECT_EQ(engine.evaluate("grow(1000, " + written + ", 1 year, 1)"), number(rate.grown));
    }
}

TEST_P(BridgeScript, SeriesGiveTheStartThenAValuePerMonthOrPerYear)
{
    expectAll({
        {"loanSeries(500000, 8%, 5 years)",
            text(R"({"step":"year","values":[500000.00,415279.95,323528.18,224161.05,116546.50,0.00]})")},
        {"loanSeries(12000, 12%, 1 year)",
            text(R"({"step":"month","values":[12000.00,11053.81,10098.17,9132.96,8158.11,7173.50,6179.05,5174.66,)"
                 R"(4160.22,3135.64,2100.81,1055.63,0.00]})")},
        {"growSeries(100000, 7%, 10 years, 4)",
            text(R"({"step":"year","values":[100000.00,107185.90,114888.18,123143.93,131992.94,141477.82,151644.28,)"
                 R"(162541.29,174221.35,186740.73,200159.73]})")},
        // Over 2 years the step is a year, and a term that ends mid-year closes on its last month.
        {"saveSeries(1000, 0, 30 months)", text(R"({"step":"year","values":[0.00,12000.00,24000.00,30000.00]})")},
        {"saveSeries(1000, 0, 2 years)",
            text(R"({"step":"month","values":[0.00,1000.00,2000.00,3000.00,4000.00,)"
                 R"(5000.00,6000.00,7000.00,8000.00,9000.00,10000.00,11000.00,)"
                 R"(12000.00,13000.00,14000.00,15000.00,16000.00,17000.00,18000.00,)"
                 R"(19000.00,20000.00,21000.00,22000.00,23000.00,24000.00]})")},
    });
}

TEST_P(BridgeScript, SummarisesNumbersAndQuantitiesOfOneKind)
{
    engine.setRates(sampleRates);
    expectAll({
        {"min(5, 3, 8)", number("3")},
        {"median(3, 1, 2, 10)", number("2.5")},
        {"max([1, 2, 3])", number("3")},
        {"max(800 m, 1 km)", quantity("1000", "m")},
        {"median(1 km, 3 km, 2000 m, 4 km)", quantity("2.5", "km")},
        // Mixed currencies answer in the first one, like sums.
        {"max((100 USD), (90 EUR))", money("100.00", "USD")},
        {"min((100 USD), (90 EUR), (8000 INR))", money("96.25", "USD")},
        {"median((90 EUR), (100 USD), (8000 INR), (1 GBP))", money("89.27", "EUR")},
        {"min(5, 3 km)", failure("Can't compare a plain number with km")},
        {"max(1 km, 2 kg)", failure("Can't compare kg with km")},
        {"min(today(), tomorrow())", failure("min() takes numbers or quantities")},
        {"max()", failure("max() needs at least one value")},
    });
}

// Lines as the notebook rewrites them from plain words, including the totals over a block.
TEST_P(BridgeScript, EvaluatesRewrittenLines)
{
    setClock(engine, clockMs, "UTC");
    engine.setRates(sampleRates);
    engine.assign("rent", "25000");
    engine.assign("_L1", "(100 USD)");
    engine.assign("_L2", "(50 EUR)");
    expectAll({
        {"(20 / 100) * rent", number("5000")},
        {"((2000) * (1 - 15 / 100))", number("1700")},
        {"((100000) * (1 + 5 / 100))", number("105000")},
        {"7 / 2", number("3.5")},
        {"((100 USD)) + ((50 EUR))", money("154.35", "USD")},
        {"150000 + 200000", number("350000")},
        {"5 minute", quantity("5", "minute")},
        {"clock(0, 0, \"\")", moment(1741910400000)},
        {"clock(12, 30, \"\")", moment(1741955400000)},
        {"inZone((clock(15, 0, \"\")), \"Asia/Tokyo\")", moment(1741964400000, "Asia/Tokyo")},
        {"inZone((clock(15, 0, \"Asia/Kolkata\")), \"Europe/London\")", moment(1741944600000, "Europe/London")},
        {"(daysSince(date(2024, 1, 1)) to weeks)",
            quantity("62.57142857142857142857142857142857142857142857142857142857142857", "weeks")},
        {"(_L1 + _L2)", money("154.35", "USD")},
        {"((_L1 + _L2) / 2)", money("77.17", "USD")},
        {"max(_L1, _L2)", money("100.00", "USD")},
        {"median(_L1, _L2)", money("77.17", "USD")},
        {"clock(9, 0, \"\") to clock(17, 0, \"\")", failure("Can't use a date in a conversion")},
    });
}

// Lines that build or add up a great deal, each test starting with one that loads the library.
class BigLines : public BridgeScript { };

INSTANTIATE_TEST_SUITE_P(MathScript, BigLines, libraryFirst, mathScriptName);

// What a line would build is counted before it is built; past the budget it is refused at once.
TEST_P(BigLines, RefusesToBuildPastTheBudget)
{
    engine.assign("list", "1:60000");
    const EngineResult tooLong = failure(tooLongMessage);
    expectAll({
        {"sum(1:3000000)", tooLong},
        {"1:1e8", tooLong},
        {"range(1, 1e9)", tooLong},
        {"range(\"1:1e9\")", tooLong},
        {"zeros(20000, 20000)", tooLong},
        {"ones([1000, 1000])", tooLong},
        {"identity(1e5)", tooLong},
        {"random([1e6])", tooLong},
        {"concat(list, list)", tooLong},
        {"kron(list, list)", tooLong},
        {"transpose([list]) * [list]", tooLong},
        {"transpose([list]) + [list]", tooLong},
        {"zeros(1000, 101)", tooLong},
        {"size(zeros(1000, 100))", text("[1000, 100]")},
        {"sum(list * 2)", number("3600060000")},
        // Handed to another function, a counted one is called as the library's own: with the value, its index and
        // the list.
        {"map([1, 2, 3], add)", text("[[3, 4, 5], [5, 6, 7], [7, 8, 9]]")},
    });
}

// The real scripts on an engine whose time limit is short; its warm-up loads the library.
class RunawayLines : public testing::TestWithParam<MathJSEngine::MathScript> {
protected:
    const std::unique_ptr<MathJSEngine> quickStop
        = QuickStopEngine::make(GetParam(), QuickStopEngine::runawayOnlyLimitSeconds);
};

INSTANTIATE_TEST_SUITE_P(MathScript, RunawayLines, libraryFirst, mathScriptName);

// A line that runs out of time is stopped; the engine answers the next line as ever, and the stopped line leaves
// no value behind.
TEST_P(RunawayLines, AreStoppedAndTheNextLineIsAnswered)
{
    MathJSEngine& engine = *quickStop;
    engine.assign("_L1", "g(n) = g(n + 1)");
    engine.assign("_L2", "f(x) = f(x)");
    // Unending recursion either runs out of time or, where calls are not in tail position, out of stack.
    EXPECT_THAT(engine.assign("_L3", "g(1)"), testing::AnyOf(failure(tooLongMessage), failure(tooDeepMessage)));
    EXPECT_THAT(engine.assign("_L3", "f(1)"), testing::AnyOf(failure(tooLongMessage), failure(tooDeepMessage)));
    EXPECT_EQ(engine.assign("x", "5"), number("5"));
    EXPECT_EQ(engine.assign("x", "factorial(1e9)"), failure(tooLongMessage));
    EXPECT_EQ(engine.evaluate("x"), failure("Unknown name 'x'"));
    EXPECT_EQ(engine.evaluate("isPrime(10^30 + 57)"), failure(tooLongMessage));
    EXPECT_EQ(engine.assign("x", "2 + 3"), number("5"));
    EXPECT_EQ(engine.evaluate("x * 2 km"), quantity("10", "km"));
    // Stopped inside decimal.js, halfway through its own raised precision: the next answers keep their 64 digits.
    EXPECT_EQ(engine.evaluate("sinh(1e20)"), failure(tooLongMessage));
    EXPECT_EQ(engine.evaluate("sqrt(2)"), number("1.414213562373095048801688724209698078569671875376948073176679738"));
    EXPECT_EQ(engine.evaluate("cosh(1) + 2 km / km"),
        number("3.543080634815243778477905620757061682601529112365863704737402215"));
}

// Plain sums and quantity lines take time in proportion to their length; anything else may run long.
TEST_P(BridgeScript, TellsLinesThatMayRunLong)
{
    engine.assign("f", "f(x) = x");
    const std::pair<const char*, bool> cases[] = {
        {"1 + 2", true},
        {"(_L1 + _L2 + x) * 3", true},
        {"5 km to mi", true},
        {"(50 USD) + (20 EUR)", true},
        {"date(2025, 3, 1) + 1", true},
        {"f(1)", false},
        {"factorial(5)", false},
        {"1:10", false},
        {"[1, 2]", false},
        {"x = 1", false},
        {"", false},
    };
    for (const auto& [expression, bounded] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(engine.isBounded(expression), bounded);
    }
}

// Besides what one line may build, all names together hold at most so much, counted alike; a line refused for what
// the others hold says so, and fits once they hold less.
TEST(BridgeScriptBudget, RefusalsForTheNotebookSaySo)
{
    MathJSEngine engine(MathJSEngine::MathScript::loadedFirst, {.lineItems = 1000, .heldItems = 2500});
    const EngineResult tooLong = failure(tooLongMessage);
    const EngineResult full = EngineResult::Failure {tooLongMessage, true};
    auto holds = [](const EngineResult& result) { return result.as<EngineValue>() != nullptr; };

    EXPECT_TRUE(holds(engine.assign("a", "1:1000")));
    EXPECT_TRUE(holds(engine.assign("b", "1:1000")));
    EXPECT_EQ(engine.assign("c", "1:1000"), full);
    EXPECT_EQ(engine.evaluate("c"), failure("Unknown name 'c'"));
    EXPECT_EQ(engine.assign("c", "1:1001"), tooLong);
    EXPECT_EQ(engine.evaluate("sum(1:600)"), full);
    EXPECT_EQ(engine.evaluate("sum(1:400)"), number("80200"));
    EXPECT_EQ(engine.assign("o", "{x: 1:300, y: 1:300}"), full);
    EXPECT_EQ(engine.assign("_L1", "x = 1:300; y = 1:300"), full);
    EXPECT_EQ(engine.assign("s", "concat(\"" + std::string(300, 'a') + "\", \"" + std::string(300, 'b') + "\")"), full);

    engine.remove("a");
    EXPECT_TRUE(holds(engine.assign("c", "1:1000")));
    engine.reset();
    EXPECT_TRUE(holds(engine.assign("o", "{x: 1:1000, y: 1:1000}")));
    EXPECT_EQ(engine.assign("p", "{x: 1:1000}"), full);
}

// A name assigned again, or removed, counts only what it holds now, whether that is one value or several.
TEST(BridgeScriptBudget, ANameCountsOnlyWhatItHoldsNow)
{
    MathJSEngine engine(MathJSEngine::MathScript::loadedFirst, {.lineItems = 1000, .heldItems = 2500});
    auto holds = [](const EngineResult& result) { return result.as<EngineValue>() != nullptr; };
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(holds(engine.assign("x", i % 2 ? "1" : "1:2")));
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(holds(engine.assign("y", "7")));
        engine.remove("y");
    }
    EXPECT_TRUE(holds(engine.assign("a", "1:1000")));
    EXPECT_TRUE(holds(engine.assign("b", "1:1000")));
    // 2,000 in the lists and one in x: exactly the notebook's share.
    EXPECT_TRUE(holds(engine.assign("c", "1:499")));
    EXPECT_EQ(engine.assign("d", "1"), (EngineResult::Failure {tooLongMessage, true}));
}

TEST_P(BigLines, HeavyLinesEndWithinTheBudget)
{
    const std::string nested = std::string(10000, '(') + "1" + std::string(10000, ')');
    const std::string nestedQuantity = std::string(10000, '(') + "1 km" + std::string(10000, ')');
    std::string megabyte;
    while (megabyte.size() < 1000000)
        megabyte += "1+";
    megabyte += "1";
    expectAll({
        {"factorial(100000)", number("2.824229407960347874293421578024535518477494926091224850578918087e+456573")},
        {"10^1000000", number("1e+1000000")},
        {"2^2^2^2^2^2", failure("The answer is too large")},
        {megabyte, failure(tooLongMessage)},
    });
    // Deep nesting fits the stack once the parser has been compiled to machine code, which happens at a time of the
    // engine's choosing: then the line answers.
    const std::pair<std::string, EngineResult> deep[] = {{nested, number("1")}, {nestedQuantity, quantity("1", "km")}};
    for (const auto& [expression, answer] : deep) {
        EngineResult result = engine.evaluate(expression);
        EXPECT_TRUE(result == failure(tooDeepMessage) || result == answer) << expression.substr(9990, 20);
    }
    EXPECT_EQ(engine.refs(megabyte), std::nullopt);
}

// However long, a sum is worked out in a loop: a total over thousands of lines is one long sum of their symbols.
TEST_P(BigLines, AddsLongSumsWithoutDeepCalls)
{
    constexpr int termCount = 20001;
    std::string plain = "1";
    std::string quantities = "1 km";
    std::string symbols = "(_L0";
    engine.assign("_L0", "1 km");
    for (int i = 1; i < termCount; ++i) {
        plain += " + 1";
        quantities += i % 2 ? " - 1 km" : " + 1 km";
        symbols += " + _L" + std::to_string(i);
        engine.assign("_L" + std::to_string(i), "1000 m");
    }
    symbols += ")";
    expectAll({
        {plain, number("20001")},
        {quantities, quantity("1", "km")},
        {symbols, quantity("20001", "km")},
    });
    EXPECT_EQ(engine.refs(symbols)->size(), size_t(termCount));
}

TEST_P(BigLines, CutsLongAnswersButKeepsTheWholeValue)
{
    EngineResult list = engine.assign("list", "1:20000");
    auto* value = list.as<EngineValue>();
    ASSERT_TRUE(value && value->as<EngineValue::Text>());
    const std::string& shown = value->as<EngineValue::Text>()->text;
    EXPECT_TRUE(shown.starts_with("[1, 2, 3, 4, ")) << shown.substr(0, 20);
    EXPECT_TRUE(shown.ends_with("\xE2\x80\xA6")); // "…"
    EXPECT_EQ(shown.size(), 10003u);
    EXPECT_EQ(engine.evaluate("sum(list)"), number("200010000"));
    EXPECT_EQ(engine.evaluate("[[1, 2], [3, 4]]"), text("[[1, 2], [3, 4]]"));

    EngineResult unknown = engine.evaluate(std::string(20000, 'a') + " + 1");
    auto* message = unknown.as<EngineResult::Failure>();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, "Unknown name '" + std::string(9986, 'a') + "\xE2\x80\xA6");
}
