#pragma once

#include "CalcCore/text/ParsedLine.h"
#include "CalcCore/text/SpacedNames.h"

#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// Classifies one notebook line and rewrites its expression for the evaluator.
class LineParser {
public:
    static ParsedLine parse(std::string_view line, const SpacedNames& names);
    // Parses with the multi-word names that this one line defines.
    static ParsedLine parse(std::string_view line);
    // Whether the line is a calculation that assigns no name: what parse() takes longest over, and gives nothing
    // that a notebook's other lines depend on.
    static bool isUnnamedCalculation(std::string_view line);

    // The pieces of the patterns below, shared with the editor's colouring so that what it colours as a label or
    // an assigned name is what the parser reads as one.
    // A label up to its colon: a run with a letter in it and no ":", "=", "#" or "/".
    static constexpr std::u16string_view labelPrefix = uR"(^\s*[^:=#/]*[A-Za-z][^:=#/]*:)";
    static constexpr std::u16string_view oneWordName = uR"([A-Za-z_][A-Za-z0-9_]*)";
    static constexpr std::u16string_view spacedName = uR"([A-Za-z_]\w*(?:[ \t]+\w+)+)";
    // The "=" after a name: never the first of "==".
    static constexpr std::u16string_view assignmentSign = uR"(\s*=(?!=))";

    // "name = expression" with a one-word name.
    static const icu::RegexPattern& assignmentPattern();
    // "monthly rent = expression": two or more words before the "=".
    static const icu::RegexPattern& spacedAssignmentPattern();
    // "Groceries: 4500": a label with a letter in it, a colon and white space before the sum.
    static const icu::RegexPattern& labelPattern();
};
