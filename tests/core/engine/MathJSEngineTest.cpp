/*
 * Checks how the C++ engine and the scripts it hosts exchange data, load, get stopped and move
 * between threads. The static decoders and encoders come first, run against tables of cases with
 * no engine. The later tests mostly write script files into a temporary folder and build an engine
 * on it, so a call travels from C++ to a function of the script's calc object and returns as a
 * JSON string decoded into an EngineResult. Small bridge scripts replace the real one where a test
 * needs to see the raw arguments or an endless call. The time zone test changes process-wide state
 * and has to put it back.
 */
#include "CalcCore/engine/MathJSEngine.h"

#include "CalcCore/base/Json.h"
#include "CalcCore/base/ResourceBundle.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "tests/core/EngineResults.h"
#include "tests/core/QuickStopEngine.h"
#include "tests/core/TempBundle.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

using namespace EngineResults;

// The result expected whenever a reply can't be decoded, whether its JSON is malformed, the script
// threw, or a stopped call had no message to give.
const EngineResult unreadable = EngineResult::failure("Couldn't calculate this line");

// A bridge that hands every call back to the test: "evaluate" answers its argument as the reply (or misbehaves on
// request), "refs" answers its argument, and "assign('last', '')" tells what the last other call received.
const char* const echoBridge = R"JS(
var last = null;
var calc = {
    evaluate: function (reply) {
        if (reply === 'throw') throw new Error('boom');
        if (reply === 'number') return 5;
        return reply;
    },
    assign: function () { return JSON.stringify({ ok: { kind: 'text', value: String(last) } }); },
    remove: function (name) { last = 'remove ' + name + ' ' + arguments.length; },
    reset: function () { last = 'reset ' + arguments.length; },
    refs: function (answer) { return answer === 'undefined' ? undefined : answer; },
    setRates: function (payload) { last = payload; },
    setClock: function (ms, zone) { last = JSON.stringify([ms, zone]) + ' ' + typeof ms; }
};
)JS";

// A bridge whose calls on "spin" never end; "assign" first gives the name a value the stop must not leave behind.
const char* const spinningBridge = R"JS(
var values = {};
function spin() { for (;;) {} }
function text(value) { return JSON.stringify({ ok: { kind: 'text', value: value } }); }
var calc = {
    overBudgetMessage: 'Over budget',
    evaluate: function (expression) {
        if (expression === 'spin') spin();
        return text(expression in values ? values[expression] : 'unset');
    },
    assign: function (name, expression) {
        values[name] = 'stale';
        if (expression === 'spin') spin();
        values[name] = expression;
        return text(expression);
    },
    remove: function (name) { delete values[name]; },
    reset: function () {},
    refs: function (expression) { if (expression === 'spin') spin(); return '[]'; },
    setRates: function () {},
    setClock: function () {}
};
)JS";

} // namespace

