#include "CalcCore/rates/CurrencyRates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <unicode/timezone.h>

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal. Going through
// text keeps expected values exact, where a double literal such as 0.9 would already be rounded.
Decimal dec(const char* text)
{
    return *Decimal::parse(text);
}

using Reader = std::function<CurrencyRates(std::string_view)>;

// Lambdas give the three readers one signature; fromFrankfurter also takes a fetch time, which is
// left at its default here. They are named objects because the refusal cases below hold references
// to them.
const Reader frankfurter = [](std::string_view bytes) { return CurrencyRates::fromFrankfurter(bytes); };
const Reader currencyAPI = [](std::string_view bytes) { return CurrencyRates::fromCurrencyAPI(bytes); };
const Reader cache = [](std::string_view bytes) { return CurrencyRates::fromCacheJson(bytes); };

// The description the reader fails with, or "(accepted)".
std::string failureOf(const Reader& read, std::string_view bytes)
{
    // Only RatesDecodingError counts as a refusal. Any other exception escapes and fails the test,
    // so a JSON library's own error type must not leak out of a reader.
    try {
        read(bytes);
        return "(accepted)";
    } catch (const RatesDecodingError& error) {
        return error.what();
    }
}

} // namespace

TEST(CurrencyRates, ReadsFrankfurterRatesAsGivenWithUSDSetToOne)
{
    Instant fetched = instantFromSecondsSince1970(1767225600.25);
    auto rates = CurrencyRates::fromFrankfurter(
        R"({"amount":1.0,"base":"USD","date":"2026-01-01","rates":{"EUR":0.86207,"inr":89.4120,"ZZZ":0,"USD":2,
            "XBT":-1,"JPY":0.1000000000000000055511151231257827}})",
        fetched);
    EXPECT_EQ(rates.date, "2026-01-01");
    EXPECT_EQ(rates.fetchedAt, fetched);
    // Codes and values pass through unfiltered: "inr" stays lower-case, and zero and negative
    // rates remain. Only USD is overwritten, from 2 to 1. The JPY digits must all survive; a
    // detour through a double printed in its shortest form would give 0.1.
    std::map<std::string, Decimal> expected {{"EUR", dec("0.86207")}, {"inr", dec("89.412")}, {"ZZZ", dec("0")},
        {"USD", dec("1")}, {"XBT", dec("-1")}, {"JPY", dec("0.1000000000000000055511151231257827")}};
    EXPECT_EQ(rates.perUSD, expected);
}

TEST(CurrencyRates, ReadsCurrencyAPIKeepingPositiveRatesOfKnownCodes)
{
    auto rates = CurrencyRates::fromCurrencyAPI(
        R"({"date":"2026-01-01","usd":{"eur":0.92,"btc":0.000011,"qqq":3,"jpy":0,"Gbp":0.75,"inr":-2,"usd":7,
            "SHIB":117647}})");
    // Here the reader does filter. "eur" and "Gbp" are raised to upper case, "qqq" goes as an
    // unknown code, "jpy" at 0 and "inr" at -2 go as not positive, and "usd" becomes 1 whatever
    // the feed says.
    std::map<std::string, Decimal> expected {{"EUR", dec("0.92")}, {"BTC", dec("0.000011")}, {"GBP", dec("0.75")},
        {"SHIB", dec("117647")}, {"USD", dec("1")}};
    EXPECT_EQ(rates.perUSD, expected);
    EXPECT_EQ(rates.date, "2026-01-01");
    EXPECT_FALSE(rates.fetchedAt);
}

