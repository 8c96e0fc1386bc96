/*
 * Drives the update check from end to end against a loopback HTTP server, with the present fixed
 * at one instant. Before each test function and each data row, init() makes a fresh settings file,
 * server and client. A test then seeds the stored check time and version, runs the check, and
 * compares the requests that went out, what the settings hold afterwards and what newVersion()
 * announces. Seeding and server answers have to be in place before the check runs. Version
 * comparison has its own table and needs no network.
 */
#include "services/UpdateCheck.h"

#include "services/NetworkHttpClient.h"
#include "store/UserDefaults.h"
#include "tests/QueuedCalls.h"
#include "tests/services/LoopbackServer.h"
#include "tests/services/MarkerRequest.h"

#include <QDateTime>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;
using Answer = LoopbackServer::Answer;

// Lets an Answer travel through QVariant, which the "answer" column and its QFETCH depend on.
Q_DECLARE_METATYPE(LoopbackServer::Answer)

namespace {

// 2 December 2026, 12:00 UTC.
const Instant testNow = instantFromSecondsSince1970(1796212800);
// A double, so that 23 * hour has the exact type of the "checkedAgo" column; Qt Test refuses a
// cell of another type.
constexpr double hour = 3600;
const QByteArray latestPath = "/latest.json";

// Counts back from testNow, so a negative argument gives a future date: -48 * hour is two days
// ahead, and 0 is testNow itself.
QDateTime dateBefore(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((secondsSince1970(testNow) - seconds) * 1000), Qt::UTC);
}

// Hands every request on to the real client and keeps a copy of it.
class RecordingClient : public HttpClient {
public:
    explicit RecordingClient(HttpClient& inner)
        : m_inner(inner)
    {
    }

    void get(const HttpRequest& request, QObject* context, Completion done) override
    {
        // Copied before the call is passed on, because the request is only borrowed from the
        // caller while the test reads it after the check has finished.
        requests.append(request);
        m_inner.get(request, context, std::move(done));
    }

    QList<HttpRequest> requests;

private:
    // Not owned: the wrapped client has to outlive this one.
    HttpClient& m_inner;
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // Qt Test runs all functions and rows on one object, so this keeps rising and no two runs
    // share a settings file.
    int m_files = 0;
    QString m_settingsPath;
    std::unique_ptr<QSettings> m_defaults;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<NetworkHttpClient> m_client;

    // Hands out plain pointers to the fixture's objects, so an UpdateCheck built from them must be
    // gone before cleanup() or before m_defaults is replaced. The running version is 1.4
    // throughout, which makes a stored 1.5 newer and a stored 1.4 not.
    UpdateCheck::Dependencies dependencies(HttpClient* http = nullptr)
    {
        UpdateCheck::Dependencies made;
        made.http = http ? http : m_client.get();
        made.defaults = m_defaults.get();
        made.runningVersion = "1.4";
        made.latestURL = QUrl("https://maker.test/latest.json");
        return made;
    }

    // Returns false if the completion has not come within ten seconds. Each call passes the same
    // testNow, so a second check happens zero seconds after the first.
    static bool checkAndWait(UpdateCheck& check)
    {
        bool done = false;
        check.check(testNow, [&] { done = true; });
        return waitUntil([&] { return done; }, 10000);
    }

private slots:
    void init()
    {
        m_settingsPath = m_home.filePath(QString("settings-%1.json").arg(++m_files));
        m_defaults = std::make_unique<QSettings>(m_settingsPath, UserDefaults::format());
        m_server = std::make_unique<LoopbackServer>();
        // The server comes first, since the client is routed to the port it listens on.
        m_client = NetworkHttpClient::routedToLoopback(m_server->port());
        // The default answer, newer than 1.4 and with a field beyond the version. A test that
        // needs another one replaces it under the same path.
        m_server->answer(latestPath, Answer::ok(R"({"version":"2.0","notes":"ignored"})"));
    }

    void cleanup()
    {
        // Reverse order of creation: the client goes before the server it talks to.
        m_client.reset();
        m_server.reset();
        m_defaults.reset();
    }

    void comparesVersionsRunByRun_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");

