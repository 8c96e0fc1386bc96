/*
 * Drives a MainWindow through its commands: the palette, moving between notebooks, menu items,
 * editor keys, examples and the chart. Most tests get an active window with a focused editor from
 * openFocused() and send keys with press(), which looks them up in the KeyTable. Evaluation and
 * some commands finish on later turns of the event loop, so their effects are awaited, while
 * checks without a wait show what must hold at once.
 */
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolBar>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/FindBar.h"
#include "screen/ResultChip.h"
#include "shell/CommandPalette.h"
#include "shell/ExamplesPopover.h"
#include "shell/NotebookCommands.h"
#include "store/NotebookSession.h"
#include "tests/QueuedCalls.h"
#include "tests/shell/ShellFixture.h"

namespace {

using Command = KeyTable::Command;

// The copied text has the result as it is displayed, with a comma in 1,200, though the line itself
// says 1200.
const QString rentMarkdown
    = QStringLiteral("# Rent\n\n| Calculation | Result |\n| --- | ---: |\n| `rent = 1200` | 1,200 |\n");

QStringList idsOf(const QList<PaletteCommand>& commands)
{
    QStringList ids;
    for (const PaletteCommand& command : commands)
        ids.append(command.id);
    return ids;
}

QString openId(const Notebook* notebook)
{
    return QStringLiteral("open-%1").arg(notebook->id());
}

// Goes through the notebook view and its editor, so the window must have both when this is called.
CalcTextView* textView(MainWindow& window)
{
    return window.notebookView()->editor()->textView();
}

// The key goes to the widget with the focus, as real typing would, and to the window if there is
// none. Taking the first sequence from the table keeps the tests right when a shortcut changes,
// but the command must have at least one.
void press(MainWindow& window, Command command)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keySequence(target, KeyTable::sequences(command).first());
}

} // namespace

