#include "CalcCore/notebook/LineIndex.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Enough keys to grow the table many times over, each added twice: the first line under a key keeps it, and a key
// never added is not found, though its hash may share a slot's.
TEST(LineIndex, FindsTheFirstLineOfEachKeyAcrossGrowth)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 5000; ++i)
        keys.push_back("name" + std::to_string(i));
    LineIndex index([&](size_t line) -> std::string_view { return keys[line % keys.size()]; });
    for (size_t line = 0; line < 2 * keys.size(); ++line)
        index.add(keys[line % keys.size()], line);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(index.find(keys[i]), i);
        EXPECT_FALSE(index.contains(keys[i] + "x"));
    }
    EXPECT_FALSE(LineIndex([](size_t) { return std::string_view(); }).contains(""));
}
