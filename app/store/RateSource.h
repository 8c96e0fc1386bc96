#pragma once

#include "CalcCore/rates/CurrencyRates.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The currency rates as the windows see them: the table in force, a refresh under way, the error of the last one,
// the notice of one the user asked for, and asking for one. The rate service keeps it up to date; the screen sees no
// further, so it links no network. Lives on the GUI thread; observers hear of each only when it changes.
class RateSource : public QObject {
    Q_OBJECT
public:
    enum class Force { No, Yes };

    struct Notice {
        QString text;
        // True while in progress and after success.
        bool ok = true;

        bool operator==(const Notice&) const = default;
    };

    using QObject::QObject;

    // The main table with the wider one merged under it; what evaluators are given.
    const std::optional<CurrencyRates>& current() const { return m_current; }
    bool isRefreshing() const { return m_isRefreshing; }
    // Set by a refresh that missed a due feed; cleared by one that fetched every due feed.
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The status of a refresh the user asked for.
    const std::optional<Notice>& notice() const { return m_notice; }

    // Fetches what is due (everything when forced); `done` runs when it is over, at once when there is nothing to do.
    virtual void refresh(Force force, std::function<void()> done = {}) = 0;
    // The refresh the user asked for: forced, with notices while it runs and after it.
    virtual void refreshNow(std::function<void()> done = {}) = 0;

signals:
    void currentChanged();
    void isRefreshingChanged();
    void lastErrorChanged();
    void noticeChanged();

protected:
    // Each tells the observers only when it changes something.
    void setCurrent(std::optional<CurrencyRates> current);
    void setRefreshing(bool refreshing);
    void setLastError(std::optional<QString> lastError);
    void setNotice(std::optional<Notice> notice);

private:
    std::optional<CurrencyRates> m_current;
    bool m_isRefreshing = false;
    std::optional<QString> m_lastError;
    std::optional<Notice> m_notice;
};