class TestWindowActions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture> m_fixture;

    // A shown, active window with its editor focused.
    std::unique_ptr<MainWindow> openFocused()
    {
        auto window = m_fixture->openWindow();
        // QVERIFY returns from its function without a value, so it cannot be used in one that
        // returns a window. Null stands for the failure, and the callers check it.
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        // With no notebook selected, the focus is left where it is.
        if (window->selection())
            textView(*window)->setFocus();
        return window;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<ShellFixture>();
        // The clipboard outlives a test, so text copied earlier could otherwise pass for the
        // result of a later copy.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { m_fixture.reset(); }

    void ctrlKOverTheNotebookOpensThePaletteAndItsCommandRunsAfterIt()
    {
        Notebook* a = m_fixture->add("A", "", 3);
        Notebook* b = m_fixture->add("B", "", 2);
        Notebook* c = m_fixture->add("C", "", 1);
        auto window = openFocused();
        QVERIFY(window);
        window->setSelection(b);
        textView(*window)->setFocus();

        press(*window, Command::CommandPalette);
        CommandPalette* palette = window->commandPalette();
        QVERIFY(palette);
        // The palette may take the focus on a later turn, and the keys pressed next depend on
        // where it is.
        AWAIT_VERIFY(palette->field()->hasFocus());
        // The selected notebook is never offered; the others in the sidebar's order, newest first.
        const QStringList ids = idsOf(palette->commands());
        // The 17 commands come first, then the two notebooks that are not selected. The age is the
        // last argument of add(), so C with 1 stands before A with 3.
        QCOMPARE(ids.size(), 17 + 2);
        QCOMPARE(ids.mid(17), (QStringList {openId(c), openId(a)}));
        // Asked again while open, it stays the one palette.
        press(*window, Command::CommandPalette);
        QCOMPARE(window->commandPalette(), palette);

        QTest::keyClicks(palette->field(), QStringLiteral("new"));
        QTest::keyClick(palette->field(), Qt::Key_Return);
        // Still three right after Return: the command is queued to run after the palette. This
        // check has to stay ahead of the wait below, which lets the queue run.
        QCOMPARE(m_fixture->store->count(), 3);
        AWAIT_COMPARE(m_fixture->store->count(), 4);
        QCOMPARE(window->selection()->title(), QString());
        AWAIT_VERIFY(!window->commandPalette());
    }

    void withoutANotebookThePaletteOffersNewImportAndTheNotebooks()
    {
        Notebook* a = m_fixture->add("A", "", 2);
        Notebook* b = m_fixture->add("B", "", 1);
        auto window = openFocused();
        QVERIFY(window);
        window->setSelection(nullptr);
        const QList<PaletteCommand> commands = window->paletteCommands();
        QCOMPARE(idsOf(commands), (QStringList {"new", "import", openId(b), openId(a)}));
        // Index 3 is A, after "new", "import" and B. It is run directly, with no palette open.
        commands[3].run();
        QCOMPARE(window->selection(), a);
    }

    void nextAndPreviousStopAtTheEnds_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("afterNext");
        QTest::addColumn<QString>("afterPrevious");
        QTest::newRow("middle") << "B"
                                << "C"
                                << "A";
        QTest::newRow("last") << "C"
                              << "C"
                              << "B";
        QTest::newRow("first") << "A"
                               << "B"
                               << "A";
        // With nothing selected there is no neighbour, so both directions go to the first
        // notebook. The row for a deleted notebook expects the same.
        QTest::newRow("nothing") << ""
                                 << "A"
                                 << "A";
        QTest::newRow("in Recently Deleted") << "D"
                                             << "A"
                                             << "A";
    }

    void nextAndPreviousStopAtTheEnds()
    {
        QFETCH(QString, selected);
        QFETCH(QString, afterNext);
        QFETCH(QString, afterPrevious);
        // Newest first: A, B, C in the sidebar.
        m_fixture->add("C", "", 3);
        m_fixture->add("B", "", 2);
        m_fixture->add("A", "", 1);
        m_fixture->add("D", "", 0)->setDeletedAt(QDateTime::currentDateTimeUtc());
        auto window = m_fixture->openWindow();
        // Selects by title. An empty title matches none of the notebooks here, so the row
        // "nothing" ends up with no selection.
        auto select = [&](const QString& title) {
            const QList<Notebook*> all = m_fixture->store->notebooks();
            auto found = std::find_if(all.begin(), all.end(), [&](Notebook* n) { return n->title() == title; });
            window->setSelection(found == all.end() ? nullptr : *found);
        };
        select(selected);
        window->selectAdjacent(+1);
        QCOMPARE(window->selection()->title(), afterNext);
        // Selects the starting notebook again, so that the second step starts from the same place
        // and not from where the first one ended.
        select(selected);
        window->selectAdjacent(-1);
        QCOMPARE(window->selection()->title(), afterPrevious);
    }

    // Items that need a notebook follow the selection, never the evaluation: a disabled item's keys would do nothing
    // in the moment before the first answer. Those that need the answer wait for it.
    void notebookItemsFollowTheSelectionNotTheOutput_data()
    {
        QTest::addColumn<bool>("hasNotebook");
        QTest::addColumn<bool>("hasOutput");
        QTest::newRow("no notebook, no output") << false << false;
        QTest::newRow("no notebook, an output left") << false << true;
        QTest::newRow("a notebook not yet evaluated") << true << false;
        QTest::newRow("a notebook evaluated") << true << true;
    }

    void notebookItemsFollowTheSelectionNotTheOutput()
    {
        QFETCH(bool, hasNotebook);
        QFETCH(bool, hasOutput);
        Notebook* other = m_fixture->add("Other", "1 + 1", 5);
        Notebook* rent = m_fixture->add("Rent", "rent = 1200");
        auto window = openFocused();
        QVERIFY(window);
        if (hasOutput) {
            // The first answer may take a while, hence the long limit; a shorter one could fail on
            // a slow machine.
            AWAIT_VERIFY_WITH_TIMEOUT(window->session()->output() != nullptr, 20000);
        } else {
            // The first notebook may have its answers by now; choosing another drops them until its own come.
            window->setSelection(other);
            // Checked with no turn of the event loop in between, so the answers of the newly
            // chosen notebook cannot have come yet.
            QVERIFY(!window->session()->output());
        }
        // In the second data row this takes the notebook away after an output has arrived, which
        // is the case where items tied to the output would stay enabled by mistake.
        window->setSelection(hasNotebook ? rent : nullptr);

        const QStringList notebookItems {"Copy Notebook as Markdown", "Print…", "Export as Markdown…",
            "Copy Line Result", "Rename", "Find…", "Show Tour"};
        for (const QString& title : notebookItems)
            QVERIFY2(window->commands()->action(title)->isEnabled() == hasNotebook, qPrintable(title));
        // Importing needs no notebook, so it is enabled in the four rows alike.
        QVERIFY(window->commands()->action(QStringLiteral("Import…"))->isEnabled());

        // In the row "a notebook not yet evaluated" the key comes before the answer. The copy must
        // then wait for it and fill the clipboard later, not do nothing.
        press(*window, Command::CopyAsMarkdown);
        if (hasNotebook) {
            AWAIT_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), rentMarkdown, 20000);
        } else {
            // Lets queued calls run first; an empty clipboard before that could just mean that the
            // copy was still to come.
            QVERIFY(queuedCallsRan());
            QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        }
    }

    void theEditorsCommandsActAtTheCaret()
    {
        m_fixture->add("Rent", "rent = 1200\nrent * 2");
        auto window = openFocused();
        QVERIFY(window);
        CalcTextView* view = textView(*window);
        AWAIT_VERIFY_WITH_TIMEOUT(view->chipForLine(1) && view->chipForLine(1)->display().text == "2,400", 20000);
        QTextCursor caret = view->textCursor();
        // In "rent = 1200" the 1 is at position 7, so 8 is between the 1 and the 2. The hundreds
        // digit follows the caret, which is why the number goes in steps of 100: 1200 to 1300,
        // then down twice to 1100.
        caret.setPosition(8); // inside 1200
        // textCursor() returns a copy, so moving it has no effect until it is set on the view.
        view->setTextCursor(caret);

        press(*window, Command::IncreaseNumber);
        QCOMPARE(window->selection()->text(), QStringLiteral("rent = 1300\nrent * 2"));
        press(*window, Command::DecreaseNumber);
        press(*window, Command::DecreaseNumber);
        QCOMPARE(window->selection()->text(), QStringLiteral("rent = 1100\nrent * 2"));

        caret.movePosition(QTextCursor::End);
        view->setTextCursor(caret);
        // The chip has to show the new result, 1100 times 2, before it is copied; otherwise the
        // old 2,400 could end up on the clipboard.
        AWAIT_VERIFY_WITH_TIMEOUT(view->chipForLine(1) && view->chipForLine(1)->display().text == "2,200", 20000);
        press(*window, Command::CopyLineResult);
        // The line result is copied without the comma that the chip shows.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2200"));

        press(*window, Command::Find);
        FindBar* bar = window->notebookView()->editor()->findBar();
        QVERIFY(bar->isVisible());
        QTest::keyClicks(bar->field(), QStringLiteral("RENT"));
        // The search ignores case: "RENT" selects "rent" in the text.
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("rent"));
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(view->hasFocus());

        // Takes the focus out of the editor first, since the check would hold without the command
        // otherwise.
        window->notebookView()->titleField()->setFocus();
        press(*window, Command::EditLines);
        QVERIFY(view->hasFocus());
    }

    void examplesOpenFromTheMenuAndToggleFromTheButton()
    {
        m_fixture->add("Budget", "rent = 1200");
        auto window = openFocused();
        QVERIFY(window);
        window->commands()->action(QStringLiteral("Examples"))->trigger();
        ExamplesPopover* popover = window->examplesPopover();
        QVERIFY(popover && popover->isVisible());
        QVERIFY(window->examplesAction()->isChecked());
        // The menu only opens: asked again, the same panel stays, query and all.
        QTest::keyClicks(popover->panel()->searchField(), QStringLiteral("degC"));
        window->commands()->action(QStringLiteral("Examples"))->trigger();
        QCOMPARE(window->examplesPopover(), popover);

        // One row shows that "degC" is still in the search field after the second request, as the
        // list is still narrowed to it.
        const QList<QAbstractButton*> rows = popover->panel()->visibleRows();
        QCOMPARE(rows.size(), 1);
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        // The example is added as a new line below the existing text, and the panel stays open for
        // another one.
        QCOMPARE(window->selection()->text(), QStringLiteral("rent = 1200\n25 degC to degF"));
        QVERIFY(popover->isVisible());

        // The toolbar button closes it, and opens a fresh one with an empty search.
        window->examplesAction()->trigger();
        // The panel goes away on a later turn, so the button's state is read after the wait.
        AWAIT_VERIFY(!window->examplesPopover());
        QVERIFY(!window->examplesAction()->isChecked());
        window->examplesAction()->trigger();
        QVERIFY(window->examplesPopover());
        QCOMPARE(window->examplesPopover()->panel()->searchField()->text(), QString());
        window->examplesPopover()->close();
    }

    void theChartItemShowsAndHidesTheChart()
    {
        m_fixture->add("Budget", "rent = 1200");
        auto window = openFocused();
        QVERIFY(window);
        // One key switches the chart both ways, and the checked state of the action has to follow
        // what the window shows.
        press(*window, Command::ToggleChart);
        QVERIFY(window->showsChart());
        QVERIFY(window->chartAction()->isChecked());
        press(*window, Command::ToggleChart);
        QVERIFY(!window->showsChart());
    }
};

QTEST_MAIN(TestWindowActions)
#include "TestWindowActions.moc"
