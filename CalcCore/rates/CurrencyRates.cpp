#include "CalcCore/rates/CurrencyRates.h"

#include "CalcCore/base/Json.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/unistr.h>

namespace {

[[noreturn]] void fail(std::string message)
{
    throw RatesDecodingError(std::move(message));
}

std::string inQuotes(std::string_view name)
{
    std::string out(1, '"');
    out.append(name).push_back('"');
    return out;
}

JsonValue parseObject(std::string_view bytes)
{
    std::string error;
    auto value = JsonValue::parse(bytes, &error);
    if (!value)
        fail(error);
    if (!value->isObject())
        fail("Expected a JSON object");
    return std::move(*value);
}

JsonValue parseFeed(std::string_view bytes)
{
    if (bytes.size() > CurrencyRates::maxFeedBytes)
        fail("The rates document is larger than " + std::to_string(CurrencyRates::maxFeedBytes) + " bytes");
    return parseObject(bytes);
}

// A required member of the given type; JSON null counts as missing.
const JsonValue& member(const JsonValue& object, std::string_view name, JsonValue::Type type)
{
    const JsonValue* value = object.findPresent(name);
    if (!value)
        fail("Missing member " + inQuotes(name));
    if (value->type() != type)
        fail("Member " + inQuotes(name) + " has the wrong type");
    return *value;
}

// Every member must be a number the exact decimal can hold; a repeated code keeps its last value.
std::map<std::string, Decimal> readRates(const JsonValue& object, std::string_view owner)
{
    std::map<std::string, Decimal> rates;
    for (const auto& [code, value] : object.members()) {
        if (!value.isNumber())
            fail("Rate " + inQuotes(code) + " in " + inQuotes(owner) + " is not a number");
        auto rate = Decimal::parse(value.text());
        if (!rate)
            fail("Rate " + inQuotes(code) + " in " + inQuotes(owner) + " is out of range");
        rates.insert_or_assign(code, *rate);
    }
    return rates;
}

const std::set<std::string, std::less<>>& knownCodes()
{
    static const std::set<std::string, std::less<>> codes = [] {
        std::set<std::string, std::less<>> set;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration* all = ucurr_openISOCurrencies(UCURR_ALL, &status);
        while (U_SUCCESS(status)) {
            int32_t length = 0;
            const char* code = uenum_next(all, &length, &status);
            if (!code)
                break;
            set.emplace(code, size_t(length));
        }
        uenum_close(all);
        for (std::string_view code : CurrencyRates::cryptoCodes)
            set.emplace(code);
        return set;
    }();
    return codes;
}

std::string upperCased(const std::string& text)
{
    return TextUtil::toUtf8(TextUtil::toUnicode(text).toUpper(icu::Locale::getRoot()));
}

// Seconds since 2001-01-01T00:00:00Z as the shortest text that reads back to the same double.
std::string cacheSeconds(Instant instant)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, secondsSince1970(instant) - secondsFrom1970To2001);
    return std::string(buffer, result.ptr);
}

} // namespace

CurrencyRates CurrencyRates::fromFrankfurter(std::string_view bytes, std::optional<Instant> fetchedAt)
{
    JsonValue document = parseFeed(bytes);
    const std::string& base = member(document, "base", JsonValue::Type::String).text();
    const std::string& date = member(document, "date", JsonValue::Type::String).text();
    auto perUSD = readRates(member(document, "rates", JsonValue::Type::Object), "rates");
    if (base != "USD" || perUSD.empty())
        fail("Expected USD-based rates");
    perUSD.insert_or_assign("USD", Decimal::fromInteger(1));
    return CurrencyRates {date, std::move(perUSD), fetchedAt};
}

CurrencyRates CurrencyRates::fromCurrencyAPI(std::string_view bytes, std::optional<Instant> fetchedAt)
{
    JsonValue document = parseFeed(bytes);
    const std::string& date = member(document, "date", JsonValue::Type::String).text();
    auto given = readRates(member(document, "usd", JsonValue::Type::Object), "usd");
    std::map<std::string, Decimal> perUSD;
    for (auto& [code, rate] : given) {
        if (rate.sign() <= 0)
            continue;
        std::string upper = upperCased(code);
        if (isKnownCode(upper))
            perUSD.insert_or_assign(std::move(upper), rate);
    }
    if (perUSD.empty())
        fail("No usable rates");
    perUSD.insert_or_assign("USD", Decimal::fromInteger(1));
    return CurrencyRates {date, std::move(perUSD), fetchedAt};
}

