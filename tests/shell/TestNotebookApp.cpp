#include "shell/NotebookApp.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/KeyTable.h"
#include "screen/NotebookView.h"
#include "screen/ResultChip.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "shell/TrayController.h"
#include "tests/shell/ShellFixture.h"

#include <QTabWidget>

#include <sqlite3.h>

namespace {

class FakeTray : public TrayController {
public:
    bool bringsBack = false;
    int toggles = 0;

    bool canBringBack() const override { return bringsBack; }
    void toggleQuickCalculator() override { ++toggles; }
    HotKeyStatus hotKeyStatus() const override { return HotKeyStatus::Off; }
};

} // namespace

class TestNotebookApp : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture> m_fixture;
    int m_quits = 0;
    int m_traysMade = 0;
    FakeTray* m_tray = nullptr;
    bool m_trayBringsBack = false;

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
                [this] { ++m_quits; }});
    }

private slots:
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
        QCOMPARE(first->size(), MainWindow::defaultSize.boundedTo(screen).expandedTo(MainWindow::minimumWindowSize));
        QCOMPARE(first->minimumSize(), QSize(MainWindow::minimumWindowSize));
        QSignalSpy checked(app.get(), &NotebookApp::windowChecked);
        app->openWindow();
        QCOMPARE(m_traysMade, 1);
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
        app->windows().first()->close();
        QCOMPARE(app->windows().size(), 0);
        QCOMPARE(m_quits, bringsBack ? 0 : 1);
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
        QCOMPARE(m_quits, 0);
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
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QVERIFY(settings->general());
        // New Notebook from a window that is no notebook window: made in the notebook window.
        QTest::keySequence(settings, KeyTable::sequences(KeyTable::Command::NewNotebook).first());
        QCOMPARE(m_fixture->store->count(), 2);
        QCOMPARE(app->windows().size(), 1);
        QCOMPARE(app->windows().first()->selection()->title(), "");
        QTest::keySequence(settings, KeyTable::sequences(KeyTable::Command::CloseWindow).first());
        QTRY_VERIFY(!app->settingsWindow() || !app->settingsWindow()->isVisible());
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

    void aKeepTheStoreCannotSaveLeavesNothingBehind()
    {
        // A store on disk whose file another program holds locked.
        const QString path = m_fixture->home.filePath("locked.sqlite");
        QString error;
        m_fixture->view.store = NotebookStore::open(path, &error);
        m_fixture->store = m_fixture->view.store.get();
        m_fixture->add("Budget");
        QVERIFY(m_fixture->store->save());
        auto app = makeApp();
        app->start();
        app->windows().first()->close();
        QCOMPARE(app->windows().size(), 0);

        sqlite3* other = nullptr;
        sqlite3_open(path.toUtf8().constData(), &other);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(app->keepAsNotebook("2 + 2"), std::optional<QString>("database is locked"));
        QCOMPARE(m_fixture->store->count(), 1);
        QCOMPARE(app->windows().size(), 0);

        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QVERIFY(!app->keepAsNotebook("2 + 2").has_value());
        QCOMPARE(m_fixture->store->count(), 2);
        QCOMPARE(app->windows().size(), 1);
    }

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
        auto shown = [window] {
            ResultChip* chip = window->notebookView()->editor()->textView()->chipForLine(0);
            return chip ? chip->display().text : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!shown().isEmpty(), 20000);
        // The window's start-up asked for the rates that are due: the seeds are not fresh.
        FakeHttpClient& http = m_fixture->view.http;
        QCOMPARE(http.pending.size(), 2);
        const QUrl primary = RateService::toQUrl(m_fixture->view.rates->config().primary.url);
        http.answerEach([&](const HttpRequest& request) {
            return FakeHttpClient::ok(request.url == primary
                    ? R"({"base":"USD","date":"2026-12-02","rates":{"EUR":0.5}})"
                    : R"({"date":"2026-12-02","usd":{"eur":0.5}})");
        });
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("2.00 USD"), 20000);
    }

    void laterLaunchesAreAnswered()
    {
        auto app = makeApp();
        app->handleMessage(SingleInstance::Message::OpenWindow);
        QCOMPARE(app->windows().size(), 1);
        app->handleMessage(SingleInstance::Message::OpenWindow);
        QCOMPARE(app->windows().size(), 1);
        app->handleMessage(SingleInstance::Message::ToggleQuickCalculator);
        QCOMPARE(m_tray->toggles, 1);
    }
};

QTEST_MAIN(TestNotebookApp)
#include "TestNotebookApp.moc"
