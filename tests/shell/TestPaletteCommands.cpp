/*
 * Checks which entries the command palette offers, in what order, what each row shows and what it
 * runs. The list is built from the window's actions, the notebooks in order, the id of the open
 * notebook and two callbacks, one to open a notebook and one to start the tour. No window is
 * involved, so the tests simply inspect the returned list or run its entries against recorders.
 * They share three notebooks, two of them with the same title and one with a blank title.
 */
#include <QtTest>

#include "shell/PaletteCommands.h"
#include "store/NotebookStore.h"
#include "tests/shell/RecordingActions.h"

namespace {

// Comparing the ids as a list checks presence, absence and order in one step.
QStringList ids(const QList<PaletteCommand>& commands)
{
    QStringList list;
    for (const PaletteCommand& command : commands)
        list.append(command.id);
    return list;
}

} // namespace

class TestPaletteCommands : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QString error;
        // A store that fails to open comes back null with the reason in error, and a failed check
        // in init() makes QtTest skip the test function.
        m_store = NotebookStore::open(QString::fromLatin1(NotebookStore::inMemoryPath), &error);
        QVERIFY2(m_store, qPrintable(error));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The two "Rent" notebooks also share their text and date, so just the id can tell them
        // apart.
        for (const char* title : {"Rent", "Rent", ""})
            m_order.append(m_store->insert(std::make_unique<Notebook>(QString::fromLatin1(title), QString(), now)));
        m_calls.clear();
    }

    void cleanup()
    {
        // The pointers belong to the store, so they are dropped before it is destroyed.
        m_order.clear();
        m_store.reset();
    }

    void withoutANotebookOnlyNewImportAndTheNotebooks()
    {
        // Id 0 matches none of the notebooks, so each of the three gets an entry. The callbacks
        // can stay empty because nothing is run here.
        const auto commands = paletteCommands(recordingActions(false, m_calls), m_order, 0, {}, {});
        QCOMPARE(ids(commands),
            (QStringList {"new", "import", QStringLiteral("open-%1").arg(m_order[0]->id()),
                QStringLiteral("open-%1").arg(m_order[1]->id()), QStringLiteral("open-%1").arg(m_order[2]->id())}));
    }

    void withANotebookTheFifteenMoreAndTheOthers()
    {
        // The open notebook gets no entry of its own. Its namesake m_order[0] still does, so the
        // match has to be by id.
        const auto commands = paletteCommands(recordingActions(true, m_calls), m_order, m_order[1]->id(), {}, {});
        QCOMPARE(ids(commands),
            (QStringList {"new", "import", "chart", "examples", "print", "export-pdf", "export-csv", "export-md",
                "export-txt", "copy-md", "copy-line", "rename", "rates", "duplicate", "template", "tour", "delete",
                QStringLiteral("open-%1").arg(m_order[0]->id()), QStringLiteral("open-%1").arg(m_order[2]->id())}));
        QCOMPARE(commands.size(), 17 + 2);
    }

    void rowsShowTitlesSymbolsAndThisDesktopsKeys()
    {
        const auto commands = paletteCommands(recordingActions(true, m_calls), m_order, m_order[0]->id(), {}, {});
        // Expects an id that is in the list, as the iterator is dereferenced directly. With
        // m_order[0] open, that notebook has no entry, so the lookups below use the other two.
        auto byId = [&](const QString& id) {
            return *std::find_if(
                commands.begin(), commands.end(), [&](const PaletteCommand& command) { return command.id == id; });
        };
        QCOMPARE(byId("new").title, QStringLiteral("New Notebook"));
        QCOMPARE(byId("new").shortcut, std::optional<QString>("Ctrl+N"));
        QCOMPARE(byId("copy-md").shortcut, std::optional<QString>("Ctrl+Alt+Shift+C"));
        QCOMPARE(byId("examples").shortcut, std::optional<QString>("Ctrl+Shift+/"));
        QCOMPARE(byId("delete").shortcut, std::nullopt);
        QCOMPARE(byId("export-pdf").symbol, QStringLiteral("doc.richtext"));
        // Two notebooks of the same title are two entries; a blank title reads "Untitled".
        const PaletteCommand rent = byId(QStringLiteral("open-%1").arg(m_order[1]->id()));
        QCOMPARE(rent.title, QStringLiteral("Rent"));
        QCOMPARE(rent.subtitle, std::optional<QString>("Open notebook"));
        QCOMPARE(rent.symbol, QStringLiteral("book.closed"));
        QCOMPARE(byId(QStringLiteral("open-%1").arg(m_order[2]->id())).title, QStringLiteral("Untitled"));
    }

    void eachCommandRunsItsOwnOperation()
    {
        qint64 opened = 0;
        int tours = 0;
        // With id 0 the list has 20 entries: positions 0 to 16 are the commands and 17 to 19 the
        // three notebooks.
        const auto commands = paletteCommands(
            recordingActions(true, m_calls), m_order, 0, [&opened](qint64 id) { opened = id; }, [&tours] { ++tours; });
        QStringList ran;
        for (const PaletteCommand& command : commands) {
            // Cleared before each run, so a call is credited to the entry that made it.
            m_calls.clear();
            command.run();
            ran.append(command.id + QStringLiteral(": ") + m_calls.join(QLatin1Char(',')));
        }
        // "tour: " has nothing after the colon because that entry goes through its own callback,
        // counted in tours, and not through the recorded actions.
        QCOMPARE(ran.mid(0, 17),
            (QStringList {"new: newNotebook", "import: importFile", "chart: toggleChart", "examples: showExamples",
                "print: printNotebook", QStringLiteral("export-pdf: export %1").arg(int(ExportFormat::Pdf)),
                QStringLiteral("export-csv: export %1").arg(int(ExportFormat::Csv)),
                QStringLiteral("export-md: export %1").arg(int(ExportFormat::Markdown)),
                QStringLiteral("export-txt: export %1").arg(int(ExportFormat::PlainText)), "copy-md: copyAsMarkdown",
                "copy-line: copyLineResult", "rename: rename", "rates: refreshRates", "duplicate: duplicate",
                "template: saveAsTemplate", "tour: ", "delete: deleteNotebook"}));
        QCOMPARE(tours, 1);
        // By id, not by title.
        commands[18].run();
        QCOMPARE(opened, m_order[1]->id());
    }

private:
    std::unique_ptr<NotebookStore> m_store;
    QList<Notebook*> m_order;
    QStringList m_calls;
};

// Creates a QCoreApplication without a GUI, which is enough as no widgets are made.
QTEST_GUILESS_MAIN(TestPaletteCommands)
#include "TestPaletteCommands.moc"
