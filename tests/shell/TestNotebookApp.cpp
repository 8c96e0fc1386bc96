/*
 * Runs the application object against a fixture store, a fake tray and a quit callback that just
 * counts, and checks windows, settings, kept notebooks, quitting, system signals, session end and
 * later launches. A test sets up the store first, then builds the app, then drives it and reads
 * back window counts, store contents, the quit count and files on disk. Tests of failed saves move
 * the fixture to an SQLite file and hold its write lock from a second connection. The order
 * matters: the store must be swapped before the app is built from the fixture's services, and the
 * first save must come before the lock.
 */
#include "shell/NotebookApp.h"

#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/KeyTable.h"
#include "screen/NotebookView.h"
#include "screen/ResultChip.h"
#include "shell/MainWindow.h"
#include "shell/QuitGuard.h"
#include "shell/SettingsWindow.h"
#include "shell/TrayController.h"
#include "tests/QueuedCalls.h"
#include "tests/WrittenFiles.h"
#include "tests/shell/NoNestedLoop.h"
#include "tests/shell/ShellFixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <sqlite3.h>

#include <csignal>

namespace {

// Stands in for the tray so that a test can choose what closing the last window means. The app
// owns the object; the test reaches it through a raw pointer, which is good for as long as that
// app lives.
class FakeTray : public TrayController {
public:
    bool bringsBack = false;
    int toggles = 0;

    bool canBringBack() const override { return bringsBack; }
    void toggleQuickCalculator() override { ++toggles; }
    HotKeyStatus hotKeyStatus() const override { return HotKeyStatus::Off; }
};

// Another program holding the store's write lock: every save fails until it lets go.
class WriteLock {
public:
    explicit WriteLock(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_database);
        // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write,
        // and nothing here writes, so the store could still save.
        m_held = sqlite3_exec(m_database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock()
    {
        release();
        sqlite3_close(m_database);
    }
    bool isHeld() const { return m_held; }
    void release()
    {
        // The exchange clears the flag as it reads it, so a test may release early and the
        // destructor's second call does nothing. A lock that was never obtained is not rolled back
        // either.
        if (std::exchange(m_held, false))
            sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_database = nullptr;
    bool m_held = false;
};

} // namespace

class TestNotebookApp : public QObject {
    Q_OBJECT

private:
    // Owns the store and the services the app reads, so it must outlive the app. The tests hold
    // the app in a local variable, which is gone before cleanup() resets this.
    std::unique_ptr<ShellFixture> m_fixture;
    int m_quits = 0;
    int m_traysMade = 0;
    // Not owned: set when the app asks for its tray, and dangling once that app is destroyed.
    // init() sets it back to null for the next test.
    FakeTray* m_tray = nullptr;
    // Copied into the tray at the moment it is made, so a test must set it before the app creates
    // one. Changing it later has no effect on an existing tray.
    bool m_trayBringsBack = false;

    // Builds the app from whatever store the fixture holds now, so useStoreOnDisk() has to come
    // first. The quit callback raises a counter instead of ending the process, which lets a test
    // look at windows and files after a quit, and notice a second one.
    std::unique_ptr<NotebookApp> makeApp()
    {
        return std::make_unique<NotebookApp>(
            NotebookApp::Dependencies {m_fixture->view.services(), m_fixture->flags, m_fixture->files,
                [this](NotebookApp&) {
                    ++m_traysMade;
                    auto tray = std::make_unique<FakeTray>();
                    tray->bringsBack = m_trayBringsBack;
                    m_tray = tray.get();
                    return std::unique_ptr<TrayController>(std::move(tray));
                },
                [this] { ++m_quits; }, rescueFolder()});
    }

    QString rescueFolder() const { return NotebookApp::rescueFolderIn(m_fixture->home.filePath("data")); }

    // A store on disk holding "Trip", saved, and another program holding its lock: no change can be saved.
    std::unique_ptr<WriteLock> lockedStoreOnDisk()
    {
        // The argument is evaluated before the lock is constructed, so "Trip" is saved while the
        // file is still free. The other way round, the first save would fail and the disk would
        // hold no notebook.
        auto other = std::make_unique<WriteLock>(useStoreOnDisk("Trip", "fuel = 120"));
        if (!other->isHeld())
            qWarning() << "could not lock the store";
        return other;
    }

