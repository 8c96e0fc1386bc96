#include "CalcCore/text/ZoneNames.h"

#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <array>
#include <memory>

#include <unicode/strenum.h>
#include <unicode/timezone.h>

namespace {

constexpr std::array<ZoneNames::Entry, 25> abbreviationTable {{
    {"utc", "UTC"},
    {"gmt", "UTC"},
    {"ist", "Asia/Kolkata"},
    {"pst", "America/Los_Angeles"},
    {"pdt", "America/Los_Angeles"},
    {"pt", "America/Los_Angeles"},
    {"est", "America/New_York"},
    {"edt", "America/New_York"},
    {"et", "America/New_York"},
    {"cst", "America/Chicago"},
    {"cdt", "America/Chicago"},
    {"mst", "America/Denver"},
    {"mdt", "America/Denver"},
    {"bst", "Europe/London"},
    {"cet", "Europe/Paris"},
    {"cest", "Europe/Paris"},
    {"jst", "Asia/Tokyo"},
    {"kst", "Asia/Seoul"},
    {"sgt", "Asia/Singapore"},
    {"hkt", "Asia/Hong_Kong"},
    {"aest", "Australia/Sydney"},
    {"aedt", "Australia/Sydney"},
    {"nzst", "Pacific/Auckland"},
    {"nzdt", "Pacific/Auckland"},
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
    std::string_view city = lastPart(identifier);
    return city.empty() ? std::string(identifier) : withSpaces(city);
}
