#include "CalcCore/text/ZoneNames.h"

#include "CalcCore/engine/MathJSEngine.h"
#include "CalcCore/text/TextUtil.h"
#include "tests/core/TempBundle.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unicode/strenum.h>
#include <unicode/ucurr.h>

namespace {

// Answers every call with the names of the shipped math.js's units and their aliases, each also with every prefix it
// takes, one a line: the library lists them itself, so a newer version's words are walked too.
const char* const unitListingBridge = R"JS(
var calc = {
    evaluate: function () {
        var names = [];
        var units = math.Unit.UNITS;
        Object.keys(units).forEach(function (name) {
            Object.keys(units[name].prefixes || { '': null }).forEach(function (prefix) {
                names.push(prefix + name);
            });
        });
        return JSON.stringify({ ok: { kind: 'text', value: names.join('\n') } });
    },
    assign: function () { return '{}'; },
    remove: function () {},
    reset: function () {},
    refs: function () { return '[]'; },
    setRates: function () {},
    setClock: function () {}
};
)JS";

std::vector<std::string> unitWords()
{
    TempBundle folder;
    folder.copyRealLibraries().write("bridge.js", unitListingBridge);
    MathJSEngine engine(folder.bundle());
    EngineResult listed = engine.evaluate("");
    const auto* value = listed.as<EngineValue>();
    const auto* text = value ? value->as<EngineValue::Text>() : nullptr;
    if (!text)
        return {};
    std::vector<std::string> words;
    for (std::string_view line : TextUtil::lines(text->text))
        words.emplace_back(line);
    return words;
}

std::vector<std::string> currencyCodes()
{
    std::vector<std::string> codes;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UEnumeration, decltype(&uenum_close)> all(ucurr_openISOCurrencies(UCURR_ALL, &status), uenum_close);
    while (U_SUCCESS(status) && all) {
        int32_t length = 0;
        const char* code = uenum_next(all.get(), &length, &status);
        if (!code)
            break;
        codes.emplace_back(code, size_t(length));
    }
    return codes;
}

} // namespace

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
        {"EST", "Etc/GMT+5"}, // a season's word is its offset all year
        {"edt", "Etc/GMT+4"},
        {"ET", "America/New_York"}, // a region's time follows its seasons
        {"AEDT", "Etc/GMT-11"},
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
        {"acre", nullptr}, // the city of the legacy "Brazil/Acre"
        {"Brazil/Acre", nullptr},
        {"pacific", nullptr},
        {"US/Pacific", nullptr},
        {"Cuba", nullptr},
        {"Etc/UTC", nullptr},
        {"Kyiv", "Europe/Kyiv"}, // current spellings of places stay, beside the older ones
        {"Asia/Calcutta", "Asia/Calcutta"},
        {"Buenos Aires", "America/Buenos_Aires"},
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
        {"Etc/GMT+4", "UTC-4"}, // four hours behind
        {"Etc/GMT-13", "UTC+13"},
        {"Etc/GMT", "GMT"},
        {"Etc/GMT-0", "GMT-0"},
        {"Etc/GMT+x", "GMT+x"},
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

// A unit or currency word after "to" or "in" is a conversion for the evaluator, unless it is also a zone word: then
// "1 hectare to acre" asks for a time zone. Only the built-in tables may make such a word a zone on purpose.
TEST(ZoneNames, NoUnitOrCurrencyWordIsAZoneByAccident)
{
    std::set<std::string> onPurpose;
    for (const auto& entry : ZoneNames::abbreviations())
        onPurpose.emplace(entry.word);
    for (const auto& entry : ZoneNames::aliases())
        onPurpose.emplace(entry.word);

    std::vector<std::string> words = unitWords();
    ASSERT_GT(words.size(), 1000u) << "the unit list could not be read";
    for (const char* expected : {"acre", "hectare", "mi", "kPa"})
        EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
    std::vector<std::string> codes = currencyCodes();
    ASSERT_GT(codes.size(), 100u);
    words.insert(words.end(), codes.begin(), codes.end());

    std::set<std::string> zoneWords;
    for (const std::string& word : words) {
        if (ZoneNames::identifier(word) && !onPurpose.contains(TextUtil::lower(word)))
            zoneWords.insert(word);
    }
    EXPECT_TRUE(zoneWords.empty()) << testing::PrintToString(zoneWords);
}