    // Leaves an unsaved change in the first notebook. verifyRescued() expects exactly this text,
    // so the two must be changed together. The returned pointer belongs to the store.
    Notebook* changeTrip()
    {
        Notebook* trip = m_fixture->store->notebooks().first();
        trip->setText("fuel = 120\nfuel * 3");
        return trip;
    }

    // Checks that the notebook was written as a private text file into a private rescue folder.
    void verifyRescued(const Notebook& notebook)
    {
        // The file is named after the notebook, here Trip.txt. It holds the title, a line of four
        // equals signs under its four letters, a blank line, then the text and a closing newline.
        // A failed comparison returns from this helper alone; the calling test carries on, marked
        // as failed.
        const QString file = QDir(rescueFolder()).filePath(notebook.displayTitle() + ".txt");
        QCOMPARE(WrittenFiles::contents(file), "Trip\n====\n\nfuel = 120\nfuel * 3\n");
        QCOMPARE(WrittenFiles::modeOf(file), 0600);
        QCOMPARE(WrittenFiles::modeOf(rescueFolder()), 0700);
    }

    // Moves the fixture onto a store on disk holding one notebook, saved; gives the store's path.
    QString useStoreOnDisk(const QString& title, const QString& text)
    {
        const QString path = m_fixture->home.filePath("notebooks.sqlite");
        QString error;
        // Replacing the store drops the fixture's earlier one, so the raw pointer beside it is set
        // anew straight away. Notebook pointers taken from the old store must not be used after
        // this.
        m_fixture->view.store = NotebookStore::open(path, &error);
        m_fixture->store = m_fixture->view.store.get();
        m_fixture->add(title, text);
        if (!m_fixture->store->save())
            qWarning() << "could not save" << path;
        return path;
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so counts such as
    // m_quits start from zero in every row.
    void init()
    {
        m_fixture = std::make_unique<ShellFixture>();
        m_quits = 0;
        m_traysMade = 0;
        m_tray = nullptr;
        m_trayBringsBack = false;
    }

    void cleanup() { m_fixture.reset(); }

    void windowsShareOneTrayAndTheWindowCheckAddsNoSecond()
    {
        auto app = makeApp();
        app->start();
        MainWindow* first = app->windows().first();
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        // The screen limits the default size, and the minimum then overrides the screen. With a
        // default width of 1000, a screen of 800 and a minimum of 900, the window would be 900
        // wide: min(1000, 800) = 800, then max(800, 900) = 900.
        QCOMPARE(first->size(), MainWindow::defaultSize.boundedTo(screen).expandedTo(MainWindow::minimumWindowSize));
        QCOMPARE(first->minimumSize(), QSize(MainWindow::minimumWindowSize));
        QSignalSpy checked(app.get(), &NotebookApp::windowChecked);
        app->openWindow();
        QCOMPARE(m_traysMade, 1);
        // The check is reported from the event loop, so the spy is set up beforehand and waited on
        // here. Two windows afterwards show that the check found them and opened no third.
        QVERIFY(checked.wait());
        QCOMPARE(app->windows().size(), 2);
    }

    void theWindowCheckOpensOneWhenNoneShows()
    {
        auto app = makeApp();
        app->ensureMainWindow();
        QCOMPARE(app->windows().size(), 1);
        app->ensureMainWindow();
        QCOMPARE(app->windows().size(), 1);
    }

    void closingTheLastWindowQuitsUnlessTheTrayCanBringItBack_data()
    {
        QTest::addColumn<bool>("bringsBack");
        QTest::newRow("no tray or hot key") << false;
        QTest::newRow("tray icon or hot key") << true;
    }

    void closingTheLastWindowQuitsUnlessTheTrayCanBringItBack()
    {
        QFETCH(bool, bringsBack);
        m_trayBringsBack = bringsBack;
        auto app = makeApp();
        app->start();
        app->openWindow();
        app->windows().first()->close();
        QCOMPARE(m_quits, 0);
        // Becomes null when the window object is destroyed. That is a separate matter from leaving
        // the app's list, which the next lines see happen as soon as the window closes.
        const QPointer<MainWindow> last = app->windows().first();
        last->close();
        QCOMPARE(app->windows().size(), 0);
        QCOMPARE(m_quits, bringsBack ? 0 : 1);
        // The event loop may not turn again after a quit: the app takes its closed windows with it, before the
        // services they read are gone.
        app.reset();
        QVERIFY(last.isNull());
    }

    void theSettingsWindowIsOneAndNotANotebookWindow()
    {
        auto app = makeApp();
        app->start();
        app->openSettings();
        SettingsWindow* settings = app->settingsWindow();
        app->openSettings();
        QCOMPARE(app->settingsWindow(), settings);
        QCOMPARE(settings->tabs()->count(), 1);
        QCOMPARE(settings->tabs()->tabText(0), "General");

        // With only the settings window left, Keep and New Notebook open a notebook window.
        app->windows().first()->close();
        // The fake tray cannot bring a window back here, so it is the open settings window that
        // keeps the app from quitting.
        QCOMPARE(m_quits, 0);
        // keepAsNotebook() gives back an error text, so an empty result means the notebook was
        // kept. It then stands first in the store, ahead of the one the fixture started with.
        QVERIFY(!app->keepAsNotebook("2 + 2").has_value());
        QCOMPARE(app->windows().size(), 1);
        QCOMPARE(m_fixture->store->notebooks().first()->title(), NotebookApp::keptTitle);
        QCOMPARE(m_fixture->store->notebooks().first()->text(), "2 + 2");
    }

    void theSettingsWindowTakesTheKeysThatWorkEverywhere()
    {
        auto app = makeApp();
        app->start();
        app->openSettings();
        SettingsWindow* settings = app->settingsWindow();
        // Shortcuts go to the active window, so the keys are sent after the settings window has
        // become active.
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QVERIFY(settings->general());
        // New Notebook from a window that is no notebook window: made in the notebook window.
        QTest::keySequence(settings, KeyTable::sequences(KeyTable::Command::NewNotebook).first());
        QCOMPARE(m_fixture->store->count(), 2);
        QCOMPARE(app->windows().size(), 1);
        QCOMPARE(app->windows().first()->selection()->title(), "");
        QTest::keySequence(settings, KeyTable::sequences(KeyTable::Command::CloseWindow).first());
        // Either outcome counts as closed: the window object may already be gone, or still exist
        // but hidden. The notebook window is still open, so no quit follows.
        AWAIT_VERIFY(!app->settingsWindow() || !app->settingsWindow()->isVisible());
        QCOMPARE(m_quits, 0);
    }

    void keepRaisesAnOpenWindowInsteadOfOpeningAnother()
    {
        auto app = makeApp();
        app->start();
        app->keepAsNotebook("1");
        QCOMPARE(app->windows().size(), 1);
        QCOMPARE(m_fixture->store->count(), 2);
        // Kept, not selected.
        QCOMPARE(app->windows().first()->selection()->title(), "Welcome");
    }

    // With no window open, a failed keep must return the store's error, take the new notebook out
    // again and open nothing. The same call after the lock is released succeeds, taking the count
    // from 1 to 2 and opening one window.
    void aKeepTheStoreCannotSaveLeavesNothingBehind()
    {
        const QString path = useStoreOnDisk("Budget", "");
        auto app = makeApp();
        app->start();
        app->windows().first()->close();
        QCOMPARE(app->windows().size(), 0);

        WriteLock other(path);
        QVERIFY(other.isHeld());
        QCOMPARE(app->keepAsNotebook("2 + 2"), std::optional<QString>("database is locked"));
        QCOMPARE(m_fixture->store->count(), 1);
        QCOMPARE(app->windows().size(), 0);

        other.release();
        QVERIFY(!app->keepAsNotebook("2 + 2").has_value());
        QCOMPARE(m_fixture->store->count(), 2);
        QCOMPARE(app->windows().size(), 1);
    }

    void quittingWithChangesTheStoreCannotSaveAsksFirst_data()
    {
        QTest::addColumn<bool>("byClosingTheWindow");
        QTest::addColumn<QString>("answer");
        // The folder picked for the text files: "" cancels the picker, "missing" names none.
        QTest::addColumn<QString>("folder");
        // Also steers the test: with the try-again answer, true means the lock is released before
        // the click, and false means the save fails a second time.
        QTest::addColumn<bool>("quits");
        QTest::newRow("quit, try again once it saves") << false << QuitGuard::tryAgainText << "" << true;
        QTest::newRow("last window, try again once it saves") << true << QuitGuard::tryAgainText << "" << true;
        QTest::newRow("quit, try again while it still fails") << false << QuitGuard::tryAgainText << "" << false;
        QTest::newRow("quit, cancel") << false << QuitGuard::cancelText << "" << false;
        QTest::newRow("last window, cancel") << true << QuitGuard::cancelText << "" << false;
        QTest::newRow("quit, lose the changes") << false << QuitGuard::quitAnywayText << "" << true;
        QTest::newRow("quit, save as text files") << false << QuitGuard::saveAsTextText << "rescued" << true;
        QTest::newRow("last window, save as text files") << true << QuitGuard::saveAsTextText << "rescued" << true;
        QTest::newRow("text files, no folder picked") << false << QuitGuard::saveAsTextText << "" << false;
        QTest::newRow("text files, folder missing") << false << QuitGuard::saveAsTextText << "missing" << false;
    }

    void quittingWithChangesTheStoreCannotSaveAsksFirst()
    {
        QFETCH(bool, byClosingTheWindow);
        QFETCH(QString, answer);
        QFETCH(QString, folder);
        QFETCH(bool, quits);
        const QString path = useStoreOnDisk("Trip", "fuel = 120");
        Notebook* trip = m_fixture->store->notebooks().first();
        auto app = makeApp();
        app->start();
        MainWindow* window = app->windows().first();
        // Taken after the app has started, so start-up meets an unlocked store and the change made
        // below is the first thing that cannot be saved.
        WriteLock other(path);
        QVERIFY(other.isHeld());
        trip->setText("fuel = 120\nfuel * 3");

        {
            NoNestedLoop watchdog;
            if (byClosingTheWindow)
                QVERIFY(!window->close());
            else
                app->quit();
        }
        // Nothing has ended: the window stays while the question waits.
        QCOMPARE(m_quits, 0);
        QCOMPARE(app->windows().size(), 1);
        QMessageBox* box = app->quitGuard().dialog();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), QuitGuard::title);
        QCOMPARE(box->informativeText(),
            "Changes to \u201CTrip\u201D aren't on disk: database is locked.\n\nTry again, save those notebooks as "
            "text files in a folder you pick, or quit and lose the changes.");
        QCOMPARE(box->defaultButton()->text(), QuitGuard::tryAgainText);

