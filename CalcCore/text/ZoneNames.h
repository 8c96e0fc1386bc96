#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

// Place, city and zone words ("Tokyo", "new york", "IST") to time-zone identifiers, and identifiers back to short
// labels. Built-in abbreviations beat built-in aliases, which beat the time-zone database's identifiers of places
// and their cities.
class ZoneNames {
public:
    struct Entry {
        std::string_view word; // lower case
        std::string_view identifier;
    };

    static std::span<const Entry> abbreviations();
    // Place names the database spells otherwise or not at all ("india", "sf", "uk").
    static std::span<const Entry> aliases();

    // The zone of a word in any letter case, horizontal white space around it left out; none for an empty or
    // unknown one.
    static std::optional<std::string> identifier(std::string_view text);
    // "New York" for "America/New_York", "UTC" for "UTC", "UTC-4" for the fixed zone "Etc/GMT+4".
    static std::string label(std::string_view identifier);

private:
    static const std::unordered_map<std::string, std::string>& index();
};
