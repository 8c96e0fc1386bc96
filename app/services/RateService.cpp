/*
 * Keeps the currency tables current, from disk at the start and over the network afterwards.
 * refresh() settles the configuration first, then fetches each feed that is due; the replies meet
 * in one shared Round, and apply() puts them in force together when the last has arrived. A failed
 * step passes on an empty optional, so the table or configuration already held stays in use.
 * refreshNow() is a forced refresh wrapped in notices, whose timers are told apart by
 * m_noticeGeneration.
 */
#include "services/RateService.h"

#include "services/HttpClient.h"
#include "store/LaunchFlags.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// Translated where shown: these are made before any translation is loaded.
constexpr const char* updatingText = QT_TRANSLATE_NOOP("RateService", "Updating currency rates…");
constexpr const char* successText = QT_TRANSLATE_NOOP("RateService", "Currency rates updated: rates as of %1.");
constexpr const char* failureText = QT_TRANSLATE_NOOP("RateService", "Couldn't update rates. Using rates as of %1.");
constexpr const char* noDateText = QT_TRANSLATE_NOOP("RateService", "an earlier day");

// The view borrows the bytes of `body`, which must stay alive and unchanged while the view is
// read.
std::string_view bytesOf(const QByteArray& body)
{
    return std::string_view(body.constData(), size_t(body.size()));
}

} // namespace

// What the two fetches of one refresh bring; applied only when both are in.
struct RateService::Round {
    bool mainDue = false;
    bool widerDue = false;
    // Replies still awaited; set just before the fetches start and counted down by each of them.
    int pending = 0;
    // Stays empty when the feed was not due as well as when it failed; only the due flag tells the
    // two apart.
    std::optional<CurrencyRates> main;
    std::optional<CurrencyRates> wider;
};

RateService::Mode RateService::modeFor(const LaunchFlags& flags)
{
    return flags.isUITesting() ? Mode::Offline : Mode::Online;
}

RateService::RateService(Mode mode, Dependencies dependencies, QObject* parent)
    : RateSource(parent)
    , m_mode(mode)
    , m_dependencies(std::move(dependencies))
    , m_config(m_dependencies.builtInConfig)
{
    const QString& directory = m_dependencies.dataDirectory;
    // Without a cached document that passes the key, the built-in configuration set above stays in
    // force.
    if (auto cached = CachedRates::readConfig(directory, m_dependencies.publicKey))
        m_config = std::move(*cached);
    m_primary = CachedRates::readOrSeed(directory, Slot::Main, *m_dependencies.seeds);
    m_wider = CachedRates::readOrSeed(directory, Slot::Wider, *m_dependencies.seeds);
    // The main table is the base of the merge, so a wider table alone leaves current() unset.
    if (m_primary)
        setCurrent(m_primary->merging(m_wider));
}

void RateService::refresh(Force force, std::function<void()> done)
{
    // Callers may pass no callback, and calling an empty std::function would throw.
    auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    // A caller who comes while a refresh runs gets `done` at once, not when that refresh ends.
    if (m_mode == Mode::Offline || isRefreshing()) {
        finish();
        return;
    }
    // One reading of the clock judges both tables.
    Instant now = m_dependencies.now();
    auto round = std::make_shared<Round>();
    round->mainDue = force == Force::Yes || !m_primary || m_primary->isStale(now);
    round->widerDue = force == Force::Yes || !m_wider || m_wider->isStale(now);
    if (!round->mainDue && !round->widerDue) {
        finish();
        return;
    }
    // Set before the configuration step, which may call back at once; apply() clears it at the end
    // of the round.
    setRefreshing(true);

    // An empty result only means that there is no new document: the feeds are fetched all the
    // same, from the configuration in force.
    refreshConfig(force, [this, round, finish](std::optional<RatesConfig> config) {
        // A newly accepted document replaces the one in force whatever its date.
        if (config)
            m_config = std::move(*config);
        // The full count must stand before the first fetch, or a reply given at once would end the
        // round early. With both feeds due it is 2: the first reply leaves 1 and returns, the
        // second reaches 0 and applies. It is at least 1 here, as a round with nothing due has
        // already returned.
        round->pending = int(round->mainDue) + int(round->widerDue);
        auto arrived = [this, round, finish] {
            if (--round->pending > 0)
                return;
            apply(*round);
            finish();
        };
        if (round->mainDue) {
            fetchFeed(Slot::Main, m_config, [round, arrived](std::optional<CurrencyRates> table) {
                round->main = std::move(table);
                arrived();
            });
        }
        if (round->widerDue) {
            fetchFeed(Slot::Wider, m_config, [round, arrived](std::optional<CurrencyRates> table) {
                round->wider = std::move(table);
                arrived();
            });
        }
    });
}

void RateService::apply(const Round& round)
{
    if (round.main)
        m_primary = round.main;
    if (round.wider)
        m_wider = round.wider;
    // A feed that was not due cannot be missed: with only the wider one due, an empty `main` is no
    // error.
    bool missed = (round.mainDue && !round.main) || (round.widerDue && !round.wider);
    // Names the main table as it now stands, which is the new one when only the wider feed failed.
    setLastError(missed ? std::optional<QString>(tr(failureText).arg(dateText(m_primary))) : std::nullopt);
    // Merges the members just updated, so a fresh wider table joins the main one already held.
    if (round.main || round.wider)
        setCurrent(m_primary ? std::optional<CurrencyRates>(m_primary->merging(m_wider)) : std::nullopt);
    // Comes last, so whoever hears that the refresh is over finds the error and the rates settled,
    // and `done`, called after it, can start another.
    setRefreshing(false);
}