// The table pins a precedence: types are checked across the whole reply first, then an error wins
// over a value, and only then does the kind pick the result. A mistyped field beside an error
// therefore hides that error.
TEST(MathJSEngine, DecodesRepliesInTheDocumentedOrder)
{
    // An absent reply means the script gave no string at all, which is distinct from a string that
    // holds bad JSON, though both decode to the same failure.
    struct Case {
        std::optional<std::string> reply;
        EngineResult expected;
    };
    // Missing or null fields fall back to defaults, so a number without a value is 0, while a
    // missing kind spoils the reply. An unknown kind, including "Number" with a capital, gives an
    // empty result instead of a failure. Dates arrive in milliseconds and are kept in seconds:
    // -1500.5 becomes -1.5005, and 1e999, which overflows a double, is refused.
    const Case cases[] = {
        {std::nullopt, unreadable},
        {"not json", unreadable},
        {"[]", unreadable},
        {R"("ok")", unreadable},
        {R"({"ok":{}})", unreadable},
        {R"({"ok":{"kind":null}})", unreadable},
        {R"({"ok":{"kind":3}})", unreadable},
        {R"({"ok":5})", unreadable},
        {R"({"error":3})", unreadable},
        {R"({"ok":{"kind":"number","value":5}})", unreadable},
        {R"({"ok":{"kind":"quantity","value":"1","currency":1}})", unreadable},
        {R"({"ok":{"kind":"date","hasTime":1}})", unreadable},
        {R"({"ok":{"kind":"date","ms":"5"}})", unreadable},
        {R"({"ok":{"kind":"date","ms":1e999}})", unreadable},
        // A wrong type anywhere spoils the reply, even beside an error.
        {R"({"error":"Bad","ok":{"kind":"number","value":1}})", unreadable},
        {R"({"error":"Bad","ok":{"kind":"number","value":"1"}})", EngineResult::failure("Bad")},
        {R"({"error":"Only","ok":null})", EngineResult::failure("Only")},
        {R"({"error":"Full","forNotebook":true})", EngineResult::Failure {"Full", true}},
        {R"({"error":"Full","forNotebook":false})", EngineResult::failure("Full")},
        {R"({"error":"Full","forNotebook":1})", unreadable},
        {R"({})", EngineResult::empty()},
        {R"({"ok":null,"error":null})", EngineResult::empty()},
        {R"({"ok":{"kind":"Number","value":"1"}})", EngineResult::empty()},
        {R"({"ok":{"kind":"matrix","value":"[1]"}})", EngineResult::empty()},
        {R"({"ok":{"kind":"number"}})", number("0")},
        {R"({"ok":{"kind":"number","value":null}})", number("0")},
        {R"({"ok":{"kind":"number","value":"1.5e-7","unit":"m","extra":[1]},"other":{}})", number("1.5e-7")},
        {R"({"ok":{"kind":"quantity","value":"3"}})", quantity("3", "")},
        {R"({"ok":{"kind":"quantity"}})", quantity("0", "")},
        {R"({"ok":{"kind":"quantity","value":"83.50","unit":"INR","currency":"INR"}})",
            quantity("83.50", "INR", "INR")},
        {R"({"ok":{"kind":"text"}})", text("")},
        {R"({"ok":{"kind":"text","value":"{\"step\":\"year\"}"}})", text(R"({"step":"year"})")},
        {R"({"ok":{"kind":"date"}})", date(0, std::nullopt, false)},
        {R"({"ok":{"kind":"date","ms":-1500.5,"zone":"Asia/Tokyo","hasTime":true}})",
            date(-1.5005, "Asia/Tokyo", true)},
        {R"({"ok":{"kind":"date","ms":17e11,"hasTime":false}})", date(17e8, std::nullopt, false)},
    };
    for (const Case& c : cases) {
        // The rows share one assertion line, so the trace is what tells which reply failed.
        SCOPED_TRACE(c.reply.value_or("(no answer)"));
        EXPECT_EQ(MathJSEngine::decodeReply(c.reply), c.expected);
    }
}

