/*
 * Checks which lines of a notebook become the bars of the chart for the section under the caret.
 * Rows are written as a text with its result; evaluated turns them into lines and a matching
 * output, and chartOf passes both to SectionChart::build with a fixed locale, time zone and
 * grouping, so the shown values do not depend on the machine. No chart comes back for a section
 * with a single amount, or when lines and output differ in number. Bars are identified by line
 * number, counted from 0 over the whole notebook.
 */
#include "screen/SectionChart.h"

#include "tests/core/NotebookFixture.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// GoogleTest finds this through the namespace of SectionChart, the global one, so it cannot move
// into the unnamed namespace below. Charts inside an optional are printed with it too.
void PrintTo(const SectionChart& chart, std::ostream* out)
{
    *out << "{title " << (chart.title ? "\"" + *chart.title + "\"" : "none") << ", hasTotal " << chart.hasTotal;
    for (const auto& bar : chart.bars)
        *out << ", [" << bar.id << " \"" << bar.label << "\" " << bar.value << " \"" << bar.shown << "\"]";
    *out << "}";
}

namespace {

using NotebookFixture::number;

LineResult quantity(std::string value, std::string unit, bool isCurrency = false)
{
    std::optional<std::string> currency;
    // Copied here, before the return statement moves the unit away. Quantities made with and
    // without isCurrency can thus share a unit and differ only in their currency, which the test
    // of units relies on.
    if (isCurrency)
        currency = unit;
    return EngineValue(EngineValue::Quantity {std::move(value), std::move(unit), currency});
}

LineResult text(std::string value)
{
    return EngineValue(EngineValue::Text {std::move(value)});
}

// Entry i of the output belongs to line i. The two are separate members so that a test can make
// them disagree.
struct Evaluated {
    std::vector<std::string> lines;
    NotebookOutput output;
};

// Lines classified roughly, with their results; an assignment defines its name and a line holding "total" is
// the section's total, as the evaluator marks them.
Evaluated evaluated(const std::vector<NotebookFixture::Line>& rows)
{
    Evaluated made;
    for (const auto& row : rows) {
        made.lines.push_back(row.text);
        ParsedLine parsed = NotebookFixture::classify(row.text);
        std::optional<std::string> name;
        if (const auto* assignment = parsed.as<ParsedLine::Assignment>())
            name = assignment->name;
        // A plain search in the text, so a row such as "subtotal = 5" would be marked as well.
        const bool isAggregate = row.text.find("total") != std::string::npos;
        made.output.lines.push_back({name, parsed, row.result, isAggregate});
    }
    return made;
}

std::optional<SectionChart> chartOf(const Evaluated& made, int caretLine)
{
    // The views point into the strings of made, which therefore has to stay alive and unchanged
    // until build returns.
    std::vector<std::string_view> lines(made.lines.begin(), made.lines.end());
    return SectionChart::build(
        caretLine, lines, made.output, ResultFormatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, {}));
}

const Evaluated budget = evaluated({
    {"# Budget"},
    {"Rent: 1200", number("1200")},
    {"Food: 450", number("450")},
    {"total", number("1650")},
    {"Later: 5", number("5")},
    {""},
    {"1200 // monthly", number("1200")},
    {"rent = 1200 // monthly", number("1200")},
    {"#"},
    {"a: b: 7", number("7")},
    {"\t Tabbed \t// x", number("8")},
    {"# Last heading"},
});

} // namespace

TEST(SectionChart, ChartsTheAmountsOfTheSectionUnderTheCaret)
{
    struct Case {
        const char* name;
        int caretLine;
        std::optional<SectionChart> expected;
    };
    const SectionChart budgetChart {"Budget", {{1, "Rent", 1200, "1,200"}, {2, "Food", 450, "450"}}, true};
    const Case cases[] = {
        {"a heading charts the section below it", 0, budgetChart},
        {"an amount line", 2, budgetChart},
        {"the total line", 3, budgetChart},
        {"a line after the total charts what comes before it", 4, budgetChart},
        {"a blank line", 5, std::nullopt},
        {"a section without a heading above, labelled by name or by the text before the comment", 6,
            SectionChart {std::nullopt, {{6, "1200", 1200, "1,200"}, {7, "rent", 1200, "1,200"}}, false}},
        {"a heading of only hashes gives an empty title; labels stop at the first \": \" and lose spaces and tabs", 9,
            SectionChart {"", {{9, "a", 7, "7"}, {10, "Tabbed", 8, "8"}}, false}},
        {"a heading as the last line", 11, std::nullopt},
        {"before the first line", -1, std::nullopt},
        {"after the last line", 12, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chartOf(budget, c.caretLine), c.expected);
    }
}

