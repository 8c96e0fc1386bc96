/*
 * Checks the two ways ResultFormatter writes a value: format() for display, which follows locale,
 * grouping and decimals, and plain() for copied text, which ignores these three but still uses the
 * formatter's time zone. Most tests run a table of values and expected strings through a
 * formatter. The rest cover line results, the reuse of one instance for different digit counts,
 * and the static helpers for grouping names and fraction digits.
 */
#include "CalcCore/format/ResultFormatter.h"

#include <gtest/gtest.h>

namespace {

using Grouping = ResultFormatter::Grouping;

// 2024-03-05T05:30:00Z: 14:30 in Tokyo, 00:30 in New York.
const Instant tuesdayMorningUtc = instantFromSecondsSince1970(1709616600);
// 2024-03-05T20:00:00Z: already 6 March in Tokyo.
const Instant tuesdayEveningUtc = instantFromSecondsSince1970(1709668800);

// The narrow no-break space that the en_US patterns put before AM/PM.
#define NNBSP "\u202F"

// The value stays text, so a case can carry more digits than a double holds, or something that is
// no number at all, such as twelve.
EngineValue number(std::string text)
{
    return EngineValue::Number {std::move(text)};
}
// The currency is given apart from the unit because it changes the rounding: 83.50 INR keeps both
// decimals even when the formatter is set to 0, while 3.14159265 km is rounded to the setting.
EngineValue quantity(std::string value, std::string unit, std::optional<std::string> currency = std::nullopt)
{
    return EngineValue::Quantity {std::move(value), std::move(unit), std::move(currency)};
}
// Without a zone the value is shown in the formatter's own zone. With hasTime false just the
// calendar day is written, but the zone still decides which day that is.
EngineValue date(Instant instant, std::optional<std::string> zone, bool hasTime)
{
    return EngineValue::Date {instant, std::move(zone), hasTime};
}

struct DisplayCase {
    const char* locale;
    Grouping grouping;
    // Empty means the default limit: 10 fraction digits for a plain number and 6 for a quantity
    // with a unit. A set value is an upper limit too and adds no zeros.
    std::optional<int> decimals;
    EngineValue value;
    const char* expected;
};

} // namespace