        QTemporaryDir rescue;
        // The answer is stored before the click, because the click is what leads to the folder
        // picker. "missing" gives a path inside the temporary directory that is never created, so
        // writing there fails; an empty answer acts as a cancelled picker.
        m_fixture->files.folderAnswer = folder.isEmpty() ? QString() : rescue.filePath(folder);
        if (folder == "rescued")
            QVERIFY(QDir(rescue.path()).mkdir(folder));
        if (answer == QuitGuard::tryAgainText && quits)
            other.release();
        clickButton(box, answer);

        QCOMPARE(m_quits, quits ? 1 : 0);
        // A quit that was asked for directly leaves the window in the list, since the callback
        // merely counts. Closing the last window removes it, but not until the question is settled
        // in favour of quitting.
        QCOMPARE(app->windows().size(), quits && byClosingTheWindow ? 0 : 1);
        QMessageBox* again = app->quitGuard().dialog();
        // A failed attempt puts up a new question, while cancelling ends the matter. For "text
        // files, folder missing", quits is false and the answer is not cancel, so a second dialog
        // must be visible; for "quit, cancel" there must be none.
        const bool asksAgain = !quits && answer != QuitGuard::cancelText;
        QCOMPARE(again && again != box && again->isVisible(), asksAgain);
        if (folder == "missing")
            QVERIFY(again->informativeText().contains("saving them as text files failed too"));
        if (folder == "rescued") {
            QFile file(rescue.filePath("rescued/Trip.txt"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), "Trip\n====\n\nfuel = 120\nfuel * 3\n");
            QCOMPARE(WrittenFiles::modeOf(file.fileName()), 0600);
        }
        // Nothing is lost that the user didn't give up: the text is on disk, in the text file, or still here.
        QCOMPARE(trip->text(), "fuel = 120\nfuel * 3");
        if (answer == QuitGuard::tryAgainText && quits) {
            QString error;
            // Opens the file through a second store, so the comparison is with what reached the
            // disk, not with the notebook in memory.
            QCOMPARE(NotebookStore::open(path, &error)->notebooks().first()->text(), trip->text());
        }
    }