TEST(CurrencyRates, KnowsISOAndCryptoCodesOnly)
{
    for (const char* code : {"USD", "EUR", "INR", "JPY", "CHF", "XAU", "BTC", "SHIB", "USDT"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(CurrencyRates::isKnownCode(code));
    }
    // Case matters, so a reader must raise a feed's code before asking. BTCX shows that beginning
    // with a known code is not enough.
    for (const char* code : {"usd", "QQQ", "", "BTCX", "DOGECOIN"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(CurrencyRates::isKnownCode(code));
    }
}

TEST(CurrencyRates, RefusesBadDocumentsWithDecodingErrors)
{
    // The JSON is complete and the padding is only spaces, so its length, just over maxFeedBytes,
    // is the one reason to refuse it.
    const std::string hugeButValid
        = R"({"base":"USD","date":"d","rates":{"EUR":1}})" + std::string(CurrencyRates::maxFeedBytes, ' ');
    struct Case {
        const char* name;
        const Reader& read;
        // A std::string rather than a C string, because the binary case holds a zero byte and
        // needs its length of 4.
        std::string bytes;
        // Empty: any description that is not one of the two rule texts.
        std::string description;
    };
    // The first three cases parse well but break a rule, so their text is fixed. The others fail
    // on form or size. A rate given as text is refused even under "qqq", a code that would have
    // been dropped anyway, and 100000 open brackets must end in an error rather than exhaust the
    // stack.
    const Case cases[] = {
        {"lower-case base", frankfurter, R"({"base":"usd","date":"d","rates":{"EUR":1}})", "Expected USD-based rates"},
        {"empty rates", frankfurter, R"({"base":"USD","date":"d","rates":{}})", "Expected USD-based rates"},
        {"nothing usable", currencyAPI, R"({"date":"d","usd":{"qqq":1,"eur":0,"gbp":-1}})", "No usable rates"},
        {"malformed", frankfurter, R"({"base":"USD",)", ""},
        {"not an object", currencyAPI, R"([1,2])", ""},
        {"missing base", frankfurter, R"({"date":"d","rates":{"EUR":1}})", ""},
        {"null date", currencyAPI, R"({"date":null,"usd":{"eur":1}})", ""},
        {"rates not an object", frankfurter, R"({"base":"USD","date":"d","rates":[1]})", ""},
        {"rate as text", frankfurter, R"({"base":"USD","date":"d","rates":{"EUR":"0.9"}})", ""},
        {"rate as text among unknown codes", currencyAPI, R"({"date":"d","usd":{"eur":1,"qqq":"x"}})", ""},
        {"rate out of range", currencyAPI, R"({"date":"d","usd":{"eur":1e999}})", ""},
        {"binary", currencyAPI, std::string("\xff\xfe\x00\x01", 4), ""},
        {"deep nesting", frankfurter, std::string(100000, '['), ""},
        {"oversized", frankfurter, hugeButValid, ""},
        {"cache without perUSD", cache, R"({"date":"d"})", ""},
        {"cache with text fetchedAt", cache, R"({"date":"d","perUSD":{},"fetchedAt":"now"})", ""},
        {"cache with huge fetchedAt", cache, R"({"date":"d","perUSD":{},"fetchedAt":1e999})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description = failureOf(c.read, c.bytes);
        // The wording of these errors is left free; what matters is that the input is refused,
        // with some text, and not for one of the two rules.
        if (c.description.empty()) {
            EXPECT_NE(description, "(accepted)");
            EXPECT_NE(description, "Expected USD-based rates");
            EXPECT_NE(description, "No usable rates");
            EXPECT_FALSE(description.empty());
        } else {
            EXPECT_EQ(description, c.description);
        }
    }
}

TEST(CurrencyRates, MergingKeepsOwnValuesDateAndFetchTime)
{
    Instant fetched = instantFromSecondsSince1970(1767225600);
    CurrencyRates main {"2026-01-02", {{"USD", dec("1")}, {"EUR", dec("0.9")}}, fetched};
    CurrencyRates wider {"2025-12-31", {{"USD", dec("1")}, {"EUR", dec("0.8")}, {"AED", dec("3.67")}}, std::nullopt};

    CurrencyRates merged = main.merging(wider);
    EXPECT_EQ(merged.date, "2026-01-02");
    EXPECT_EQ(merged.fetchedAt, fetched);
    // EUR is in both tables and keeps 0.9 from the main one; only AED, which the main table lacks,
    // comes from the wider one.
    std::map<std::string, Decimal> expected {{"USD", dec("1")}, {"EUR", dec("0.9")}, {"AED", dec("3.67")}};
    EXPECT_EQ(merged.perUSD, expected);
    EXPECT_EQ(main.merging(std::nullopt), main);
}

TEST(CurrencyRates, IsStaleFromADayOldOrFromTheFuture)
{
    const double now = 1767225600;
    struct Case {
        std::optional<double> fetchedSecondsAgo;
        bool stale;
    };
    // The limit is 86400 seconds and belongs to the stale side: 86399.999 is still fresh. A table
    // never fetched is stale, and so is one fetched at -1 seconds ago, which is one second in the
    // future.
    const Case cases[] = {
        {std::nullopt, true}, {86400, true}, {86399, false}, {86399.999, false}, {0, false}, {-1, true}, {1e9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetchedSecondsAgo ? std::to_string(*c.fetchedSecondsAgo) : "never");
        CurrencyRates rates {"d", {}, std::nullopt};
        if (c.fetchedSecondsAgo)
            rates.fetchedAt = instantFromSecondsSince1970(now - *c.fetchedSecondsAgo);
        EXPECT_EQ(rates.isStale(instantFromSecondsSince1970(now)), c.stale);
    }
}

TEST(CurrencyRates, DisplayDateShowsTheFeedsDayInEveryZone)
{
    struct Case {
        const char* date;
        const char* locale;
        const char* shown;
    };
    // Only a real calendar day in plain year-month-day form is formatted for the locale. Other
    // text, February 30, a day with a time after it and an empty date come back unchanged.
    const Case cases[] = {
        {"2025-03-07", "en_US", "Mar 7, 2025"},
        {"2025-03-07", "de_DE", "07.03.2025"},
        {"2025-12-31", "en_US", "Dec 31, 2025"},
        {"latest", "en_US", "latest"},
        {"2025-02-30", "en_US", "2025-02-30"},
        {"2025-03-07T10:00", "en_US", "2025-03-07T10:00"},
        {"", "en_US", ""},
    };
    // The default zone belongs to the whole process, so it is kept here and put back at the end.
    std::unique_ptr<icu::TimeZone> original(icu::TimeZone::createDefault());
    // The two Pacific zones lie at UTC+14 and UTC-11. Midnight UTC on March 7 is still March 6 in
    // Pago Pago, so formatting that moment in the local zone would show the wrong day.
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        // adoptDefault takes ownership of the new zone, so it must not be deleted here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.date + " " + c.locale);
            CurrencyRates rates {c.date, {}, std::nullopt};
            EXPECT_EQ(rates.displayDate(icu::Locale(c.locale)), c.shown);
        }
    }
    // setDefault copies the zone, which leaves the original to its unique_ptr. The loop uses
    // EXPECT rather than ASSERT, so a failed check cannot return before this line.
    icu::TimeZone::setDefault(*original);
}

TEST(CurrencyRates, CacheFormRoundTripsExactly)
{
    // The cache counts seconds from 2001, not 1970, so this time is written as 786297600.125. The
    // fraction is an eighth, which a double holds exactly.
    CurrencyRates rates {"2026-01-02",
        {{"USD", dec("1")}, {"EUR", dec("0.86207")}, {"SHIB", dec("117647")},
            {"BTC", dec("0.000011123456789012345678901234567890123")}},
        instantFromSecondsSince1970(secondsFrom1970To2001 + 786297600.125)};
    std::string json = rates.toCacheJson();
    EXPECT_EQ(json,
        R"({"date":"2026-01-02","perUSD":{"BTC":0.000011123456789012345678901234567890123,"EUR":0.86207,)"
        R"("SHIB":117647,"USD":1},"fetchedAt":786297600.125})");
    EXPECT_EQ(CurrencyRates::fromCacheJson(json), rates);

    // Whatever the clock gives must read back unchanged.
    rates.fetchedAt = currentInstant();
    EXPECT_EQ(CurrencyRates::fromCacheJson(rates.toCacheJson()), rates);
}

TEST(CurrencyRates, CacheFormLeavesOutAnAbsentFetchTime)
{
    CurrencyRates rates {"2026-01-02", {{"USD", dec("1")}}, std::nullopt};
    // An absent time leaves its key out instead of writing null, though the reader accepts null as
    // well. It also ignores unknown keys and key order, and takes 1.0 as equal to 1.
    EXPECT_EQ(rates.toCacheJson(), R"({"date":"2026-01-02","perUSD":{"USD":1}})");

    for (const char* json : {R"({"date":"2026-01-02","perUSD":{"USD":1}})",
             R"({"fetchedAt":null,"extra":[1],"perUSD":{"USD":1.0},"date":"2026-01-02"})"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(CurrencyRates::fromCacheJson(json), rates);
    }
}

// A cached table is read back by every start, also of the command line: only codes the evaluator can price, and
// never more than a sane count of them, reach it.
TEST(CurrencyRates, CacheFormKeepsWellFormedCodesUpToACount)
{
    CurrencyRates rates = CurrencyRates::fromCacheJson(R"({"date":"d","perUSD":{"USD":1,"EUR":0.9,"USDT":1,)"
                                                       R"("A1B2C3D4":2,"inr":83,"X":1,"EU R":1,"1AB":1,)"
                                                       R"("ABCDEFGHI":1,"ÉUR":1,"":1}})");
    // Malformed codes are dropped one by one without refusing the table. Eight characters pass and
    // nine do not; lower case, a single letter, a space, a leading digit, a non-ASCII letter and
    // an empty code are dropped too.
    std::map<std::string, Decimal> expected {
        {"USD", dec("1")}, {"EUR", dec("0.9")}, {"USDT", dec("1")}, {"A1B2C3D4", dec("2")}};
    EXPECT_EQ(rates.perUSD, expected);

    // Builds USD plus count - 1 distinct codes, so tableOf(3) holds USD, Q100001 and Q100002. Even
    // at 60000 the last is Q159999, still well formed, so the count alone decides.
    auto tableOf = [](size_t count) {
        std::string json = R"({"date":"d","perUSD":{"USD":1)";
        for (size_t i = 1; i < count; ++i)
            json += ",\"Q" + std::to_string(100000 + i) + "\":1";
        return json + "}}";
    };
    EXPECT_EQ(CurrencyRates::fromCacheJson(tableOf(CurrencyRates::maxCachedRates)).perUSD.size(),
        CurrencyRates::maxCachedRates);
    // One rate too many refuses the whole table rather than cutting it short. The expected text
    // spells out the limit, so changing maxCachedRates means changing it here.
    EXPECT_EQ(failureOf(cache, tableOf(CurrencyRates::maxCachedRates + 1)), "The table holds more than 1000 rates");
    EXPECT_EQ(failureOf(cache, tableOf(60000)), "The table holds more than 1000 rates");
}

TEST(CurrencyRates, UnusableRatesTakeTheFallbacksRate)
{
    CurrencyRates cached {"2026-01-02",
        {{"USD", dec("0")}, {"EUR", dec("0.9")}, {"INR", dec("-83")}, {"KES", dec("0")}, {"GBP", dec("0")}},
        instantFromSecondsSince1970(1767225600)};
    CurrencyRates seed {
        "2025-12-01", {{"USD", dec("1")}, {"EUR", dec("0.8")}, {"INR", dec("84")}, {"GBP", dec("0")}}, std::nullopt};
    EXPECT_TRUE(cached.hasUnusableRates());
    CurrencyRates usable = cached.replacingUnusableRates(seed);
    EXPECT_FALSE(usable.hasUnusableRates());
    EXPECT_EQ(usable.date, cached.date);
    EXPECT_EQ(usable.fetchedAt, cached.fetchedAt);
    // USD at 0 and INR at -83 take the seed's 1 and 84, while EUR keeps its own 0.9. GBP is zero
    // in both tables and KES is missing from the seed, so both are dropped.
    std::map<std::string, Decimal> expected {{"USD", dec("1")}, {"EUR", dec("0.9")}, {"INR", dec("84")}};
    EXPECT_EQ(usable.perUSD, expected);
    // Without a fallback the unusable rates are simply dropped, USD included.
    EXPECT_EQ(
        cached.replacingUnusableRates(std::nullopt).perUSD, (std::map<std::string, Decimal> {{"EUR", dec("0.9")}}));
}

TEST(CurrencyRates, BuiltInSeedsLoadWithRealisticRates)
{
    auto seed = CurrencyRates::seed();
    auto wider = CurrencyRates::widerSeed();
    ASSERT_TRUE(seed);
    ASSERT_TRUE(wider);
    EXPECT_FALSE(seed->fetchedAt);
    // A seed carries no fetch time, so it counts as stale however recent its date is.
    EXPECT_TRUE(seed->isStale(currentInstant()));
    EXPECT_EQ(seed->date, "2026-12-01");
    EXPECT_GE(seed->perUSD.size(), 150u + CurrencyRates::cryptoCodes.size());
    EXPECT_EQ(seed->perUSD.at("USD"), dec("1"));
    for (std::string_view code : CurrencyRates::cryptoCodes)
        EXPECT_TRUE(seed->perUSD.contains(std::string(code))) << code;
    for (const auto& [code, rate] : seed->perUSD)
        EXPECT_GT(rate.sign(), 0) << code;

    // Loose bounds: a typing slip in a seed (a lost digit or decimal point) lands far outside them.
    struct Bound {
        const char* code;
        const char* low;
        const char* high;
    };
    // Bounds are units per dollar, so small numbers mean dear currencies: BTC from 0.000005 to
    // 0.00005 is a price between 200,000 and 20,000 dollars.
    const Bound bounds[] = {{"EUR", "0.7", "1.1"}, {"GBP", "0.6", "0.95"}, {"JPY", "100", "200"}, {"INR", "70", "110"},
        {"CNY", "6", "8"}, {"CHF", "0.65", "1.05"}, {"AED", "3.6", "3.7"}, {"BTC", "0.000005", "0.00005"},
        {"USDT", "0.95", "1.05"}};
    for (const auto& bound : bounds) {
        SCOPED_TRACE(bound.code);
        ASSERT_TRUE(seed->perUSD.contains(bound.code));
        EXPECT_GE(seed->perUSD.at(bound.code), dec(bound.low));
        EXPECT_LE(seed->perUSD.at(bound.code), dec(bound.high));
    }
    // The seeds are made on the same day: where both price a code, they agree.
    auto main = CurrencyRates::fromFrankfurter(*ResourceBundle::engine().read("rates-seed", "json"));
    // The main file is read directly because seed() has already merged the two. The check runs one
    // way only, as the wider table may price codes the main one lacks.
    for (const auto& [code, rate] : main.perUSD) {
        ASSERT_TRUE(wider->perUSD.contains(code)) << code;
        EXPECT_EQ(wider->perUSD.at(code), rate) << code;
    }
}

// Gives each test its own temporary directory to act as a resource bundle, removed with its
// contents afterwards.
class SeedBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/numbrook-seeds-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_directory); }

    void write(const char* name, const std::string& contents)
    {
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before a bundle reads them.
        std::ofstream(m_directory / name, std::ios::binary) << contents;
    }

    std::filesystem::path m_directory;
};

