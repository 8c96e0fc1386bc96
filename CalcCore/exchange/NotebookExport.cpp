/*
 * Renders a notebook's lines and their answers as text in one of three forms. Plain text and
 * Markdown first pair each line with its formatted answer in a Row, while CSV goes back to the raw
 * results because it puts number and unit in separate columns. Each form collects its finished
 * lines in a vector and joins them at the end, so every written line, the last included, gets a
 * line break. Nothing is kept between calls.
 */
#include "CalcCore/exchange/NotebookExport.h"

#include "CalcCore/text/TextUtil.h"

#include <algorithm>

namespace {

constexpr std::string_view csvHead = "Calculation,Result,Unit";
// The reader spells out both markers in its own pattern instead of using these constants, so a
// change here needs the same change there.
constexpr std::string_view valueMarker = "= ";
constexpr std::string_view errorMarker = "\u26A0 ";

// One notebook line ready to be written. `output` points into the NotebookOutput given to
// makeRows, so rows must not outlive it.
struct Row {
    std::string text;
    const LineOutput* output;
    std::string result;
    bool isError;
};

std::string joinLines(const std::vector<std::string>& lines, std::string_view separator)
{
    std::string out;
    for (const auto& line : lines)
        out.append(line).append(separator);
    return out;
}

std::vector<Row> makeRows(
    const std::vector<std::string>& lines, const NotebookOutput& output, const ResultFormatter& formatter)
{
    std::vector<Row> rows;
    size_t count = std::min(lines.size(), output.lines.size());
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const LineOutput& line = output.lines[i];
        rows.push_back({std::string(TextUtil::trim(lines[i])), &line, formatter.formatResult(line.result),
            line.result.as<LineResult::Error>() != nullptr});
    }
    return rows;
}

// The title underlined with "=", then an empty line: what the reader recognises the plain-text form by.
std::vector<std::string> plainTextHead(std::string_view title)
{
    return {std::string(title), std::string(TextUtil::characterCount(title), '='), std::string()};
}

// Works in two passes: the first measures the calculations to find the shared column, the second
// pads each row up to it.
std::string plainText(std::string_view title, const std::vector<Row>& rows)
{
    std::vector<size_t> widths;
    widths.reserve(rows.size());
    size_t column = 0;
    for (const auto& row : rows) {
        widths.push_back(TextUtil::characterCount(row.text));
        // Rows without a result don't widen the column, and a long one counts for no more than the
        // maximum: widths 10 and 60 give column 48.
        if (!row.result.empty())
            column = std::max(column, std::min(widths.back(), NotebookExport::maxCalculationColumn));
    }

    std::vector<std::string> out = plainTextHead(title);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.result.empty()) {
            out.push_back(row.text);
            continue;
        }
        // The reader knows a result by at least two spaces before its marker, so even a
        // calculation that reaches past the column keeps two. With column 12, a text 5 wide gets
        // 12 - 5 + 2 = 9 spaces and one 12 wide gets 2, so both markers follow 14 characters.
        size_t gap = widths[i] >= column ? 2 : column - widths[i] + 2;
        out.push_back(
            row.text + std::string(gap, ' ') + std::string(row.isError ? errorMarker : valueMarker) + row.result);
    }
    return joinLines(out, "\n");
}