TEST(ResultFormatter, DisplaysValues)
{
    // Halves go to the even neighbour, so at two decimals 0.125 gives 0.12 and 0.135 gives 0.14.
    // Grouping::System takes the locale's own pattern, thousands for en_US and lakh for en_IN.
    // When rounding carries the mantissa to 10, the exponent moves up: -9.996e+30 becomes
    // -10.00e+30 and is written -1e+31. Text that is no complete number, such as 1.2.3 or 1.5e,
    // comes back unchanged.
    const DisplayCase cases[] = {
        {"en_US", Grouping::Thousands, {}, number("1234567.891"), "1,234,567.891"},
        {"en_US", Grouping::Lakh, {}, number("1234567.891"), "12,34,567.891"},
        {"en_US", Grouping::None, {}, number("1234567.891"), "1234567.891"},
        {"en_US", Grouping::System, {}, number("1234567.891"), "1,234,567.891"},
        {"en_IN", Grouping::System, {}, number("1234567.891"), "12,34,567.891"},
        {"en_US", Grouping::Thousands, 2, number("1234567.891"), "1,234,567.89"},
        {"en_US", Grouping::Thousands, 2, number("0.125"), "0.12"},
        {"en_US", Grouping::Thousands, 2, number("0.135"), "0.14"},
        // 2.675 is 2.67499… as a double: only exact decimal rounding gives .68.
        {"en_US", Grouping::Thousands, 2, number("2.675"), "2.68"},
        {"en_US", Grouping::Thousands, 0, number("-1234.5"), "-1,234"},
        {"en_US", Grouping::None, {}, number("123456789012345678901.5"), "123456789012345678901.5"},
        {"en_US", Grouping::Thousands, {}, number("1.5e-7"), "1.5e-7"},
        // An exponent form keeps its magnitude: the mantissa is rounded like any number, the exponent stays.
        {"en_US", Grouping::Thousands, {}, number("2E+21"), "2e+21"},
        {"en_US", Grouping::Thousands, {}, number("1.267650600228229401496703205376e+30"), "1.2676506002e+30"},
        {"en_US", Grouping::Thousands, {},
            number("3.333333333333333333333333333333333333333333333333333333333333333e+24"), "3.3333333333e+24"},
        {"en_US", Grouping::Thousands, 2, number("-9.996e+30"), "-1e+31"},
        {"en_US", Grouping::Thousands, 2, number("1.2345e-9"), "1.23e-9"},
        {"de_DE", Grouping::Thousands, {}, number("1.5e-7"), "1,5e-7"},
        {"en_US", Grouping::Thousands, {}, quantity("1.234567891e+30", "km"), "1.234568e+30 km"},
        {"en_US", Grouping::Thousands, {}, number("1.5e"), "1.5e"},
        {"en_US", Grouping::Thousands, {}, number("0.1234567891234"), "0.1234567891"},
        {"en_US", Grouping::Thousands, {}, number("twelve"), "twelve"},
        {"en_US", Grouping::Thousands, {}, number("1.2.3"), "1.2.3"},
        {"en_US", Grouping::Thousands, 0, quantity("83.50", "INR", "INR"), "83.50 INR"},
        {"en_US", Grouping::Thousands, 4, quantity("1234.5", "USD", "USD"), "1,234.5 USD"},
        {"en_US", Grouping::Thousands, {}, quantity("100", "USD", "USD"), "100 USD"},
        {"en_US", Grouping::Thousands, {}, quantity("3.14159265", "km"), "3.141593 km"},
        {"en_US", Grouping::Thousands, 1, quantity("3.14159265", "km"), "3.1 km"},
        {"en_US", Grouping::Thousands, {}, EngineValue::Text {"Hello"}, "Hello"},
        {"de_DE", Grouping::Thousands, {}, number("1234567.891"), "1.234.567,891"},
        {"de_DE", Grouping::Lakh, {}, number("1234567.891"), "12.34.567,891"},
        {"de_DE", Grouping::None, 1, number("1234567.891"), "1234567,9"},
        {"de_DE", Grouping::System, {}, quantity("1234.50", "EUR", "EUR"), "1.234,50 EUR"},
    };
    for (const auto& c : cases) {
        ResultFormatter formatter(c.locale, "UTC", c.grouping, c.decimals);
        SCOPED_TRACE(
            std::string(c.locale) + " " + std::string(ResultFormatter::rawValue(c.grouping)) + " → " + c.expected);
        EXPECT_EQ(formatter.format(c.value), c.expected);
    }
}

TEST(ResultFormatter, DisplaysDatesInTheirZoneWithItsLabel)
{
    // The label is the last part of the zone name, with underscores turned into spaces. In
    // Etc/GMT+4 the sign is reversed by convention: the zone is four hours behind UTC, so 5:30
    // becomes 1:30 and the label reads UTC-4. A value with a time leaves out the year; one without
    // a time shows the year in en_US and de_DE alike, and no label.
    const DisplayCase cases[] = {
        {"en_US", Grouping::System, {}, date(tuesdayMorningUtc, "Asia/Tokyo", true),
            "Tue, Mar 5, 2:30" NNBSP "PM Tokyo"},
        {"en_US", Grouping::System, {}, date(tuesdayMorningUtc, "UTC", true), "Tue, Mar 5, 5:30" NNBSP "AM UTC"},
        {"en_US", Grouping::System, {}, date(tuesdayMorningUtc, "America/Port_of_Spain", true),
            "Tue, Mar 5, 1:30" NNBSP "AM Port of Spain"},
        // A season's zone word is a fixed offset, labelled as one.
        {"en_US", Grouping::System, {}, date(tuesdayMorningUtc, "Etc/GMT+4", true),
            "Tue, Mar 5, 1:30" NNBSP "AM UTC-4"},
        // No zone: the formatter's zone and no label.
        {"en_US", Grouping::System, {}, date(tuesdayMorningUtc, std::nullopt, true), "Tue, Mar 5, 12:30" NNBSP "AM"},
        // An unknown zone falls back to the formatter's zone but keeps its own label.
        {"en_US", Grouping::System, {}, date(tuesdayMorningUtc, "Mars/Olympus_Mons", true),
            "Tue, Mar 5, 12:30" NNBSP "AM Olympus Mons"},
        {"en_US", Grouping::System, {}, date(tuesdayEveningUtc, "Asia/Tokyo", false), "Wed, Mar 6, 2024"},
        {"en_US", Grouping::System, {}, date(tuesdayEveningUtc, std::nullopt, false), "Tue, Mar 5, 2024"},
        {"de_DE", Grouping::System, {}, date(tuesdayMorningUtc, "Asia/Tokyo", true), "Di., 5. März, 14:30 Tokyo"},
        {"de_DE", Grouping::System, {}, date(tuesdayMorningUtc, "Asia/Tokyo", false), "Di., 5. März 2024"},
    };
    for (const auto& c : cases) {
        ResultFormatter formatter(c.locale, "America/New_York", c.grouping, c.decimals);
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatter.format(c.value), c.expected);
    }
}

