#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/regex.h>
#include <unicode/unistr.h>

// Helpers for running the engine's ICU patterns over notebook text.
namespace RegexUtil {

// Matching gives up after about this many steps of the match engine (each roughly ten thousand operations), so one
// pathological line cannot freeze a notebook; linear scans of even very long lines stay far below it.
constexpr int32_t matchTimeLimitSteps = 200;

// Compiles a fixed pattern. Fixed patterns always compile; should one ever fail, it matches nothing.
std::unique_ptr<const icu::RegexPattern> compile(std::u16string_view pattern, uint32_t flags = 0);

// A matcher over `text`, which must outlive it, with the time limit set. A match that runs out of time fails with
// U_REGEX_TIME_OUT.
std::unique_ptr<icu::RegexMatcher> matcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text);

// Whether the whole of `text` matches.
bool matchesWhole(const icu::RegexPattern& pattern, const icu::UnicodeString& text);

} // namespace RegexUtil
