#include "CalcCore/text/LineParser.h"

#include "bench/RealisticNotebook.h"

#include <benchmark/benchmark.h>

namespace {

// Classifying every line of a 1,000-line notebook with its multi-word names; the time per item is per line.
void parseOfRealisticLines(benchmark::State& state)
{
    const auto lines = realisticNotebookLines(1000);
    const SpacedNames names(lines);
    for (auto _ : state) {
        for (const auto& line : lines)
            benchmark::DoNotOptimize(LineParser::parse(line, names));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}

} // namespace

BENCHMARK(parseOfRealisticLines)->Unit(benchmark::kMicrosecond);
