#include "CalcCore/text/NameMatcher.h"

#include "CalcCore/text/RegexUtil.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::vector<std::u16string>>;

// The names pattern that the matcher stands in for: each name's words as literals joined by the separators, the
// names as alternatives in order, whole words only.
std::vector<NameMatcher::Span> patternMatches(
    const Names& names, NameMatcher::Separators separators, NameMatcher::Case letterCase, std::u16string_view text)
{
    const std::u16string separator = separators == NameMatcher::Separators::SpacesAndTabs ? u"[ \\t]+" : u"\\s+";
    std::u16string alternatives;
    for (const auto& words : names) {
        std::u16string joined;
        for (const auto& word : words)
            joined += (joined.empty() ? u"" : separator) + word;
        if (letterCase == NameMatcher::Case::ExactForOneWord && words.size() > 1)
            joined = u"(?i:" + joined + u")";
        alternatives += (alternatives.empty() ? u"" : u"|") + joined;
    }
    const std::u16string source = u"(?<![\\w.])(?:" + alternatives + u")(?!\\w)";
    const uint32_t flags = letterCase == NameMatcher::Case::Ignored ? UREGEX_CASE_INSENSITIVE : 0;
    auto pattern = RegexUtil::tryCompile(icu::UnicodeString(source.data(), int32_t(source.size())), flags);
    EXPECT_TRUE(pattern);
    std::vector<NameMatcher::Span> found;
    const icu::UnicodeString unicode(text.data(), int32_t(text.size()));
    auto matcher = RegexUtil::matcher(*pattern, unicode);
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status))
        found.push_back({matcher->start(status), matcher->end(status) - matcher->start(status)});
    return found;
}

std::string utf8(std::u16string_view text)
{
    std::string result;
    icu::UnicodeString(text.data(), int32_t(text.size())).toUTF8String(result);
    return result;
}

} // namespace

TEST(NameMatcher, FindsWhatTheNamesPatternFinds)
{
    struct Mode {
        NameMatcher::Separators separators;
        NameMatcher::Case letterCase;
    };
    // Order matters: the first name that matches at a place wins, so "net pay" cuts "net pay rise" short.
    const Names names {{u"monthly", u"rent"}, {u"Monthly"}, {u"rent"}, {u"rent2"}, {u"caf\u00E9", u"tab"},
        {u"stra\u00DFe", u"miete"}, {u"\u00DF", u"x"}, {u"net", u"pay"}, {u"net", u"pay", u"rise"},
        {u"\u03A3", u"total"}, {u"x_1"}, {u"K"}, {u"\u00FCber"}};
    const std::u16string texts[] = {
        u"rent + rent2 * rental",
        u"x.rent rent.x _rent rent_ 5rent rent5 \u20ACrent rent\u2026",
        u"Monthly  Rent, monthly\trent, MONTHLY RENT, monthlyrent, Monthly, monthly",
        u"Monthly\u00A0Rent monthly\nrent monthly \t rent2",
        u"caf\u00E9 TAB CAF\u00C9\tTab cafe tab",
        u"STRASSE MIETE Stra\u00DFe Miete strasse miete",
        u"\u00DF x \u1E9E X ss x SS X",
        u"net pay rise, NET PAY",
        u"\u03A3 TOTAL \u03C3 total \u03C2 total",
        u"x_1 x_12 X_1 K k \u212A",
        u"\U0001D400rent rent\u0301 \u00FCber \u00DCber u\u0308ber",
        u"",
        u"  \t ",
    };
    for (Mode mode : {Mode {NameMatcher::Separators::SpacesAndTabs, NameMatcher::Case::ExactForOneWord},
             Mode {NameMatcher::Separators::WhiteSpace, NameMatcher::Case::Ignored}}) {
        auto matcher = NameMatcher::make(names, mode.separators, mode.letterCase);
        ASSERT_TRUE(matcher);
        for (const auto& text : texts) {
            SCOPED_TRACE(utf8(text));
            EXPECT_EQ(matcher->find(text), patternMatches(names, mode.separators, mode.letterCase, text));
        }
    }
}

TEST(NameMatcher, LeavesNamesOfOtherCharactersToThePattern)
{
    const auto separators = NameMatcher::Separators::SpacesAndTabs;
    const auto letterCase = NameMatcher::Case::ExactForOneWord;
    EXPECT_FALSE(NameMatcher::make({{u"x.rent"}}, separators, letterCase));
    EXPECT_FALSE(NameMatcher::make({{u"rent"}, {u"monthly\trent"}}, separators, letterCase));
    EXPECT_FALSE(NameMatcher::make({{u"rent", u""}}, separators, letterCase));
    EXPECT_FALSE(NameMatcher::make(
        {std::vector<std::u16string>(NameMatcher::mostWordsPerName + 1, u"ab")}, separators, letterCase));
    auto none = NameMatcher::make({}, separators, letterCase);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_TRUE(none->find(u"rent").empty());
}
