#pragma once

#include "CalcCore/base/ResourceBundle.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "CalcCore/rates/RatesConfig.h"
#include "store/CachedRates.h"
#include "store/RateSource.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <unicode/locid.h>

class HttpClient;
class LaunchFlags;

// The one holder of the currency rates the notebooks are evaluated with. It starts from the caches, or the seeds
// and the built-in configuration, so currency lines work at once and offline; it fetches both feeds of the
// configuration in force when a table is a day old or when asked, and keeps the last good tables on disk.
// Lives on the GUI thread; observers hear of current(), isRefreshing(), lastError() and notice() only when they
// change.
//
// The feed's date travels into lastError() and notice() as the feed wrote it: whoever shows them shows plain text.
class RateService : public RateSource {
    Q_OBJECT
public:
    enum class Mode { Online, Offline };

    using Clock = std::function<Instant()>;
    // Runs `action` once after `delay`, unless `context` is gone by then.
    using Scheduler
        = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> action)>;

    // Everything the service reaches outside itself; the defaults are the application's.
    struct Dependencies {
        // Needed only online; must outlive the service.
        HttpClient* http = nullptr;
        // Where the caches live; empty when there is no such folder, and then nothing is cached.
        QString dataDirectory;
        Clock now = currentInstant;
        Scheduler schedule = singleShot;
        std::string publicKey = std::string(RatesConfig::publicKey);
        QUrl configURL = toQUrl(RatesConfig::remoteURL());
        RatesConfig builtInConfig = RatesConfig::builtIn();
        const ResourceBundle* seeds = &ResourceBundle::engine();
        icu::Locale locale = icu::Locale::getDefault();
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(15);
    };

    static constexpr double configFreshForSeconds = 86400;
    static constexpr std::chrono::milliseconds successNoticeDuration = std::chrono::seconds(4);
    static constexpr std::chrono::milliseconds failureNoticeDuration = std::chrono::seconds(6);
    // Real feeds are a few kilobytes.
    static constexpr qint64 maxFeedBodyBytes = qint64(CurrencyRates::maxFeedBytes);
    // One byte past the document limit still arrives, to be refused by verification for its size.
    static constexpr qint64 maxConfigBodyBytes = qint64(RatesConfig::maxDocumentBytes) + 1;

    // The application's service is offline in interface-testing runs.
    static Mode modeFor(const LaunchFlags& flags);

    // Loads the cached configuration (verified again), the cached tables or the seeds, at once.
    RateService(Mode mode, Dependencies dependencies, QObject* parent = nullptr);

    const RatesConfig& config() const { return m_config; }
    bool isOffline() const { return m_mode == Mode::Offline; }

    // Fetches the feeds that are due (both when forced), after the configuration when that is due. Does nothing
    // offline or while another refresh runs.
    void refresh(Force force, std::function<void()> done = {}) override;
    void refreshNow(std::function<void()> done = {}) override;

    static QUrl toQUrl(const Url& url);
    static void singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> action);

private:
    using Slot = CachedRates::Slot;
    struct Round;

    void refreshConfig(Force force, std::function<void(std::optional<RatesConfig>)> done);
    void fetchFeed(Slot slot, const RatesConfig& config, std::function<void(std::optional<CurrencyRates>)> done);
    void apply(const Round& round);
    // "Rates as of" the table's date, or "an earlier day" without a table.
    QString dateText(const std::optional<CurrencyRates>& rates) const;
    void postNotice(const QString& text, bool ok, std::chrono::milliseconds duration);
    void cancelNoticeTimer() { ++m_noticeGeneration; }

    Mode m_mode;
    Dependencies m_dependencies;
    // Bumped by every new notice and every cancel, so an older timer finds it changed and leaves the notice alone.
    quint64 m_noticeGeneration = 0;
    std::optional<CurrencyRates> m_primary;
    std::optional<CurrencyRates> m_wider;
    RatesConfig m_config;
};
