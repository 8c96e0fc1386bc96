#include "store/CachedRates.h"

#include "store/PrivateFiles.h"

#include <QDir>
#include <QFile>

namespace {

bool writeWhole(const QString& directory, const QString& name, const QByteArray& bytes)
{
    // Rates and their sources say something about the person's money: nobody else on the machine reads them.
    return CachedRates::ensureDirectory(directory) && PrivateFiles::write(QDir(directory).filePath(name), bytes);
}

} // namespace

std::optional<QByteArray> CachedRates::readCapped(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

QString CachedRates::fileName(Slot slot)
{
    return slot == Slot::Main ? QStringLiteral("rates.json") : QStringLiteral("rates-wider.json");
}

QString CachedRates::configFileName()
{
    return QStringLiteral("rates-config.json");
}

std::optional<CurrencyRates> CachedRates::read(const QString& directory, Slot slot)
{
    if (directory.isEmpty())
        return std::nullopt;
    // A cache holds one feed's table, so anything larger than a feed is not ours.
    auto bytes = readCapped(QDir(directory).filePath(fileName(slot)), qint64(CurrencyRates::maxFeedBytes));
    if (!bytes)
        return std::nullopt;
    try {
        return CurrencyRates::fromCacheJson(std::string_view(bytes->constData(), size_t(bytes->size())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CurrencyRates> CachedRates::readOrSeed(const QString& directory, Slot slot, const ResourceBundle& seeds)
{
    auto seed = [&] { return slot == Slot::Main ? CurrencyRates::seed(seeds) : CurrencyRates::widerSeed(seeds); };
    std::optional<CurrencyRates> cached = read(directory, slot);
    if (!cached)
        return seed();
    // A rate of zero or below would leave its currency unpriced; the seed's rate is the better guess.
    if (cached->hasUnusableRates())
        return cached->replacingUnusableRates(seed());
    return cached;
}

std::optional<CurrencyRates> CachedRates::load(const QString& directory)
{
    std::optional<CurrencyRates> main = readOrSeed(directory, Slot::Main);
    if (!main)
        return std::nullopt;
    return main->merging(readOrSeed(directory, Slot::Wider));
}

bool CachedRates::ensureDirectory(const QString& directory)
{
    return !directory.isEmpty() && PrivateFiles::makeFolder(directory);
}

bool CachedRates::write(const QString& directory, Slot slot, const CurrencyRates& rates)
{
    return writeWhole(directory, fileName(slot), QByteArray::fromStdString(rates.toCacheJson()));
}

bool CachedRates::writeConfig(const QString& directory, const QByteArray& document)
{
    return writeWhole(directory, configFileName(), document);
}
