/*
 * Wraps an ICU pattern for finding the first match and for replacing every match through a
 * callback. The constructor compiles the pattern and leaves m_pattern unset if that fails;
 * firstMatch() then finds nothing and replaceAll() returns the text unchanged. Errors while
 * matching give nullopt from both.
 */
#include "CalcCore/Regex.h"

#include "CalcCore/RegexUtil.h"
#include "CalcCore/TextUtil.h"

#include <unicode/regex.h>


Regex::Regex(std::string_view pattern, Case matching)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    uint32_t flags = matching == Case::Insensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(TextUtil::toUnicode(pattern), flags, error, status));
    if (U_SUCCESS(status))
        m_pattern = std::move(compiled);
}

Regex::~Regex() = default;

std::optional<std::vector<icu::UnicodeString>> Regex::firstMatch(const icu::UnicodeString& text) const
{
    if (!m_pattern)
        return std::nullopt;
    auto matcher = RegexUtil::matcher(*m_pattern, text);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // No match and a matching error look the same to the caller.
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    std::vector<icu::UnicodeString> groups;
    // Entry 0 is the whole match, so the result has one entry more than the pattern has groups.
    for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
        groups.push_back(matcher->group(group, status));
        if (U_FAILURE(status))
            return std::nullopt;
    }
    return groups;
}

std::optional<icu::UnicodeString> Regex::replaceAll(
    const icu::UnicodeString& text, const Replacement& replacement) const
{
    if (!m_pattern)
        return text;
    auto matcher = RegexUtil::matcher(*m_pattern, text);
    if (!matcher)
        return std::nullopt;
    // Building the result front to back gives what replacing from the last match to the first would give: the
    // matches never overlap and each is taken from the original text.
    icu::UnicodeString result;
    int32_t copied = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) {
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        if (U_FAILURE(status))
            return std::nullopt;
        result.append(text, copied, start - copied);
        // The callback gets a temporary alias of the original text, not a copy.
        result.append(replacement(text.tempSubStringBetween(start, end)));
        copied = end;
    }
    // find() also returns false on an error, so this check keeps a half-replaced text from being
    // returned.
    if (U_FAILURE(status))
        return std::nullopt;
    result.append(text, copied, text.length() - copied);
    return result;
}
