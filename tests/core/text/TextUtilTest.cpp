#include "CalcCore/text/TextUtil.h"

#include <gtest/gtest.h>

TEST(TextUtil, TrimsHorizontalSpaceOnly)
{
    EXPECT_EQ(TextUtil::trim(" \t\xC2\xA0 a b \xE2\x80\x83"), "a b"); // no-break space, em space
    EXPECT_EQ(TextUtil::trim("\nx\n"), "\nx\n");
    EXPECT_EQ(TextUtil::trim("   "), "");
    EXPECT_EQ(TextUtil::trim("\xff "), "\xff"); // stray bytes are kept, not crashed on
}

TEST(TextUtil, SplitsWordsAtAnyWhiteSpace)
{
    auto words = TextUtil::words("  net\tpay\xC2\xA0rise\nnow ");
    EXPECT_EQ(words, (std::vector<std::string> {"net", "pay", "rise", "now"}));
    EXPECT_TRUE(TextUtil::words(" \t ").empty());
}

TEST(TextUtil, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(TextUtil::characterCount("e\xCC\x81te"), 3u); // e + combining acute
    EXPECT_EQ(TextUtil::characterCount("\xF0\x9F\x87\xAE\xF0\x9F\x87\xB3"), 1u); // a flag
    EXPECT_EQ(TextUtil::characterCount(""), 0u);
    // CR LF is one character, LF CR two, with or without other scripts in the text.
    EXPECT_EQ(TextUtil::characterCount("a\r\nb\n\r"), 5u);
    EXPECT_EQ(TextUtil::characterCount("\xC3\xA9\r\nb\n\r"), 5u);
}

TEST(TextUtil, FindsANumberOfAnyScriptOrOneOfTheSigns)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"rent and food", false}, // words alone
        {"rent 12", true}, // ASCII digits
        {"\xC2\xBD cup", true}, // one half
        {"\xD9\xA3 items", true}, // Arabic-Indic three
        {"a + b", true}, // a sign
        {"a \xE2\x82\xAC b", true}, // the euro sign, one of the signs
        {"a \xC2\xA3 b", false}, // the pound sign, not one of them
        {"a\xff\xfe b", false}, // malformed bytes are no number
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextUtil::hasNumberOrSign(text, U"+\u20AC"), expected);
    }
}

TEST(TextUtil, LowerCasesWithoutLocaleRules)
{
    EXPECT_EQ(TextUtil::lower("New YORK \xC3\x89T\xC3\x89"), "new york \xC3\xA9t\xC3\xA9"); // ÉTÉ
    EXPECT_EQ(TextUtil::lower("I"), "i"); // no Turkish dotless i
    EXPECT_EQ(TextUtil::lower("a\xff"), "a\xEF\xBF\xBD");
}

TEST(TextUtil, ReplacesEveryOccurrenceLeftToRight)
{
    EXPECT_EQ(TextUtil::replaceAll("a|b||c", "|", "\\|"), "a\\|b\\|\\|c");
    EXPECT_EQ(TextUtil::replaceAll("////x", "//", ""), "x");
    EXPECT_EQ(TextUtil::replaceAll("a\r\r\nb", "\r\n", "\n"), "a\r\nb");
    EXPECT_EQ(TextUtil::replaceAll("", "x", "y"), "");
    EXPECT_EQ(TextUtil::replaceAll("ab", "", "y"), "ab");
}

TEST(TextUtil, WritesEveryLineBreakAsALineFeed)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb", "a\nb"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\rc", "a\nb\nc"}, // a lone CR, as old Mac files and some clipboards have it
        {"a\r\r\nb", "a\n\nb"},
        {"a\n\rb", "a\n\nb"},
        {"a\u0085b", "a\nb"}, // NEXT LINE
        {"a\u2028b", "a\nb"}, // LINE SEPARATOR
        {"a\u2029b", "a\nb"}, // PARAGRAPH SEPARATOR
        {"\u2029\u2028\r", "\n\n\n"},
        // Their neighbours and parts of them are no line breaks.
        {"5 \xE2\x82\xAC \xC2\xA0 \xE2\x80\xAF x", "5 \xE2\x82\xAC \xC2\xA0 \xE2\x80\xAF x"}, // euro, no-break spaces
        {"a\xE2\x80", "a\xE2\x80"},
        {"a\xC2", "a\xC2"},
        {"\x85 \xA8", "\x85 \xA8"},
        {"a\tb\vc\fd", "a\tb\vc\fd"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(TextUtil::withPlainLineBreaks(text), expected);
    }
}
