/*
 * Opens whole notebook windows over a test set of services and follows a notebook from the store
 * into the editor, through evaluation to the result chips, and back to the store when the user
 * types. Evaluation answers later, so results are polled with generous timeouts, while text and
 * font size are compared at once. Each test has its own services, and its window is a local
 * variable, so the window is gone before cleanup() releases the services it uses.
 */
#include "shell/NotebookWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/ResultChip.h"
#include "store/NotebookSession.h"
#include "tests/screen/ViewServices.h"

#include <cstdlib>

namespace {

// JavaScriptCore reads its options from the environment once, when the process's first engine starts. This one
// makes the collector's timer fall due within a second of a burst of allocation instead of after minutes.
const bool collectorTimerSoon = ::setenv("JSC_percentCPUPerMBForFullTimer", "1000", 1) == 0;

} // namespace

class TestNotebookWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ViewServices> m_services;
    // This pointer and m_settings borrow from m_services and are valid from init() to cleanup().
    NotebookStore* m_store = nullptr;
    AppSettings* m_settings = nullptr;

    // A test that wants a certain notebook shown inserts it before this call, because the window
    // chooses its notebook on opening. The caller owns the window.
    std::unique_ptr<NotebookWindow> openWindow()
    {
        auto window = std::make_unique<NotebookWindow>(m_services->services());
        window->show();
        return window;
    }

    // The text of line `line`'s chip once the evaluation has come back.
    static QString shownResult(NotebookWindow& window, int line)
    {
        // There may be no chip before the first result, so null becomes an empty string and the
        // polling comparisons simply try again. Lines count from zero.
        ResultChip* chip = window.editor()->textView()->chipForLine(line);
        return chip ? chip->display().text : QString();
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ViewServices>();
        QVERIFY(m_services->store);
        m_services->checkedJustNow();
        m_store = m_services->store.get();
        m_settings = m_services->settings.get();
    }

    void cleanup() { m_services.reset(); }

    void anEmptyStoreGetsOneEmptyNotebook()
    {
        auto window = openWindow();
        QCOMPARE(m_store->count(), 1);
        QCOMPARE(window->notebook()->text(), QString());
        QCOMPARE(window->editor()->text(), QString());
    }

    void openingIsNotTypingButTypingIs()
    {
        // A fixed past date makes any rewrite of the timestamp visible. The other notebook is
        // dated a day earlier, so the window has to pick this one.
        const QDateTime written(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
        Notebook* older = m_store->insert(std::make_unique<Notebook>("Older", "1", written.addDays(-1)));
        Notebook* notebook = m_store->insert(std::make_unique<Notebook>("Budget", "a = 2\na * 3", written));
        auto window = openWindow();
        QCOMPARE(window->notebook(), notebook); // the one edited last
        QCOMPARE(window->windowTitle(), QStringLiteral("Budget"));
        QTRY_COMPARE_WITH_TIMEOUT(shownResult(*window, 1), QStringLiteral("6"), 20000);
        // Checked after the result 2 * 3 = 6 has arrived, so neither loading the text nor showing
        // the answer may count as an edit.
        QCOMPARE(notebook->updatedAt(), written);
        QCOMPARE(notebook->text(), QStringLiteral("a = 2\na * 3"));
        QCOMPARE(older->text(), QStringLiteral("1"));

        CalcTextView* view = window->editor()->textView();
        QTextCursor end = view->textCursor();
        // With the cursor at the end, typing "0" turns "a * 3" into "a * 30", hence the 60 below.
        // The notebook's text must be updated by the time keyClicks returns; just the result is
        // waited for.
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
        QTest::keyClicks(view, QStringLiteral("0"));
        QCOMPARE(notebook->text(), QStringLiteral("a = 2\na * 30"));
        QVERIFY(notebook->updatedAt() > written);
        QTRY_COMPARE_WITH_TIMEOUT(shownResult(*window, 1), QStringLiteral("60"), 20000);
        QCOMPARE(window->editor()->textView()->names(), QStringList {"a"});
    }

    void freshRatesReachTheEvaluator()
    {
        m_store->insert(std::make_unique<Notebook>("Money", "1 EUR to USD", QDateTime::currentDateTimeUtc()));
        auto window = openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!shownResult(*window, 0).isEmpty(), 20000);
        // The window asked for a refresh on opening: the seed rates are not fresh.
        FakeHttpClient& http = m_services->http;
        QCOMPARE(http.pending.size(), 2);
        const QUrl primary = RateService::toQUrl(m_services->rates->config().primary.url);
        // Both pending requests are answered, each in the layout of its source: upper-case codes
        // under "rates" for the primary one, lower-case codes under "usd" for the other. Both say
        // 0.5 EUR to the dollar, so 1 EUR becomes 1 / 0.5 = 2.00 USD whichever is used.
        http.answerEach([&](const HttpRequest& request) {
            return FakeHttpClient::ok(request.url == primary
                    ? R"({"base":"USD","date":"2026-12-02","rates":{"EUR":0.5}})"
                    : R"({"date":"2026-12-02","usd":{"eur":0.5}})");
        });
        QTRY_COMPARE_WITH_TIMEOUT(shownResult(*window, 0), QStringLiteral("2.00 USD"), 20000);
    }

    void fontSizeFollowsTheSettings()
    {
        auto window = openWindow();
        QCOMPARE(window->editor()->textView()->fontSize(), qreal(m_settings->fontSize()));
        m_settings->setFontSize(20);
        QCOMPARE(window->editor()->textView()->fontSize(), 20.0);
    }

    void aPastedNotebookKeepsAnsweringWhileIdle()
    {
        QVERIFY(collectorTimerSoon);
        auto window = openWindow();
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines.append(QStringLiteral("v%1 = (%1 + 0.5) km * 12 / 7").arg(i));
        lines.append(QStringLiteral("v299 * 7 to m"));
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        CalcTextView* view = window->editor()->textView();
        view->setFocus();
        // Pasting brings in the 301 lines in one edit, which gives the burst of allocation that
        // makes the collector's timer fall due during the wait below.
        QTest::keySequence(view, QKeySequence::Paste);
        QTRY_COMPARE_WITH_TIMEOUT(shownResult(*window, 300), QStringLiteral("3,594,000 m"), 30000);
        // Several times the timer's period, idle.
        QTest::qWait(4000);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("v299 * 70 to m"));
        QTRY_COMPARE_WITH_TIMEOUT(shownResult(*window, 301), QStringLiteral("35,940,000 m"), 20000);
    }
};

QTEST_MAIN(TestNotebookWindow)
#include "TestNotebookWindow.moc"
