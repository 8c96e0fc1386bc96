#pragma once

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

// Rewrites a line written in plain words ("20% of rent", "5 km to mi", "3pm UTC in Tokyo") into one evaluator
// expression. Never fails: text it cannot improve is left as written.
class Preprocessor {
public:
    static std::string process(std::string_view text);

    // Entry 0 is the whole match, entry k the text of group k, or none when group k took no part in the match.
    using Captures = std::vector<std::optional<std::string>>;
    // The replacement of one match, or none to leave the match as written.
    using Builder = std::optional<std::string> (*)(const Captures&);

    // Hands every match of the pattern to the builder and puts what it returns in place of the match. All matches
    // are found before any is replaced, so a replacement is never matched again by the same pattern.
    static std::string replaceMatches(const icu::RegexPattern& pattern, std::string_view text, Builder builder);

    // Lower-case month word to month number ("sept" 9; May has no short form).
    static const std::map<std::string, int>& monthNumbers();
    // Lower-case compounding word to periods per year.
    static const std::map<std::string, int>& compoundingPeriods();
    // Lower-case scale word to its multiplier as a power of ten ("k" 3, "lakh" 5, "crore" 7).
    static const std::map<std::string, int>& scaleMultipliers();

    // Every month word, longest first, as one group followed by an optional dot.
    static const std::string& monthAlternation();

    // Dates, times and day counts.
    static const icu::RegexPattern& isoDatePattern();
    static const icu::RegexPattern& dayMonthPattern();
    static const icu::RegexPattern& monthDayPattern();
    static const icu::RegexPattern& clock12Pattern();
    static const icu::RegexPattern& clock24Pattern();
    static const icu::RegexPattern& relativeDayPattern();
    static const icu::RegexPattern& daysBetweenPattern();
    // Numbers.
    static const icu::RegexPattern& indianGroupingPattern();
    static const icu::RegexPattern& scalePattern();
    // "expression in place".
    static const icu::RegexPattern& conversionPattern();
    // Finance phrases, in the order they are tried.
    static const icu::RegexPattern& loanCostPattern();
    static const icu::RegexPattern& loanPattern();
    static const icu::RegexPattern& saveMonthlyPattern();
    static const icu::RegexPattern& saveGoalPattern();
    static const icu::RegexPattern& interestPattern();
    static const icu::RegexPattern& growPattern();
    static const icu::RegexPattern& growAfterPattern();

    static std::optional<std::string> isoDateCall(const Captures& captures);
    static std::optional<std::string> dayMonthCall(const Captures& captures);
    static std::optional<std::string> monthDayCall(const Captures& captures);
    static std::optional<std::string> clock12Call(const Captures& captures);
    static std::optional<std::string> clock24Call(const Captures& captures);
    static std::optional<std::string> relativeDayCall(const Captures& captures);
    static std::optional<std::string> daysCall(const Captures& captures);
    static std::optional<std::string> conversionCall(const Captures& captures);
    static std::optional<std::string> scaleNumber(const Captures& captures);
    static std::optional<std::string> loanCostCall(const Captures& captures);
    static std::optional<std::string> loanPaymentCall(const Captures& captures);
    static std::optional<std::string> saveMonthlyCall(const Captures& captures);
    static std::optional<std::string> saveGoalCall(const Captures& captures);
    static std::optional<std::string> growInterestCall(const Captures& captures);
    static std::optional<std::string> growCall(const Captures& captures);
    static std::optional<std::string> afterCall(const Captures& captures);

    // clock(hour, minute, "zone"); a zone word that is no known abbreviation stays after the call as written.
    static std::string clockCall(int hour, int minute, const std::optional<std::string>& zoneWord);

private:
    struct Line;
    static void rewriteDatesAndTimes(Line& line);
    static void rewriteFinance(Line& line);
    // Replaces in place; false when nothing changed, also when matching ran out of time.
    static bool replaceMatchesInPlace(const icu::RegexPattern& pattern, icu::UnicodeString& text, Builder builder);
};