    void theSystemsSignalsSaveAndQuitWithoutAsking_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void theSystemsSignalsSaveAndQuitWithoutAsking()
    {
        QFETCH(int, signal);
        const QString path = useStoreOnDisk("Trip", "fuel = 120");
        auto app = makeApp();
        app->start();
        // Must come before the signal is raised: the default action of SIGTERM, SIGINT and SIGHUP
        // is to end the process, which would take the test run with it.
        app->followSystemRequests();
        changeTrip();

        QCOMPARE(::raise(signal), 0);
        AWAIT_COMPARE(m_quits, 1);
        QVERIFY(!app->quitGuard().dialog());
        QString error;
        QCOMPARE(NotebookStore::open(path, &error)->notebooks().first()->text(), "fuel = 120\nfuel * 3");
        // No rescue folder was written, because the save succeeded. After a rescue the same call
        // gives 0700.
        QCOMPARE(WrittenFiles::modeOf(rescueFolder()), -1);
    }

    void aSignalWhileTheQuestionWaitsEndsAndKeepsTheNotebooksAsText_data()
    {
        // What put the question up: a first signal, Quit, or closing the last window.
        QTest::addColumn<QString>("first");
        QTest::newRow("second signal") << "signal";
        QTest::newRow("signal after quit") << "quit";
        QTest::newRow("signal after closing the last window") << "close";
    }

