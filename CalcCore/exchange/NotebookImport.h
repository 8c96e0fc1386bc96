#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads back the Markdown and plain-text forms that NotebookExport writes; anything else is refused.
class NotebookImport {
public:
    struct Result {
        std::string title;
        // The notebook text, lines joined with "\n".
        std::string text;
        bool operator==(const Result&) const = default;
    };

    // Nothing when the text is not one of the two export forms (or not UTF-8). A leading byte-order mark is
    // ignored.
    static std::optional<Result> parse(std::string_view text);
};
