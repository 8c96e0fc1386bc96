#pragma once

#include "CalcCore/ParsedLine.h"
#include "CalcCore/SpacedNames.h"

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

    // "name = expression" with a one-word name.
    static const icu::RegexPattern& assignmentPattern();
    // "monthly rent = expression": two or more words before the "=".
    static const icu::RegexPattern& spacedAssignmentPattern();
    // "Groceries: 4500": a label with a letter in it, a colon and white space before the sum.
    static const icu::RegexPattern& labelPattern();
};