std::optional<CurrencyRates> CurrencyRates::seed(const ResourceBundle& bundle)
{
    auto bytes = bundle.read("rates-seed", "json");
    if (!bytes)
        return std::nullopt;
    try {
        return fromFrankfurter(*bytes).merging(widerSeed(bundle));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CurrencyRates> CurrencyRates::widerSeed(const ResourceBundle& bundle)
{
    auto bytes = bundle.read("rates-wider-seed", "json");
    if (!bytes)
        return std::nullopt;
    try {
        return fromCurrencyAPI(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool CurrencyRates::isKnownCode(std::string_view upperCaseCode)
{
    return knownCodes().contains(upperCaseCode);
}

bool CurrencyRates::isWellFormedCode(std::string_view code)
{
    auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
    return code.size() >= 3 && code.size() <= 8 && isCapital(code[0])
        && std::all_of(code.begin() + 1, code.end(), [&](char c) { return isCapital(c) || (c >= '0' && c <= '9'); });
}

CurrencyRates CurrencyRates::merging(const std::optional<CurrencyRates>& other) const
{
    CurrencyRates merged = *this;
    if (other)
        merged.perUSD.insert(other->perUSD.begin(), other->perUSD.end()); // keeps codes already present
    return merged;
}

bool CurrencyRates::hasUnusableRates() const
{
    return std::any_of(perUSD.begin(), perUSD.end(), [](const auto& entry) { return entry.second.sign() <= 0; });
}

CurrencyRates CurrencyRates::replacingUnusableRates(const std::optional<CurrencyRates>& fallback) const
{
    auto usableFallback = [&](const std::string& code) -> const Decimal* {
        if (!fallback)
            return nullptr;
        auto found = fallback->perUSD.find(code);
        return found != fallback->perUSD.end() && found->second.sign() > 0 ? &found->second : nullptr;
    };
    CurrencyRates usable = *this;
    for (auto entry = usable.perUSD.begin(); entry != usable.perUSD.end();) {
        if (entry->second.sign() > 0) {
            ++entry;
        } else if (const Decimal* replacement = usableFallback(entry->first)) {
            entry->second = *replacement;
            ++entry;
        } else {
            entry = usable.perUSD.erase(entry);
        }
    }
    return usable;
}

bool CurrencyRates::isStale(Instant now) const
{
    if (!fetchedAt)
        return true;
    double age = secondsSince1970(now) - secondsSince1970(*fetchedAt);
    return age >= freshForSeconds || age < 0;
}

std::string CurrencyRates::displayDate(const icu::Locale& locale) const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    icu::SimpleDateFormat parser(u"yyyy-MM-dd", icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return date;
    parser.setTimeZone(*utc);
    parser.setLenient(false);
    icu::UnicodeString text = TextUtil::toUnicode(date);
    icu::ParsePosition position(0);
    UDate day = parser.parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
        return date;

    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    if (!formatter)
        return date;
    formatter->setTimeZone(*utc);
    icu::UnicodeString shown;
    return TextUtil::toUtf8(formatter->format(day, shown));
}

std::string CurrencyRates::toCacheJson() const
{
    JsonValue rates(JsonValue::Members {});
    for (const auto& [code, rate] : perUSD)
        rates.set(code, JsonValue::number(rate.toString()));
    JsonValue document(JsonValue::Members {{"date", date}, {"perUSD", std::move(rates)}});
    // An infinite instant has no JSON form; such a table reads back as never fetched, which is stale all the same.
    if (fetchedAt && std::isfinite(secondsSince1970(*fetchedAt)))
        document.set("fetchedAt", JsonValue::number(cacheSeconds(*fetchedAt)));
    return document.dump();
}

CurrencyRates CurrencyRates::fromCacheJson(std::string_view bytes)
{
    JsonValue document = parseObject(bytes);
    CurrencyRates rates;
    rates.date = member(document, "date", JsonValue::Type::String).text();
    const JsonValue& cached = member(document, "perUSD", JsonValue::Type::Object);
    // Counted before anything is read: each code would cost the evaluator a unit at every start.
    if (cached.members().size() > maxCachedRates)
        fail("The table holds more than " + std::to_string(maxCachedRates) + " rates");
    rates.perUSD = readRates(cached, "perUSD");
    std::erase_if(rates.perUSD, [](const auto& entry) { return !isWellFormedCode(entry.first); });
    if (const JsonValue* fetched = document.findPresent("fetchedAt")) {
        if (!fetched->isNumber())
            fail("Member \"fetchedAt\" has the wrong type");
        const std::string& text = fetched->text();
        double seconds = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size())
            fail("Member \"fetchedAt\" is out of range");
        rates.fetchedAt = instantFromSecondsSince1970(seconds + secondsFrom1970To2001);
    }
    return rates;
}
