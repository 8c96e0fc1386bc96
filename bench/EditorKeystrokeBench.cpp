// The editor's share of typing into, opening and naming things in long notebooks, on realistic lines with the
// names such a notebook defines. The session is a fake that answers at once, so the 0.06 s typing delay and the
// evaluator's own time are left out: what is timed is the edit, its colouring and layout, turning an output into
// rows and repainting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>

#include <malloc.h>

#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookOutput.h"
#include "RealisticNotebook.h"
#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "store/LineDisplay.h"

namespace {

// What the evaluator would answer for the notebook, with line `changed` holding `value`.
NotebookOutput fakeOutput(int lineCount, int changed, const std::string& value)
{
    NotebookOutput output;
    for (int i = 0; i < lineCount; ++i) {
        LineResult result;
        if (i % 14 == 9)
            result = LineResult::error("Unknown name 'Dec'");
        else if (i % 14 == 8)
            result = EngineValue(EngineValue::Quantity {"8941.20", "INR", std::string("INR")});
        else if (i % 14 != 0 && i % 14 != 13)
            result = EngineValue(EngineValue::Number {i == changed ? value : std::to_string(1000 + i) + ".5"});
        output.lines.push_back({std::nullopt, ParsedLine::Expression {""}, std::move(result), false});
    }
    return output;
}

const ResultFormatter& formatter()
{
    static const ResultFormatter shared("en_US", "UTC", ResultFormatter::Grouping::System, std::nullopt);
    return shared;
}

QString notebookText(int lineCount)
{
    return QString::fromStdString(joinedLines(realisticNotebookLines(lineCount)));
}

QStringList notebookNames(int lineCount)
{
    QStringList names;
    for (const auto& name : realisticNotebookNames(lineCount))
        names.append(QString::fromStdString(name));
    return names;
}

struct Editor {
    explicit Editor(int lineCount)
    {
        editor.resize(1000, 680);
        editor.setFontSize(14);
        editor.setText(notebookText(lineCount));
        editor.setNames(notebookNames(lineCount));
        editor.setResults(LineDisplay::build(fakeOutput(lineCount, 1, "25000").lines, formatter()));
        editor.show();
        settle();
        // The caret at the end of "rent0 = 25000", the second line.
        QTextCursor caret = view()->textCursor();
        const QTextBlock second = view()->document()->findBlockByNumber(1);
        if (second.isValid())
            caret.setPosition(second.position() + 13);
        view()->setTextCursor(caret);
    }

    CalcTextView* view() const { return editor.textView(); }

    // Lets the editor finish what it does between events, so that one benchmark's set-up does not leak into
    // another's timing.
    static void settle()
    {
        for (int round = 0; round < 1000; ++round)
            QApplication::processEvents();
    }

    // Types "7" after the number, or takes it away again, so that the text stays the same over two rounds.
    void typeOrErase(bool typing)
    {
        if (typing)
            press(Qt::Key_7, QStringLiteral("7"));
        else
            press(Qt::Key_Backspace, QString());
    }

