#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

// The engine's ICU patterns over notebook text. Every match runs under a time limit, so a pathological line ends as
// "no match" (and is left as written) instead of freezing the notebook. A compiled pattern may be shared by threads.
namespace RegexUtil {

// Matching gives up after about this many steps of the match engine (each roughly ten thousand operations), so one
// pathological line cannot freeze a notebook; linear scans of even very long lines stay far below it.
constexpr int32_t matchTimeLimitSteps = 200;

// Compiles a fixed pattern. Fixed patterns always compile; should one ever fail, it matches nothing.
std::unique_ptr<const icu::RegexPattern> compile(std::u16string_view pattern, uint32_t flags = 0);
// Compiles a pattern built at run time; nothing when it does not compile.
std::unique_ptr<const icu::RegexPattern> tryCompile(const icu::UnicodeString& pattern, uint32_t flags = 0);

// A matcher over `text`, which must outlive it, with the time limit set. A match that runs out of time fails with
// U_REGEX_TIME_OUT.
std::unique_ptr<icu::RegexMatcher> matcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text);

// Whether the whole of `text` matches.
bool matchesWhole(const icu::RegexPattern& pattern, const icu::UnicodeString& text);

// The groups of the first match (group 0 first, an unmatched group empty), or nothing when there is no match or
// matching ran out of time.
std::optional<std::vector<icu::UnicodeString>> firstMatch(
    const icu::RegexPattern& pattern, const icu::UnicodeString& text);

// The text with every match replaced by what `replacement` makes of the matched text, or nothing when matching ran
// out of time.
using Replacement = std::function<icu::UnicodeString(const icu::UnicodeString& matched)>;
std::optional<icu::UnicodeString> replaceAll(
    const icu::RegexPattern& pattern, const icu::UnicodeString& text, const Replacement& replacement);

} // namespace RegexUtil
