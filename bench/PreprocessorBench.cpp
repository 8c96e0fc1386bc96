/*
 * Times the preprocessor over a fixed batch of 1,000 expression lines. The batch is filled in from
 * templates before timing starts, so string building is not measured. Each iteration processes the
 * whole batch, and a counter breaks the time down per line.
 */
#include "CalcCore/text/Preprocessor.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Expression parts of the kinds of lines a notebook holds, with varying numbers so that no two lines are alike.
std::vector<std::string> realisticLines()
{
    const char* shapes[] = {
        "rent + groceries + {n}",
        "20% of rent",
        "15% off {n}",
        "5% on {n}",
        "{n} * 12",
        "monthly_rent * 12 + {n}",
        "({n} + 250) / 3",
        "$150 + \xE2\x82\xAC{n}",
        "{n} USD to INR",
        "1,50,000 + {n}",
        "{n} lakh + 3 crore",
        "2.5k * {n}",
        "{n} km to mi",
        "{n} kg as lb",
        "45 mins + {n} secs",
        "3pm UTC in Tokyo",
        "9:30am IST in London",
        "time in New York",
        "days until 25 Dec",
        "weeks since 2024-01-{d}",
        "today + {n} days",
        "March {d}, 2025 - 2024-03-05",
        "loan {n} at 8% for 5 years",
        "loan interest on {n} at 9.5% over 20 years",
        "save {n} monthly at 6% for 10 years",
        "save {n} in 3 years",
        "interest on {n} at 7% for 10 years compounded quarterly",
        "{n} at 7% for 5 years compounded monthly",
        "10000 after {d} years at 8%",
        "sqrt({n}) + 2^10",
        "{n} plus 20 minus 5",
        "{n} x 4",
        "prev * 1.18",
        "total / {d}",
    };
    std::vector<std::string> lines;
    // One line per pass, taking the shapes in turn: "{n} * 12" becomes "1148 * 12" at i = 4.
    for (int i = 0; lines.size() < 1000; ++i) {
        std::string line = shapes[i % std::size(shapes)];
        // Days stay within 1 to 28, which every month has; i = 19 gives "weeks since 2024-01-20".
        for (auto [key, value] :
            {std::pair {"{n}", std::to_string(1000 + i * 37)}, std::pair {"{d}", std::to_string(1 + i % 28)}}) {
            // Both keys are three characters long, hence the 3 below. The values are digits only,
            // so no replacement brings a key back and the search ends.
            for (size_t at = line.find(key); at != std::string::npos; at = line.find(key))
                line.replace(at, 3, value);
        }
        lines.push_back(line);
    }
    return lines;
}

void processThousandLines(benchmark::State& state)
{
    const std::vector<std::string> lines = realisticLines();
    for (auto _ : state) {
        for (const auto& line : lines)
            benchmark::DoNotOptimize(Preprocessor::process(line));
    }
    // The rate is lines times iterations over time, and inverting it gives time per line: 5 ms a
    // batch reads as 5 µs.
    state.counters["perLine"] = benchmark::Counter(
        double(lines.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(processThousandLines)->Unit(benchmark::kMillisecond);
