/*
 * Times rendering a notebook to three text formats and reading two of them back. Both benchmarks
 * build the same notebook by hand, with parsed lines and results already filled in, so they never
 * call the evaluator and its cost stays out of the figures. Import gets its input by rendering
 * that notebook first, so a change in what the renderer writes also changes what the parser is
 * timed on.
 */
#include "CalcCore/exchange/NotebookExport.h"
#include "CalcCore/exchange/NotebookImport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A 1,000-line notebook: sections of a heading, a comment, eight sums and a blank line.
struct Sample {
    std::vector<std::string> lines;
    NotebookOutput output;
};

Sample sampleNotebook()
{
    Sample sample;
    // Adding to both lists in one step keeps the text and the output entry at an index describing
    // the same line.
    auto add = [&](std::string line, ParsedLine parsed, LineResult result) {
        sample.lines.push_back(std::move(line));
        sample.output.lines.push_back({std::nullopt, std::move(parsed), std::move(result), false});
    };
    // The size is checked only between sections of 11 lines, so the loop ends after 91 sections
    // with 1,001 lines.
    for (int section = 0; sample.lines.size() < 1000; ++section) {
        add("# Section " + std::to_string(section), ParsedLine::Heading {"Section " + std::to_string(section)},
            LineResult());
        add("// notes for this part", ParsedLine::Comment {}, LineResult());
        for (int i = 0; i < 8; ++i) {
            std::string name = "item" + std::to_string(section) + "_" + std::to_string(i);
            // Item 3 of section 2 gets 2000 + 111, so "2111.50".
            std::string amount = std::to_string(section * 1000 + i * 37) + ".50";
            add(name + " = " + amount + " INR", ParsedLine::Assignment {name, amount + " INR"},
                EngineValue(EngineValue::Quantity {amount, "INR", std::string("INR")}));
        }
        add("", ParsedLine::Blank {}, LineResult());
    }
    return sample;
}

void renderNotebook(benchmark::State& state)
{
    const Sample sample = sampleNotebook();
    const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);
    auto format = NotebookExport::Format(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(NotebookExport::render("Sample", sample.lines, sample.output, format, formatter));
}
BENCHMARK(renderNotebook)
    ->Arg(int(NotebookExport::Format::PlainText))
    ->Arg(int(NotebookExport::Format::Markdown))
    ->Arg(int(NotebookExport::Format::Csv))
    ->Unit(benchmark::kMillisecond);

void importNotebook(benchmark::State& state)
{
    const Sample sample = sampleNotebook();
    const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);
    auto format = NotebookExport::Format(state.range(0));
    // Rendered before the loop, so the time covers parsing alone.
    const std::string text = NotebookExport::render("Sample", sample.lines, sample.output, format, formatter);
    for (auto _ : state)
        benchmark::DoNotOptimize(NotebookImport::parse(text));
}
BENCHMARK(importNotebook)
    ->Arg(int(NotebookExport::Format::PlainText))
    ->Arg(int(NotebookExport::Format::Markdown))
    ->Unit(benchmark::kMillisecond);

} // namespace
