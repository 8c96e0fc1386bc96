#include "store/LineDisplay.h"

#include <ostream>

#include <gtest/gtest.h>

void PrintTo(const LineDisplay& row, std::ostream* out)
{
    *out << int(row.kind) << " \"" << row.text.toStdString() << "\" "
         << (row.copyText ? "\"" + row.copyText->toStdString() + "\"" : "no copy");
}

namespace {

const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);

LineOutput line(LineResult result)
{
    return LineOutput {std::nullopt, ParsedLine::Expression {"x"}, std::move(result), false};
}

} // namespace

TEST(LineDisplay, NoOutputGivesNoRows)
{
    EXPECT_TRUE(LineDisplay::build({}, formatter).isEmpty());
}

TEST(LineDisplay, ShowsEachLineByItsResult)
{
    const std::vector<LineOutput> lines = {
        line(EngineValue(EngineValue::Number {"1234.5"})),
        line(LineResult::error("Undefined symbol x")),
        line(LineResult::None {}),
    };
    const LineDisplay expected[] = {
        {LineDisplay::Kind::Value, "1,234.5", "1234.5"},
        {LineDisplay::Kind::Error, "Undefined symbol x", std::nullopt},
        {LineDisplay::Kind::None, "", std::nullopt},
    };
    auto rows = LineDisplay::build(lines, formatter);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[qsizetype(i)], expected[i]);
    }
}
