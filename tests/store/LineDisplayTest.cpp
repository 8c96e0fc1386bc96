/*
 * Checks how the output of a notebook's lines becomes display rows. LineDisplay::build makes the
 * rows for a whole list, while rebuild starts from earlier rows and the outputs before and after
 * an edit. A full build of the edited list serves as the reference for rebuild, so the two must
 * agree row by row. The last test looks at text buffers instead of values, to show that unchanged
 * lines keep the rows they had.
 */
#include "store/LineDisplay.h"

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

// GoogleTest finds this by the namespace of LineDisplay, so it stays outside the unnamed namespace
// below. A missing copy text prints as "no copy", which tells it apart from an empty one, printed
// as "".
void PrintTo(const LineDisplay& row, std::ostream* out)
{
    *out << int(row.kind) << " \"" << row.text.toStdString() << "\" "
         << (row.copyText ? "\"" + row.copyText->toStdString() + "\"" : "no copy");
}

namespace {

// Locale, time zone and grouping are fixed, so the expected texts don't depend on the machine.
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
    // A value shows grouped digits but copies plain ones: 1234.5 is shown as 1,234.5 and copied as
    // 1234.5. Errors and empty results have no copy text at all, which is not the same as an empty
    // string.
    const LineDisplay expected[] = {
        {LineDisplay::Kind::Value, "1,234.5", "1234.5"},
        {LineDisplay::Kind::Error, "Undefined symbol x", std::nullopt},
        {LineDisplay::Kind::None, "", std::nullopt},
    };
    auto rows = LineDisplay::build(lines, formatter);
    // Stops the test on a wrong count, since the loop would otherwise index past a shorter list.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[qsizetype(i)], expected[i]);
    }
}

TEST(LineDisplay, RebuildsTheRowsOfAnEditedNotebook)
{
    auto number = [](const char* digits) { return line(EngineValue(EngineValue::Number {digits})); };
    const std::vector<LineOutput> notebook {number("1"), number("2"), line(LineResult::None {}), number("3"),
        line(LineResult::error("Nothing above to add up")), number("6")};
    auto edited = [&](const std::function<void(std::vector<LineOutput>&)>& edit) {
        // Edits a copy, so each case starts from the same six lines.
        auto lines = notebook;
        edit(lines);
        return lines;
    };
    struct Case {
        const char* name;
        std::vector<LineOutput> before;
        std::vector<LineOutput> after;
    };
    // The edits move lines as well as change them. Inserting at index 1 pushes "2" to index 2, and
    // erasing from 1 up to 4 drops three lines and leaves "1", the error and "6".
    const Case cases[] = {
        {"unchanged", notebook, notebook},
        {"one line changed", notebook, edited([&](auto& lines) { lines[1] = number("20"); })},
        {"a line and its total", notebook,
            edited([&](auto& lines) { lines[0] = number("10"), lines[5] = number("15"); })},
        {"line inserted", notebook, edited([&](auto& lines) { lines.insert(lines.begin() + 1, number("7")); })},
        {"line inserted, total below changed", notebook,
            edited([&](auto& lines) { lines.insert(lines.begin() + 1, number("7")), lines.back() = number("13"); })},
        {"lines removed", notebook, edited([&](auto& lines) { lines.erase(lines.begin() + 1, lines.begin() + 4); })},
        {"everything removed", notebook, {}},
        {"from nothing", {}, notebook},
    };
    for (const Case& edit : cases) {
        SCOPED_TRACE(edit.name);
        auto rows
            = LineDisplay::rebuild(LineDisplay::build(edit.before, formatter), edit.before, edit.after, formatter);
        EXPECT_EQ(rows, LineDisplay::build(edit.after, formatter));
    }
}

TEST(LineDisplay, KeepsTheRowsOfLinesThatDidNotChange)
{
    const std::vector<LineOutput> before {
        line(EngineValue(EngineValue::Number {"1"})), line(EngineValue(EngineValue::Number {"2"}))};
    std::vector<LineOutput> after = before;
    after.insert(after.begin(), line(EngineValue(EngineValue::Number {"5"})));
    const auto rows = LineDisplay::build(before, formatter);
    const auto rebuilt = LineDisplay::rebuild(rows, before, after, formatter);
    // The same text, not a copy formatted again.
    EXPECT_EQ(rebuilt[1].text.constData(), rows[0].text.constData());
    // QString shares its buffer between copies, so equal pointers mean the row was carried over.
    // The insertion at the front shifts each old row by one: old row 1 is now row 2.
    EXPECT_EQ(rebuilt[2].text.constData(), rows[1].text.constData());
}
