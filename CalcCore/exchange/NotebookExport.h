#pragma once

#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookOutput.h"

#include <string>
#include <string_view>
#include <vector>

// Writes a notebook with its answers as plain text, Markdown or CSV. The plain-text and Markdown forms are
// read back by NotebookImport, so the two must change together.
class NotebookExport {
public:
    enum class Format { PlainText, Markdown, Csv };

    // `lines` is the notebook text split at "\n"; lines and output lines are paired by position, as far as both
    // reach. Results are shown in the formatter's display form (CSV: the plain form).
    static std::string render(std::string_view title, const std::vector<std::string>& lines,
        const NotebookOutput& output, Format format, const ResultFormatter& formatter);
    // The plain-text form without answers, for a notebook whose answers are not at hand: every line exactly as
    // written, which the reader takes back like any plain-text export.
    static std::string renderPlainText(std::string_view title, const std::vector<std::string>& lines);

    // The fixed pieces of the Markdown form, which the reader looks for.
    static constexpr std::string_view markdownTableHead = "| Calculation | Result |";
    static constexpr std::string_view markdownAlignmentRow = "| --- | ---: |";
    static constexpr std::string_view markdownRowOpener = "| `";
    static constexpr std::string_view markdownCellSeparator = "` | ";
    static constexpr std::string_view markdownRowCloser = " |";

    // Every "|" that the Markdown form writes in a text, a calculation cell included, is written "\|", so that no
    // text ends a table cell early (renderers split cells even inside code); reading takes the backslash off again.
    static std::string escapeMarkdownPipes(std::string_view text);
    static std::string unescapeMarkdownPipes(std::string_view text);

    // Plain-text results start two columns after the longest calculation, but never further right than this.
    static constexpr size_t maxCalculationColumn = 48;
};