TEST(ResultFormatter, PlainFormIsUnlocalised)
{
    // A date with a time is written in ISO 8601 with the offset of its zone, Z for UTC. New York
    // is five hours behind UTC on this day, hence 00:30:00-05:00 where no zone is given. An
    // unknown zone falls back to New York here too, but leaves no label.
    const std::pair<EngineValue, const char*> cases[] = {
        {number("1234567.891000"), "1234567.891000"},
        {number("1.267650600228229401496703205376e+30"), "1.267650600228229401496703205376e+30"},
        {number("twelve"), "twelve"},
        {quantity("83.50", "INR", "INR"), "83.50 INR"},
        {quantity("3.14159265", "km"), "3.14159265 km"},
        {date(tuesdayMorningUtc, "Asia/Tokyo", true), "2024-03-05T14:30:00+09:00"},
        {date(tuesdayMorningUtc, "UTC", true), "2024-03-05T05:30:00Z"},
        {date(tuesdayMorningUtc, std::nullopt, true), "2024-03-05T00:30:00-05:00"},
        {date(tuesdayEveningUtc, "Asia/Tokyo", false), "2024-03-06"},
        {date(tuesdayEveningUtc, "Mars/Olympus_Mons", false), "2024-03-05"},
        {EngineValue::Text {"Hello"}, "Hello"},
    };
    for (const char* locale : {"en_US", "de_DE"}) {
        // Grouping and a limit of two decimals are set so that either would show if it reached
        // plain(): 1234567.891000 must keep its six decimals and gain no separators.
        ResultFormatter formatter(locale, "America/New_York", Grouping::Thousands, 2);
        for (const auto& [value, expected] : cases) {
            SCOPED_TRACE(std::string(locale) + " → " + expected);
            EXPECT_EQ(formatter.plain(value), expected);
        }
    }
}

// The evaluator's last few of 64 digits are guard digits; copied text keeps 60 significant digits, rounded half to
// even, and everything exact within them exactly as written.
TEST(ResultFormatter, PlainFormKeepsSixtySignificantDigits)
{
    const std::string nines64(64, '9');
    // With the leading 1 and these 58 zeros, the next digit is the 60th and what follows decides
    // the rounding. Ending in 25 is an exact half and stays at 2, 35 goes up to 4, and 251 is
    // above the half and gives 3.
    const std::string zeros58(58, '0');
    // Zeros before the first other digit are not significant, so 0.000 followed by 61 ones keeps
    // 60 of them. A whole number that is too long gets zeros for the dropped digits, which keeps
    // its magnitude. Nines that carry all the way leave a bare 1, and with an exponent the carry
    // moves into it: e+30 becomes e+31, and e-30 becomes e-29.
    const std::pair<EngineValue, std::string> cases[] = {
        {number("0." + nines64), "1"},
        {number("-0." + nines64), "-1"},
        {quantity("96.56063999999999999999999999999999999999999999999999999999999999", "km / h"), "96.56064 km / h"},
        {number("0." + std::string(64, '3')), "0." + std::string(60, '3')},
        {number("0." + std::string(64, '6')), "0." + std::string(59, '6') + "7"},
        {number("1." + zeros58 + "25"), "1." + zeros58 + "2"}, // a half goes to the even neighbour
        {number("1." + zeros58 + "35"), "1." + zeros58 + "4"},
        {number("1." + zeros58 + "251"), "1." + zeros58 + "3"},
        {number("0.000" + std::string(61, '1')), "0.000" + std::string(60, '1')},
        {number("123456789012345678901234567890123456789012345678901234567890123456789"),
            "123456789012345678901234567890123456789012345678901234567890000000000"},
        {number("2.824229407960347874293421578024535518477494926091224850578918087e+456573"),
            "2.82422940796034787429342157802453551847749492609122485057892e+456573"},
        {number("9." + std::string(63, '9') + "e+30"), "1e+31"},
        {number("-9." + std::string(63, '9') + "e-30"), "-1e-29"},
        {number("1606938044258990275541962092341162602522202993782792835301376"),
            "1606938044258990275541962092341162602522202993782792835301380"},
        // Within 60 digits nothing changes, trailing zeros and all.
        {number("340282366920938463463374607431768211456"), "340282366920938463463374607431768211456"},
        {number("0.3"), "0.3"},
        {number("0." + std::string(60, '3')), "0." + std::string(60, '3')},
        {number("1." + zeros58 + "0000"), "1." + zeros58 + "0000"},
        {quantity("100.50", "USD", "USD"), "100.50 USD"},
        {number("1.5e-7"), "1.5e-7"},
        {number("0"), "0"},
        {number("0.0000000000000000000000000000000000000000000000000000000000000000"),
            "0.0000000000000000000000000000000000000000000000000000000000000000"},
        {number("1.2.3" + nines64), "1.2.3" + nines64},
    };
    ResultFormatter formatter("en_US", "UTC", Grouping::Thousands, 2);
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(formatter.plain(value), expected);
    }
}