TEST_F(SeedBundle, FallsBackWhenSeedsAreMissingOrBad)
{
    const std::string mainSeed = R"({"base":"USD","date":"2026-01-02","rates":{"EUR":0.9}})";
    const std::string widerSeed = R"({"date":"2025-12-31","usd":{"eur":0.8,"aed":3.67}})";
    const std::string bad = R"({"base":"EUR","date":"2026-01-02","rates":{"USD":1.1}})";
    struct Case {
        const char* name;
        std::optional<std::string> main;
        std::optional<std::string> wider;
        std::optional<size_t> seedCodes; // nothing: no built-in table
        bool hasWider;
    };
    // The main table is required and the wider one optional. Both give USD, EUR and AED, 3 codes;
    // main alone gives 2; without a good main file there is no seed, even beside a good wider one.
    const Case cases[] = {
        {"both", mainSeed, widerSeed, 3, true},
        {"no main", std::nullopt, widerSeed, std::nullopt, true},
        {"bad main", bad, widerSeed, std::nullopt, true},
        {"no wider", mainSeed, std::nullopt, 2, false},
        {"bad wider", mainSeed, "{\"date\":1}", 2, false},
        {"empty files", "", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from the case before must go first, or "no main" would still find the main file
        // written for "both".
        for (const char* name : {"rates-seed.json", "rates-wider-seed.json"})
            std::filesystem::remove(m_directory / name);
        // This tests for presence, not content: an empty string still writes an empty file, which
        // differs from no file.
        if (c.main)
            write("rates-seed.json", *c.main);
        if (c.wider)
            write("rates-wider-seed.json", *c.wider);
        ResourceBundle bundle(m_directory);

        auto seed = CurrencyRates::seed(bundle);
        ASSERT_EQ(seed.has_value(), c.seedCodes.has_value());
        if (seed) {
            EXPECT_EQ(seed->perUSD.size(), *c.seedCodes);
            // Both files price EUR, at 0.9 and 0.8; the main one wins, and so does its date.
            EXPECT_EQ(seed->perUSD.at("EUR"), dec("0.9"));
            EXPECT_EQ(seed->date, "2026-01-02");
            EXPECT_FALSE(seed->fetchedAt);
        }
        EXPECT_EQ(CurrencyRates::widerSeed(bundle).has_value(), c.hasWider);
    }
}
