// Costs of the editor's per-mouse-move and per-caret-move text helpers.
#include <benchmark/benchmark.h>

#include "screen/InlineCompletion.h"
#include "screen/NumberScrub.h"

static void ScrubRangesTypicalLine(benchmark::State& state)
{
    const QString line = QStringLiteral("loan 1,50,000 at 8.5% for 5 years from Dec 25, 2024 // was 3:45pm");
    for (auto _ : state)
        benchmark::DoNotOptimize(NumberScrub::scrubRanges(line));
}
BENCHMARK(ScrubRangesTypicalLine);

static void ScrubRangesLongLine(benchmark::State& state)
{
    // Four characters per repeat plus five for the date: an argument of 64 gives a line of 261
    // characters.
    const QString line = QStringLiteral("1 + ").repeated(int(state.range(0))) + QStringLiteral("Dec 5");
    for (auto _ : state)
        benchmark::DoNotOptimize(NumberScrub::scrubRanges(line));
    // N counts repeats, not characters; the length grows linearly with it, so the fitted order
    // holds for both.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ScrubRangesLongLine)->Range(64, 8192)->Complexity();

static void SuggestionAmongManyNames(benchmark::State& state)
{
    QStringList names;
    for (int i = 0; i < state.range(0); ++i)
        names.append(QStringLiteral("expense %1").arg(i));
    // The names run "expense 0", "expense 1" and so on, so none begins with the "ut" or "monthly
    // ut" that ends this line.
    const QString line = QStringLiteral("  total rent + monthly ut");
    for (auto _ : state)
        benchmark::DoNotOptimize(InlineCompletion::suggestion(line, names));
}
BENCHMARK(SuggestionAmongManyNames)->Arg(10)->Arg(200);
