/*
 * Tests the step that turns typed phrases into calls for the evaluator, in two ways. A table of
 * whole lines goes through Preprocessor::process and the rewritten text is compared character for
 * character. The last two tests then hold functions of PreprocessorRules against the regular
 * expressions declared beside them: randomLines makes the input, patternMatches runs the
 * expression over it, and the function must agree. relativeDays has to find exactly the same
 * matches, while the line checks only have to let through every line their expression matches.
 */
#include "CalcCore/text/Preprocessor.h"
#include "CalcCore/text/PreprocessorRules.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <random>
#include <string>
#include <vector>

TEST(PreprocessorBuilders, RewriteEachKindOfPhrase)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // A date typed without a year gets year 0, and a time without a zone gets an empty zone name.
    // Twelve-hour times become 24-hour ones: 12am gives hour 0, 12:30pm stays at 12 and 1 PM gives
    // 13, while 0am and 13pm are left as typed. Scale words must keep exact digits: 1.2345
    // thousand is 1234.5, and the 30-digit number with .5 times ten million has more digits than a
    // double can hold. A save phrase without a rate gets 0, and compounding becomes periods per
    // year: 1, 4, 12 or 365.
    const Case cases[] = {
        {"2024-03-05", "date(2024, 3, 5)"},
        {"2024-03-05 to 2024-12-25", "date(2024, 3, 5) to date(2024, 12, 25)"},
        {"5th March", "date(0, 3, 5)"},
        {"25 DEC, 2025", "date(2025, 12, 25)"},
        {"1 sept", "date(0, 9, 1)"},
        {"Mar. 5, 2025", "date(2025, 3, 5)"},
        {"may 09", "date(0, 5, 9)"},
        {"12am", "clock(0, 0, \"\")"},
        {"12:30pm", "clock(12, 30, \"\")"},
        {"1 PM", "clock(13, 0, \"\")"},
        {"9pm IST", "clock(21, 0, \"Asia/Kolkata\")"},
        {"3pm in Tokyo", "inZone((clock(15, 0, \"\")), \"Asia/Tokyo\", \"Tokyo\")"},
        {"0am", "0am"},
        {"13pm", "13pm"},
        {"15:45", "clock(15, 45, \"\")"},
        {"0:30", "clock(0, 30, \"\")"},
        {"09:05 jst", "clock(9, 5, \"Asia/Tokyo\")"},
        // Whatever is written like a time of day is one, for the evaluator to accept or refuse; a colon right after
        // "[", "," or a name's "(" makes a range, as do numbers that no clock shows.
        {"24:00", "clock(24, 0, \"\")"},
        {"25:00", "clock(25, 0, \"\")"},
        {"12:60", "clock(12, 60, \"\")"},
        {"12:60pm", "clock(12, 60, \"\")"},
        {"1:30:00", "clock(1, 30, \"\", 0)"},
        {"10:15:30 UTC", "clock(10, 15, \"UTC\", 30)"},
        {"(9:30)", "(clock(9, 30, \"\"))"},
        {"9:5", "9:5"},
        {"1:30:00:00", "1:30:00:00"},
        {"123:45", "123:45"},
        {"10:30.5", "10:30.5"},
        {"sum(1:10)", "sum(1:10)"},
        {"[9:30]", "[9:30]"},
        {"a[ 1:10, 2]", "a[ 1:10, 2]"},
        {"max(9:30, 10:00)", "max(9:30, 10:00)"},
        {"now", "now()"},
        {"Today + TOMORROW", "today() + tomorrow()"},
        {"days until date(0, 12, 25)", "daysUntil(date(0, 12, 25))"},
        {"Days till x", "daysUntil(x)"},
        {"weeks since date(2024, 1, 1)", "(daysSince(date(2024, 1, 1)) to weeks)"},
        {"time in New York", "inZone((now()), \"America/New_York\", \"New York\")"},
        {"The  Time to utc", "inZone((now()), \"UTC\", \"utc\")"},
        {"x in tokyo ", "inZone((x), \"Asia/Tokyo\", \"tokyo\")"},
        {"1 gal to pt", "inZone((1 gal), \"America/Los_Angeles\", \"pt\")"},
        {"5 km to mi", "5 km to mi"},
        {"5K", "5000"},
        {"1.5 lakh", "150000"},
        {"2 crores", "20000000"},
        {"1.2345 thousand", "1234.5"},
        {"007k", "7000"},
        {"0.0001 million", "100"},
        {"123456789012345678901234567890.5 crore", "1234567890123456789012345678905000000"},
        {"\xD9\xA3 lakh", "\xD9\xA3 lakh"}, // Arabic-Indic three: \d takes it, the plain reading does not
        {"loan 500000 at 8% for 5 years", "loanPayment(500000, 8%, 5 years)"},
        {"EMI on 20 lakh at 9% over 240 months", "loanPayment(2000000, 9%, 240 months)"},
        {"loan total of 500000 at 8% for 5 years", "loanPaid(500000, 8%, 5 years)"},
        {"loan interest 500000 at 8% for 5 years", "loanInterest(500000, 8%, 5 years)"},
        {"save 5000 monthly for 10 years", "saveMonthly(5000, 0, 10 years)"},
        {"save 5000 per month at 6% for 10 years", "saveMonthly(5000, 6%, 10 years)"},
        {"save 100000 in 3 years", "saveGoal(100000, 0, 3 years)"},
        {"save 100000 by 3 years at 6%", "saveGoal(100000, 6%, 3 years)"},
        {"interest on 100000 at 7% for 10 years compounded quarterly", "growInterest(100000, 7%, 10 years, 4)"},
        {"interest on 100000 at 7% for 10 years", "growInterest(100000, 7%, 10 years, 1)"},
        {"1000 at 7% for 5 years compounded Monthly", "grow(1000, 7%, 5 years, 12)"},
        {"10000 after 5 years at 8%", "grow(10000, 8%, 5 years, 1)"},
        {"10000 after 5 years at 8% compounded daily", "grow(10000, 8%, 5 years, 365)"},
        // The phrases match in any case; the term's unit words reach the evaluator lower-cased, names as typed.
        {"Loan 500000 At 8% For 5 Years", "loanPayment(500000, 8%, 5 years)"},
        {"LOAN TOTAL OF 500000 AT 8% FOR 60 MONTHS", "loanPaid(500000, 8%, 60 months)"},
        {"Save 5000 Monthly For 2.5Years", "saveMonthly(5000, 0, 2.5years)"},
        {"Save 100000 In 3 Years + 6 Months At 6%", "saveGoal(100000, 6%, 3 years + 6 months)"},
        {"Interest On 100000 At 7% For 10 Years", "growInterest(100000, 7%, 10 years, 1)"},
        {"1000 At 7% For Term Years", "grow(1000, 7%, Term Years, 1)"},
        {"10000 After 5 Years At 8%", "grow(10000, 8%, 5 years, 1)"},
    };
    for (const auto& c : cases) {
        // The checks in this loop are not fatal, so the remaining rows still run after a mismatch
        // and the trace tells which row failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Preprocessor::process(c.text), c.result);
    }
}

