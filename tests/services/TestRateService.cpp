/*
 * Tests the rate service with real cache files in a temporary folder, real HTTP to a loopback
 * server and a fixed clock. Before each test, init makes an empty home folder and a server with
 * the usual answers. A test writes the caches it needs, then builds the service, which reads them
 * at once, and runs a refresh to its end. It checks the server's log, the files replaced, the
 * table in force and the signals sent. Timers are collected in m_timers and fired by hand, so no
 * test waits for a notice to expire.
 */
#include "services/RateService.h"

#include "services/NetworkHttpClient.h"
#include "store/LaunchFlags.h"
#include "tests/QueuedCalls.h"
#include "tests/services/LoopbackServer.h"
#include "tests/services/MarkerRequest.h"
#include "tools/RatesSigner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;
using Answer = LoopbackServer::Answer;
using Force = RateService::Force;

namespace {

// 2 December 2026, 12:00 UTC: the service's clock in every test.
const Instant testNow = instantFromSecondsSince1970(1796212800);
// In seconds, the unit of every age below.
constexpr double hour = 3600;

// The frankfurter form: upper-case codes under "rates". EUR at 0.5 is what turns 100 USD into
// 50.00 EUR in the last test.
const QByteArray primaryBody = R"({"base":"USD","date":"2026-12-02","rates":{"EUR":0.5,"GBP":0.4}})";
// The currency-api form: lower-case codes under the base's own name. It gives EUR too, at 0.6, so
// a test can tell which table wins for a code that both have.
const QByteArray widerBody = R"({"date":"2026-12-02","usd":{"eur":0.6,"kes":130,"inr":88}})";
// The feeds of the mirror configuration use the other form each, to show that a file follows its slot.
const QByteArray mirrorPrimaryBody = R"({"date":"2026-12-01","usd":{"eur":0.7,"chf":0.8}})";
// Date and rates differ from the usual feeds, so a table read from the wrong feed can't pass for
// the right one.
const QByteArray mirrorWiderBody = R"({"base":"USD","date":"2026-12-01","rates":{"KES":140,"NGN":1500}})";

// Puts the configuration's JSON together as text. The arguments go in unescaped, so they must not
// contain quotes or backslashes. The result is unsigned; RatesSigner::document makes it something
// the service can accept.
std::string payloadNaming(const char* primary, const char* primaryFormat, const char* wider, const char* widerFormat)
{
    return std::string(R"({"schema":1,"updated":"2026-12-01","primary":{"url":")") + primary + R"(","format":")"
        + primaryFormat + R"("},"wider":{"url":")" + wider + R"(","format":")" + widerFormat + R"("}})";
}

// Names the same feeds and formats as builtInConfig(), so the requests look alike whichever of the
// two is in force. Rows that have to tell them apart use mirrorPayload.
const std::string usualPayload
    = payloadNaming("https://feeds.test/primary", "frankfurter", "https://feeds.test/wider", "currency-api");
const std::string mirrorPayload
    = payloadNaming("https://mirror.test/primary2", "currency-api", "https://mirror.test/wider2", "frankfurter");

RatesConfig builtInConfig()
{
    return RatesConfig {{*Url::parse("https://feeds.test/primary"), RatesConfig::Format::frankfurter},
        {*Url::parse("https://feeds.test/wider"), RatesConfig::Format::currencyAPI}, "built-in"};
}

// Makes a table whose feed date is `date` and which was fetched `age` seconds before testNow; a
// negative age puts the fetch in the future. The two times have separate uses: the feed date
// appears in messages, while the fetch time decides whether the table is due. The rates have to be
// valid decimals, as the parsed value is used unchecked.
CurrencyRates table(const char* date, std::initializer_list<std::pair<const char*, const char*>> rates, double age)
{
    CurrencyRates result {date, {}, instantFromSecondsSince1970(secondsSince1970(testNow) - age)};
    for (auto [code, rate] : rates)
        result.perUSD[code] = *Decimal::parse(rate);
    return result;
}

// Its date and rates match none of the feed bodies, which tells a kept cache from a fetched table.
CurrencyRates cachedMain(double age)
{
    return table("2026-11-20", {{"USD", "1"}, {"EUR", "0.9"}, {"GBP", "0.8"}}, age);
}

