#include "CalcCore/notebook/NotebookEvaluator.h"

#include "bench/RealisticNotebook.h"
#include "tests/core/FakeEngine.h"

#include <benchmark/benchmark.h>

namespace {

// Typing in one line in the middle of a long notebook: each iteration is one edit, alternating between two texts.
void updateOfOneEditedLine(benchmark::State& state)
{
    const auto [before, after] = middleLineEdit(int(state.range(0)));

    FakeEngine* engine = nullptr;
    NotebookEvaluator evaluator(FakeEngine::factory(engine));
    engine->logsCalls = false;
    evaluator.update(before);
    bool edited = false;
    int evaluated = 0;
    for (auto _ : state) {
        edited = !edited;
        evaluated = evaluator.update(edited ? after : before).evaluatedCount;
    }
    state.counters["evaluatedCount"] = evaluated;
}

// A whole notebook from scratch, as when one is opened.
void reloadOfANotebook(benchmark::State& state)
{
    const std::string text = joinedLines(realisticNotebookLines(int(state.range(0))));
    FakeEngine* engine = nullptr;
    NotebookEvaluator evaluator(FakeEngine::factory(engine));
    engine->logsCalls = false;
    int evaluated = 0;
    for (auto _ : state)
        evaluated = evaluator.reload(text).evaluatedCount;
    state.counters["evaluatedCount"] = evaluated;
}

} // namespace

BENCHMARK(updateOfOneEditedLine)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(reloadOfANotebook)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
