// Importing a large plain-text export into a window, as a drop of the file does: from the drop until the notebook is
// on screen with every line answered. Beside the time: the longest the window's event loop went without turning
// (stallMs, what the user feels as a frozen window) and the most memory the process has held (peakMB), against the
// file's size (fileMB). Run one size at a time for the memory of that size alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <sys/resource.h>

#include "CalcCore/engine/Engine.h"
#include "bench/ResidentMemory.h"
#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "store/NotebookSession.h"
#include "tests/shell/ShellFixture.h"

namespace {

// A plain-text export of `lineCount` assignments with their answers.
QByteArray plainExport(int lineCount)
{
    QByteArray text = "Imported\n========\n\n";
    for (int i = 0; i < lineCount; ++i)
        text += "amount" + QByteArray::number(i) + " = " + QByteArray::number(i)
            + " * 3  = " + QByteArray::number(3 * i) + "\n";
    return text;
}

// The longest gap between two turns of the event loop while it is watched.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_sinceLast.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

} // namespace

static void ImportALargeExport(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    ShellFixture fixture;
    const QString path = fixture.home.filePath("Imported.txt");
    const QByteArray contents = plainExport(lineCount);
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
    }
    qint64 stall = 0;
    double settled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = fixture.openWindow();
        // The window is on screen before the clock starts: its first layout is not the import's.
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("the window did not show");
        state.ResumeTiming();
        StallWatch watch;
        window->importFiles({path});
        const bool done = QTest::qWaitFor(
            [&] {
                const auto& output = window->session()->output();
                if (window->importErrorBox())
                    return true;
                return window->selection() && window->selection()->title() == "Imported" && output
                    && output->lines.size() == size_t(lineCount) && output->unfinishedCount == 0
                    && output->unreachedCount == 0
                    && window->notebookView()->editor()->textView()->results().size() == lineCount;
            },
            600000);
        stall = std::max(stall, watch.longestMs());
        if (!done || window->importErrorBox())
            state.SkipWithError("the import did not finish");
        state.PauseTiming();
        // What the notebook costs once it sits there: the session's idle collection has run.
        QSignalSpy collected(window->session(), &NotebookSession::collectedWhileIdle);
        if (!collected.wait(Engine::defaultIdleCollectionDelayMs + 30000))
            state.SkipWithError("the session never went idle");
        settled = residentMegabytes();
        state.ResumeTiming();
    }
    state.counters["stallMs"] = double(stall);
    state.counters["peakMB"] = peakMegabytes();
    state.counters["settledMB"] = settled;
    state.counters["fileMB"] = double(contents.size()) / (1024 * 1024);
}
BENCHMARK(ImportALargeExport)->Arg(100000)->Arg(450000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
