#pragma once

#include "CalcCore/Decimal.h"
#include "CalcCore/Instant.h"

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class ResourceBundle;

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

    bool operator==(const CurrencyRates&) const = default;
};
