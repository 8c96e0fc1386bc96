#pragma once

#include "CalcCore/base/ResourceBundle.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "CalcCore/rates/RatesConfig.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// The rate caches as they lie directly in the data folder: "rates.json" and "rates-wider.json" (the two tables in
// the cache form) and "rates-config.json" (the signed configuration, byte for byte as downloaded). The built-in
// seeds stand in for a table that is missing or unreadable. Files are replaced whole, readable by their owner only.
class CachedRates {
public:
    enum class Slot { Main, Wider };

    static QString fileName(Slot slot);
    static QString configFileName();

    // The slot's cached table; nothing when the file is missing, too large or not a table.
    static std::optional<CurrencyRates> read(const QString& directory, Slot slot);
    // The slot's cached table, else its seed from `seeds`. A cached rate of zero or below takes the seed's rate for
    // its code.
    static std::optional<CurrencyRates> readOrSeed(
        const QString& directory, Slot slot, const ResourceBundle& seeds = ResourceBundle::engine());
    // What a start without network has: each slot's cache or else its seed, the main table's rates winning over
    // the wider one's. Nothing without a main table, even when a wider one exists.
    static std::optional<CurrencyRates> load(const QString& directory);

    // The cached configuration, verified against `publicKey` at every read; nothing when it is missing, too
    // large or refused.
    static std::optional<RatesConfig> readConfig(const QString& directory, std::string_view publicKey);

    // Creates the folder when it is missing; false when there is none to be had.
    static bool ensureDirectory(const QString& directory);
    // Each replaces its file in one step, so a reader sees the old file or the new one, never a torn one.
    static bool write(const QString& directory, Slot slot, const CurrencyRates& rates);
    static bool writeConfig(const QString& directory, const QByteArray& document);

private:
    // The whole file when it is no larger than `maxBytes`.
    static std::optional<QByteArray> readCapped(const QString& path, qint64 maxBytes);
};