    void press(Qt::Key key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(view(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(view(), &release);
    }

    CalcEditor editor;
};

} // namespace

// From a keystroke to its result chips repainted: the edit, the new rows and the repaint.
static void KeystrokeToRepaintedChips(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    Editor editor(lineCount);
    const NotebookOutput typed = fakeOutput(lineCount, 1, "250007");
    const NotebookOutput erased = fakeOutput(lineCount, 1, "25000");
    // As the window does: the rows of the lines whose result changed are made again.
    QList<LineDisplay> rows = LineDisplay::build(erased.lines, formatter());
    const NotebookOutput* shown = &erased;
    bool typing = true;
    for (auto _ : state) {
        editor.typeOrErase(typing);
        const NotebookOutput& next = typing ? typed : erased;
        rows = LineDisplay::rebuild(std::move(rows), shown->lines, next.lines, formatter());
        shown = &next;
        editor.editor.setResults(rows);
        editor.editor.repaint();
        typing = !typing;
    }
}
BENCHMARK(KeystrokeToRepaintedChips)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The keystroke alone: the edit, its colouring, the chip layout and the report of the new text.
static void KeystrokeAlone(benchmark::State& state)
{
    Editor editor(int(state.range(0)));
    bool typing = true;
    for (auto _ : state) {
        editor.typeOrErase(typing);
        typing = !typing;
    }
}
BENCHMARK(KeystrokeAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A name defined or taken away again in a long notebook, and the screen repainted: "z", which only its own last
// line uses, or "Groceries", which the label of every section uses.
static void NameChange(benchmark::State& state, const QString& name)
{
    const int lineCount = int(state.range(0));
    Editor editor(lineCount);
    const QStringList without = notebookNames(lineCount);
    QStringList with = without;
    with.append(name);
    with.sort();
    QTextCursor end(editor.view()->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\nz = 5"));
    Editor::settle();
    bool adding = true;
    for (auto _ : state) {
        editor.editor.setNames(adding ? with : without);
        editor.editor.repaint();
        adding = !adding;
    }
}
BENCHMARK_CAPTURE(NameChange, OneLine, QStringLiteral("z"))
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(NameChange, EverySection, QStringLiteral("Groceries"))
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A page of scrolling through a long notebook, the chips of the lines coming into view included.
static void ScrollAPage(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    Editor editor(lineCount);
    QScrollBar* bar = editor.view()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        editor.editor.repaint();
    }
}
BENCHMARK(ScrollAPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a notebook until its first screen is interactive: the text replaced, the names and rows of its output
// handed over, the first screen painted, and a keystroke typed into it handled and painted. Two notebooks take
// turns, their names half the same, as when the user switches between two.
static void OpenToInteractive(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    struct Opened {
        QString text;
        QStringList names;
    };
    Opened notebooks[] = {{notebookText(lineCount), notebookNames(lineCount)},
        {notebookText(lineCount).replace(QStringLiteral("rent"), QStringLiteral("lease")),
            notebookNames(lineCount).replaceInStrings(QStringLiteral("rent"), QStringLiteral("lease"))}};
    notebooks[1].names.sort();
    const QList<LineDisplay> rows = LineDisplay::build(fakeOutput(lineCount, 1, "25000").lines, formatter());
    Editor editor(1);
    int next = 0;
    for (auto _ : state) {
        editor.editor.setText(notebooks[next].text);
        editor.editor.setNames(notebooks[next].names);
        editor.editor.setResults(rows);
        editor.editor.repaint();
        editor.press(Qt::Key_7, QStringLiteral("7"));
        editor.editor.repaint();
        next = 1 - next;
    }
}
BENCHMARK(OpenToInteractive)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a notebook until every line is laid out and coloured, which goes on in slices on the event loop after the
// first screen is interactive.
static void OpenUntilSettled(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    const QString texts[] = {notebookText(lineCount), notebookText(lineCount - 1)};
    const QStringList names = notebookNames(lineCount);
    Editor editor(1);
    int next = 0;
    for (auto _ : state) {
        editor.editor.setText(texts[next]);
        editor.editor.setNames(names);
        editor.editor.repaint();
        while (!editor.view()->isSettled())
            QApplication::processEvents();
        next = 1 - next;
    }
}
BENCHMARK(OpenUntilSettled)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+End pressed as soon as a long notebook opens: the rest of the text comes in at once, so that the caret reaches
// the true end. The time is the key's, until the window paints again.
static void EndKeyWhileATextComesIn(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    const QString texts[] = {notebookText(lineCount), notebookText(lineCount - 1)};
    Editor editor(1);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.editor.setText(texts[next]);
        editor.editor.repaint();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(editor.view(), &press);
        editor.editor.repaint();
        next = 1 - next;
    }
}
BENCHMARK(EndKeyWhileATextComesIn)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What an open notebook costs the editor once it is in whole, with its names in use and its rows shown: the heap in
// use against the same editor with no text (heapMB, and bytesPerLine). The text, names and rows are held outside, as
// the session holds them.
static void OpenNotebookHeap(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd);
    };
    Editor editor(1);
    double heap = 0;
    for (auto _ : state) {
        const QString text = notebookText(lineCount);
        const QStringList names = notebookNames(lineCount);
        const QList<LineDisplay> rows = LineDisplay::build(fakeOutput(lineCount, 1, "25000").lines, formatter());
        editor.editor.setText(QString());
        editor.editor.setNames({});
        editor.editor.setResults({});
        Editor::settle();
        const double before = heapInUse();
        editor.editor.setText(text);
        editor.editor.setNames(names);
        editor.editor.setResults(rows);
        editor.editor.repaint();
        while (!editor.view()->isSettled() || !editor.view()->namesIndexed())
            QApplication::processEvents();
        Editor::settle();
        heap = heapInUse() - before;
    }
    state.counters["heapMB"] = heap / (1024 * 1024);
    state.counters["bytesPerLine"] = heap / lineCount;
}
BENCHMARK(OpenNotebookHeap)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pasting one long line without spaces (a copied formula, a run of names) into a short notebook, until the window
// has laid it out, coloured it and painted it; then a keystroke at its end, painted.
static void PasteALongLine(benchmark::State& state, const QString& piece)
{
    QString line;
    line.reserve(state.range(0));
    while (line.size() < state.range(0))
        line += piece;
    Editor editor(10);
    QGuiApplication::clipboard()->setText(line);
    for (auto _ : state) {
        state.PauseTiming();
        editor.editor.setText(notebookText(10));
        Editor::settle();
        QTextCursor end(editor.view()->document());
        end.movePosition(QTextCursor::End);
        editor.view()->setTextCursor(end);
        state.ResumeTiming();
        editor.view()->paste();
        editor.editor.repaint();
        while (!editor.view()->isSettled())
            QApplication::processEvents();
        editor.editor.repaint();
    }
}
BENCHMARK_CAPTURE(PasteALongLine, Sums, QStringLiteral("1+"))
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PasteALongLine, Names, QStringLiteral("rent*"))
    ->Arg(400000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A keystroke at the end of a line of 400,000 characters, and the repaint.
static void KeystrokeInALongLine(benchmark::State& state)
{
    QString line;
    while (line.size() < state.range(0))
        line += QStringLiteral("1+");
    Editor editor(10);
    QGuiApplication::clipboard()->setText(line);
    editor.view()->moveCursor(QTextCursor::End);
    editor.view()->paste();
    Editor::settle();
    bool typing = true;
    for (auto _ : state) {
        editor.typeOrErase(typing);
        editor.editor.repaint();
        typing = !typing;
    }
}
BENCHMARK(KeystrokeInALongLine)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
