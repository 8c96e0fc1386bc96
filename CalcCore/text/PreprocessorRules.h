#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
class UnicodeString;
U_NAMESPACE_END

// What the passes of Preprocessor::process build with: the builders that turn one match of a phrase into
// an evaluator call, and the tables they read. Only the preprocessor's own files use them.
namespace PreprocessorRules {

// Entry 0 is the whole match, entry k the text of group k, or none when group k took no part in the match.
using Captures = std::vector<std::optional<std::string>>;
// The replacement of one match, or none to leave the match as written.
using Builder = std::optional<std::string> (*)(const Captures&);

// One match: where it lies in the text, in UTF-16 units, and what it captured.
struct Match {
    int32_t start;
    int32_t end;
    Captures captures;
};

// Hands every match of the pattern to the builder and puts what it returns in place of the match. All matches
// are found before any is replaced, so a replacement is never matched again by the same pattern. False when
// nothing changed, also when matching ran out of time.
bool replaceMatchesInPlace(const icu::RegexPattern& pattern, icu::UnicodeString& text, Builder builder);
// The same with matches found otherwise, in order and apart.
bool replaceFound(const std::vector<Match>& matches, icu::UnicodeString& text, Builder builder);

// Whether the text holds one of the words, "|" between them.
bool holdsAnyOf(std::u16string_view text, std::u16string_view words);

// Patterns of the passes that have a check or a finder below.
constexpr std::u16string_view relativeDayPattern = uR"((?<!\w|\.)(today|now|tomorrow|yesterday)\b(?!\s*\())";
constexpr std::u16string_view daysPattern = uR"(\b(days|weeks)\s+(until|till|before|since)\s+(.+)$)";
constexpr std::u16string_view scalePattern
    = uR"((?<!\w|\.)(\d+(?:\.\d+)?)(k|\s*(?:thousand|lakhs?|lacs?|crores?|million|billion))\b)";
constexpr std::u16string_view conversionPattern = uR"(^(.+)\s+(?:in|to)\s+([A-Za-z][A-Za-z .'_/-]*?)\s*$)";

// Checks of a case-folded line beyond a pass's words, each false only where its case-insensitive pattern cannot
// match: the first pattern a run compiles costs it ICU's tables of every class a pattern may use, as much as the
// rest of the line's rewriting.
bool mayConvert(std::u16string_view folded);
bool mayCountDays(std::u16string_view folded);
bool mayScale(std::u16string_view folded);

// The matches of the relative-day pattern (case-insensitive) in a text of ASCII alone, where every class the
// pattern uses is plain to see, found without the pattern.
std::vector<Match> relativeDays(std::u16string_view asciiText);

// Lower-case month word to month number ("sept" 9; May has no short form).
const std::map<std::string, int>& monthNumbers();
// Lower-case compounding word to periods per year.
const std::map<std::string, int>& compoundingPeriods();
// Lower-case scale word to its multiplier as a power of ten ("k" 3, "lakh" 5, "crore" 7).
const std::map<std::string, int>& scaleMultipliers();

// Every month word, longest first, as one group followed by an optional dot.
const std::string& monthAlternation();

std::optional<std::string> isoDateCall(const Captures& captures);
std::optional<std::string> dayMonthCall(const Captures& captures);
std::optional<std::string> monthDayCall(const Captures& captures);
std::optional<std::string> clock12Call(const Captures& captures);
std::optional<std::string> clock24Call(const Captures& captures);
std::optional<std::string> relativeDayCall(const Captures& captures);
std::optional<std::string> daysCall(const Captures& captures);
std::optional<std::string> conversionCall(const Captures& captures);
std::optional<std::string> scaleNumber(const Captures& captures);
std::optional<std::string> loanCostCall(const Captures& captures);
std::optional<std::string> loanPaymentCall(const Captures& captures);
std::optional<std::string> saveMonthlyCall(const Captures& captures);
std::optional<std::string> saveGoalCall(const Captures& captures);
std::optional<std::string> growInterestCall(const Captures& captures);
std::optional<std::string> growCall(const Captures& captures);
std::optional<std::string> afterCall(const Captures& captures);

// clock(hour, minute, "zone"), and the seconds when written; a zone word that is no known abbreviation stays after
// the call as written.
std::string clockCall(
    int hour, int minute, const std::optional<std::string>& zoneWord, std::optional<int> second = std::nullopt);

} // namespace PreprocessorRules
