#include "store/CachedRates.h"

#include <QDir>
#include <QFile>

QString CachedRates::fileName(Slot slot)
{
    return slot == Slot::Main ? QStringLiteral("rates.json") : QStringLiteral("rates-wider.json");
}

std::optional<CurrencyRates> CachedRates::read(const QString& directory, Slot slot)
{
    if (directory.isEmpty())
        return std::nullopt;
    QFile file(QDir(directory).filePath(fileName(slot)));
    // A cache holds one feed's table, so anything larger than a feed is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(CurrencyRates::maxFeedBytes))
        return std::nullopt;
    QByteArray bytes = file.read(qint64(CurrencyRates::maxFeedBytes) + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > qsizetype(CurrencyRates::maxFeedBytes))
        return std::nullopt;
    try {
        return CurrencyRates::fromCacheJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CurrencyRates> CachedRates::load(const QString& directory)
{
    std::optional<CurrencyRates> main = read(directory, Slot::Main);
    if (!main)
        main = CurrencyRates::seed();
    std::optional<CurrencyRates> wider = read(directory, Slot::Wider);
    if (!wider)
        wider = CurrencyRates::widerSeed();
    if (!main)
        return std::nullopt;
    return main->merging(wider);
}