// The first amount sets the unit, and a plain number counts as having none. After 1200 the 300 USD
// is skipped, yet the 50 behind it is still taken: an amount in another unit does not end the
// section.
TEST(SectionChart, TakesOnlyFiniteAmountsInTheFirstAmountsUnit)
{
    struct Case {
        const char* name;
        std::vector<NotebookFixture::Line> lines;
        // Line number and value of each bar; empty where no chart is expected.
        std::vector<std::pair<int, double>> bars;
    };
    const Case cases[] = {
        {"errors, empty results, dates and texts are left out; comments belong to the section",
            {{"1", number("1")}, {"x", LineResult::error("Unknown")}, {"// note"}, {"prose"},
                {"today", EngineValue(EngineValue::Date {})}, {"\"a\"", text("hello")}, {"2", number("2")}},
            {{0, 1}, {6, 2}}},
        {"value texts must read in full as finite numbers",
            {{"a", number("1.5e3")}, {"b", number("-100")}, {"c", number(" 5")}, {"d", number("5x")},
                {"e", number("Infinity")}, {"f", number("NaN")}, {"g", number("inf")}, {"h", number("")}},
            {{0, 1500}, {1, -100}}},
        {"a quantity after a plain number has another unit",
            {{"1200", number("1200")}, {"300 USD", quantity("300", "USD", true)}, {"50", number("50")}},
            {{0, 1200}, {2, 50}}},
        {"quantities compare their units, not their currencies",
            {{"a", quantity("300", "USD", true)}, {"b", quantity("5", "km")}, {"c", quantity("3", "USD")}},
            {{0, 300}, {2, 3}}},
        {"a total as the section's first line is no bar and does not end the amounts",
            {{"total", number("0")}, {"5", number("5")}, {"6", number("6")}}, {{1, 5}, {2, 6}}},
        {"one amount is no chart", {{"1200", number("1200")}, {"300 USD", quantity("300", "USD", true)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SectionChart> chart = chartOf(evaluated(c.lines), 0);
        std::vector<std::pair<int, double>> bars;
        if (chart) {
            for (const auto& bar : chart->bars)
                bars.emplace_back(bar.id, bar.value);
        }
        EXPECT_EQ(bars, c.bars);
    }
}

TEST(SectionChart, ShowsValuesAsTheResultColumnDoes)
{
    const auto chart = chartOf(evaluated({{"a", quantity("83.50", "INR", true)}, {"b", quantity("3.14159265", "km")},
                                   {"c", quantity("1234.5", "INR", true)}}),
        0);
    // The assertions stop the test before a missing chart or bar is read.
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->bars.size(), 2u);
    EXPECT_EQ(chart->bars[0].shown, "83.50 INR");
    EXPECT_EQ(chart->bars[1].shown, "1,234.5 INR");
}

// With a line more or fewer than there are results, amounts could land beside the wrong text. The
// output keeps its 12 entries throughout, while the lines go to 13 and are then cut to 11.
TEST(SectionChart, ChartsNothingWhileTheOutputLagsBehindTheText)
{
    Evaluated lagging = budget;
    lagging.lines.push_back("Extra: 1");
    EXPECT_EQ(chartOf(lagging, 2), std::nullopt);
    lagging.lines.resize(budget.lines.size() - 1);
    EXPECT_EQ(chartOf(lagging, 2), std::nullopt);
}

// A section of thousands of amounts (an imported list) charts its first ones, without shares of a total it cannot
// show whole.
TEST(SectionChart, ChartsTheFirstAmountsOfALongSection)
{
    std::vector<NotebookFixture::Line> rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back({"Item: " + std::to_string(i + 1), number(std::to_string(i + 1))});
    rows.push_back({"total", number("12502500")});
    const Evaluated section = evaluated(rows);
    // The first amount, the last one and the total: the chart starts at the top of the section
    // wherever the caret stands, even on a line that gets no bar.
    for (int caretLine : {0, 4999, 5000}) {
        SCOPED_TRACE(caretLine);
        const auto chart = chartOf(section, caretLine);
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->bars.size(), SectionChart::maxBars);
        EXPECT_EQ(chart->bars.back().id, int(SectionChart::maxBars) - 1);
        EXPECT_FALSE(chart->hasTotal);
    }
    // Leaves the first maxBars amounts and the total row, which end() - 1 spares. This is the
    // largest section that still fits whole, so the total counts again; one amount more would drop
    // it.
    rows.erase(rows.begin() + int(SectionChart::maxBars), rows.end() - 1);
    const auto whole = chartOf(evaluated(rows), 0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bars.size(), SectionChart::maxBars);
    EXPECT_TRUE(whole->hasTotal);
}
