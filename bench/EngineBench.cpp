#include "CalcCore/base/ResourceBundle.h"
#include "CalcCore/engine/MathJSEngine.h"
#include "CalcCore/rates/CurrencyRates.h"

#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

CurrencyRates benchRates()
{
    CurrencyRates rates;
    rates.date = "2025-03-14";
    for (auto [code, rate] : {std::pair {"USD", "1"}, {"EUR", "0.92"}, {"INR", "83.12"}, {"JPY", "151.3"},
             {"GBP", "0.79"}, {"BTC", "0.000015"}})
        rates.perUSD[code] = *Decimal::parse(rate);
    return rates;
}

constexpr auto loadedFirst = MathJSEngine::MathScript::loadedFirst;
constexpr auto loadedWhenNeeded = MathJSEngine::MathScript::loadedWhenNeeded;

// Loading the scripts into a fresh context: what every new notebook window pays once.
void engineCreation(benchmark::State& state, MathJSEngine::MathScript mathScript)
{
    for (auto _ : state) {
        MathJSEngine engine(mathScript);
        benchmark::DoNotOptimize(&engine);
    }
}
BENCHMARK_CAPTURE(engineCreation, loadedFirst, loadedFirst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineCreation, loadedWhenNeeded, loadedWhenNeeded)->Unit(benchmark::kMillisecond);

// A new engine with the full seed rates and its first line, as `numbrook calculate` and every new notebook window
// pay them: a plain sum or a time zone line never builds the library's unit system, a unit or currency line does.
void firstAnswer(benchmark::State& state, const char* line, MathJSEngine::MathScript mathScript)
{
    std::optional<CurrencyRates> rates = CurrencyRates::seed();
    if (!rates) {
        state.SkipWithError("the seed rates are missing");
        return;
    }
    for (auto _ : state) {
        MathJSEngine engine(mathScript);
        engine.setRates(*rates);
        benchmark::DoNotOptimize(engine.refs(line));
        benchmark::DoNotOptimize(engine.assign("_L1", line));
    }
}
const char* const zoneLine = "inZone((clock(15, 0, \"UTC\")), \"Asia/Tokyo\")";
BENCHMARK_CAPTURE(firstAnswer, plainSum, "(20 / 100) * 5000", loadedFirst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAnswer, plainSumWhenNeeded, "(20 / 100) * 5000", loadedWhenNeeded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAnswer, zoneLine, zoneLine, loadedFirst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAnswer, zoneLineWhenNeeded, zoneLine, loadedWhenNeeded)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAnswer, unitLine, "5 km to mi", loadedFirst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAnswer, unitLineWhenNeeded, "5 km to mi", loadedWhenNeeded)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAnswer, currencyLine, "100 USD to INR", loadedFirst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstAnswer, currencyLineWhenNeeded, "100 USD to INR", loadedWhenNeeded)
    ->Unit(benchmark::kMillisecond);

// A window has answered a notebook of plain sums and the first unit line is typed: loaded when needed, math.js loads
// at that keystroke; loaded first, the window's first answers waited for it instead.
void firstUnitLineAfterPlainSums(benchmark::State& state, MathJSEngine::MathScript mathScript)
{
    std::optional<CurrencyRates> rates = CurrencyRates::seed();
    if (!rates) {
        state.SkipWithError("the seed rates are missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<MathJSEngine>(mathScript);
        engine->setRates(*rates);
        for (int line = 1; line <= 50; ++line)
            engine->assign("_L" + std::to_string(line), std::to_string(line * 100) + " + 300");
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine->refs("5 km to mi"));
        benchmark::DoNotOptimize(engine->assign("_L51", "5 km to mi"));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(firstUnitLineAfterPlainSums, loadedFirst, loadedFirst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstUnitLineAfterPlainSums, loadedWhenNeeded, loadedWhenNeeded)->Unit(benchmark::kMillisecond);

// math.js alone in a bare context, to tell the library's share of creation from the bridge's.
void mathScriptLoad(benchmark::State& state)
{
    // Before any context of the process: it sets the library's options.
    MathJSEngine first;
    std::string text = *ResourceBundle::engine().read("math", "js");
    JSStringRef script = JSStringCreateWithUTF8CString(text.c_str());
    for (auto _ : state) {
        JSContextGroupRef group = JSContextGroupCreate();
        JSGlobalContextRef context = JSGlobalContextCreateInGroup(group, nullptr);
        JSValueRef exception = nullptr;
        JSEvaluateScript(context, script, nullptr, nullptr, 1, &exception);
        if (exception)
            state.SkipWithError("math.js threw");
        JSGlobalContextRelease(context);
        JSContextGroupRelease(group);
    }
    JSStringRelease(script);
}
BENCHMARK(mathScriptLoad)->Unit(benchmark::kMillisecond);

void assignSimpleSum(benchmark::State& state)
{
    MathJSEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.assign("_L1", "1200 + 34.5"));
}
BENCHMARK(assignSimpleSum)->Unit(benchmark::kMicrosecond);

// Typical notebook lines (numbers, units, currencies, dates, finance); the time reported is for all 1,000.
const std::vector<std::string> mixedLines = {
    "rent = 25000",
    "rent * 12",
    "0.1 + 0.2",
    "1000 - 20%",
    "(20 / 100) * rent",
    "2^100",
    "5 km to mi",
    "3 hours + 20 minute",
    "60 km/h * 2 h",
    "100 USD to INR",
    "(50 EUR) + (10 USD)",
    "1 BTC to USD",
    "max(3, 7, 5)",
    "median(1 km, 3 km, 2000 m)",
    "date(2025, 3, 5) + 2 weeks",
    "daysUntil(date(0, 12, 25))",
    "inZone((clock(15, 0, \"UTC\")), \"Asia/Tokyo\")",
    "today() + 3 hours",
    "loanPayment(500000, 8%, 5 years)",
    "grow(100000, 7%, 10 years, 4)",
    "saveGoal(100000, 6%, 3 years)",
};

void assignMixedLines(benchmark::State& state)
{
    MathJSEngine engine;
    engine.setRates(benchRates());
    engine.setClock(instantFromSecondsSince1970(1741948200), "Europe/Berlin");
    engine.assign("rent", "25000");
    for (auto _ : state) {
        for (int line = 0; line < 1000; ++line)
            benchmark::DoNotOptimize(engine.assign("_L" + std::to_string(line), mixedLines[line % mixedLines.size()]));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(assignMixedLines)->Unit(benchmark::kMillisecond);

// A line past its budget: how long the notebook waits before the next line, in an engine whose library is built.
void refuseLongRange(benchmark::State& state)
{
    MathJSEngine engine;
    engine.assign("_L1", "5 km");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.assign("_L2", "sum(1:3000000)"));
}
BENCHMARK(refuseLongRange)->Unit(benchmark::kMillisecond);

} // namespace
