#pragma once

#include "CalcCore/CurrencyRates.h"

#include <QString>

#include <optional>

// The rate tables as they lie on disk: "rates.json" and "rates-wider.json" directly in the data folder, in the
// cache form, with the built-in seeds standing in for a table that is missing or unreadable.
class CachedRates {
public:
    enum class Slot { Main, Wider };

    static QString fileName(Slot slot);
    // The slot's cached table; nothing when the file is missing, too large or not a table.
    static std::optional<CurrencyRates> read(const QString& directory, Slot slot);
    // What a start without network has: each slot's cache or else its seed, the main table's rates winning over
    // the wider one's. Nothing without a main table, even when a wider one exists.
    static std::optional<CurrencyRates> load(const QString& directory);
};
