/*
 * Drives the application's menu bar and keyboard shortcuts in a window that holds just an editor,
 * and checks which items are enabled and which operation each one starts. The operations are
 * recorders that append a name to one shared call list, so a test triggers an item or presses a
 * key and then compares that list. Settings, tour, window, editor and menus are built afresh
 * before each test function or data row. Tests that press keys first show the window, wait until
 * it is active and focus the text view, because Qt delivers shortcuts through the active window.
 */
#include <QtTest>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/Tour.h"
#include "shell/NotebookCommands.h"
#include "store/AppSettings.h"
#include "store/UserDefaults.h"
#include "tests/shell/RecordingActions.h"

namespace {

using Command = KeyTable::Command;

// These lists sort the titles by what an item needs: nothing, a window's actions, or those actions
// with a notebook. The strings are also the lookup keys for action(), so they must match the item
// titles to the character, ellipsis included.
const QStringList alwaysEnabled {"New Notebook", "Settings…", "Close Window", "Quit", "Bigger Text", "Smaller Text"};
const QStringList enabledInAWindow {"Command Palette…", "Import…"};
const QStringList enabledWithANotebook {"Export as PDF…", "Export as CSV…", "Export as Markdown…",
    "Export as Plain Text…", "Copy Notebook as Markdown", "Print…", "Find…", "Increase Number", "Decrease Number",
    "Copy Line Result", "Show or Hide Chart", "Rename", "Duplicate", "Save as Template", "Edit Lines", "Next Notebook",
    "Previous Notebook", "Refresh Currency Rates", "Delete Notebook", "Examples", "Show Tour"};

} // namespace

