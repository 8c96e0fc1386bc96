/*
 * Checks that NotebookImport::parse turns an exported text back into a title and the notebook's
 * lines, without the results, or refuses it with nullopt. Fixed inputs pin the reading rules, and
 * round trips through NotebookExport::render show what survives and what is lost. Random bytes and
 * very large texts then test that reading copes with input no export would produce.
 */
#include "CalcCore/exchange/NotebookImport.h"

#include "CalcCore/exchange/NotebookExport.h"
#include "tests/core/NotebookFixture.h"

#include <gtest/gtest.h>

#include <random>

using NotebookFixture::Line;
using NotebookFixture::notebook;
using NotebookFixture::number;
using Result = NotebookImport::Result;

// This is googletest's hook for showing a value. PrintToString quotes and escapes the strings, so
// line breaks are visible in a failure message.
void PrintTo(const Result& result, std::ostream* out)
{
    *out << testing::PrintToString(result.title) << " / " << testing::PrintToString(result.text);
}

namespace {

const ResultFormatter formatter("en_US", "UTC", ResultFormatter::Grouping::Thousands, std::nullopt);

constexpr NotebookExport::Format readableFormats[]
    = {NotebookExport::Format::Markdown, NotebookExport::Format::PlainText};

std::optional<Result> roundTrip(
    const NotebookFixture::Notebook& book, NotebookExport::Format format, std::string_view title = "Budget")
{
    return NotebookImport::parse(NotebookExport::render(title, book.lines, book.output, format, formatter));
}

std::string formatName(NotebookExport::Format format)
{
    return format == NotebookExport::Format::Markdown ? "markdown" : "plain text";
}

} // namespace

TEST(NotebookImport, ReadsBothExportForms)
{
    // A plain row is cut at the last spot where two spaces precede an = or warning sign that has a
    // space after it: y   = 1  = 2 keeps y   = 1, while a  =b stays whole. One empty line after
    // the underline belongs to the header; a second one starts the text. In a table row the last
    // backtick followed by a space and a pipe ends the code, so the code itself may hold that
    // sequence.
    const std::pair<const char*, std::optional<Result>> cases[] = {
        {"T\n===\n\nx  = 5\ny\n\n\n", Result {"T", "x\ny"}},
        {"T\n===\nx  = 5", Result {"T", "x"}},
        {"T\n=\n\n\nx  \u26A0 Unknown name: x\n", Result {"T", "\nx"}},
        {"T\n==\n\na  =b\na = 5\n  = 5\ny   = 1  = 2\n", Result {"T", "a  =b\na = 5\n  = 5\ny   = 1"}},
        {"T\r\n=\r\n\r\nx  = 5\r\n", Result {"T", "x"}},
        // Every kind of line break reads as one, so the notebook holds the lines that the file shows.
        {"T\r=\r\ra = 1  = 1\rb\u2028c\u0085d\u2029e", Result {"T", "a = 1\nb\nc\nd\ne"}},
        {"# T\r\r| Calculation | Result |\r| `a = 1` | 1 |\r\r_note_\u2028", Result {"T", "a = 1\n// note"}},
        {"\xEF\xBB\xBFT\n=\n\nx  = 5\n", Result {"T", "x"}},
        {"# Plan\n\n## Rent\n\n_monthly_\n\nsplit \\| share\n\n| Calculation | Result |\n| --- | ---: |\n"
         "| `rent = 1200` | 1,200 |\n| `a ` | b` | x |\n| `5 \\| 3` | 7 |\n| `a \\\\| b` | 1 |\n",
            Result {"Plan", "# Rent\n// monthly\nsplit | share\nrent = 1200\na ` | b\n5 | 3\na \\| b"}},
        {"\xEF\xBB\xBF# T\n\n| Calculation | Result |\n| `a = 1` | 1 |", Result {"T", "a = 1"}},
        // A table right after a table stays apart; the alignment row leaves the count of empty lines alone.
        {"# T\n\n| Calculation | Result |\n| `a` | 1 |\n\n| Calculation | Result |\n| `b` | 2 |\n\n"
         "| --- | ---: |\n\n\nprose",
            Result {"T", "a\n\nb\n\n\nprose"}},
        {"Title\n\nx\n", std::nullopt},
        {"T\n=-=\n", std::nullopt},
        {"# Notes\n\nprose\n", std::nullopt},
        {"# Notes", std::nullopt},
        {"", std::nullopt},
        // Rows that are not calculation rows refuse the whole import.
        {"# T\n\n| Calculation | Result |\n| --- | ---: |\n| foo |\n", std::nullopt},
        {"# T\n\n| Calculation | Result |\n| ` | x\n", std::nullopt},
        {"# T\n\n| Calculation | Result |\n|\n", std::nullopt},
        // Not UTF-8.
        {"# T\n\n| Calculation | Result |\n| `\xFF` | 1 |\n", std::nullopt},
        {"T\n=\n\n\xC3\x28\n", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NotebookImport::parse(text), expected);
    }
}