void RateService::refreshConfig(Force force, std::function<void(std::optional<RatesConfig>)> done)
{
    const QString& directory = m_dependencies.dataDirectory;
    if (!CachedRates::ensureDirectory(directory)) {
        done(std::nullopt);
        return;
    }
    if (force == Force::No) {
        // Judged by the file's time, so a failed or refused download leaves the old time and is tried again at
        // the next refresh; a time in the future counts as fresh.
        QDateTime modified = QFileInfo(QDir(directory).filePath(CachedRates::configFileName())).lastModified();
        // The time is invalid when there is no such file, and then the document is fetched
        // whatever its age would be.
        if (modified.isValid()) {
            double age = secondsSince1970(m_dependencies.now()) - double(modified.toMSecsSinceEpoch()) / 1000;
            if (age < configFreshForSeconds) {
                done(std::nullopt);
                return;
            }
        }
    }
    HttpRequest request {m_dependencies.configURL, m_dependencies.requestTimeout, maxConfigBodyBytes,
        HttpRequest::Cache::IgnoreLocal, {}};
    m_dependencies.http->get(request, this, [this, done = std::move(done)](HttpResponse response) {
        if (!response.isOK()) {
            done(std::nullopt);
            return;
        }
        // The bytes are stored as received and only after verification, because the next start
        // verifies the file again.
        auto config = RatesConfig::verified(bytesOf(response.body), m_dependencies.publicKey);
        if (config)
            CachedRates::writeConfig(m_dependencies.dataDirectory, response.body);
        done(std::move(config));
    });
}

void RateService::fetchFeed(
    Slot slot, const RatesConfig& config, std::function<void(std::optional<CurrencyRates>)> done)
{
    const RatesConfig::Feed& feed = slot == Slot::Wider ? config.wider : config.primary;
    HttpRequest request {toQUrl(feed.url), m_dependencies.requestTimeout, maxFeedBodyBytes,
        HttpRequest::Cache::ProtocolDefault, {{"Accept", "application/json"}}};
    // The format is copied into the callback, since `feed` refers into the configuration, which
    // may be replaced or gone when the reply comes.
    m_dependencies.http->get(
        request, this, [this, slot, format = feed.format, done = std::move(done)](HttpResponse response) {
            if (!response.isOK()) {
                done(std::nullopt);
                return;
            }
            std::optional<CurrencyRates> table;
            // A body that cannot be decoded ends like a failed request: nothing is written and the
            // round counts a miss.
            try {
                Instant now = m_dependencies.now();
                table = format == RatesConfig::Format::currencyAPI
                    ? CurrencyRates::fromCurrencyAPI(bytesOf(response.body), now)
                    : CurrencyRates::fromFrankfurter(bytesOf(response.body), now);
            } catch (const RatesDecodingError&) {
                done(std::nullopt);
                return;
            }
            // The file follows the slot, not the feed's format.
            CachedRates::write(m_dependencies.dataDirectory, slot, *table);
            done(std::move(table));
        });
}

void RateService::refreshNow(std::function<void()> done)
{
    if (isRefreshing()) {
        if (done)
            done();
        return;
    }
    // An older notice's timer would otherwise clear the progress notice, which has no timer of its
    // own and stays until the result replaces it.
    cancelNoticeTimer();
    setNotice(Notice {tr(updatingText), true});
    refresh(Force::Yes, [this, done = std::move(done)] {
        QString date = dateText(current());
        // Offline, refresh() comes back without touching lastError(), so the mode is tested too;
        // otherwise an empty error would read as success.
        if (m_mode == Mode::Online && !lastError())
            postNotice(tr(successText).arg(date), true, successNoticeDuration);
        else
            postNotice(tr(failureText).arg(date), false, failureNoticeDuration);
        if (done)
            done();
    });
}

QString RateService::dateText(const std::optional<CurrencyRates>& rates) const
{
    return rates ? QString::fromStdString(rates->displayDate(m_dependencies.locale)) : tr(noDateText);
}

void RateService::postNotice(const QString& text, bool ok, std::chrono::milliseconds duration)
{
    cancelNoticeTimer();
    setNotice(Notice {text, ok});
    // The timer remembers the number of its own notice. If that is 5 and another notice raises the
    // counter to 6, the first timer finds 5 against 6 and clears nothing.
    quint64 generation = m_noticeGeneration;
    m_dependencies.schedule(duration, this, [this, generation] {
        if (generation == m_noticeGeneration)
            setNotice(std::nullopt);
    });
}

QUrl RateService::toQUrl(const Url& url)
{
    // Strict mode makes a malformed address an invalid QUrl instead of quietly correcting it.
    return QUrl(QString::fromStdString(url.text()), QUrl::StrictMode);
}

void RateService::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> action)
{
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(action));
}