TEST(ResultFormatter, FormatsLineResults)
{
    ResultFormatter formatter("en_US", "UTC", Grouping::Thousands, std::nullopt);
    // A value goes through the same rules as format(). An error gives its bare message, without
    // the warning sign that the exports put before it, and a result that holds neither gives empty
    // text.
    EXPECT_EQ(formatter.formatResult(LineResult(number("1200"))), "1,200");
    EXPECT_EQ(formatter.formatResult(LineResult::error("Unknown name: rent")), "Unknown name: rent");
    EXPECT_EQ(formatter.formatResult(LineResult()), "");
}

TEST(ResultFormatter, OneInstanceKeepsEachFractionDigitCountApart)
{
    // Formatters are kept per instance; each count must get its own, whatever the order of use.
    ResultFormatter formatter("en_US", "UTC", Grouping::Thousands, std::nullopt);
    // The outputs have 1, 0, 10, 2, 8, 6, 1 and 0 fraction digits. Coming back to 1 and 0 at the
    // end shows that an earlier count still works after others were used.
    const std::pair<EngineValue, const char*> sequence[] = {
        {quantity("1.5", "EUR", "EUR"), "1.5 EUR"},
        {quantity("1234", "JPY", "JPY"), "1,234 JPY"},
        {number("0.1234567891234"), "0.1234567891"},
        {quantity("2.25", "USD", "USD"), "2.25 USD"},
        {quantity("0.12345678", "BTC", "BTC"), "0.12345678 BTC"},
        {quantity("3.14159265", "km"), "3.141593 km"},
        {quantity("1.5", "EUR", "EUR"), "1.5 EUR"},
        {quantity("7", "USD", "USD"), "7 USD"},
    };
    // The copy is taken before the first use and then called in turn with the original, so state
    // that one disturbed in the other would show up as a wrong digit count.
    ResultFormatter copy = formatter;
    for (const auto& [value, expected] : sequence) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(formatter.format(value), expected);
        EXPECT_EQ(copy.format(value), expected);
    }
}

TEST(ResultFormatter, GroupingRawValues)
{
    for (Grouping grouping : ResultFormatter::allGroupings)
        EXPECT_EQ(ResultFormatter::groupingFromRawValue(ResultFormatter::rawValue(grouping)), grouping);
    // The loop above would pass with any set of distinct names, so one name is pinned as text. The
    // next check shows that letter case matters.
    EXPECT_EQ(ResultFormatter::rawValue(Grouping::Lakh), "lakh");
    EXPECT_EQ(ResultFormatter::groupingFromRawValue("Lakh"), std::nullopt);
    EXPECT_EQ(ResultFormatter::groupingFromRawValue(""), std::nullopt);
}

TEST(ResultFormatter, FractionDigitsCountAfterTheFirstPoint)
{
    EXPECT_EQ(ResultFormatter::fractionDigits("83.50"), 2);
    EXPECT_EQ(ResultFormatter::fractionDigits("100"), 0);
    // What counts is the number of characters after the first point, so the second point is
    // included: 2.3 makes three.
    EXPECT_EQ(ResultFormatter::fractionDigits("1.2.3"), 3);
}
