// The command palette per keystroke over a store of 2,000 notebooks: the fuzzy filter alone, and the palette
// widget taking a new query (filter, rows and height).
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QWidget>

#include "shell/CommandPalette.h"
#include "shell/PaletteCommands.h"
#include "shell/PaletteSearch.h"
#include "store/NotebookStore.h"

namespace {

constexpr int notebookCount = 2000;
const QString typed = QStringLiteral("trip lis");

// Titles as people write them: words, years, places, now and then an accent or another script.
QString titleFor(int i)
{
    static const QStringList words {"Budget", "Trip to Lisbon", "Rent", "Invoice", "Groceries", "Café tab", "Salary",
        "Loan", "Zürich move", "Savings plan", "Car", "Taxes", "東京 trip", "Wedding", "Kids' school",
        "Freelance quote"};
    return QStringLiteral("%1 %2 #%3").arg(words[i % words.size()]).arg(2015 + i % 11).arg(i);
}

struct Fixture {
    std::unique_ptr<NotebookStore> store;
    QList<Notebook*> order;
    QList<PaletteCommand> commands;

    Fixture()
    {
        QString error;
        store = NotebookStore::open(QString::fromLatin1(NotebookStore::inMemoryPath), &error);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < notebookCount; ++i)
            order.append(store->insert(std::make_unique<Notebook>(titleFor(i), QString(), now.addSecs(-i))));
        NotebookActions actions;
        actions.hasNotebook = true;
        commands = paletteCommands(
            actions, order, order.first()->id(), [](qint64) {}, [] {});
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

} // namespace

// One keystroke: the query typed so far, of Arg characters.
static void PaletteFilterKeystroke(benchmark::State& state)
{
    const QList<PaletteCommand>& commands = fixture().commands;
    const QString query = typed.left(state.range(0));
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<qsizetype> rows = PaletteSearch::filter(commands, query);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["commands"] = double(commands.size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(PaletteFilterKeystroke)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// The list the palette opens with.
static void PaletteCommandList(benchmark::State& state)
{
    Fixture& f = fixture();
    NotebookActions actions;
    actions.hasNotebook = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(paletteCommands(
            actions, f.order, f.order.first()->id(), [](qint64) {}, [] {}));
}
BENCHMARK(PaletteCommandList)->Unit(benchmark::kMillisecond);

// The palette widget taking each keystroke of "trip lis" in turn, then the field cleared: filter, rows, height.
static void PaletteWidgetTyping(benchmark::State& state)
{
    QWidget host;
    host.resize(1000, 680);
    CommandPalette palette(fixture().commands, &host);
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length)
            palette.field()->setText(typed.left(length));
        palette.field()->clear();
    }
    state.SetItemsProcessed(state.iterations() * (typed.size() + 1));
}
BENCHMARK(PaletteWidgetTyping)->Unit(benchmark::kMillisecond);