        QTest::newRow("1.10 after 1.9") << "1.10"
                                        << "1.9" << true;
        // A further run makes a version newer even when that run is zero.
        QTest::newRow("1.2.0 after 1.2") << "1.2.0"
                                         << "1.2" << true;
        QTest::newRow("1.4 against itself") << "1.4"
                                            << "1.4" << false;
        QTest::newRow("older") << "1.3.9"
                               << "1.4" << false;
        QTest::newRow("leading zeros count for nothing") << "01.004"
                                                         << "1.4" << false;
        // 010 counts as 10, which is more than 9, although it sorts lower as text.
        QTest::newRow("leading zeros on a larger run") << "1.010"
                                                       << "1.9" << true;
        QTest::newRow("25 digits, one more") << "1234567890123456789012346"
                                             << "1234567890123456789012345" << true;
        QTest::newRow("25 digits, one less") << "1234567890123456789012344"
                                             << "1234567890123456789012345" << false;
        // The run of nines has fewer digits than the one followed by zeros, so it is the smaller
        // number despite its larger first digit.
        QTest::newRow("a run too long for any integer") << "1.99999999999999999999999"
                                                        << "1.100000000000000000000000" << false;
        QTest::newRow("running version missing") << "0.1"
                                                 << "0" << true;
        // A suffix is tolerated on the running version, where 1.4-beta compares like 1.4, but the
        // rows below show that a candidate with one is refused.
        QTest::newRow("after a running version with a suffix") << "1.4.1"
                                                               << "1.4-beta" << true;
        QTest::newRow("a prefix of the running version") << "1.4"
                                                         << "1.4-beta" << false;
        // From here on the candidates are malformed. Read leniently, v1.5 or 1.5-beta would beat
        // 1.4, so false means the form was refused, not that the number was lower.
        QTest::newRow("leading v") << "v1.5"
                                   << "1.4" << false;
        QTest::newRow("suffix") << "1.5-beta"
                                << "1.4" << false;
        QTest::newRow("empty") << ""
                               << "1.4" << false;
        QTest::newRow("two dots") << "1..5"
                                  << "1.4" << false;
        QTest::newRow("leading dot") << ".5"
                                     << "1.4" << false;
        QTest::newRow("trailing dot") << "1.5."
                                      << "1.4" << false;
        QTest::newRow("space") << "1.5 "
                               << "1.4" << false;
        // Both rows spell 2.0 in digits that Unicode also classes as decimal; only ASCII digits
        // may count, or they would beat 1.4.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0662.\u0660") << "1.4" << false;
        QTest::newRow("full-width digits") << QString::fromUtf8("\uff12.\uff10") << "1.4" << false;
    }

    void comparesVersionsRunByRun()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(UpdateCheck::isNewer(candidate.toStdString(), running.toStdString()), newer);
    }

    void checksAboutOnceADay_data()
    {
        QTest::addColumn<double>("checkedAgo"); // seconds; NaN: never checked
        QTest::addColumn<QString>("stored"); // "latestVersion" before the check; empty: none
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("announced");

        const Answer latest = Answer::ok(R"({"version":"2.0"})");
        // Zero and negative numbers are real times in this column, so only NaN is free to mean
        // that there is none.
        const double never = std::nan("");
        // Within the day nothing is requested, yet the stored 1.5 is still announced.
        QTest::newRow("checked 23 hours ago") << 23 * hour << "1.5" << latest << false << "1.5"
                                              << "1.5";
        QTest::newRow("checked 23 hours ago, nothing newer") << 23 * hour << "1.4" << latest << false << "1.4"
                                                             << "";
        QTest::newRow("checked 25 hours ago") << 25 * hour << "1.5" << latest << true << "2.0"
                                              << "2.0";
        // A check time in the future must not count as recent, or a clock that once ran ahead
        // would hold checks off until that date.
        QTest::newRow("checked two days in the future") << -48 * hour << "1.5" << latest << true << "2.0"
                                                        << "2.0";
        QTest::newRow("never checked") << never << "" << latest << true << "2.0"
                                       << "2.0";
        QTest::newRow("version not dotted: stored, never announced")
            << never << "" << Answer::ok(R"({"version":"v2.0"})") << true << "v2.0"
            << "";
        // Each failure must leave the stored 1.5 in place and announced. The oversized body is
        // valid JSON naming 2.0, with 65536 bytes of padding alone, so only its length can make it
        // fail.
        for (const auto& [name, answer] : std::vector<std::pair<const char*, Answer>> {
                 {"503", Answer::withStatus(503)},
                 {"not JSON", Answer::ok("{\"version\":")},
                 {"version a number", Answer::ok(R"({"version":2})")},
                 {"past 64 KiB", Answer::ok("{\"version\":\"2.0\",\"pad\":\"" + QByteArray(64 * 1024, 'x') + "\"}")},
             }) {
            QTest::addRow("failed: %s", name) << 25 * hour << "1.5" << answer << true << "1.5"
                                              << "1.5";
        }
    }

    void checksAboutOnceADay()
    {
        QFETCH(double, checkedAgo);
        QFETCH(QString, stored);
        QFETCH(Answer, answer);
        QFETCH(bool, asks);
        QFETCH(QString, storedAfter);
        QFETCH(QString, announced);

        if (!std::isnan(checkedAgo))
            m_defaults->setValue(UpdateCheck::checkedAtKey, dateBefore(checkedAgo));
        if (!stored.isEmpty())
            m_defaults->setValue(UpdateCheck::latestVersionKey, stored);
        // Read back rather than computed, so a key that was never set compares as the same invalid
        // QVariant afterwards.
        const QVariant checkedAtBefore = m_defaults->value(UpdateCheck::checkedAtKey);
        m_server->answer(latestPath, answer);

        UpdateCheck check(dependencies());
        QVERIFY(checkAndWait(check));
        QCOMPARE(m_server->paths(), asks ? QList<QByteArray> {latestPath} : QList<QByteArray> {});
        QCOMPARE(check.newVersion(), announced);
        QCOMPARE(m_defaults->value(UpdateCheck::latestVersionKey).toString(), storedAfter);
        // Works because each successful row changes the stored version, as from 1.5 to 2.0, while
        // failures keep it. A row whose answer repeats the stored version would need a column of
        // its own.
        bool succeeded = asks && storedAfter != stored;
        // Only a success moves the check time, and it moves to the instant passed in; after a
        // failure the old time stays, so the next check is still due.
        QCOMPARE(m_defaults->value(UpdateCheck::checkedAtKey), succeeded ? QVariant(dateBefore(0)) : checkedAtBefore);
    }

    void asksWithADeadlineAndACap()
    {
        RecordingClient recording(*m_client);
        UpdateCheck check(dependencies(&recording));
        QVERIFY(checkAndWait(check));
        // QCOMPARE leaves the test on a mismatch, so the list is indexed only when it holds one
        // request.
        QCOMPARE(recording.requests.size(), 1);
        const HttpRequest& request = recording.requests[0];
        QCOMPARE(request.url, QUrl("https://maker.test/latest.json"));
        QCOMPARE(request.timeout, 60000ms);
        QCOMPARE(request.maxBodyBytes, 64 * 1024);
        QCOMPARE(request.cache, HttpRequest::Cache::ProtocolDefault);
        QVERIFY(request.headers.isEmpty());
    }

    void keysReadBackFromTheSettingsFile()
    {
        {
            UpdateCheck check(dependencies());
            QVERIFY(checkAndWait(check));
            // Writes the keys out before a second QSettings is opened on the same path.
            m_defaults->sync();
        }
        // Destroys the old settings object, which is why the first check lives in the inner scope
        // and is already gone.
        m_defaults = std::make_unique<QSettings>(m_settingsPath, UserDefaults::format());
        UpdateCheck check(dependencies());
        QVERIFY(checkAndWait(check));
        // The second check finds a check time zero seconds old and does not ask, so the 2.0 it
        // announces comes from the stored key.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(check.newVersion(), "2.0");
    }

    void dismissHidesTheVersionUntilTheNextCheck()
    {
        // An hour old, so none of the three checks below sends a request and 1.5 comes from the
        // settings each time.
        m_defaults->setValue(UpdateCheck::checkedAtKey, dateBefore(hour));
        m_defaults->setValue(UpdateCheck::latestVersionKey, "1.5");
        UpdateCheck check(dependencies());
        QSignalSpy changes(&check, &UpdateCheck::newVersionChanged);
        QVERIFY(checkAndWait(check));
        QCOMPARE(check.newVersion(), "1.5");
        QVERIFY(checkAndWait(check));
        // The second check found the same version and stayed silent. Dismissing and the third
        // check then add one signal each, which makes three.
        QCOMPARE(changes.size(), 1);
        check.dismiss();
        QCOMPARE(check.newVersion(), "");
        // Dismissing clears only what is announced; the stored version stays, and the next check
        // brings it back.
        QCOMPARE(m_defaults->value(UpdateCheck::latestVersionKey).toString(), "1.5");
        QVERIFY(checkAndWait(check));
        QCOMPARE(check.newVersion(), "1.5");
        QCOMPARE(changes.size(), 3);
    }

    void interfaceTestingRunsNeverCheck()
    {
        m_defaults->setValue(UpdateCheck::latestVersionKey, "1.5");
        UpdateCheck::Dependencies made = dependencies();
        made.isDisabled = true;
        UpdateCheck check(made);
        QVERIFY(checkAndWait(check));
        // An empty request list could also mean that a request was still on its way. The marker
        // takes the same route to the same server, so finding it alone shows that the check sent
        // nothing before it.
        QVERIFY(sendMarkerRequest(*m_client, QUrl("https://maker.test/marker")));
        QCOMPARE(m_server->paths(), QList<QByteArray> {"/marker"});
        QCOMPARE(check.newVersion(), "");
    }

    // Covers the real values that dependencies() replaces elsewhere. Only schemes and paths are
    // compared, so the host is not pinned here.
    void runsAsTheProjectVersionAgainstTheMakersServer()
    {
        QCOMPARE(UpdateCheck::runningVersion(), PROJECT_VERSION);
        QCOMPARE(UpdateCheck::latestURL().scheme(), "https");
        QCOMPARE(UpdateCheck::latestURL().path(), "/data/numbrook/latest.json");
        QCOMPARE(UpdateCheck::productPageURL().scheme(), "https");
        QCOMPARE(UpdateCheck::productPageURL().path(), "/numbrook");
    }
};

// The network code needs an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "TestUpdateCheck.moc"
