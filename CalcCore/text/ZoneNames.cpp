#include "CalcCore/text/ZoneNames.h"

#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <array>
#include <memory>

#include <unicode/strenum.h>
#include <unicode/timezone.h>

namespace {

// A zone word that names a season (the standard or the daylight time of a region) is that one offset all year:
// "3pm EDT" is 19:00 UTC in December too. The database's fixed zones count their sign the other way round (UTC-4
// is "Etc/GMT+4"). Words of regions without daylight saving, and the "pt" and "et" that name a region's time,
// keep the region.
constexpr std::array<ZoneNames::Entry, 27> abbreviationTable {{
    {"utc", "UTC"},
    {"gmt", "UTC"},
    {"ist", "Asia/Kolkata"},
    {"pst", "Etc/GMT+8"},
    {"pdt", "Etc/GMT+7"},
    {"pt", "America/Los_Angeles"},
    {"est", "Etc/GMT+5"},
    {"edt", "Etc/GMT+4"},
    {"et", "America/New_York"},
    {"cst", "Etc/GMT+6"},
    {"cdt", "Etc/GMT+5"},
    {"mst", "Etc/GMT+7"},
    {"mdt", "Etc/GMT+6"},
    {"bst", "Etc/GMT-1"},
    {"cet", "Etc/GMT-1"},
    {"cest", "Etc/GMT-2"},
    {"eet", "Etc/GMT-2"},
    {"eest", "Etc/GMT-3"},
    {"jst", "Asia/Tokyo"},
    {"kst", "Asia/Seoul"},
    {"sgt", "Asia/Singapore"},
    {"hkt", "Asia/Hong_Kong"},
    {"aest", "Etc/GMT-10"},
    {"aedt", "Etc/GMT-11"},
    {"nzst", "Etc/GMT-12"},
    {"nzdt", "Etc/GMT-13"},
    {"pkt", "Asia/Karachi"},
}};

constexpr std::array<ZoneNames::Entry, 34> aliasTable {{
    {"india", "Asia/Kolkata"},
    {"delhi", "Asia/Kolkata"},
    {"new delhi", "Asia/Kolkata"},
    {"mumbai", "Asia/Kolkata"},
    {"bangalore", "Asia/Kolkata"},
    {"bengaluru", "Asia/Kolkata"},
    {"chennai", "Asia/Kolkata"},
    {"hyderabad", "Asia/Kolkata"},
    {"pune", "Asia/Kolkata"},
    {"kolkata", "Asia/Kolkata"},
    {"san francisco", "America/Los_Angeles"},
    {"sf", "America/Los_Angeles"},
    {"seattle", "America/Los_Angeles"},
    {"california", "America/Los_Angeles"},
    {"nyc", "America/New_York"},
    {"boston", "America/New_York"},
    {"washington", "America/New_York"},
    {"miami", "America/New_York"},
    {"austin", "America/Chicago"},
    {"dallas", "America/Chicago"},
    {"uk", "Europe/London"},
    {"england", "Europe/London"},
    {"beijing", "Asia/Shanghai"},
    {"china", "Asia/Shanghai"},
    {"japan", "Asia/Tokyo"},
    {"germany", "Europe/Berlin"},
    {"france", "Europe/Paris"},
    {"uae", "Asia/Dubai"},
    {"abu dhabi", "Asia/Dubai"},
    {"saudi", "Asia/Riyadh"},
    {"pakistan", "Asia/Karachi"},
    {"bangladesh", "Asia/Dhaka"},
    {"nepal", "Asia/Kathmandu"},
    {"sri lanka", "Asia/Colombo"},
}};

// The last non-empty part between "/" characters; empty when there is none.
std::string_view lastPart(std::string_view identifier)
{
    size_t end = identifier.size();
    while (end > 0) {
        size_t slash = identifier.rfind('/', end - 1);
        size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        if (start < end)
            return identifier.substr(start, end - start);
        if (slash == std::string_view::npos)
            break;
        end = slash;
    }
    return {};
}

std::string withSpaces(std::string_view text)
{
    std::string result(text);
    std::replace(result.begin(), result.end(), '_', ' ');
    return result;
}

// Identifiers of places: an area of the world, then a place ("Asia/Tokyo", "America/Argentina/Buenos_Aires"),
// current names and older spellings alike (both "Asia/Kolkata" and "Asia/Calcutta"). The database's other names
// are links kept for old systems, named after countries, abbreviations and regions ("Brazil/Acre", "US/Pacific",
// "GB", "Etc/Zulu"), whose last parts are everyday and unit words ("acre", "pacific", "central") and no place.
bool namesPlace(std::string_view identifier)
{
    static constexpr std::array<std::string_view, 10> areas {
        "Africa", "America", "Antarctica", "Arctic", "Asia", "Atlantic", "Australia", "Europe", "Indian", "Pacific"};
    size_t slash = identifier.find('/');
    if (slash == std::string_view::npos)
        return false;
    return std::find(areas.begin(), areas.end(), identifier.substr(0, slash)) != areas.end();
}

// The fixed zone "Etc/GMT+4" is four hours behind UTC: its label is "UTC-4". None for any other identifier.
std::optional<std::string> fixedOffsetLabel(std::string_view identifier)
{
    constexpr std::string_view prefix = "Etc/GMT";
    if (!identifier.starts_with(prefix) || identifier.size() < prefix.size() + 2)
        return std::nullopt;
    char sign = identifier[prefix.size()];
    std::string_view hours = identifier.substr(prefix.size() + 1);
    if ((sign != '+' && sign != '-') || hours.find_first_not_of("0123456789") != std::string_view::npos
        || hours.find_first_not_of('0') == std::string_view::npos)
        return std::nullopt;
    return std::string("UTC") + (sign == '+' ? '-' : '+') + std::string(hours);
}

} // namespace

