#include "CalcCore/engine/MathJSEngine.h"
#include "CalcCore/notebook/NotebookEvaluator.h"
#include "CalcCore/rates/CurrencyRates.h"

#include "bench/RealisticNotebook.h"

#include <benchmark/benchmark.h>

// The notebook evaluator with the real evaluator scripts and the built-in rates, as a window runs it.

namespace {

std::unique_ptr<Engine> makeEngine()
{
    return std::make_unique<MathJSEngine>();
}

std::unique_ptr<NotebookEvaluator> readyEvaluator()
{
    auto evaluator = std::make_unique<NotebookEvaluator>(makeEngine);
    evaluator->setRates(*CurrencyRates::seed());
    return evaluator;
}

// Lines of the output that are errors; a realistic notebook has none, so a change here means the bench no longer
// measures what it says.
int errorCount(const NotebookOutput& output)
{
    int errors = 0;
    for (const auto& line : output.lines)
        errors += line.result.as<LineResult::Error>() != nullptr;
    return errors;
}

// Opening a notebook: the whole text from scratch.
void reloadWithTheEngine(benchmark::State& state)
{
    const std::string text = joinedLines(realisticNotebookLines(int(state.range(0))));
    auto evaluator = readyEvaluator();
    NotebookOutput output;
    for (auto _ : state)
        output = evaluator->reload(text);
    state.counters["evaluatedCount"] = output.evaluatedCount;
    state.counters["errors"] = errorCount(output);
}

// Typing: each iteration is one `update`, alternating between the two texts.
void timeEdits(benchmark::State& state, const std::string& before, const std::string& after)
{
    auto evaluator = readyEvaluator();
    evaluator->update(before);
    bool edited = false;
    NotebookOutput output;
    for (auto _ : state) {
        edited = !edited;
        output = evaluator->update(edited ? after : before);
    }
    state.counters["evaluatedCount"] = output.evaluatedCount;
    state.counters["errors"] = errorCount(output);
}

// Typing in one line in the middle.
void editWithTheEngine(benchmark::State& state)
{
    const auto [before, after] = middleLineEdit(int(state.range(0)));
    timeEdits(state, before, after);
}

// A ledger in one section, a running total under each amount: typing in the first amount, which every total adds up,
// and in the last.
void editARunningTotal(benchmark::State& state)
{
    const int amounts = int(state.range(0)) / 2;
    const bool atTop = state.range(1) == 0;
    std::vector<std::string> lines;
    for (int i = 0; i < amounts; ++i) {
        lines.push_back(std::to_string(i) + ".25 USD");
        lines.push_back("total");
    }
    const std::string before = joinedLines(lines);
    lines[atTop ? 0 : lines.size() - 2] = "7 USD";
    timeEdits(state, before, joinedLines(lines));
}

// Opening a notebook with a line above ten calls of a function that never returns: the time until the first output,
// which answers the line above, and how many lines wait for the passes after it.
void reloadRunawayLines(benchmark::State& state)
{
    std::string text = "x = 5\nf(x) = f(x)";
    for (int i = 0; i < 10; ++i)
        text += "\nf(1)";
    NotebookEvaluator evaluator(makeEngine);
    NotebookOutput output;
    for (auto _ : state)
        output = evaluator.reload(text);
    state.counters["unfinishedCount"] = output.unfinishedCount;
}

// Two hundred lines that each hold a list of 99,999 values: the time to open the notebook.
void reloadManyLongLists(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "a" + std::to_string(i) + " = 1:99999\n";
    NotebookEvaluator evaluator(makeEngine);
    NotebookOutput output;
    for (auto _ : state)
        output = evaluator.reload(text);
    state.counters["errors"] = errorCount(output);
}

// Opening a long notebook in a window: the engine loads math.js only when a line needs it and the pass hands out its
// answers in slices. Times the first slice, which holds the answers of the lines in view, and the whole pass.
void firstSliceOfAReload(benchmark::State& state)
{
    const std::string text = joinedLines(realisticNotebookLines(int(state.range(0))));
    NotebookEvaluator evaluator(
        [] { return std::make_unique<MathJSEngine>(MathJSEngine::MathScript::loadedWhenNeeded); });
    evaluator.setRates(*CurrencyRates::seed());
    evaluator.evaluateInSlices(std::chrono::milliseconds(16), std::chrono::milliseconds(256));
    NotebookOutput output;
    double wholePass = 0;
    for (auto _ : state) {
        output = evaluator.reload(text);
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        for (NotebookOutput rest = output; rest.unreachedCount > 0;)
            rest = evaluator.continuePass();
        wholePass += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["evaluatedCount"] = output.evaluatedCount;
    state.counters["restOfPassMs"] = wholePass / double(state.iterations());
}

} // namespace

BENCHMARK(firstSliceOfAReload)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(reloadWithTheEngine)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(editWithTheEngine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(editARunningTotal)
    ->ArgsProduct({{2000, 8000}, {0, 1}})
    ->ArgNames({"lines", "atEnd"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(reloadRunawayLines)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(reloadManyLongLists)->Iterations(3)->Unit(benchmark::kMillisecond);
