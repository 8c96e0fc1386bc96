#include "CalcCore/engine/MathJSEngine.h"
#include "CalcCore/notebook/NotebookEvaluator.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "export/NotebookPDF.h"
#include "export/NotebookPages.h"

#include "bench/RealisticNotebook.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QLocale>

// A realistic notebook, evaluated once with the real engine and the built-in rates, rendered to a PDF as an
// export does it. The page count is reported beside the time.

namespace {

void renderToPDF(benchmark::State& state)
{
    const std::vector<std::string> lines = realisticNotebookLines(int(state.range(0)));
    NotebookEvaluator evaluator([] { return std::make_unique<MathJSEngine>(); });
    evaluator.setRates(*CurrencyRates::seed());
    const NotebookOutput output = evaluator.reload(joinedLines(lines));
    const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::System, std::nullopt);

    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = NotebookPDF::render("Sample", lines, output.lines, formatter).size();
    const NotebookPages pages("Sample", lines, output.lines, formatter, NotebookPages::pageSize(QLocale()));
    state.counters["pages"] = double(pages.pageCount());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(renderToPDF)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