std::span<const ZoneNames::Entry> ZoneNames::abbreviations()
{
    return abbreviationTable;
}

const std::unordered_map<std::string, std::string>& ZoneNames::index()
{
    static const std::unordered_map<std::string, std::string> built = [] {
        std::unordered_map<std::string, std::string> words;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::StringEnumeration> zones(icu::TimeZone::createEnumeration(status));
        // Later entries replace earlier ones, so a city shared by two identifiers goes to the one listed last.
        while (U_SUCCESS(status) && zones) {
            int32_t length = 0;
            const char* zone = zones->next(&length, status);
            if (!zone || U_FAILURE(status))
                break;
            std::string identifier(zone, size_t(length));
            if (!namesPlace(identifier))
                continue;
            words[TextUtil::lower(identifier)] = identifier;
            words[TextUtil::lower(withSpaces(lastPart(identifier)))] = identifier;
        }
        for (const Entry& alias : aliasTable)
            words[std::string(alias.word)] = alias.identifier;
        for (const Entry& abbreviation : abbreviationTable)
            words[std::string(abbreviation.word)] = abbreviation.identifier;
        return words;
    }();
    return built;
}

std::span<const ZoneNames::Entry> ZoneNames::aliases()
{
    return aliasTable;
}

std::optional<std::string> ZoneNames::identifier(std::string_view text)
{
    std::string word = TextUtil::lower(TextUtil::trim(text));
    if (word.empty())
        return std::nullopt;
    const auto& words = index();
    auto found = words.find(word);
    if (found == words.end())
        return std::nullopt;
    return found->second;
}

std::string ZoneNames::label(std::string_view identifier)
{
    if (identifier == "UTC")
        return "UTC";
    if (auto offset = fixedOffsetLabel(identifier))
        return *offset;
    std::string_view city = lastPart(identifier);
    return city.empty() ? std::string(identifier) : withSpaces(city);
}
