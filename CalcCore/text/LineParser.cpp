/*
 * Sorts a notebook line into one of five kinds by testing the cheapest signs first: blank or
 * comment, then heading, one-word assignment, multi-word assignment, label, and last a plain
 * expression. The first test that fits decides, so the order matters. Expression text passes
 * through the names and then the preprocessor before it is returned. The patterns are compiled on
 * first use and shared by later calls.
 */
#include "CalcCore/text/LineParser.h"

#include "CalcCore/text/Preprocessor.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>

namespace {

std::string rewrite(const icu::UnicodeString& expression, const SpacedNames& names)
{
    // Names go first, so the preprocessor's rules see their result and not the words as typed.
    return Preprocessor::process(names.apply(TextUtil::toUtf8(expression)));
}

} // namespace

ParsedLine LineParser::parse(std::string_view line, const SpacedNames& names)
{
    std::string_view code = TextUtil::trim(TextUtil::codePart(line));
    if (code.empty()) {
        if (TextUtil::trim(line).starts_with("//"))
            return ParsedLine::Comment {};
        return ParsedLine::Blank {};
    }
    if (code.starts_with('#')) {
        // A line of nothing but "#"s gives npos here; the min turns that into the full size, so
        // "###" becomes a heading with empty text.
        code.remove_prefix(std::min(code.find_first_not_of('#'), code.size()));
        return ParsedLine::Heading {std::string(TextUtil::trim(code))};
    }

    // Each pattern needs an "=" or a ":" to match at all, so most lines skip the matching.
    bool hasEquals = code.find('=') != std::string_view::npos;
    bool hasColon = code.find(':') != std::string_view::npos;
    icu::UnicodeString unicodeCode = hasEquals || hasColon ? TextUtil::toUnicode(code) : icu::UnicodeString();
    if (hasEquals) {
        if (auto match = RegexUtil::firstMatch(assignmentPattern(), unicodeCode))
            return ParsedLine::Assignment {TextUtil::toUtf8((*match)[1]), rewrite((*match)[2], names)};
        if (auto match = RegexUtil::firstMatch(spacedAssignmentPattern(), unicodeCode))
            return ParsedLine::Assignment {
                SpacedNames::key(TextUtil::toUtf8((*match)[1])), rewrite((*match)[2], names)};
    }
    // The label itself is dropped: "Groceries: 4500" yields "4500". "12:30" has no letter before
    // its colon and falls through whole.
    if (hasColon) {
        if (auto match = RegexUtil::firstMatch(labelPattern(), unicodeCode))
            return ParsedLine::Expression {rewrite((*match)[1], names)};
    }
    return ParsedLine::Expression {Preprocessor::process(names.apply(code))};
}

// Any "=" counts as an assignment here, so "a == b" gives false although parse() returns an
// expression for it.
bool LineParser::isUnnamedCalculation(std::string_view line)
{
    std::string_view code = TextUtil::trim(TextUtil::codePart(line));
    return !code.empty() && !code.starts_with('#') && code.find('=') == std::string_view::npos;
}

ParsedLine LineParser::parse(std::string_view line)
{
    return parse(line, SpacedNames(std::vector<std::string> {std::string(line)}));
}

const icu::RegexPattern& LineParser::assignmentPattern()
{
    // Group 1 is the name and group 2 the expression, empty for "x =".
    static const auto pattern = RegexUtil::compile(std::u16string(uR"(^\s*()") + std::u16string(oneWordName) + u")"
        + std::u16string(assignmentSign) + uR"(\s*(.*)$)");
    return *pattern;
}

const icu::RegexPattern& LineParser::spacedAssignmentPattern()
{
    static const auto pattern = RegexUtil::compile(std::u16string(uR"(^\s*()") + std::u16string(spacedName) + u")"
        + std::u16string(assignmentSign) + uR"(\s*(.*)$)");
    return *pattern;
}

const icu::RegexPattern& LineParser::labelPattern()
{
    // Needs text after the colon, so a bare "Total:" is left to the plain expression case.
    static const auto pattern = RegexUtil::compile(std::u16string(labelPrefix) + uR"(\s+(.+)$)");
    return *pattern;
}