    void aSignalWhileTheQuestionWaitsEndsAndKeepsTheNotebooksAsText()
    {
        QFETCH(QString, first);
        auto other = lockedStoreOnDisk();
        auto app = makeApp();
        app->start();
        app->followSystemRequests();
        Notebook* trip = changeTrip();

        if (first == "signal")
            QCOMPARE(::raise(SIGTERM), 0);
        else if (first == "quit")
            app->quit();
        else
            QVERIFY(!app->windows().first()->close());
        AWAIT_VERIFY(app->quitGuard().dialog() && app->quitGuard().dialog()->isVisible());
        QCOMPARE(m_quits, 0);
        QCOMPARE(WrittenFiles::modeOf(rescueFolder()), -1);

        // The lock is still held, so this signal cannot save either. Instead of asking again, the
        // app takes the question down, writes the text files into its own rescue folder and quits
        // once.
        QCOMPARE(::raise(SIGTERM), 0);
        AWAIT_COMPARE(m_quits, 1);
        QVERIFY(!app->quitGuard().dialog());
        verifyRescued(*trip);
        // Nothing asks again on the way out.
        app->quit();
        QCOMPARE(m_quits, 1);
    }

    void theEndOfTheSessionSavesOrAsks_data()
    {
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<bool>("mayAsk");
        // The button clicked in the question; "" when none should show.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("rescued");
        QTest::newRow("saved") << true << true << "" << true << false;
        QTest::newRow("unsaved, no one to ask") << false << false << "" << true << true;
        QTest::newRow("unsaved, cancel") << false << true << QuitGuard::cancelText << false << false;
        QTest::newRow("unsaved, lose the changes") << false << true << QuitGuard::quitAnywayText << true << false;
    }

    void theEndOfTheSessionSavesOrAsks()
    {
        QFETCH(bool, canSave);
        QFETCH(bool, mayAsk);
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, rescued);
        auto other = lockedStoreOnDisk();
        auto app = makeApp();
        app->start();
        Notebook* trip = changeTrip();
        if (canSave)
            other->release();

