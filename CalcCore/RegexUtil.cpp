/*
 * Wraps ICU pattern compilation and matching so that callers need not handle ICU status codes. The
 * matcher built here carries the step limit, and the whole-text test goes through it.
 */
#include "CalcCore/RegexUtil.h"

namespace RegexUtil {

std::unique_ptr<const icu::RegexPattern> compile(std::u16string_view pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    // Aliases the caller's characters without copying them; false says they need not end in a NUL.
    icu::UnicodeString text(false, pattern.data(), int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(text, flags, error, status));
    if (U_FAILURE(status) || !compiled) {
        // ICU calls do nothing when handed a failed status, so it must be cleared before the
        // second compile.
        status = U_ZERO_ERROR;
        compiled.reset(icu::RegexPattern::compile(u"(?!)", 0, error, status));
    }
    return compiled;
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
    // A match that runs out of steps leaves a failed status and so counts as no match.
    return whole && whole->matches(status) && U_SUCCESS(status);
}

} // namespace RegexUtil
