#include "CalcCore/text/ZoneNames.h"

#include <gtest/gtest.h>

TEST(ZoneNames, ResolvesPlaceAndZoneWords)
{
    struct Case {
        const char* text;
        const char* identifier; // null: none
    };
    const Case cases[] = {
        {" Tokyo\t", "Asia/Tokyo"},
        {"NEW YORK", "America/New_York"},
        {"new york", "America/New_York"},
        {"ASIA/KOLKATA", "Asia/Kolkata"},
        {"\xC2\xA0London\xE2\x80\x83", "Europe/London"}, // no-break and em spaces are trimmed
        {"IST", "Asia/Kolkata"}, // the database has its own IST; the built-in abbreviation wins
        {"gmt", "UTC"},
        {"EST", "America/New_York"},
        {"sri lanka", "Asia/Colombo"},
        {"sri  lanka", nullptr}, // inner spaces are not collapsed
        {"San Francisco", "America/Los_Angeles"},
        {"Indianapolis", "America/Indianapolis"}, // of two identifiers sharing a city, the one listed later
        {"utc", "UTC"},
        {"", nullptr},
        {" \t\xC2\xA0", nullptr},
        {"\nTokyo", nullptr}, // line breaks are not trimmed
        {"mi", nullptr},
        {"INR", nullptr},
        {"GB", nullptr}, // legacy capital-only identifiers name no place
        {"CAT", nullptr},
        {"\xff\xfe", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto identifier = ZoneNames::identifier(c.text);
        if (c.identifier) {
            ASSERT_TRUE(identifier);
            EXPECT_EQ(*identifier, c.identifier);
        } else {
            EXPECT_FALSE(identifier) << *identifier;
        }
    }
}

TEST(ZoneNames, LabelsIdentifiersByTheirCity)
{
    const std::pair<const char*, const char*> cases[] = {
        {"America/Los_Angeles", "Los Angeles"},
        {"America/Argentina/Buenos_Aires", "Buenos Aires"},
        {"UTC", "UTC"},
        {"Europe/London/", "London"},
        {"GMT", "GMT"},
        {"///", "///"},
        {"", ""},
    };
    for (const auto& [identifier, label] : cases) {
        SCOPED_TRACE(identifier);
        EXPECT_EQ(ZoneNames::label(identifier), label);
    }
}