        // The session manager waits for the answer: it is given from within the wait.
        int asked = 0;
        QString shown;
        // Queued before the call below, which blocks while it asks; the timer fires inside that
        // wait and clicks the button. When no question is up, it finds no dialog and leaves the
        // shown text empty.
        QTimer::singleShot(0, app.get(), [&] {
            QMessageBox* box = app->quitGuard().dialog();
            if (!box)
                return;
            shown = box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answer)
                    button->click();
            }
        });
        QCOMPARE(app->saveBeforeSessionEnds([&] {
            ++asked;
            return mayAsk;
        }),
            goesOn);
        // Whether asking is allowed is looked into after a save has failed, and then once. A
        // successful save never calls the function.
        QCOMPARE(asked, canSave ? 0 : 1);
        QCOMPARE(shown, answer.isEmpty() ? QString() : QuitGuard::title);
        QCOMPARE(m_quits, 0);
        if (rescued)
            verifyRescued(*trip);
        else
            QCOMPARE(WrittenFiles::modeOf(rescueFolder()), -1);

        // What the session manager does next: ends the application, which asks nothing again, or, cancelled,
        // leaves it running with the question still to come.
        app->quit();
        // The decision is remembered: after "lose the changes" the store is still locked, yet
        // quit() goes through without a question. After a cancel nothing was decided, so quit()
        // asks and the count stays 0.
        QCOMPARE(m_quits, goesOn ? 1 : 0);
        QCOMPARE(app->quitGuard().isAsking(), !goesOn);
    }

    // Called without start(), so the first request has to open the window itself. The second
    // reuses that window, while the store grows from 2 notebooks to 3.
    void newNotebookFromOutside()
    {
        auto app = makeApp();
        app->newNotebookFromOutside();
        QCOMPARE(app->windows().size(), 1);
        QCOMPARE(m_fixture->store->count(), 2);
        QCOMPARE(app->windows().first()->selection()->title(), "");

        app->newNotebookFromOutside();
        QCOMPARE(app->windows().size(), 1);
        QCOMPARE(m_fixture->store->count(), 3);
    }

    void freshRatesReachTheOpenNotebook()
    {
        m_fixture->store->insert(std::make_unique<Notebook>("Money", "1 EUR to USD", QDateTime::currentDateTimeUtc()));
        auto app = makeApp();
        app->start();
        MainWindow* window = app->windows().first();
        // Reads the result beside the first line, or an empty string while no chip exists yet, so
        // it can be polled until the calculation arrives.
        auto shown = [window] {
            ResultChip* chip = window->notebookView()->editor()->textView()->chipForLine(0);
            return chip ? chip->display().text : QString();
        };
        AWAIT_VERIFY_WITH_TIMEOUT(!shown().isEmpty(), 20000);
        // The window's start-up asked for the rates that are due: the seeds are not fresh.
        FakeHttpClient& http = m_fixture->view.http;
        QCOMPARE(http.pending.size(), 2);
        const QUrl primary = RateService::toQUrl(m_fixture->view.rates->config().primary.url);
        http.answerEach([&](const HttpRequest& request) {
            // The two sources use different JSON shapes, so the reply depends on the address
            // asked. Both say 0.5 EUR to the dollar, so 1 EUR is 1 / 0.5 = 2.00 USD whichever
            // answer is used.
            return FakeHttpClient::ok(request.url == primary
                    ? R"({"base":"USD","date":"2026-12-02","rates":{"EUR":0.5}})"
                    : R"({"date":"2026-12-02","usd":{"eur":0.5}})");
        });
        AWAIT_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("2.00 USD"), 20000);
    }

    void laterLaunchesAreAnswered()
    {
        auto app = makeApp();
        app->handleMessage(SingleInstance::Message::OpenWindow);
        QCOMPARE(app->windows().size(), 1);
        app->handleMessage(SingleInstance::Message::OpenWindow);
        QCOMPARE(app->windows().size(), 1);
        app->handleMessage(SingleInstance::Message::ToggleQuickCalculator);
        // The message reaches the tray, which counts the call. Opening a window twice before this
        // still leaves one window.
        QCOMPARE(m_tray->toggles, 1);
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestNotebookApp)
#include "TestNotebookApp.moc"
