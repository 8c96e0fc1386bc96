#include "screen/CardGridLayout.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const CardGridLayout::Columns& columns, std::ostream* out)
{
    *out << columns.count << " × " << columns.width;
}

TEST(CardGridLayout, AsManyColumnsAsFitWidenedUpToTheMaximum)
{
    struct Case {
        int width;
        CardGridLayout::Columns expected;
    };
    const Case cases[] = {
        {100, {1, 100}}, // narrower than one column: one column of the room there is
        {172, {1, 172}},
        {300, {1, 260}}, // one column, never wider than the maximum
        {359, {1, 260}},
        {360, {2, 172}}, // 172 + 16 + 172
        {536, {2, 260}},
        {548, {3, 172}},
        {952, {5, 177}},
        {1400, {7, 186}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(CardGridLayout::columnsFor(c.width), c.expected);
    }
}
