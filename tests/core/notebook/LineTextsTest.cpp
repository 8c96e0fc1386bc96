#include "CalcCore/notebook/LineTexts.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> all(const LineTexts& texts)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < texts.size(); ++i)
        lines.emplace_back(texts[i]);
    return lines;
}

} // namespace

// Each replacement against the same lines as plain strings: more lines, fewer, as many, at the top, in the middle
// and at the end, longer and shorter, and empty lines.
TEST(LineTexts, ReplacesLinesAsAVectorOfStringsWould)
{
    struct Case {
        size_t from;
        size_t to;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {0, 0, {"a = 1", "", "b = a + 1", "total"}},
        {1, 1, {"x", "yy"}},
        {2, 4, {"a much longer line than before"}},
        {0, 1, {}},
        {3, 4, {"", ""}},
        {0, 5, {"one"}},
        {1, 1, {"two", "three"}},
        {0, 3, {}},
    };
    LineTexts texts;
    std::vector<std::string> expected;
    for (const auto& [from, to, lines] : cases) {
        SCOPED_TRACE(::testing::Message() << from << ".." << to);
        texts.replace(from, to, lines);
        expected.erase(expected.begin() + std::ptrdiff_t(from), expected.begin() + std::ptrdiff_t(to));
        expected.insert(expected.begin() + std::ptrdiff_t(from), lines.begin(), lines.end());
        EXPECT_EQ(all(texts), expected);
    }
    texts.clear();
    EXPECT_TRUE(texts.empty());
}