// Dated a day before the main cache, so a message that says Nov 20 took its date from the main
// table.
CurrencyRates cachedWider(double age)
{
    return table("2026-11-19", {{"USD", "1"}, {"KES", "120"}}, age);
}

QByteArray bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// Points into the array without copying, so the array has to outlive the view. The constants above
// do.
std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// Where a table in force came from.
enum class Source { None, Seed, Cache, Fetched, Mirror };

const QByteArray configPath = "/config.json";

// One row of the refresh table: the caches beforehand, the server's answers, and what must hold
// afterwards. The defaults describe a refresh that asks for nothing and changes nothing, so a row
// names only what differs. A slot left at Source::Cache needs its age set, because expectedTable
// reads the age unchecked.
struct Scenario {
    std::optional<double> mainAge {}; // seconds; none: no cache file
    std::optional<double> widerAge {};
    std::optional<double> configAge {};
    QHash<QByteArray, Answer> answers {}; // over the usual ones
    Force force = Force::No;
    QList<QByteArray> requests {}; // in order, the two feeds sorted between themselves
    // Names of the files that are new or changed after the refresh, sorted by name.
    QStringList rewritten {};
    Source main = Source::Cache;
    Source wider = Source::Cache;
    // Empty means that no error is expected.
    QString lastError {};
    // False gives the service an empty bundle, so a missing cache file leaves no table to fall
    // back on.
    bool seeds = true;
    bool hasDataFolder = true;
};

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestRateService : public QObject {
    Q_OBJECT

private:
    // A call the service asked to have made later. It is kept here until fireTimer runs it, and
    // the QPointer turns null if the context object is destroyed in the meantime.
    struct Timer {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    // One key for the whole run. A document from any other generated signer fails the check
    // against its public key.
    std::unique_ptr<RatesSigner> m_signer;
    std::unique_ptr<QTemporaryDir> m_home;
    // Kept as a member because QTemporaryDir deletes its folder when destroyed, and m_emptyBundle
    // is built on that path.
    std::unique_ptr<QTemporaryDir> m_noSeeds;
    std::unique_ptr<ResourceBundle> m_emptyBundle;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<NetworkHttpClient> m_client;
    std::vector<Timer> m_timers;

    // The "data" part is what the last test passes to the program as XDG_DATA_HOME, so both sides
    // use the same folder.
    QString dataFolder() const { return QDir(m_home->path()).filePath("data/Numbrook"); }
    QString cacheFile(const QString& name) const { return QDir(dataFolder()).filePath(name); }

    // Connects a service to the test's own client, folder, key and clock. The client is passed as
    // a bare pointer and the schedule function keeps `this`, so a service has to be gone before
    // cleanup() runs; as a local of the test it is.
    RateService::Dependencies dependencies(bool seeds = true)
    {
        RateService::Dependencies made;
        made.http = m_client.get();
        made.dataDirectory = dataFolder();
        made.now = [] { return testNow; };
        // Records the call in the order asked for, so m_timers[0] is the first timer the service
        // wanted.
        made.schedule = [this](std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
            m_timers.push_back({delay, context, std::move(action)});
        };
        made.publicKey = m_signer->publicKeyBase64();
        made.configURL = QUrl("https://maker.test/config.json");
        made.builtInConfig = builtInConfig();
        made.seeds = seeds ? &ResourceBundle::engine() : m_emptyBundle.get();
        // Fixes how dates are written in messages: 2026-12-02 becomes Dec 2, 2026.
        made.locale = icu::Locale("en_US");
        made.requestTimeout = 2s;
        return made;
    }

    // Scripts the mirror feeds as well, so a request sent to the wrong feed gets a proper answer
    // and shows up in the log and the table. A test that calls answer() again for a path replaces
    // the entry made here.
    void answerAsUsual()
    {
        m_server->answer(configPath, Answer::ok(bytes(m_signer->document(usualPayload))));
        m_server->answer("/primary", Answer::ok(primaryBody));
        m_server->answer("/wider", Answer::ok(widerBody));
        m_server->answer("/primary2", Answer::ok(mirrorPrimaryBody));
        m_server->answer("/wider2", Answer::ok(mirrorWiderBody));
    }

    // A failing QVERIFY marks the test as failed but returns from this helper only, so the calling
    // test runs on.
    void writeCache(CachedRates::Slot slot, const CurrencyRates& rates)
    {
        QVERIFY(CachedRates::write(dataFolder(), slot, rates));
    }

    // Stores a configuration and sets it back in time. Its age is read from the file's
    // modification time, so an age of three days puts the file at 29 November, 12:00 UTC. The time
    // has to be set after the write, which would otherwise stamp the file with the real present.
    void writeConfig(const std::string& document, double age)
    {
        QVERIFY(CachedRates::writeConfig(dataFolder(), bytes(document)));
        QFile file(cacheFile(CachedRates::configFileName()));
        // ReadWrite keeps the contents, where WriteOnly would empty the file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(secondsSince1970(testNow) - age), Qt::UTC),
            QFileDevice::FileModificationTime));
    }

    // Each cache file's bytes and time, to tell which ones a refresh replaced.
    QHash<QString, std::pair<QByteArray, QDateTime>> snapshot() const
    {
        QHash<QString, std::pair<QByteArray, QDateTime>> files;
        // A folder that doesn't exist yet lists no files, so on a first start whatever is written
        // later counts as new.
        for (const QString& name : QDir(dataFolder()).entryList(QDir::Files)) {
            QFile file(cacheFile(name));
            // The time is compared too, because a refresh may write the same bytes again, as when
            // the usual configuration is downloaded over its cached copy.
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, {file.readAll(), QFileInfo(file).lastModified()});
        }
        return files;
    }

    // Starts a refresh and waits for its callback; false means that none came. The callback is
    // expected even when nothing is due, so this also works for rows without requests.
    static bool refreshAndWait(RateService& service, Force force)
    {
        bool done = false;
        service.refresh(force, [&] { done = true; });
        return waitUntil([&] { return done; }, 10000);
    }

    // The same for a refresh that a person asks for, which shows notices on top.
    static bool refreshNowAndWait(RateService& service)
    {
        bool done = false;
        service.refreshNow([&] { done = true; });
        return waitUntil([&] { return done; }, 10000);
    }

    // The server's log with the two concurrent feed requests put in a fixed order.
    QList<QByteArray> requestOrder() const
    {
        QList<QByteArray> paths = m_server->paths();
        // Skips the configuration when it came first, so that its place stays as logged:
        // /config.json, /wider, /primary becomes /config.json, /primary, /wider.
        auto feeds = paths.begin() + (!paths.isEmpty() && paths.first() == configPath ? 1 : 0);
        std::sort(feeds, paths.end());
        return paths;
    }

    // Gives the table that a slot should hold, made from the scripted bodies with testNow as the
    // time of the fetch. For Source::Mirror the parsers trade places, since there the main slot is
    // fed the currency-api form and the wider slot the frankfurter form.
    std::optional<CurrencyRates> expectedTable(Source source, CachedRates::Slot slot, const Scenario& scenario) const
    {
        bool main = slot == CachedRates::Slot::Main;
        switch (source) {
        case Source::None:
            return std::nullopt;
        case Source::Seed:
            return main ? CurrencyRates::seed() : CurrencyRates::widerSeed();
        case Source::Cache:
            return main ? cachedMain(*scenario.mainAge) : cachedWider(*scenario.widerAge);
        case Source::Fetched:
            return main ? CurrencyRates::fromFrankfurter(view(primaryBody), testNow)
                        : CurrencyRates::fromCurrencyAPI(view(widerBody), testNow);
        case Source::Mirror:
            return main ? CurrencyRates::fromCurrencyAPI(view(mirrorPrimaryBody), testNow)
                        : CurrencyRates::fromFrankfurter(view(mirrorWiderBody), testNow);
        }
        return std::nullopt;
    }

    // Runs a recorded call as if its delay had passed, unless its context is gone. The entry stays
    // in the list, so indices keep their meaning and a test can fire the same timer twice. An
    // index past the end throws.
    void fireTimer(size_t index)
    {
        Timer& timer = m_timers.at(index);
        if (timer.context)
            timer.action();
    }

