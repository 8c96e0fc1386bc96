#include "CalcCore/format/ResultFormatter.h"

#include "CalcCore/format/DecimalText.h"
#include "CalcCore/text/TextUtil.h"
#include "CalcCore/text/ZoneNames.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

constexpr const char* withTimeSkeleton = "EEEdMMMjmm";
constexpr const char* withoutTimeSkeleton = "EEEdMMMyyyy";
// Unlocalised forms of the copied text; "XXX" writes "Z" for a zero offset, as RFC 3339 allows.
constexpr const char* internetDateTimePattern = "uuuu-MM-dd'T'HH:mm:ssXXX";
constexpr const char* fullDatePattern = "uuuu-MM-dd";
// Formatters for fraction-digit counts above this are built per call rather than kept: such counts come from
// unusual currency texts and would only fill the cache.
constexpr int maxCachedFractionDigits = 64;
// Zone identifiers come from the evaluator; this bounds what a stream of odd ones can make the cache hold.
constexpr size_t maxCachedZones = 1024;

} // namespace

struct ResultFormatter::Cache {
    Cache(const std::string& localeName, const std::string& timeZoneName, Grouping grouping)
        : locale(localeName.c_str())
        , timeZoneName(timeZoneName)
        , grouping(grouping)
    {
    }

    icu::DecimalFormat* numberFormat(Notation notation, int maximumFractionDigits, int minimumFractionDigits,
        std::unique_ptr<icu::DecimalFormat>& uncached)
    {
        bool cacheable = maximumFractionDigits <= maxCachedFractionDigits;
        auto& kept = notation == Notation::Exponent ? exponentNumbers : numbers;
        if (cacheable) {
            auto found = kept.find({maximumFractionDigits, minimumFractionDigits});
            if (found != kept.end())
                return found->second.get();
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> created(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
        auto* decimal = dynamic_cast<icu::DecimalFormat*>(created.get());
        if (U_FAILURE(status) || !decimal)
            return nullptr;
        std::unique_ptr<icu::DecimalFormat> format(decimal);
        created.release();

        format->setGroupingUsed(true);
        switch (grouping) {
        case Grouping::System:
            break;
        case Grouping::Thousands:
            format->setGroupingSize(3);
            format->setSecondaryGroupingSize(3);
            break;
        case Grouping::Lakh:
            format->setGroupingSize(3);
            format->setSecondaryGroupingSize(2);
            break;
        case Grouping::None:
            format->setGroupingUsed(false);
            break;
        }
        format->setMinimumFractionDigits(0);
        format->setMaximumFractionDigits(maximumFractionDigits);
        format->setMinimumFractionDigits(minimumFractionDigits);
        format->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
        if (notation == Notation::Exponent) {
            // One digit before the point and the exponent written as the evaluator writes it ("e+30"), so a
            // rounded mantissa keeps the number's magnitude in sight.
            format->setScientificNotation(true);
            format->setExponentSignAlwaysShown(true);
            format->setMinimumExponentDigits(1);
            format->setMinimumIntegerDigits(1);
            format->setMaximumIntegerDigits(1);
            icu::DecimalFormatSymbols symbols(*format->getDecimalFormatSymbols());
            symbols.setSymbol(icu::DecimalFormatSymbols::kExponentialSymbol, icu::UnicodeString(u"e"));
            format->setDecimalFormatSymbols(symbols);
        }

        if (!cacheable) {
            uncached = std::move(format);
            return uncached.get();
        }
        auto* result = format.get();
        kept.emplace(std::pair {maximumFractionDigits, minimumFractionDigits}, std::move(format));
        return result;
    }

    icu::SimpleDateFormat* displayDateFormat(bool hasTime)
    {
        auto& slot = hasTime ? withTime : withoutTime;
        if (slot)
            return slot.get();
        UErrorCode status = U_ZERO_ERROR;
        if (!patterns)
            patterns.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status) || !patterns)
            return nullptr;
        icu::UnicodeString pattern = patterns->getBestPattern(hasTime ? withTimeSkeleton : withoutTimeSkeleton, status);
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return nullptr;
        slot = std::move(format);
        return slot.get();
    }

    icu::SimpleDateFormat* plainDateFormat(bool hasTime)
    {
        auto& slot = hasTime ? internetDateTime : fullDate;
        if (slot)
            return slot.get();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale posix("en_US_POSIX");
        auto format = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString(hasTime ? internetDateTimePattern : fullDatePattern), posix, status);
        // ISO 8601 counts every date in the Gregorian calendar, also before its adoption in 1582.
        auto calendar = std::make_unique<icu::GregorianCalendar>(posix, status);
        calendar->setGregorianChange(U_DATE_MIN, status);
        if (U_FAILURE(status))
            return nullptr;
        format->adoptCalendar(calendar.release());
        slot = std::move(format);
        return slot.get();
    }

    // The value's own zone when the database knows it, else the formatter's zone.
    const icu::TimeZone& zone(const std::optional<std::string>& identifier)
    {
        if (identifier) {
            if (const icu::TimeZone* known = knownZone(*identifier))
                return *known;
        }
        if (!fallbackZone)
            fallbackZone.reset(icu::TimeZone::createTimeZone(TextUtil::toUnicode(timeZoneName)));
        return *fallbackZone;
    }

    const icu::TimeZone* knownZone(const std::string& identifier)
    {
        auto found = zones.find(identifier);
        if (found != zones.end())
            return found->second.get();
        std::unique_ptr<icu::TimeZone> created(icu::TimeZone::createTimeZone(TextUtil::toUnicode(identifier)));
        if (*created == icu::TimeZone::getUnknown())
            created.reset();
        const icu::TimeZone* result = created.get();
        if (zones.size() < maxCachedZones)
            zones.emplace(identifier, std::move(created));
        else if (result)
            uncachedZone = std::move(created);
        return result;
    }

    std::mutex mutex;
    icu::Locale locale;
    std::string timeZoneName;
    Grouping grouping;
    std::map<std::pair<int, int>, std::unique_ptr<icu::DecimalFormat>> numbers;
    std::map<std::pair<int, int>, std::unique_ptr<icu::DecimalFormat>> exponentNumbers;
    std::unique_ptr<icu::DateTimePatternGenerator> patterns;
    std::unique_ptr<icu::SimpleDateFormat> withTime;
    std::unique_ptr<icu::SimpleDateFormat> withoutTime;
    std::unique_ptr<icu::SimpleDateFormat> internetDateTime;
    std::unique_ptr<icu::SimpleDateFormat> fullDate;
    std::unique_ptr<icu::TimeZone> fallbackZone;
    std::unordered_map<std::string, std::unique_ptr<icu::TimeZone>> zones; // null for unknown identifiers
    std::unique_ptr<icu::TimeZone> uncachedZone;
};

