// From a keystroke in the editor to its result chips repainted, on a notebook of realistic lines. The session is a
// fake that answers at once, so the 0.06 s typing delay and the evaluator's own time are left out: what is timed
// is the editor's share (the edit, its colouring and layout) plus turning an output into rows and repainting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "CalcCore/NotebookOutput.h"
#include "CalcCore/ResultFormatter.h"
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

struct Editor {
    explicit Editor(int lineCount)
    {
        editor.resize(1000, 680);
        editor.setFontSize(14);
        editor.setText(QString::fromStdString(joinedLines(realisticNotebookLines(lineCount))));
        editor.setNames({"rent0", "monthly bills 0"});
        editor.show();
        QApplication::processEvents();
        // The caret at the end of "rent0 = 25000", the second line.
        QTextCursor caret = view()->textCursor();
        const QTextBlock second = view()->document()->findBlockByNumber(1);
        if (second.isValid())
            caret.setPosition(second.position() + 13);
        view()->setTextCursor(caret);
    }

    CalcTextView* view() const { return editor.textView(); }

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

const ResultFormatter& formatter()
{
    static const ResultFormatter shared("en_US", "UTC", ResultFormatter::Grouping::System, std::nullopt);
    return shared;
}

} // namespace

static void KeystrokeToRepaintedChips(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    Editor editor(lineCount);
    const NotebookOutput typed = fakeOutput(lineCount, 1, "250007");
    const NotebookOutput erased = fakeOutput(lineCount, 1, "25000");
    bool typing = true;
    for (auto _ : state) {
        editor.typeOrErase(typing);
        editor.editor.setResults(LineDisplay::build((typing ? typed : erased).lines, formatter()));
        editor.editor.repaint();
        typing = !typing;
    }
}
BENCHMARK(KeystrokeToRepaintedChips)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(KeystrokeAlone)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page of scrolling through a long notebook, the chips of the lines coming into view included.
static void ScrollAPage(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    Editor editor(lineCount);
    editor.editor.setResults(LineDisplay::build(fakeOutput(lineCount, 1, "25000").lines, formatter()));
    QScrollBar* bar = editor.view()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        editor.editor.repaint();
    }
}
BENCHMARK(ScrollAPage)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a notebook: the text replaced, coloured and laid out, and the chips of the first page shown.
static void OpenANotebook(benchmark::State& state)
{
    const int lineCount = int(state.range(0));
    const QString texts[] = {QString::fromStdString(joinedLines(realisticNotebookLines(lineCount))),
        QString::fromStdString(joinedLines(realisticNotebookLines(lineCount - 1)))};
    const QList<LineDisplay> rows = LineDisplay::build(fakeOutput(lineCount, 1, "25000").lines, formatter());
    Editor editor(1);
    int next = 0;
    for (auto _ : state) {
        editor.editor.setText(texts[next]);
        editor.editor.setResults(rows);
        editor.editor.repaint();
        next = 1 - next;
    }
}
BENCHMARK(OpenANotebook)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