private slots:
    void initTestCase()
    {
        m_signer = std::make_unique<RatesSigner>(RatesSigner::generate());
        m_noSeeds = std::make_unique<QTemporaryDir>();
        m_emptyBundle = std::make_unique<ResourceBundle>(m_noSeeds->path().toStdString());
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<LoopbackServer>();
        // The server has to exist first, as the client is given the port it was assigned.
        m_client = NetworkHttpClient::routedToLoopback(m_server->port());
        // Calls left from the previous test belong to a service that no longer exists.
        m_timers.clear();
        answerAsUsual();
    }

    void cleanup()
    {
        // The client goes before the server, so its requests are over when the server closes its
        // sockets.
        m_client.reset();
        m_server.reset();
    }

    // The rows show what makes something due. A table is due at 25 hours but not at 2, and a
    // configuration at three days but not at one hour. The configuration is asked for only along
    // with a feed, and before it, since it says where the feeds are.
    void refreshFetchesWhatIsDue_data()
    {
        QTest::addColumn<Scenario>("scenario");
        const double day = 24 * hour;
        const QString failedOnNov20 = "Couldn't update rates. Using rates as of Nov 20, 2026.";
        const Answer unavailable = Answer::withStatus(503);

        QTest::newRow("first start: configuration, then both feeds")
            << Scenario {.requests = {configPath, "/primary", "/wider"},
                   .rewritten = {"rates-config.json", "rates-wider.json", "rates.json"},
                   .main = Source::Fetched,
                   .wider = Source::Fetched};
        // There is no cached configuration either, yet it isn't fetched: without a due table there
        // is no use for it.
        QTest::newRow("both tables two hours old: no request at all")
            << Scenario {.mainAge = 2 * hour, .widerAge = 2 * hour};
        QTest::newRow("main 25 hours old, configuration three days old") << Scenario {.mainAge = 25 * hour,
            .widerAge = 2 * hour,
            .configAge = 3 * day,
            .requests = {configPath, "/primary"},
            .rewritten = {"rates-config.json", "rates.json"},
            .main = Source::Fetched};
        // Without a wider cache file the seed is in force, and that is due whatever the main
        // table's age.
        QTest::newRow("wider table from the seed is always due") << Scenario {.mainAge = 2 * hour,
            .configAge = hour,
            .requests = {"/wider"},
            .rewritten = {"rates-wider.json"},
            .wider = Source::Fetched};
        // An age of minus one hour is what a clock set back leaves behind. If that counted as
        // fresh, the table would stay in use until the clock caught up.
        QTest::newRow("main table fetched in the future is due") << Scenario {.mainAge = -hour,
            .widerAge = 2 * hour,
            .configAge = hour,
            .requests = {"/primary"},
            .rewritten = {"rates.json"},
            .main = Source::Fetched};
        // Five ways for the main feed to fail, all with the same outcome: file and table stay, and
        // the error names the date of the table still in use.
        for (const auto& [name, answer] : std::vector<std::pair<const char*, Answer>> {
                 {"main answers 503", unavailable},
                 {"main stalls", Answer::stalled(primaryBody)},
                 {"main is not JSON", Answer::ok("{\"base\":")},
                 {"main is not USD-based", Answer::ok(R"({"base":"EUR","date":"x","rates":{"USD":1}})")},
                 {"main is too large", Answer::ok(QByteArray(RateService::maxFeedBodyBytes + 1, ' '))},
             }) {
            QTest::newRow(name) << Scenario {.mainAge = 25 * hour,
                .widerAge = 2 * hour,
                .configAge = hour,
                .answers = {{"/primary", answer}},
                .requests = {"/primary"},
                .lastError = failedOnNov20};
        }
        // The feeds succeed or fail separately. The main table is stored although the wider one
        // failed, and the error already quotes its new date.
        QTest::newRow("main fetched, due wider fails: the new main date") << Scenario {.mainAge = 25 * hour,
            .widerAge = 25 * hour,
            .configAge = hour,
            .answers = {{"/wider", unavailable}},
            .requests = {"/primary", "/wider"},
            .rewritten = {"rates.json"},
            .main = Source::Fetched,
            .lastError = "Couldn't update rates. Using rates as of Dec 2, 2026."};
        QTest::newRow("both fail: everything stays") << Scenario {.mainAge = 25 * hour,
            .widerAge = 25 * hour,
            .configAge = hour,
            .answers = {{"/primary", unavailable}, {"/wider", unavailable}},
            .requests = {"/primary", "/wider"},
            .lastError = failedOnNov20};
        // The signature comes from a newly generated key, so it doesn't match the public key the
        // service was given. The payload names the mirror feeds, so requests to /primary and
        // /wider show that it was ignored. No error is reported, because both feeds arrived.
        QTest::newRow("configuration with a wrong signature: built-in feeds, its cache kept")
            << Scenario {.mainAge = 25 * hour,
                   .widerAge = 25 * hour,
                   .configAge = 3 * day,
                   .answers = {{configPath, Answer::ok(bytes(RatesSigner::generate().document(mirrorPayload)))}},
                   .requests = {configPath, "/primary", "/wider"},
                   .rewritten = {"rates-wider.json", "rates.json"},
                   .main = Source::Fetched,
                   .wider = Source::Fetched};
        QTest::newRow("configuration too large: built-in feeds, its cache kept") << Scenario {.mainAge = 25 * hour,
            .widerAge = 25 * hour,
            .configAge = 3 * day,
            .answers = {{configPath, Answer::ok(QByteArray(RateService::maxConfigBodyBytes + 1, ' '))}},
            .requests = {configPath, "/primary", "/wider"},
            .rewritten = {"rates-wider.json", "rates.json"},
            .main = Source::Fetched,
            .wider = Source::Fetched};
        // The new addresses are used in the same refresh that downloaded them. /primary2 sends the
        // currency-api form and still ends up in rates.json, since the slot and not the form picks
        // the file.
        QTest::newRow("accepted configuration names other feeds; each file follows its slot")
            << Scenario {.mainAge = 25 * hour,
                   .widerAge = 25 * hour,
                   .configAge = 3 * day,
                   .answers = {{configPath, Answer::ok(bytes(m_signer->document(mirrorPayload)))}},
                   .requests = {configPath, "/primary2", "/wider2"},
                   .rewritten = {"rates-config.json", "rates-wider.json", "rates.json"},
                   .main = Source::Mirror,
                   .wider = Source::Mirror};
        // The opposite of the rule for tables: a negative age here means the file isn't downloaded
        // again.
        QTest::newRow("configuration dated in the future counts as fresh") << Scenario {.mainAge = 25 * hour,
            .widerAge = 25 * hour,
            .configAge = -2 * day,
            .requests = {"/primary", "/wider"},
            .rewritten = {"rates-wider.json", "rates.json"},
            .main = Source::Fetched,
            .wider = Source::Fetched};
        // Force passes over the age check, so a configuration dated ahead can still be replaced.
        QTest::newRow("forced: the configuration dated in the future is downloaded") << Scenario {.mainAge = 25 * hour,
            .widerAge = 25 * hour,
            .configAge = -2 * day,
            .force = Force::Yes,
            .requests = {configPath, "/primary", "/wider"},
            .rewritten = {"rates-config.json", "rates-wider.json", "rates.json"},
            .main = Source::Fetched,
            .wider = Source::Fetched};
        QTest::newRow("forced: fresh tables are fetched all the same") << Scenario {.mainAge = 2 * hour,
            .widerAge = 2 * hour,
            .configAge = hour,
            .force = Force::Yes,
            .requests = {configPath, "/primary", "/wider"},
            .rewritten = {"rates-config.json", "rates-wider.json", "rates.json"},
            .main = Source::Fetched,
            .wider = Source::Fetched};
        // The wider table is fetched and stored, but there is no main table to merge it into, so
        // the service has no current table. With no main date to quote, the message speaks of an
        // earlier day.
        QTest::newRow("no main table at all and only the wider feed answers")
            << Scenario {.answers = {{"/primary", unavailable}},
                   .requests = {configPath, "/primary", "/wider"},
                   .rewritten = {"rates-config.json", "rates-wider.json"},
                   .main = Source::None,
                   .wider = Source::Fetched,
                   .lastError = "Couldn't update rates. Using rates as of an earlier day.",
                   .seeds = false};
        // With nowhere to keep it, the configuration isn't even asked for, and the built-in feeds
        // serve.
        QTest::newRow("no data folder: no configuration, nothing cached, feeds fetched")
            << Scenario {.requests = {"/primary", "/wider"},
                   .main = Source::Fetched,
                   .wider = Source::Fetched,
                   .hasDataFolder = false};
    }

    void refreshFetchesWhatIsDue()
    {
        QFETCH(Scenario, scenario);
        if (scenario.mainAge)
            writeCache(CachedRates::Slot::Main, cachedMain(*scenario.mainAge));
        if (scenario.widerAge)
            writeCache(CachedRates::Slot::Wider, cachedWider(*scenario.widerAge));
        if (scenario.configAge)
            writeConfig(m_signer->document(usualPayload), *scenario.configAge);
        for (auto it = scenario.answers.begin(); it != scenario.answers.end(); ++it)
            m_server->answer(it.key(), it.value());
        RateService::Dependencies made = dependencies(scenario.seeds);
        // A stalling server is given up on sooner than the usual answers need, so that its row doesn't sit out seconds.
        if (std::any_of(
                scenario.answers.begin(), scenario.answers.end(), [](const Answer& answer) { return answer.stalls; }))
            made.requestTimeout = 300ms;
        // Only the service loses its folder. The snapshots still look at the usual one, which has
        // to stay empty.
        if (!scenario.hasDataFolder)
            made.dataDirectory.clear();

        RateService service(RateService::Mode::Online, std::move(made));
        // Kept to judge later whether a change signal was called for.
        const std::optional<CurrencyRates> before = service.current();
        const auto files = snapshot();
        QSignalSpy currentChanges(&service, &RateService::currentChanged);
        QSignalSpy refreshingChanges(&service, &RateService::isRefreshingChanged);
        QVERIFY(refreshAndWait(service, scenario.force));

        QCOMPARE(requestOrder(), scenario.requests);
        QStringList rewritten {};
        const auto after = snapshot();
        for (auto it = after.begin(); it != after.end(); ++it) {
            // A file missing from the first snapshot is compared with an empty pair, so a new file
            // counts as rewritten.
            if (files.value(it.key()) != it.value())
                rewritten.append(it.key());
        }
        rewritten.sort();
        QCOMPARE(rewritten, scenario.rewritten);

        std::optional<CurrencyRates> main = expectedTable(scenario.main, CachedRates::Slot::Main, scenario);
        // The wider table only adds to a main one, so without a main table nothing is expected,
        // whatever the wider slot holds.
        std::optional<CurrencyRates> expected = main
            ? std::optional(main->merging(expectedTable(scenario.wider, CachedRates::Slot::Wider, scenario)))
            : std::nullopt;
        QVERIFY(service.current() == expected);
        // One signal for the whole refresh even when both feeds arrived, and none when the table
        // stayed the same.
        QCOMPARE(currentChanges.size(), expected == before ? 0 : 1);
        QCOMPARE(service.lastError().value_or(QString()), scenario.lastError);
        QVERIFY(!service.isRefreshing());
        // Two signals, on and off. A refresh with nothing to ask for doesn't turn it on at all.
        QCOMPARE(refreshingChanges.size(), scenario.requests.isEmpty() ? 0 : 2);
        // refresh() works quietly; a notice is for refreshNow().
        QCOMPARE(service.notice(), std::nullopt);
    }

    void startsFromVerifiedCachesOrWhatIsBuiltIn()
    {
        // The mirror payload differs from the built-in configuration, so the check below shows
        // which one was loaded.
        writeConfig(m_signer->document(mirrorPayload), hour);
        writeCache(CachedRates::Slot::Wider, cachedWider(hour));
        {
            RateService service(RateService::Mode::Offline, dependencies(false));
            QCOMPARE(service.config(),
                RatesConfig::verified(m_signer->document(mirrorPayload), m_signer->publicKeyBase64()));
            // A wider table alone is no table to evaluate with.
            QCOMPARE(service.current(), std::nullopt);
        }
        writeCache(CachedRates::Slot::Main, cachedMain(hour));
        // Now signed with another key: the cached copy is verified on loading, and the built-in
        // configuration takes its place.
        writeConfig(RatesSigner::generate().document(mirrorPayload), hour);
        RateService service(RateService::Mode::Offline, dependencies());
        QCOMPARE(service.config(), builtInConfig());
        QVERIFY(service.current() == cachedMain(hour).merging(cachedWider(hour)));
        QVERIFY(!service.isRefreshing());
        QCOMPARE(service.lastError(), std::nullopt);
    }

    void lastErrorLastsUntilEveryDueFeedArrives()
    {
        // At 25 hours only the main table is due, so one failing feed decides the outcome of each
        // refresh here.
        writeCache(CachedRates::Slot::Main, cachedMain(25 * hour));
        writeCache(CachedRates::Slot::Wider, cachedWider(2 * hour));
        writeConfig(m_signer->document(usualPayload), hour);
        m_server->answer("/primary", Answer::withStatus(503));
        RateService service(RateService::Mode::Online, dependencies());
        QSignalSpy errorChanges(&service, &RateService::lastErrorChanged);
        QVERIFY(refreshAndWait(service, Force::No));
        QVERIFY(service.lastError());
        QVERIFY(refreshAndWait(service, Force::No));
        // The second failure has the same text as the first, so it sends no signal.
        QCOMPARE(errorChanges.size(), 1);

        m_server->answer("/primary", Answer::ok(primaryBody));
        QVERIFY(refreshAndWait(service, Force::No));
        QCOMPARE(service.lastError(), std::nullopt);
        QCOMPARE(errorChanges.size(), 2);
        // A failed table stays due, so the next refresh asks again at once. The wider feed is left
        // alone throughout.
        QCOMPARE(m_server->paths(), (QList<QByteArray> {"/primary", "/primary", "/primary"}));
    }

    void requestedRefreshShowsProgressThenSuccessForFourSeconds()
    {
        RateService service(RateService::Mode::Online, dependencies());
        QSignalSpy noticeChanges(&service, &RateService::noticeChanged);
        const RateService::Notice updating {"Updating currency rates…", true};
        const RateService::Notice updated {"Currency rates updated: rates as of Dec 2, 2026.", true};

        // Holding the answers keeps the refresh half done for as long as the checks need.
        m_server->hold();
        bool firstDone = false;
        service.refreshNow([&] { firstDone = true; });
        // The notice is up as soon as refreshNow returns, before any event is processed.
        QCOMPARE(service.notice(), updating);
        QVERIFY(service.isRefreshing());
        QVERIFY(waitUntil([&] { return m_server->requests().size() == 1; }, 5000));

        // Another request while this one runs shows nothing and starts nothing.
        bool overlapDone = false;
        service.refreshNow([&] { overlapDone = true; });
        // The callback of a call that starts nothing has already run by the time refreshNow
        // returns.
        QVERIFY(overlapDone);
        service.refresh(Force::Yes);
        QCOMPARE(noticeChanges.size(), 1);

        // This also ends the holding, so the feed requests that follow the configuration are
        // answered as they come.
        m_server->release();
        QVERIFY(waitUntil([&] { return firstDone; }, 10000));
        QCOMPARE(m_server->paths(), (QList<QByteArray> {configPath, "/primary", "/wider"}));
        QCOMPARE(service.notice(), updated);
        // The progress notice asked for no timer; it stays until the result replaces it.
        QCOMPARE(m_timers.size(), size_t(1));
        QCOMPARE(m_timers[0].delay, 4000ms);

        // A second request within those seconds: the first timer no longer clears anything.
        m_server->hold();
        bool secondDone = false;
        service.refreshNow([&] { secondDone = true; });
        QCOMPARE(service.notice(), updating);
        fireTimer(0);
        QCOMPARE(service.notice(), updating);
        m_server->release();
        QVERIFY(waitUntil([&] { return secondDone; }, 10000));
        QCOMPARE(service.notice(), updated);
        // The notice now reads the same as the one timer 0 was set for, so comparing texts
        // wouldn't be enough to tell that the timer is out of date.
        fireTimer(0);
        QCOMPARE(service.notice(), updated);
        QCOMPARE(m_timers.size(), size_t(2));
        // The timer set for the notice on show does clear it.
        fireTimer(1);
        QCOMPARE(service.notice(), std::nullopt);
    }

    void requestedRefreshThatFailsShowsWhyForSixSeconds()
    {
        // Two hours is fresh for both tables. That the feeds are asked at all shows that
        // refreshNow forces the refresh.
        writeCache(CachedRates::Slot::Main, cachedMain(2 * hour));
        writeCache(CachedRates::Slot::Wider, cachedWider(2 * hour));
        m_server->answer("/wider", Answer::withStatus(503));
        RateService service(RateService::Mode::Online, dependencies());
        QVERIFY(refreshNowAndWait(service));
        // The main table arrived, so the date is the new one.
        const QString text = "Couldn't update rates. Using rates as of Dec 2, 2026.";
        QCOMPARE(service.notice(), (RateService::Notice {text, false}));
        QCOMPARE(service.lastError(), text);
        QCOMPARE(m_timers.size(), size_t(1));
        QCOMPARE(m_timers[0].delay, 6000ms);
        fireTimer(0);
        QCOMPARE(service.notice(), std::nullopt);
        // The timer takes away the notice but not the error, which stays until a refresh succeeds.
        QCOMPARE(service.lastError(), text);
    }

    void offlineServiceNeverAsks()
    {
        writeCache(CachedRates::Slot::Main, cachedMain(25 * hour));
        RateService service(RateService::Mode::Offline, dependencies());
        QSignalSpy noticeChanges(&service, &RateService::noticeChanged);
        // The callback comes offline as well, even for a forced refresh of a table that is due, so
        // a caller isn't left waiting.
        QVERIFY(refreshAndWait(service, Force::Yes));
        QVERIFY(refreshNowAndWait(service));
        QCOMPARE(noticeChanges.size(), 2);
        QCOMPARE(
            service.notice(), (RateService::Notice {"Couldn't update rates. Using rates as of Nov 20, 2026.", false}));
        QCOMPARE(m_timers.at(0).delay, 6000ms);
        // Refusing to ask counts as a failure in the notice but isn't recorded as an error.
        QCOMPARE(service.lastError(), std::nullopt);
        QVERIFY(sendMarkerRequest(*m_client, QUrl("https://maker.test/marker")));
        QCOMPARE(m_server->paths(), QList<QByteArray> {"/marker"});

        QCOMPARE(RateService::modeFor(LaunchFlags({"numbrook", "-uitesting"})), RateService::Mode::Offline);
        QCOMPARE(RateService::modeFor(LaunchFlags({"numbrook"})), RateService::Mode::Online);
    }

    // The feed's date is outside text: it reaches the notice exactly as written, for a plain-text label to show.
    void feedDateReachesTheNoticeAsWritten()
    {
        const QByteArray date = "<img src=x> & co";
        m_server->answer("/primary", Answer::ok(R"({"base":"USD","date":")" + date + R"(","rates":{"EUR":0.5}})"));
        RateService service(RateService::Mode::Online, dependencies());
        QVERIFY(refreshNowAndWait(service));
        // The text can't be read as a date, so it stands as it came and not in the Dec 2, 2026
        // form.
        QCOMPARE(service.notice()->text, "Currency rates updated: rates as of " + QString::fromUtf8(date) + ".");
    }

    void serviceGoneMidRefreshIsNoHarm()
    {
        m_server->hold();
        auto service = std::make_unique<RateService>(RateService::Mode::Online, dependencies());
        bool done = false;
        service->refresh(Force::Yes, [&] { done = true; });
        // Makes sure the request is open at the server, so that the service is destroyed in the
        // middle of a refresh.
        QVERIFY(waitUntil([&] { return !m_server->requests().isEmpty(); }, 5000));
        service.reset();
        m_server->release();
        // The held answer went out first; by the time a later request is answered it has arrived.
        QVERIFY(sendMarkerRequest(*m_client, QUrl("https://maker.test/marker")));
        // The callback went with the service, so the answer that came afterwards must not set
        // this.
        QVERIFY(!done);
    }

    // What a person sees: after a refresh, `numbrook calculate` with the same data folder uses the fetched rate.
    void calculateCommandUsesTheFetchedRates()
    {
        RateService service(RateService::Mode::Online, dependencies());
        QVERIFY(refreshAndWait(service, Force::No));
        QCOMPARE(service.lastError(), std::nullopt);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both variables point into the temporary home, so the program reads the files just
        // written and not those of the person running the test.
        environment.insert("HOME", m_home->path());
        environment.insert("XDG_DATA_HOME", QDir(m_home->path()).filePath("data"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(NUMBROOK_BINARY, {"calculate", "100 USD to EUR"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        // 100 × 0.5 from the main feed. The wider feed's 0.6 would print 60.00, so this also shows
        // that the main table wins where both have a code.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("50.00 EUR\n"));
        QCOMPARE(process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRateService)
#include "TestRateService.moc"