namespace {

// Lines of random pieces, many of them near misses of the patterns below.
std::vector<std::u16string> randomLines(std::vector<std::u16string_view> pieces, int count)
{
    // The fixed seed makes a failing line come up again on the next run with the same standard
    // library.
    std::mt19937 random(20251218);
    // Both bounds are inclusive, hence size() - 1. The list must not be empty, as 0 - 1 would wrap
    // round to the largest size_t.
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 9);
    std::vector<std::u16string> lines;
    for (int i = 0; i < count; ++i) {
        std::u16string line;
        // The length is drawn once, when the loop starts, and n counts down from it, so a line has
        // one to nine pieces.
        for (int n = length(random); n > 0; --n)
            line += pieces[piece(random)];
        lines.push_back(std::move(line));
    }
    return lines;
}

// Runs the pattern over the line and returns what it finds in the form PreprocessorRules uses, so
// that the two can be compared field by field. Offsets count UTF-16 units of the line; captures
// are UTF-8.
std::vector<PreprocessorRules::Match> patternMatches(const icu::RegexPattern& pattern, const std::u16string& line)
{
    // Kept in a named variable that outlives the loop, because an ICU matcher refers to its input
    // instead of copying it.
    icu::UnicodeString text(line.data(), int32_t(line.size()));
    auto matcher = RegexUtil::matcher(pattern, text);
    std::vector<PreprocessorRules::Match> matches;
    UErrorCode status = U_ZERO_ERROR;
    // Each call moves on to the next match. An ICU error in status also ends the loop, leaving the
    // matches found so far.
    while (matcher->find(status) && U_SUCCESS(status)) {
        PreprocessorRules::Captures captures;
        // groupCount() does not count group 0, the whole match, so the loop has to include the
        // upper bound. A group that took no part in the match gives an empty string.
        for (int32_t group = 0; group <= matcher->groupCount(); ++group)
            captures.push_back(TextUtil::toUtf8(matcher->group(group, status)));
        matches.push_back({matcher->start(status), matcher->end(status), captures});
    }
    return matches;
}

} // namespace

