/*
 * Compares whole rendered strings with the plain text, Markdown and CSV that NotebookExport should
 * give. A notebook built from pairs of line and result passes through the local render helper,
 * which adds the shared formatter and a title. Lines and output travel as two sequences, and some
 * tests make their lengths differ. The last test leaves the results out and feeds the written text
 * back through NotebookImport.
 */
#include "CalcCore/exchange/NotebookExport.h"
#include "CalcCore/exchange/NotebookImport.h"

#include "CalcCore/text/TextUtil.h"
#include "tests/core/NotebookFixture.h"

#include <gtest/gtest.h>

using NotebookFixture::Line;
using NotebookFixture::notebook;
using NotebookFixture::number;

namespace {

const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);

std::string render(const NotebookFixture::Notebook& book, NotebookExport::Format format, std::string_view title = "T")
{
    return NotebookExport::render(title, book.lines, book.output, format, formatter);
}

LineResult text(std::string value)
{
    return EngineValue(EngineValue::Text {std::move(value)});
}

} // namespace

TEST(NotebookExport, PlainTextPutsResultsInOneColumn)
{
    auto budget = notebook({{"rent = 1200", number("1200")}, {"# Food"}});
    EXPECT_EQ(render(budget, NotebookExport::Format::PlainText, "Budget"),
        "Budget\n======\n\nrent = 1200  = 1,200\n# Food\n");

    // Lines without a result set no width; an output line past the text's end is dropped.
    auto shortRows = notebook({{"  a = 1\t", number("1")}, {"// a comment longer than the rows"},
        {"bb = 22", number("22")}, {"an output line with no text line = 1", number("1")}});
    // Removes the text line but leaves its output entry, so the output is one longer than the
    // lines.
    shortRows.lines.pop_back();
    // The widest row with a result is bb = 22, with 7 characters. The trimmed a = 1 has 5, so it
    // gets 2 spaces of padding plus the gap of 2.
    EXPECT_EQ(render(shortRows, NotebookExport::Format::PlainText),
        "T\n=\n\na = 1    = 1\n// a comment longer than the rows\nbb = 22  = 22\n");

    // Widths count user-perceived characters; the column stops at 48.
    std::string sixty = "total of " + std::string(51, 'y');
    auto longRows = notebook(
        {{sixty, number("7")}, {"cafe\xCC\x81 = 4", number("4")}, {"oops", LineResult::error("Unknown name: oops")}});
    // The accented row counts 8 characters, so it gets 48 - 8 + 2 = 42 spaces, and oops gets 48 -
    // 4 + 2 = 46. The row of 60 characters runs past the column and keeps just the gap of 2.
    EXPECT_EQ(render(longRows, NotebookExport::Format::PlainText, "Caf\xC3\xA9"),
        "Caf\xC3\xA9\n====\n\n" + sixty + "  = 7\ncafe\xCC\x81 = 4" + std::string(42, ' ') + "= 4\noops"
            + std::string(46, ' ') + "\u26A0 Unknown name: oops\n");
}

TEST(NotebookExport, MarkdownGathersCalculationsIntoTables)
{
    // A pipe gains a backslash, and a backtick inside the code span turns into a plain quote, as
    // either would break the cell. Prose or an empty line closes the running table, and the next
    // calculation opens a new one with its own header. Without a result, rate = later still takes
    // a row, while milk | eggs becomes prose.
    const std::pair<NotebookFixture::Notebook, const char*> cases[] = {
        {notebook({{"a = 1", number("1")}, {""}, {"b = 2", number("2")}}),
            "# T\n\n"
            "| Calculation | Result |\n| --- | ---: |\n| `a = 1` | 1 |\n\n\n"
            "| Calculation | Result |\n| --- | ---: |\n| `b = 2` | 2 |\n"},
        {notebook({{"# Food"}, {"// weekly | shop // list"}, {"bread = 3", number("3")}, {"see `x`", text("a|b")},
             {"flags = 5 | 3", number("7")}, {"milk | eggs"}, {""}, {"total", number("3")},
             {"x = 1/0", LineResult::error("Division by zero")}, {"rate = later"}, {""}, {""}}),
            "# T\n\n"
            "## Food\n\n"
            "_weekly \\| shop  list_\n\n"
            "| Calculation | Result |\n| --- | ---: |\n| `bread = 3` | 3 |\n| `see 'x'` | a\\|b |\n"
            "| `flags = 5 \\| 3` | 7 |\n\n"
            "milk \\| eggs\n\n\n"
            "| Calculation | Result |\n| --- | ---: |\n| `total` | 3 |\n| `x = 1/0` | \u26A0 Division by zero |\n"
            "| `rate = later` |  |\n"},
        {notebook({{"just words"}}), "# T\n\njust words\n"},
    };
    for (const auto& [book, expected] : cases) {
        SCOPED_TRACE(book.text());
        EXPECT_EQ(render(book, NotebookExport::Format::Markdown), expected);
    }
}

