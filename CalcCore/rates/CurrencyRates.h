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
    static constexpr std::array<std::string_view, 18> cryptoCodes = {"BTC", "ETH", "USDT", "USDC", "BNB", "SOL",
        "XRP", "ADA", "DOGE", "TRX", "TON", "DOT", "LTC", "LINK", "AVAX", "XLM", "BCH", "SHIB"};

    // Feeds larger than this are refused unread; real ones are a few kilobytes.
    static constexpr size_t maxFeedBytes = 1 << 20;
    // A table younger than this counts as fresh.
    static constexpr double freshForSeconds = 86400;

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

    // This table, with the codes it lacks taken from `other`; this table's date and fetch time stay.
    CurrencyRates merging(const std::optional<CurrencyRates>& other) const;
    // No fetch time, fetched a day or more before `now`, or fetched after `now` (a clock set back).
    bool isStale(Instant now) const;
    // The feed's date in the locale's medium date style, shown as the feed's own day whatever the time zone;
    // the date text unchanged when it is not "yyyy-MM-dd".
    std::string displayDate(const icu::Locale& locale) const;

    // The compact cache form: {"date", "perUSD", "fetchedAt"} with fetchedAt in seconds since 2001-01-01 UTC,
    // left out when absent.
    std::string toCacheJson() const;
    static CurrencyRates fromCacheJson(std::string_view bytes);

    bool operator==(const CurrencyRates&) const = default;
};