TEST(PreprocessorRules, FindRelativeDaysInAsciiAsThePatternDoes)
{
    const auto pattern = RegexUtil::compile(PreprocessorRules::relativeDayPattern, UREGEX_CASE_INSENSITIVE);
    // Pieces are joined without separators, so words meet letters, digits, underscores and
    // brackets directly, as in "todays", "_now" or "now(". That tries the edges of a word as well
    // as the word itself.
    for (const std::u16string& line :
        randomLines({u"today", u"ToDaY", u"NOW", u"now", u"tomorrow", u"Yesterday", u"s", u"_", u"7", u".", u"(", u")",
                        u" ", u"\t", u"\v", u"\n", u"\r", u"\f", u"+", u"-"},
            20000)) {
        SCOPED_TRACE(TextUtil::toUtf8(icu::UnicodeString(line.data(), int32_t(line.size()))));
        const auto found = PreprocessorRules::relativeDays(line);
        const auto expected = patternMatches(*pattern, line);
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].start, expected[i].start);
            EXPECT_EQ(found[i].end, expected[i].end);
            EXPECT_EQ(found[i].captures, expected[i].captures);
        }
    }
}

// A check may let through a line its pattern doesn't match, never hold back one it does.
TEST(PreprocessorRules, ChecksHoldBackOnlyLinesThePatternCannotMatch)
{
    struct Pass {
        std::u16string_view pattern;
        // Takes case-folded text, whereas the pattern gets the line as typed and ignores case by
        // its flag.
        bool (*mayMatch)(std::u16string_view folded);
    };
    const Pass passes[] = {
        {PreprocessorRules::conversionPattern, PreprocessorRules::mayConvert},
        {PreprocessorRules::daysPattern, PreprocessorRules::mayCountDays},
        {PreprocessorRules::scalePattern, PreprocessorRules::mayScale},
    };
    // The Kelvin sign U+212A folds to an ordinary k, and there are an Arabic-Indic digit and
    // several Unicode spaces. A check that thought only of ASCII could wrongly hold such lines
    // back.
    const auto lines = randomLines({u"to", u"TO", u"in", u"In", u"days", u"Weeks", u"until", u"SINCE", u"before", u"k",
                                       u"K", u"\u212A", u"thousand", u"Lakh", u"crores", u"MILLION", u"km", u"mi", u"5",
                                       u"\u0665", u".", u" ", u"\t", u"\u00A0", u"\u2003", u"\u3000", u"x"},
        20000);
    for (const Pass& pass : passes) {
        const auto pattern = RegexUtil::compile(pass.pattern, UREGEX_CASE_INSENSITIVE);
        int heldBack = 0;
        for (const std::u16string& line : lines) {
            // foldCase changes the string in place, so it works on a copy and the pattern below
            // still sees the original line. For example, 5 followed by the Kelvin sign is checked
            // as "5k".
            icu::UnicodeString folded(line.data(), int32_t(line.size()));
            folded.foldCase();
            // A line let through proves nothing either way, so only lines held back go on to the
            // pattern.
            if (pass.mayMatch({folded.getBuffer(), size_t(folded.length())}))
                continue;
            ++heldBack;
            SCOPED_TRACE(TextUtil::toUtf8(icu::UnicodeString(line.data(), int32_t(line.size()))));
            EXPECT_TRUE(patternMatches(*pattern, line).empty());
        }
        // Without this, a check that answered true to everything would skip every line and pass.
        // More than 1,000 of the 20,000 lines must be held back, counted for each check
        // separately.
        EXPECT_GT(heldBack, 1000); // the check does hold lines back
    }
}
