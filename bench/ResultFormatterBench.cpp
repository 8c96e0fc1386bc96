#include "CalcCore/format/ResultFormatter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A result column's worth of mixed answers.
std::vector<EngineValue> sampleColumn()
{
    std::vector<EngineValue> values;
    for (int i = 0; i < 1000; ++i) {
        std::string digits = std::to_string(i * 7919) + "." + std::to_string(i % 97);
        switch (i % 4) {
        case 0:
            values.push_back(EngineValue::Number {digits});
            break;
        case 1:
            values.push_back(EngineValue::Quantity {digits, "INR", std::string("INR")});
            break;
        case 2:
            values.push_back(EngineValue::Quantity {digits, "km", std::nullopt});
            break;
        default:
            values.push_back(EngineValue::Date {instantFromSecondsSince1970(1.7e9 + i * 3600.0), "Asia/Tokyo", true});
            break;
        }
    }
    return values;
}

void formatColumn(benchmark::State& state)
{
    const auto values = sampleColumn();
    ResultFormatter formatter("en_US", "Europe/Berlin", ResultFormatter::Grouping::Lakh, std::nullopt);
    for (auto _ : state) {
        for (const auto& value : values)
            benchmark::DoNotOptimize(formatter.format(value));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(formatColumn)->Unit(benchmark::kMillisecond);

void formatWithFreshFormatter(benchmark::State& state)
{
    const EngineValue value = EngineValue::Number {"1234567.891"};
    for (auto _ : state) {
        ResultFormatter formatter("en_US", "Europe/Berlin", ResultFormatter::Grouping::Lakh, std::nullopt);
        benchmark::DoNotOptimize(formatter.format(value));
    }
}
BENCHMARK(formatWithFreshFormatter)->Unit(benchmark::kMicrosecond);

} // namespace