std::string_view ResultFormatter::rawValue(Grouping grouping)
{
    switch (grouping) {
    case Grouping::System:
        return "system";
    case Grouping::Thousands:
        return "thousands";
    case Grouping::Lakh:
        return "lakh";
    case Grouping::None:
        return "none";
    }
    return "system";
}

std::optional<ResultFormatter::Grouping> ResultFormatter::groupingFromRawValue(std::string_view raw)
{
    for (Grouping grouping : allGroupings) {
        if (rawValue(grouping) == raw)
            return grouping;
    }
    return std::nullopt;
}

ResultFormatter::ResultFormatter(
    std::string locale, std::string timeZone, Grouping grouping, std::optional<int> decimals)
    : m_locale(std::move(locale))
    , m_timeZone(std::move(timeZone))
    , m_grouping(grouping)
    , m_decimals(decimals ? std::optional<int>(std::max(0, *decimals)) : std::nullopt)
    , m_cache(std::make_shared<Cache>(m_locale, m_timeZone, grouping))
{
}

std::string ResultFormatter::format(const EngineValue& value) const
{
    if (auto* number = value.as<EngineValue::Number>())
        return formatNumber(number->text, m_decimals.value_or(automaticNumberDecimals), 0);
    if (auto* quantity = value.as<EngineValue::Quantity>()) {
        std::string amount;
        if (quantity->currency) {
            int digits = fractionDigits(quantity->value);
            amount = formatNumber(quantity->value, digits, digits);
        } else {
            amount = formatNumber(quantity->value, m_decimals.value_or(automaticQuantityDecimals), 0);
        }
        return amount + " " + quantity->unit;
    }
    if (auto* date = value.as<EngineValue::Date>())
        return formatDate(*date);
    return value.as<EngineValue::Text>()->text;
}

std::string ResultFormatter::formatResult(const LineResult& result) const
{
    if (auto* value = result.as<EngineValue>())
        return format(*value);
    if (auto* error = result.as<LineResult::Error>())
        return error->message;
    return {};
}

std::string ResultFormatter::plain(const EngineValue& value) const
{
    if (auto* number = value.as<EngineValue::Number>())
        return plainNumber(number->text);
    if (auto* quantity = value.as<EngineValue::Quantity>())
        return plainNumber(quantity->value) + " " + quantity->unit;
    if (auto* date = value.as<EngineValue::Date>()) {
        std::lock_guard lock(m_cache->mutex);
        icu::SimpleDateFormat* format = m_cache->plainDateFormat(date->hasTime);
        if (!format)
            return {};
        format->setTimeZone(m_cache->zone(date->zone));
        icu::UnicodeString out;
        format->format(secondsSince1970(date->instant) * 1000.0, out);
        return TextUtil::toUtf8(out);
    }
    return value.as<EngineValue::Text>()->text;
}

std::string ResultFormatter::plainNumber(std::string_view text)
{
    return DecimalText::withSignificantDigits(text, plainSignificantDigits);
}

std::string ResultFormatter::formatNumber(
    std::string_view text, int maximumFractionDigits, int minimumFractionDigits) const
{
    Notation notation = Notation::Plain;
    if (DecimalText::isExponentForm(text))
        notation = Notation::Exponent;
    else if (!DecimalText::isPlain(text))
        return std::string(text);
    std::lock_guard lock(m_cache->mutex);
    std::unique_ptr<icu::DecimalFormat> uncached;
    icu::DecimalFormat* format
        = m_cache->numberFormat(notation, maximumFractionDigits, minimumFractionDigits, uncached);
    if (!format)
        return std::string(text);
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    format->format(icu::StringPiece(text.data(), int32_t(text.size())), out, nullptr, status);
    if (U_FAILURE(status) || out.isEmpty())
        return std::string(text);
    return TextUtil::toUtf8(out);
}

std::string ResultFormatter::formatDate(const EngineValue::Date& date) const
{
    std::string text;
    {
        std::lock_guard lock(m_cache->mutex);
        icu::SimpleDateFormat* format = m_cache->displayDateFormat(date.hasTime);
        if (!format)
            return {};
        format->setTimeZone(m_cache->zone(date.zone));
        icu::UnicodeString out;
        format->format(secondsSince1970(date.instant) * 1000.0, out);
        text = TextUtil::toUtf8(out);
    }
    // The label follows the identifier the value carries, even when the database did not know it.
    if (date.hasTime && date.zone)
        text += " " + ZoneNames::label(*date.zone);
    return text;
}

int ResultFormatter::fractionDigits(std::string_view text)
{
    // An exponent form counts the digits of its mantissa.
    text = text.substr(0, text.find_first_of("eE"));
    size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : int(text.size() - point - 1);
}