TEST(NotebookExport, CsvQuotesEveryFieldAndGuardsFormulas)
{
    // A written line that starts with = or - gets an apostrophe, so a spreadsheet takes the cell
    // as text; so does the text result =HYPERLINK. The computed -2 stays bare to remain a number.
    // The empty line yields no row, the heading one with two empty fields.
    auto book = notebook({
        {"=1+2", number("3")},
        {"-3 + 1", number("-2")},
        {"5 km", EngineValue(EngineValue::Quantity {"5", "km", std::nullopt})},
        {""},
        {"# Head"},
        {"price = 1234.50 INR", EngineValue(EngineValue::Quantity {"1234.50", "INR", std::string("INR")})},
        {"say \"hi\"", text("=HYPERLINK(\"x\")")},
        {"nope", LineResult::error("Unknown name: nope")},
        {"big", number("1234567.891")},
        {"when", EngineValue(EngineValue::Date {instantFromSecondsSince1970(1709616600), "Asia/Tokyo", true})},
        // The evaluator's guard digits stay out of a spreadsheet, as out of copied text.
        {"thirds", number("0." + std::string(64, '9'))},
        {"60 mi/h to km/h",
            EngineValue(EngineValue::Quantity {
                "96.56063999999999999999999999999999999999999999999999999999999999", "km / h", std::nullopt})},
    });
    // Now the lines outnumber the output entries; the extra line gets no row.
    book.lines.push_back("a line without output");
    EXPECT_EQ(render(book, NotebookExport::Format::Csv),
        "Calculation,Result,Unit\r\n"
        "\"'=1+2\",\"3\",\"\"\r\n"
        "\"'-3 + 1\",\"-2\",\"\"\r\n"
        "\"5 km\",\"5\",\"km\"\r\n"
        "\"# Head\",\"\",\"\"\r\n"
        "\"price = 1234.50 INR\",\"1234.50\",\"INR\"\r\n"
        "\"say \"\"hi\"\"\",\"'=HYPERLINK(\"\"x\"\")\",\"\"\r\n"
        "\"nope\",\"Unknown name: nope\",\"\"\r\n"
        "\"big\",\"1234567.891\",\"\"\r\n"
        "\"when\",\"2024-03-05T14:30:00+09:00\",\"\"\r\n"
        "\"thirds\",\"1\",\"\"\r\n"
        "\"60 mi/h to km/h\",\"96.56064\",\"km / h\"\r\n");
}

TEST(NotebookExport, PlainTextWithoutAnswersKeepsEveryLineAsWrittenForImport)
{
    // Indents, blank lines and a leading empty line come back as they were.
    const std::vector<std::pair<std::string, std::string>> notebooks = {
        {"Trip", "fuel = 120\nfuel * 3"},
        {"Caf\xC3\xA9", "\n  indented\t\n\n// note\n# Food"},
        {"Empty", ""},
    };
    for (const auto& [title, text] : notebooks) {
        SCOPED_TRACE(title);
        std::vector<std::string> lines;
        for (std::string_view line : TextUtil::lines(text))
            lines.emplace_back(line);
        const std::string written = NotebookExport::renderPlainText(title, lines);
        EXPECT_EQ(NotebookImport::parse(written), (NotebookImport::Result {title, text}));
    }
    // The round trip would pass for any layout that the importer accepts, so the exact text is
    // pinned too.
    EXPECT_EQ(
        NotebookExport::renderPlainText("Trip", {"fuel = 120", "fuel * 3"}), "Trip\n====\n\nfuel = 120\nfuel * 3\n");
}