// Decoding is all or nothing: one element that isn't a string discards the whole list, because a
// partial set of names would look complete to the caller.
TEST(MathJSEngine, DecodesRefsAnswers)
{
    using Names = std::set<std::string>;
    struct Case {
        std::optional<std::string> answer;
        // No value means the names are unknown, whereas an empty set means the expression refers
        // to nothing. Callers have to keep the two apart. Repeated names collapse, so three
        // entries with "rent" twice give a set of two.
        std::optional<Names> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"null", std::nullopt},
        {"not json", std::nullopt},
        {R"({"a":1})", std::nullopt},
        {R"(["a",1])", std::nullopt},
        {R"(["a",null])", std::nullopt},
        {"[]", Names {}},
        {R"(["rent","total","rent"])", Names {"rent", "total"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(no answer)"));
        EXPECT_EQ(MathJSEngine::decodeRefs(c.answer), c.expected);
    }
}

// Rates must cross into the script without passing through a double, which holds about 17
// significant digits; the ETH rate here has 30 and the IDR rate 32.
TEST(MathJSEngine, RatesPayloadKeepsExactDigitsAndOrdersCrypto)
{
    CurrencyRates rates;
    rates.date = "2025-01-02";
    // ETH is listed before BTC on purpose, so that the sorted order expected below can't come from
    // the order of insertion.
    rates.perUSD = {
        {"USD", Decimal::fromInteger(1)},
        {"ETH", *Decimal::parse("0.000312345678901234567890123456789")},
        {"INR", *Decimal::parse("83.1200")},
        {"BTC", *Decimal::parse("1.5e-5")},
        {"IDR", *Decimal::parse("15975.123456789012345678901234567")},
    };
    auto payload = JsonValue::parse(MathJSEngine::ratesPayload(rates));
    // A fatal assertion, since the lines below dereference what the parse and the lookup return.
    ASSERT_TRUE(payload);
    const JsonValue* perUSD = payload->find("perUSD");
    ASSERT_TRUE(perUSD && perUSD->isObject());
    // Cryptocurrencies stay in perUSD with the other rates; the separate list only marks which
    // codes they are.
    EXPECT_EQ(perUSD->members().size(), 5u);
    EXPECT_EQ(perUSD->find("USD")->text(), "1");
    EXPECT_EQ(perUSD->find("ETH")->text(), "0.000312345678901234567890123456789");
    // Values are written in plain normalized form: 83.1200 drops its trailing zeros and 1.5e-5 is
    // spelled out as 0.000015.
    EXPECT_EQ(perUSD->find("INR")->text(), "83.12");
    EXPECT_EQ(perUSD->find("BTC")->text(), "0.000015");
    EXPECT_EQ(perUSD->find("IDR")->text(), "15975.123456789012345678901234567");
    EXPECT_EQ(payload->find("crypto")->dump(), R"(["BTC","ETH"])");

    // With no rates at all, both keys are still present, so a script can read them without
    // checking that they exist.
    EXPECT_EQ(MathJSEngine::ratesPayload(CurrencyRates {}), R"({"perUSD":{},"crypto":[]})");
}

// Seconds become whole milliseconds, with halves moving away from zero on both sides: 0.0015 s is
// 1.5 ms and gives 2, while -0.0015 s gives -2, where JavaScript's Math.round would give -1.
TEST(MathJSEngine, ClockRoundsHalvesAwayFromZero)
{
    const std::pair<double, double> cases[]
        = {{0.0015, 2}, {-0.0015, -2}, {0.0024, 2}, {-0.0004, 0}, {1700000000.25, 1700000000250}};
    for (auto [seconds, milliseconds] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(MathJSEngine::clockMilliseconds(instantFromSecondsSince1970(seconds)), milliseconds);
    }
}

// Each broken bundle must fail in the constructor, with a kind that separates an unusable file
// from a script that failed, and a detail naming the file or carrying the script's own message.
TEST(MathJSEngine, CreationFailsOnBrokenBundles)
{
    using Kind = MathJSEngineError::Kind;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        Kind kind;
        std::string detail;
    };
    const std::string stubMath = "var math = {};";
    const std::pair<std::string, std::string> stubDecimal = {"decimal.js", ""};
    // The empty folder reports math.js, the first file missed, and a file that isn't valid UTF-8
    // counts as missing. In the row where both scripts throw, the detail is math.js's message,
    // which proves loading stopped before the bridge ran.
    const Case cases[] = {
        {"empty folder", {}, Kind::missingResource, "math.js"},
        {"no decimal", {{"math.js", stubMath}, {"bridge.js", "var calc = {};"}}, Kind::missingResource, "decimal.js"},
        {"no bridge", {{"math.js", stubMath}, stubDecimal}, Kind::missingResource, "bridge.js"},
        {"math not UTF-8", {{"math.js", "var a = '\xff';"}, stubDecimal, {"bridge.js", "var calc = {};"}},
            Kind::missingResource, "math.js"},
        {"bridge without calc", {{"math.js", stubMath}, stubDecimal, {"bridge.js", "var notCalc = {};"}},
            Kind::scriptFailed, "bridge.js didn't define calc"},
        {"calc not an object", {{"math.js", stubMath}, stubDecimal, {"bridge.js", "var calc = 'calc';"}},
            Kind::scriptFailed, "bridge.js didn't define calc"},
        {"math throws, bridge never runs",
            {{"math.js", "throw new Error('math broke');"}, stubDecimal,
                {"bridge.js", "throw new Error('bridge ran');"}},
            Kind::scriptFailed, "Error: math broke"},
        {"bridge does not parse", {{"math.js", stubMath}, stubDecimal, {"bridge.js", "var calc = {"}},
            Kind::scriptFailed, "SyntaxError: Unexpected end of script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so files written for one row can't satisfy the next.
        TempBundle folder;
        for (const auto& [fileName, contents] : c.files)
            folder.write(fileName, contents);
        try {
            MathJSEngine engine(folder.bundle());
            // Reached only if the constructor returned; without it, a bundle wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "created an engine";
        } catch (const MathJSEngineError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.detail(), c.detail);
            // Checks only that the message contains the detail, leaving the wording around it free
            // to change.
            EXPECT_NE(std::string(error.what()).find(c.detail), std::string::npos);
        }
    }
}

