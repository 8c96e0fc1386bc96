// Apart from the rest of CachedRates, so that `numbrook calculate`, which reads rates but never the configuration,
// links no verification and starts without loading its library.
#include "store/CachedRates.h"

#include <QDir>

std::optional<RatesConfig> CachedRates::readConfig(const QString& directory, std::string_view publicKey)
{
    if (directory.isEmpty())
        return std::nullopt;
    // One byte past the limit is enough for verification to refuse the file for its size.
    auto bytes = readCapped(QDir(directory).filePath(configFileName()), qint64(RatesConfig::maxDocumentBytes) + 1);
    if (!bytes)
        return std::nullopt;
    return RatesConfig::verified(std::string_view(bytes->constData(), size_t(bytes->size())), publicKey);
}