TEST(NotebookImport, ExportedNotebooksReadBackUnchanged)
{
    // Every notebook here has at least one calculation, because the Markdown form is refused
    // without a table. None ends in an empty line, as the reader drops those.
    const std::vector<Line> notebooks[] = {
        {{"a = 1", number("1")}, {""}, {"b = 2", number("2")}},
        {{"# Food"}, {"// weekly"}, {"bread = 3", number("3")}, {"milk = 2", number("2")}, {""}, {""},
            {"total", number("5")}, {""}, {"prose | with a pipe"}, {""}, {"# Rent"}, {"rent = 1200", number("1200")},
            {"x = 1/0", LineResult::error("Division by zero")}},
        {{""}, {"x = 5", number("5")}, {""}, {""}, {""}, {"y = x * 2", number("10")}},
        {{"a = 1", number("1")}, {"words between"}, {"b = 2", number("2")}, {"// done"}},
        {{"# Heading"}, {"tab | le = 4", number("4")}, {"pipe result", EngineValue(EngineValue::Text {"a|b"})},
            {std::string(70, 'w') + " = 1", number("1")}},
        // Pipes, and a backslash before a pipe, in every kind of line.
        {{"# a | b"}, {"flags = 5 | 3", number("7")}, {"odd \\| name = 1", number("1")}, {"a \\| b"},
            {"// x \\| y | z"}, {"|edge|"}},
    };
    for (const auto& lines : notebooks) {
        auto book = notebook(lines);
        for (auto format : readableFormats) {
            SCOPED_TRACE(formatName(format) + ":\n" + book.text());
            EXPECT_EQ(roundTrip(book, format), (Result {"Budget", book.text()}));
        }
    }
}

TEST(NotebookImport, LosesOnlyWhatTheFormsCannotHold)
{
    // Backticks delimit the calculation cell, so the export turns them into plain quotes. The
    // depth of a heading is not kept, so ### Deep comes back as # Deep, and prose wrapped in
    // underscores is read as a note.
    auto markdownLosses = notebook(
        {{"see `x` = 1", number("1")}, {"  padded = 2\t", number("2")}, {"// a // b"}, {"### Deep"}, {"_underlined_"}});
    EXPECT_EQ(roundTrip(markdownLosses, NotebookExport::Format::Markdown),
        (Result {"Budget", "see 'x' = 1\npadded = 2\n// a  b\n# Deep\n// underlined"}));

    // The line x  = 5 apples has no result, but its two spaces before the equals sign look like
    // the start of one, so the reader cuts there.
    auto plainLosses = notebook({{"  padded = 2\t", number("2")}, {"x  = 5 apples"}});
    EXPECT_EQ(roundTrip(plainLosses, NotebookExport::Format::PlainText), (Result {"Budget", "padded = 2\nx"}));

    // Without a calculation a Markdown export has no table; without a title the plain form has no underline.
    auto prose = notebook({{"# Notes"}, {"just words"}});
    EXPECT_EQ(roundTrip(prose, NotebookExport::Format::Markdown), std::nullopt);
    EXPECT_EQ(roundTrip(notebook({{"x = 1", number("1")}}), NotebookExport::Format::PlainText, ""), std::nullopt);
}

TEST(NotebookImport, SurvivesArbitraryBytes)
{
    // Pieces of both forms shuffled together reach every branch of the readers; raw bytes add invalid UTF-8.
    const std::string pieces[] = {"# ", "## ", "|", "| `", "` | ", "\\|", "\n", "\r\n", "=", "= ", "  ", "\u26A0 ", "_",
        "a", "| Calculation | Result |", "| --- | ---: |", "\xEF\xBB\xBF", "\xFF", "\xE2\x9A"};
    // The fixed seed makes a failing text come up again on the next run, as the C++ standard
    // defines the sequence of mt19937.
    std::mt19937 random(20240305);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size(pieces)];
        if (round % 4 == 0) {
            for (int i = 0; i < 64; ++i)
                text += char(random() % 256);
        }
        auto result = NotebookImport::parse(text);
        // Refusal is a valid outcome. In an accepted text no carriage return may remain, since
        // every kind of line break is turned into a newline.
        if (result) {
            EXPECT_EQ(result->text.find('\r'), std::string::npos) << text;
        }
    }
}

TEST(NotebookImport, ReadsHugeTexts)
{
    constexpr size_t size = 16 << 20; // the largest file the importer reads
    std::string markdown = "# Big\n\n| Calculation | Result |\n| --- | ---: |\n";
    const std::string row = "| `x = 1` | 1 |\n";
    // Division rounds down, which keeps the text within size: the header takes 47 bytes and a row
    // 16, giving 1048573 rows.
    size_t rows = (size - markdown.size()) / row.size();
    markdown.reserve(size);
    for (size_t i = 0; i < rows; ++i)
        markdown += row;
    auto read = NotebookImport::parse(markdown);
    ASSERT_TRUE(read);
    // A row reads back as x = 1 and a newline, 6 bytes; the last line has no newline, hence the
    // minus 1.
    EXPECT_EQ(read->text.size(), rows * std::string_view("x = 1\n").size() - 1);

    // One enormous line full of near-matches for the result pattern, ending in a real one.
    std::string plain = "Big\n===\n\n";
    // The piece ends in two spaces, so the = 1 added after the loop completes a result. Inside the
    // piece, = has one space before it and the warning sign none after it. A reader that scanned
    // the rest of the line again at every near-match would take quadratic time.
    while (plain.size() < size)
        plain += "x =  y \u26A0z  ";
    read = NotebookImport::parse(plain + "= 1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text.size(), plain.size() - 11); // header and the two spaces before "= 1" dropped
    EXPECT_TRUE(read->text == plain.substr(9, plain.size() - 11)); // EXPECT_EQ would print 50 MB
}