// The echo bridge never calls the libraries, so a right answer here shows that the real files load
// from a folder other than the engine's own.
TEST(MathJSEngine, LoadsTheRealLibrariesFromAnyFolder)
{
    TempBundle folder;
    folder.copyRealLibraries().write("bridge.js", echoBridge);
    MathJSEngine engine(folder.bundle());
    EXPECT_EQ(engine.evaluate(R"({"ok":{"kind":"number","value":"1"}})"), number("1"));
}

// Loaded when needed, math.js or the unit table that is missing is still found out at creation; a math.js that breaks
// fails only the lines that need it, which the unit table's conversions don't.
TEST(MathJSEngine, MathLoadedWhenNeededFailsOnlyTheLinesThatNeedIt)
{
    using MathScript = MathJSEngine::MathScript;
    TempBundle empty;
    EXPECT_THROW(MathJSEngine(empty.bundle(), MathScript::loadedWhenNeeded), MathJSEngineError);

    TempBundle folder;
    folder.copyRealLibraries().write("math.js", "throw new Error('math broke');");
    // copy_file throws when the target already exists, so this works only as long as
    // copyRealLibraries leaves bridge.js out.
    std::filesystem::copy_file(
        *ResourceBundle::engine().path("bridge", "js"), folder.bundle().directory() / "bridge.js");
    {
        MathJSEngine engine(folder.bundle(), MathScript::loadedWhenNeeded);
        EXPECT_EQ(engine.evaluate("(20 / 100) * 5000"), number("1000"));
        EXPECT_EQ(engine.evaluate("5 km to m"), quantity("5000", "m"));
        // This conversion needs math.js, so the script's error surfaces as the result of the line
        // instead of as an exception from the engine.
        EXPECT_EQ(
            engine.evaluate("10 degC to degF"), EngineResult::failure("The engine script failed: Error: math broke"));
        // Run after the failure to show that a math.js that broke doesn't spoil the engine for
        // later lines.
        EXPECT_EQ(engine.evaluate("0.1 + 0.2"), number("0.3"));
    }

    // math.js in this folder still throws when run, so an error that names the unit table shows
    // its absence is noticed first.
    std::filesystem::remove(folder.bundle().directory() / "unit-table.js");
    try {
        MathJSEngine engine(folder.bundle(), MathScript::loadedWhenNeeded);
        ADD_FAILURE() << "created an engine without its unit table";
    } catch (const MathJSEngineError& error) {
        EXPECT_EQ(error.kind(), MathJSEngineError::Kind::missingResource);
        EXPECT_EQ(error.detail(), "unit-table.js");
    }
}

