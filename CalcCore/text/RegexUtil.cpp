/*
 * Wraps ICU's regular expressions so that failures come back as empty results rather than error
 * codes. Patterns are compiled once and passed in by reference, and each search builds its own
 * matcher through matcher(), the one place that sets the time limit. Callers therefore see a
 * timeout as no match or no result, never as a partly replaced text.
 */
#include "CalcCore/text/RegexUtil.h"

namespace RegexUtil {

std::unique_ptr<const icu::RegexPattern> compile(std::u16string_view pattern, uint32_t flags)
{
    // Wraps the characters without copying them; `false` says that they need not end in a zero.
    auto compiled = tryCompile(icu::UnicodeString(false, pattern.data(), int32_t(pattern.size())), flags);
    // An empty negative lookahead fails at every position, so callers can use the result without a
    // null check.
    return compiled ? std::move(compiled) : tryCompile(u"(?!)");
}

std::unique_ptr<const icu::RegexPattern> tryCompile(const icu::UnicodeString& pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<const icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, flags, error, status));
    return U_SUCCESS(status) ? std::move(compiled) : nullptr;
}

std::unique_ptr<icu::RegexMatcher> matcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> result(pattern.matcher(text, status));
    if (U_FAILURE(status))
        return nullptr;
    result->setTimeLimit(matchTimeLimitSteps, status);
    return result;
}

bool matchesWhole(const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    auto whole = matcher(pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    return whole && whole->matches(status) && U_SUCCESS(status);
}

std::optional<std::vector<icu::UnicodeString>> firstMatch(
    const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    auto found = matcher(pattern, text);
    if (!found)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!found->find(status) || U_FAILURE(status))
        return std::nullopt;
    std::vector<icu::UnicodeString> groups;
    for (int32_t group = 0; group <= found->groupCount(); ++group) {
        // Yields an empty string for a group that took no part, so the indexes still line up with
        // the pattern's groups.
        groups.push_back(found->group(group, status));
        if (U_FAILURE(status))
            return std::nullopt;
    }
    return groups;
}

std::optional<icu::UnicodeString> replaceAll(
    const icu::RegexPattern& pattern, const icu::UnicodeString& text, const Replacement& replacement)
{
    auto found = matcher(pattern, text);
    if (!found)
        return std::nullopt;
    // Building the result front to back gives what replacing from the last match to the first would give: the
    // matches never overlap and each is taken from the original text.
    icu::UnicodeString result;
    int32_t copied = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (found->find(status) && U_SUCCESS(status)) {
        int32_t start = found->start(status);
        int32_t end = found->end(status);
        if (U_FAILURE(status))
            return std::nullopt;
        result.append(text, copied, start - copied);
        // The substring only borrows from `text`, so the callback must copy whatever it wants to
        // keep.
        result.append(replacement(text.tempSubStringBetween(start, end)));
        copied = end;
    }
    // The loop ends alike on the last match and on an error; this check tells them apart.
    if (U_FAILURE(status))
        return std::nullopt;
    result.append(text, copied, text.length() - copied);
    return result;
}

} // namespace RegexUtil
