#pragma once

#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookOutput.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The amounts of the notebook section under the caret, as bars: the section is the run of lines around the caret
// between blank lines and headings, and its amounts stop at its first total.
struct SectionChart {
    // The most bars a chart draws: a section of more amounts charts its first ones, which is all a panel can show,
    // and a row of widgets per line of a long imported section would hold the window up.
    static constexpr size_t maxBars = 200;

    struct Bar {
        // The notebook line, from 0.
        int id = 0;
        std::string label;
        double value = 0;
        // The line's result as the result column shows it.
        std::string shown;

        bool operator==(const Bar&) const = default;
    };

    // The heading just above the section; none when a blank line or the top of the notebook is above it.
    std::optional<std::string> title;
    // In line order; at least two.
    std::vector<Bar> bars;
    // The section has a total after its first line, and the bars stop before it; false for a chart of the first
    // maxBars amounts of a longer section, whose shares of the total are not all shown.
    bool hasTotal = false;

    // None unless the section under `caretLine` holds two or more amounts in one unit. `lines` are the notebook's
    // lines and `output` their evaluation; an output with another number of lines (one that has not caught up with
    // an edit yet) charts nothing.
    static std::optional<SectionChart> build(int caretLine, const std::vector<std::string_view>& lines,
        const NotebookOutput& output, const ResultFormatter& formatter);

    bool operator==(const SectionChart&) const = default;
};