// Rows with answers gather in `pending` until something else comes along, so neighbouring
// calculations share one table. Each element ends with an empty line, which the reader counts to
// restore blank notebook lines.
std::string markdown(std::string_view title, const std::vector<Row>& rows)
{
    std::vector<std::string> out {"# " + std::string(title), ""};
    std::vector<std::string> pending;
    auto closeTable = [&] {
        // Called before every element that is not a row and once at the end, so without this check
        // empty tables would appear.
        if (pending.empty())
            return;
        out.emplace_back(NotebookExport::markdownTableHead);
        out.emplace_back(NotebookExport::markdownAlignmentRow);
        std::move(pending.begin(), pending.end(), std::back_inserter(out));
        pending.clear();
        out.emplace_back();
    };
    auto addTableRow = [&](const Row& row) {
        // The calculation stands in a code span, which a backtick of its own would end early; it
        // therefore reads back as an apostrophe.
        std::string calculation = NotebookExport::escapeMarkdownPipes(TextUtil::replaceAll(row.text, "`", "'"));
        std::string cell = NotebookExport::escapeMarkdownPipes(
            (row.isError ? std::string(errorMarker) : std::string()) + row.result);
        pending.push_back(std::string(NotebookExport::markdownRowOpener) + calculation
            + std::string(NotebookExport::markdownCellSeparator) + cell
            + std::string(NotebookExport::markdownRowCloser));
    };

    for (const auto& row : rows) {
        const ParsedLine& parsed = row.output->parsed;
        if (auto* heading = parsed.as<ParsedLine::Heading>()) {
            closeTable();
            // The reader drops one "#", so "## Costs" comes back as "# Costs".
            out.push_back("## " + heading->text);
            out.emplace_back();
        } else if (parsed.as<ParsedLine::Assignment>()) {
            // An assignment stays a table row even when its result is empty, unlike an expression,
            // which then becomes a paragraph.
            addTableRow(row);
        } else if (parsed.as<ParsedLine::Expression>()) {
            if (!row.result.empty()) {
                addTableRow(row);
                continue;
            }
            closeTable();
            out.push_back(NotebookExport::escapeMarkdownPipes(row.text));
            out.emplace_back();
        } else if (parsed.as<ParsedLine::Comment>()) {
            closeTable();
            std::string comment = TextUtil::replaceAll(row.text, "//", "");
            // The underscores mark a comment for the reader, which turns "_rent_" back into "//
            // rent".
            out.push_back("_" + NotebookExport::escapeMarkdownPipes(TextUtil::trim(comment)) + "_");
            out.emplace_back();
        } else {
            // A blank line after a table adds one to the table's own closing line, so the reader's n − 1 rule
            // gives the blank line back.
            closeTable();
            out.emplace_back();
        }
    }
    closeTable();
    // Blank lines at the end of the notebook are dropped here too; the title line is never empty,
    // so the loop stops there at the latest.
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return joinLines(out, "\n");
}

// Quoting every field keeps commas and line breaks inside it; a quote is doubled, so 5" becomes
// "5""".
std::string csvField(std::string_view text)
{
    return "\"" + TextUtil::replaceAll(text, "\"", "\"\"") + "\"";
}

// Spreadsheets run a cell that starts with one of these as a formula.
bool startsLikeFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
}

std::string csv(const std::vector<std::string>& lines, const NotebookOutput& output, const ResultFormatter& formatter)
{
    std::vector<std::string> out {std::string(csvHead)};
    size_t count = std::min(lines.size(), output.lines.size());
    for (size_t i = 0; i < count; ++i) {
        std::string_view text = TextUtil::trim(lines[i]);
        if (text.empty())
            continue;
        // The leading apostrophe makes a spreadsheet take the cell as text: "-5 + 3" is written as
        // "'-5 + 3".
        std::string calculation = startsLikeFormula(text) ? "'" + std::string(text) : std::string(text);
        std::string result;
        std::string unit;
        const LineResult& lineResult = output.lines[i].result;
        if (auto* value = lineResult.as<EngineValue>()) {
            if (auto* quantity = value->as<EngineValue::Quantity>()) {
                result = ResultFormatter::plainNumber(quantity->value);
                unit = quantity->unit;
            } else {
                result = formatter.plain(*value);
                // Text answers can carry whatever the notebook wrote; numbers and dates are left exact.
                if (value->as<EngineValue::Text>() && startsLikeFormula(result))
                    result.insert(0, "'");
            }
        } else if (auto* error = lineResult.as<LineResult::Error>()) {
            result = startsLikeFormula(error->message) ? "'" + error->message : error->message;
        }
        out.push_back(csvField(calculation) + "," + csvField(result) + "," + csvField(unit));
    }
    return joinLines(out, "\r\n");
}

} // namespace

std::string NotebookExport::escapeMarkdownPipes(std::string_view text)
{
    return TextUtil::replaceAll(text, "|", "\\|");
}

std::string NotebookExport::unescapeMarkdownPipes(std::string_view text)
{
    // Each "|" was given one backslash, so a text that held "\|" itself, written "\\|", reads back as "\|".
    return TextUtil::replaceAll(text, "\\|", "|");
}

std::string NotebookExport::render(std::string_view title, const std::vector<std::string>& lines,
    const NotebookOutput& output, Format format, const ResultFormatter& formatter)
{
    switch (format) {
    case Format::PlainText:
        return plainText(title, makeRows(lines, output, formatter));
    case Format::Markdown:
        return markdown(title, makeRows(lines, output, formatter));
    case Format::Csv:
        return csv(lines, output, formatter);
    }
    // Reached only with a value outside the enumeration, since each format returns above.
    return {};
}

std::string NotebookExport::renderPlainText(std::string_view title, const std::vector<std::string>& lines)
{
    std::vector<std::string> out = plainTextHead(title);
    out.insert(out.end(), lines.begin(), lines.end());
    return joinLines(out, "\n");
}