// The zones and currencies the engine hands the scripts agree with the scripts' own Intl, which reads the same ICU
// data far more slowly: every zone's wall clock around daylight-saving changes and in other centuries, which names are
// zones (in any case), the computer's zone, and every currency's minor unit.
const char* const intlComparingBridge = R"JS(
var calc = {
    evaluate: function () {
        var differences = [];
        function differ(what, intl, ours) {
            if (intl !== ours)
                differences.push(what + ': ' + intl + ' against ' + ours);
        }
        var formats = new Map();
        function intlWall(zone, ms) {
            var parts = {};
            if (!formats.has(zone))
                formats.set(zone, new Intl.DateTimeFormat('en-US', { timeZone: zone, hourCycle: 'h23', year: 'numeric',
                    month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' }));
            formats.get(zone).formatToParts(new Date(ms)).forEach(function (part) { parts[part.type] = part.value; });
            return [parts.year, parts.month, parts.day, Number(parts.hour) % 24, parts.minute, parts.second]
                .map(Number).join(' ');
        }
        function ourWall(zone, ms) {
            var date = new Date(ms + zoneOffset(zone, ms) - ms % 1000);
            return [date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate(), date.getUTCHours(),
                date.getUTCMinutes(), date.getUTCSeconds()].join(' ');
        }
        var instants = [Date.UTC(1850, 5, 1), Date.UTC(1900, 0, 1, 12), 0, Date.UTC(1996, 2, 31, 0, 59, 59),
            Date.UTC(2021, 2, 14, 9, 59, 59), Date.UTC(2021, 2, 14, 10), Date.UTC(2026, 9, 25, 0, 59, 59),
            Date.UTC(2026, 9, 25, 1), Date.UTC(2026, 11, 17, 23, 30), Date.UTC(2150, 6, 1), Date.UTC(9999, 11, 31)];
        Intl.supportedValuesOf('timeZone').concat(['UTC', 'Etc/GMT+4', 'Etc/GMT-14', 'EST5EDT', '+05:30', '-0800'])
            .forEach(function (zone) {
            instants.forEach(function (ms) { differ(zone + ' at ' + ms, intlWall(zone, ms), ourWall(zone, ms)); });
        });
        ['Asia/Tokyo', 'asia/tokyo', 'AMERICA/NEW_YORK', 'utc', 'Etc/UTC', 'US/Eastern', 'Asia/Calcutta', 'Nowhere/Else',
            'Tokyo', 'EST', 'ACT', '+05:30', '+0530', '+05', '-08:00', '+5:30', '+24:00', '+05:60', '+05:3', '05:30',
            'GMT+5', ''].forEach(function (name) {
            var intl;
            try {
                new Intl.DateTimeFormat('en-US', { timeZone: name });
                intl = true;
            } catch (error) {
                intl = false;
            }
            differ('zone ' + name, intl, !isNaN(zoneOffset(name, 0)));
        });
        differ('system zone', new Intl.DateTimeFormat().resolvedOptions().timeZone, systemZone());
        Intl.supportedValuesOf('currency').forEach(function (code) {
            differ(code, new Intl.NumberFormat('en', { style: 'currency', currency: code }).resolvedOptions()
                .maximumFractionDigits, currencyDigits(code));
        });
        return JSON.stringify({ ok: { kind: 'text', value: differences.join('\n') } });
    }
};
)JS";

// The bridge does the comparing inside the script and returns one line for each disagreement. It
// runs once under each computer time zone because systemZone depends on that setting.
TEST(MathJSEngine, ZonesAndCurrenciesAgreeWithTheScriptsIntl)
{
    TempBundle folder;
    folder.copyRealLibraries().write("bridge.js", intlComparingBridge);
    const char* const before = std::getenv("TZ");
    // Copied now because setenv may invalidate the pointer getenv returned; afterwards that
    // pointer serves only to tell whether TZ was set.
    const std::string original = before ? before : "";
    for (const char* zone : {"UTC", "Etc/UTC", "Asia/Kolkata", "America/New_York"}) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        // ICU caches its default zone, so changing TZ alone isn't enough. The host zone is
        // detected again and adopted, and this has to happen before the engine is built. ICU takes
        // ownership of the object.
        icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
        MathJSEngine engine(folder.bundle());
        // Comparing every zone at eleven instants through the slow Intl formatter takes far longer
        // than an ordinary line, so the limit is raised to 60 seconds.
        engine.setCallTimeLimit(60);
        // The bridge ignores its argument. Empty text means no differences; otherwise the failure
        // message prints the list of them.
        EXPECT_EQ(engine.evaluate(""), text(""));
    }
    // An unset TZ and an empty one are different states, so the original is either restored or
    // removed.
    if (before)
        setenv("TZ", original.c_str(), 1);
    else
        unsetenv("TZ");
    // Adopted again after the variable is back, or later tests in this process would keep the last
    // zone of the loop.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

TEST(MathJSEngine, PassesArgumentsAndAnswersThroughTheBridge)
{
    TempBundle folder;
    folder.write("math.js", "var math = {};").write("decimal.js", "").write("bridge.js", echoBridge);
    MathJSEngine engine(folder.bundle());
    // remove, reset, setRates and setClock give no result to check. The echo bridge's assign
    // ignores its arguments and answers with what the last of those calls recorded, without
    // changing it.
    auto lastCall = [&] { return engine.assign("last", ""); };

    // These characters take two, three and four bytes in UTF-8, and the last is a surrogate pair
    // in JavaScript, so both directions of the string conversion are exercised.
    EXPECT_EQ(engine.evaluate(R"({"ok":{"kind":"text","value":"é ₹ 😀"}})"), text("é ₹ 😀"));
    EXPECT_EQ(engine.evaluate("throw"), unreadable);
    // The script returns the number 5 itself, not a string of JSON, and only a string counts as a
    // reply.
    EXPECT_EQ(engine.evaluate("number"), unreadable);

    EXPECT_EQ(engine.refs(R"(["a"])"), std::set<std::string> {"a"});
    EXPECT_EQ(engine.refs("undefined"), std::nullopt);

    engine.remove("rent");
    // The trailing digit is arguments.length, which shows that no extra arguments are passed.
    EXPECT_EQ(lastCall(), text("remove rent 1"));
    engine.reset();
    EXPECT_EQ(lastCall(), text("reset 0"));

    engine.setClock(instantFromSecondsSince1970(0.0015), "Asia/Kolkata");
    // The time is rounded from 1.5 to 2 before it is handed over, and arrives as a JavaScript
    // number.
    EXPECT_EQ(lastCall(), text(R"([2,"Asia/Kolkata"] number)"));
    engine.setClock(instantFromSecondsSince1970(-0.0015), std::nullopt);
    EXPECT_EQ(lastCall(), text("[-2,null] number"));
    engine.setClock(std::nullopt, std::nullopt);
    // The type matters here: JSON.stringify would also write NaN or undefined in an array as null,
    // but only a real null has typeof "object".
    EXPECT_EQ(lastCall(), text("[null,null] object"));

    CurrencyRates rates;
    rates.perUSD = {{"USD", Decimal::fromInteger(1)}, {"EUR", *Decimal::parse("0.92")}};
    engine.setRates(rates);
    // The payload arrives as a JSON string, since an object would print as "[object Object]". The
    // codes come out in sorted order although USD was added first.
    EXPECT_EQ(lastCall(), text(R"({"perUSD":{"EUR":0.92,"USD":1},"crypto":[]})"));
}

// Creation, use and destruction each happen on a different thread. Every join finishes before the
// next step starts, so this covers handing an engine over, not using it from two threads at once.
TEST(MathJSEngine, CanBeCreatedOnOneThreadAndUsedOnAnother)
{
    std::unique_ptr<MathJSEngine> engine;
    std::thread([&] { engine = std::make_unique<MathJSEngine>(); }).join();
    EngineResult result = EngineResult::empty();
    std::thread([&] { result = engine->assign("x", "0.1 + 0.2"); }).join();
    EXPECT_EQ(result, number("0.3"));
    // Dropped on yet another thread.
    std::thread([&] { engine = nullptr; }).join();
}

TEST(MathJSEngine, StopsACallThatRunsTooLongAndAnswersAfterwards)
{
    // Without a working time limit the endless loops below would never return, so the test ends
    // here instead of hanging.
    ASSERT_TRUE(MathJSEngine::canLimitTime());
    TempBundle folder;
    folder.write("math.js", "var math = {};").write("decimal.js", "").write("bridge.js", spinningBridge);
    MathJSEngine engine(folder.bundle());
    engine.setCallTimeLimit(QuickStopEngine::runawayOnlyLimitSeconds);

    EXPECT_EQ(engine.assign("x", "1"), text("1"));
    // The bridge stores 'stale' under x before it spins, and the failure text is the bridge's own
    // overBudgetMessage.
    EXPECT_EQ(engine.assign("x", "spin"), EngineResult::failure("Over budget"));
    // A stopped assignment leaves the name unset: neither the half-finished 'stale' nor the
    // earlier value 1 may answer for it.
    EXPECT_EQ(engine.evaluate("x"), text("unset"));
    EXPECT_EQ(engine.assign("y", "2"), text("2"));
    // refs has no way to carry a message, so a stopped call reports unknown names, unlike the
    // empty set that the next call returns.
    EXPECT_EQ(engine.refs("spin"), std::nullopt);
    EXPECT_EQ(engine.refs("y"), std::set<std::string> {});
    EXPECT_EQ(engine.evaluate("spin"), EngineResult::failure("Over budget"));
    // y was assigned before two of the stops and is still there, so stopping a call doesn't
    // discard the script's other state.
    EXPECT_EQ(engine.evaluate("y"), text("2"));
}

TEST(MathJSEngine, StoppedCallOfABridgeWithoutItsOwnWordsIsUnreadable)
{
    std::string bridge = spinningBridge;
    // Renames the property so that calc has no overBudgetMessage. The name has to occur in the
    // script, because replace throws when find comes back with npos.
    bridge.replace(bridge.find("overBudgetMessage"), std::string("overBudgetMessage").size(), "otherMessage");
    TempBundle folder;
    folder.write("math.js", "var math = {};").write("decimal.js", "").write("bridge.js", bridge);
    MathJSEngine engine(folder.bundle());
    engine.setCallTimeLimit(QuickStopEngine::runawayOnlyLimitSeconds);
    EXPECT_EQ(engine.evaluate("spin"), unreadable);
    // Only the exact word "spin" loops, so this ordinary call shows that the engine still answers
    // after the stop.
    EXPECT_EQ(engine.evaluate("spin too"), text("unset"));
}