class TestNotebookCommands : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so no menu state carries
    // over. Stored values can, because the two file names stay the same; a test that depends on a
    // font size sets it first.
    void init()
    {
        m_calls.clear();
        m_settings = std::make_unique<AppSettings>(
            std::make_unique<QSettings>(m_home.filePath(QStringLiteral("settings.json")), UserDefaults::format()),
            QLocale("en_US"));
        m_tour = std::make_unique<Tour>(
            std::make_unique<QSettings>(m_home.filePath(QStringLiteral("tour.json")), UserDefaults::format()));
        m_window = std::make_unique<QMainWindow>();
        // setCentralWidget hands the editor to the window, so the raw pointer is valid until
        // cleanup() resets the window.
        m_editor = new CalcEditor;
        m_window->setCentralWidget(m_editor);
        // Each recorder keeps the pointer to its name, which is fine for string literals, and
        // appends to m_calls at the time it is called.
        auto note = [this](const char* name) { return [this, name] { m_calls.append(QString::fromLatin1(name)); }; };
        m_commands = new NotebookCommands(m_window.get(), m_window->menuBar(), *m_settings, *m_tour,
            {note("find"), note("openSettings"), note("closeWindow"), note("quit")});
    }

    void cleanup()
    {
        // The window goes first: the editor and the menu bar belong to it, and the commands were
        // built with references to the tour and the settings, which must outlive them.
        m_window.reset();
        m_tour.reset();
        m_settings.reset();
    }

    void menusAreThisDesktopsFive()
    {
        QStringList titles;
        for (QMenu* menu : m_commands->menus())
            titles.append(menu->title());
        QCOMPARE(titles, (QStringList {"&File", "&Edit", "&View", "&Notebook", "&Help"}));
        // NativeText spells out the modifiers on Linux and Windows but gives symbols on macOS, so
        // the expected string holds for the former.
        QCOMPARE(m_commands->action(QStringLiteral("Copy Notebook as Markdown"))
                     ->shortcut()
                     .toString(QKeySequence::NativeText),
            QStringLiteral("Ctrl+Alt+Shift+C"));
    }

    // There is no row for a notebook without a window: with hasRecord false no actions are built,
    // so hasNotebook would have nothing to act on.
    void itemsFollowTheRecord_data()
    {
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<bool>("hasNotebook");
        QTest::newRow("no window") << false << false;
        QTest::newRow("a window without a notebook") << true << false;
        QTest::newRow("a window with a notebook") << true << true;
    }

    void itemsFollowTheRecord()
    {
        QFETCH(bool, hasRecord);
        QFETCH(bool, hasNotebook);
        // An empty optional stands for no window at all, which differs from a window whose actions
        // lack a notebook: Import… is enabled in the second case and disabled in the first.
        m_commands->setActions(hasRecord ? std::optional(recordingActions(hasNotebook, m_calls)) : std::nullopt);
        for (const QString& title : alwaysEnabled)
            QVERIFY2(m_commands->action(title)->isEnabled(), qPrintable(title));
        // Comparing with the flag checks both directions, so an item that is enabled too early
        // fails just as one that stays disabled.
        for (const QString& title : enabledInAWindow)
            QVERIFY2(m_commands->action(title)->isEnabled() == hasRecord, qPrintable(title));
        for (const QString& title : enabledWithANotebook)
            QVERIFY2(m_commands->action(title)->isEnabled() == hasNotebook, qPrintable(title));
        // Index 3 is "&Notebook" in the order checked by menusAreThisDesktopsFive(). The menu's
        // own entry in the bar has to go grey, not just the items inside it.
        QCOMPARE(m_commands->menus()[3]->menuAction()->isEnabled(), hasNotebook);
    }

    void everyKeyReachesItsItemFromTheEditor_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("expected");
        // The strings are what the recorders write, with the argument after the name. "export 0"
        // holds the integer value of ExportFormat::Markdown, so renumbering that enum changes this
        // row.
        const QList<std::pair<Command, const char*>> table {
            {Command::NewNotebook, "newNotebook"},
            {Command::CommandPalette, "showPalette"},
            {Command::Import, "importFile"},
            {Command::ExportMarkdown, "export 0"},
            {Command::CopyAsMarkdown, "copyAsMarkdown"},
            {Command::Print, "printNotebook"},
            {Command::ToggleChart, "toggleChart"},
            {Command::Examples, "showExamples"},
            {Command::IncreaseNumber, "step 1"},
            {Command::DecreaseNumber, "step -1"},
            {Command::CopyLineResult, "copyLineResult"},
            {Command::Rename, "rename"},
            {Command::Duplicate, "duplicate"},
            {Command::EditLines, "focusEditor"},
            {Command::NextNotebook, "selectNext"},
            {Command::PreviousNotebook, "selectPrevious"},
            {Command::DeleteNotebook, "deleteNotebook"},
            {Command::Find, "find"},
            {Command::Settings, "openSettings"},
            {Command::CloseWindow, "closeWindow"},
            {Command::Quit, "quit"},
        };
        // A command adds one row for each of its key sequences, named after the keys. The row
        // carries the command rather than the keys, and the test then presses each sequence of
        // that command.
        for (const auto& [command, expected] : table) {
            for (const QKeySequence& keys : KeyTable::sequences(command))
                QTest::newRow(qPrintable(keys.toString())) << command << QString::fromLatin1(expected);
        }
    }

    void everyKeyReachesItsItemFromTheEditor()
    {
        QFETCH(Command, command);
        QFETCH(QString, expected);
        m_commands->setActions(recordingActions(true, m_calls));
        // The sample text has numbers and several lines, so a key that the editor handled itself,
        // by typing or deleting, would show in the comparison at the end.
        m_editor->setText(QStringLiteral("rent = 1200\nrent * 12"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_editor->textView()->setFocus();
        QVERIFY(m_editor->textView()->hasFocus());
        for (const QKeySequence& keys : KeyTable::sequences(command)) {
            // Clearing before each key press means the list must hold exactly one entry
            // afterwards: a key that fires twice fails, and so does one that reaches no item.
            m_calls.clear();
            QTest::keySequence(m_editor->textView(), keys);
            QCOMPARE(m_calls, QStringList {expected});
        }
        // The editor took none of them for itself.
        QCOMPARE(m_editor->text(), QStringLiteral("rent = 1200\nrent * 12"));
    }

    // Enabled state has to change inside setActions(). If it were refreshed only when a menu
    // opens, the second Print key would still meet a disabled action, whose shortcut Qt does not
    // fire.
    void aNotebookCommandsKeysWakeWithTheRecord()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_editor->textView()->setFocus();
        m_commands->setActions(recordingActions(false, m_calls));
        QTest::keySequence(m_editor->textView(), KeyTable::sequences(Command::Print).first());
        QVERIFY(m_calls.isEmpty());
        // Handed over with the menus closed, as after a new selection.
        m_commands->setActions(recordingActions(true, m_calls));
        QTest::keySequence(m_editor->textView(), KeyTable::sequences(Command::Print).first());
        QCOMPARE(m_calls, QStringList {"printNotebook"});
    }

    // No actions are set here, since the text size items work without them. From 22, Ctrl+= gives
    // 23 and Ctrl++ gives 24, and two more presses stay at 24. From 12, three presses of Ctrl+-
    // stop at 11.
    void biggerAndSmallerTextStayWithinTheRange()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_editor->textView()->setFocus();
        m_settings->setFontSize(22);
        QTest::keySequence(m_editor->textView(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
        QCOMPARE(m_settings->fontSize(), 23);
        QTest::keySequence(m_editor->textView(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
        QCOMPARE(m_settings->fontSize(), 24);
        QTest::keySequence(m_editor->textView(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
        QTest::keySequence(m_editor->textView(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
        QCOMPARE(m_settings->fontSize(), 24);

        m_settings->setFontSize(12);
        for (int i = 0; i < 3; ++i)
            QTest::keySequence(m_editor->textView(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
        QCOMPARE(m_settings->fontSize(), 11);
    }

    void showTourStartsTheTourAgain()
    {
        // Show Tour is enabled only with a notebook, and trigger() does nothing on a disabled
        // action, so the actions come first.
        m_commands->setActions(recordingActions(true, m_calls));
        m_tour->skip();
        QCOMPARE(m_tour->current(), std::nullopt);
        m_commands->action(QStringLiteral("Show Tour"))->trigger();
        QCOMPARE(m_tour->current(), std::optional<int>(0));
    }

    void exportItemsPassTheirOwnFormat()
    {
        m_commands->setActions(recordingActions(true, m_calls));
        // The list is not cleared between triggers, so the one comparison below checks the number
        // of calls, their order and each format. fromUtf8 is needed because the titles contain a
        // non-ASCII ellipsis.
        for (const char* title : {"Export as PDF…", "Export as CSV…", "Export as Markdown…", "Export as Plain Text…"})
            m_commands->action(QString::fromUtf8(title))->trigger();
        QCOMPARE(m_calls,
            (QStringList {QStringLiteral("export %1").arg(int(ExportFormat::Pdf)),
                QStringLiteral("export %1").arg(int(ExportFormat::Csv)),
                QStringLiteral("export %1").arg(int(ExportFormat::Markdown)),
                QStringLiteral("export %1").arg(int(ExportFormat::PlainText))}));
    }

private:
    // Lives as long as the test object, so the files in it outlast a single test; the directory is
    // removed at the end.
    QTemporaryDir m_home;
    QStringList m_calls;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<Tour> m_tour;
    std::unique_ptr<QMainWindow> m_window;
    // Both raw pointers dangle between cleanup() and the next init(), which assigns them again.
    CalcEditor* m_editor = nullptr;
    NotebookCommands* m_commands = nullptr;
};

// Creates a QApplication, which the widgets need. The moc include after it is required because a
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestNotebookCommands)
#include "TestNotebookCommands.moc"
