/*
 * Each setter returns early when the new value equals the stored one, and otherwise stores it
 * before emitting, so a slot that reads the matching getter during the signal already gets the new
 * value.
 */
#include "store/RateSource.h"

void RateSource::setCurrent(std::optional<CurrencyRates> current)
{
    if (current == m_current)
        return;
    m_current = std::move(current);
    emit currentChanged();
}

void RateSource::setRefreshing(bool refreshing)
{
    if (refreshing == m_isRefreshing)
        return;
    m_isRefreshing = refreshing;
    emit isRefreshingChanged();
}

void RateSource::setLastError(std::optional<QString> lastError)
{
    if (lastError == m_lastError)
        return;
    m_lastError = std::move(lastError);
    emit lastErrorChanged();
}

void RateSource::setNotice(std::optional<Notice> notice)
{
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    emit noticeChanged();
}
