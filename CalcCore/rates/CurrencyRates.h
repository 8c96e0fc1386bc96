#pragma once

#include "CalcCore/base/Decimal.h"
#include "CalcCore/base/Instant.h"

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unicode/locid.h>

#include "CalcCore/base/ResourceBundle.h"

// A feed or cache document that cannot be read as a rate table.
class RatesDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exchange rates relative to the US dollar, exact decimals throughout.
struct CurrencyRates {
    // The feed's own date for the rates (normally "yyyy-MM-dd"); not validated.
    std::string date;
    // Units of each currency that one US dollar buys; tables read from feeds always hold "USD" = 1.
    std::map<std::string, Decimal> perUSD;
    // When the table was fetched over the network; absent for the built-in seeds.
    std::optional<Instant> fetchedAt;

    // The crypto-currencies priced like currencies, in the order the evaluator is told about them.
    static constexpr std::array<std::string_view, 18> cryptoCodes = {"BTC", "ETH", "USDT", "USDC", "BNB", "SOL", "XRP",
        "ADA", "DOGE", "TRX", "TON", "DOT", "LTC", "LINK", "AVAX", "XLM", "BCH", "SHIB"};

    // Feeds larger than this are refused unread; real ones are a few kilobytes.
    static constexpr size_t maxFeedBytes = 1 << 20;
    // A table younger than this counts as fresh.
    static constexpr double freshForSeconds = 86400;
    // The most rates a cached table may hold: the feeds price a few hundred codes, and every code costs the evaluator
    // a unit at each start.
    static constexpr size_t maxCachedRates = 1000;

    // The "frankfurter" feed form: {"base": "USD", "date": ..., "rates": {code: number}}. Throws RatesDecodingError.
    static CurrencyRates fromFrankfurter(std::string_view bytes, std::optional<Instant> fetchedAt = std::nullopt);
    // The "currency-api" feed form: {"date": ..., "usd": {code: number}}; keeps positive rates of known codes,
    // upper-cased. Throws RatesDecodingError.
    static CurrencyRates fromCurrencyAPI(std::string_view bytes, std::optional<Instant> fetchedAt = std::nullopt);

    // The built-in main table with the built-in wider table merged in; nothing when the main seed is unusable.
    static std::optional<CurrencyRates> seed(const ResourceBundle& bundle = ResourceBundle::engine());
    // The built-in wider table alone.
    static std::optional<CurrencyRates> widerSeed(const ResourceBundle& bundle = ResourceBundle::engine());

    // Every ISO 4217 code the locale data lists, plus the crypto codes.
    static bool isKnownCode(std::string_view upperCaseCode);
    // A code of the form the evaluator prices: a capital letter, then two to seven capital letters or digits.
    static bool isWellFormedCode(std::string_view code);

    // This table, with the codes it lacks taken from `other`; this table's date and fetch time stay.
    CurrencyRates merging(const std::optional<CurrencyRates>& other) const;
    // Whether some rate is zero or below, which prices nothing.
    bool hasUnusableRates() const;
    // This table with each rate of zero or below replaced by `fallback`'s rate for that code, or left out where the
    // fallback has no usable one.
    CurrencyRates replacingUnusableRates(const std::optional<CurrencyRates>& fallback) const;
    // No fetch time, fetched a day or more before `now`, or fetched after `now` (a clock set back).
    bool isStale(Instant now) const;
    // The feed's date in the locale's medium date style, shown as the feed's own day whatever the time zone;
    // the date text unchanged when it is not "yyyy-MM-dd".
    std::string displayDate(const icu::Locale& locale) const;

    // The compact cache form: {"date", "perUSD", "fetchedAt"} with fetchedAt in seconds since 2001-01-01 UTC,
    // left out when absent. Reading keeps only well-formed codes and refuses a table of more than maxCachedRates.
    std::string toCacheJson() const;
    static CurrencyRates fromCacheJson(std::string_view bytes);

    bool operator==(const CurrencyRates&) const = default;
};
