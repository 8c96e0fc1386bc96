// The builders that turn one match of a phrase pattern into an evaluator call, and the tables they read.

#include "CalcCore/text/PreprocessorRules.h"

#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"
#include "CalcCore/text/ZoneNames.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace {

// An index past the end reads like a group that took no part, so a builder may ask for an optional
// last group that its captures do not hold.
std::optional<std::string> group(const PreprocessorRules::Captures& captures, size_t index)
{
    return index < captures.size() ? captures[index] : std::nullopt;
}

// The text of a group; empty when it took no part.
std::string text(const PreprocessorRules::Captures& captures, size_t index)
{
    return group(captures, index).value_or("");
}

// Empty input is refused on its own account, because all_of is true over an empty range and
// plainWhole subtracts one from the size.
bool isAsciiDigits(std::string_view digits)
{
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A run of ASCII digits without its leading zeros; none for anything else, such as digits of other scripts.
std::optional<std::string> plainWhole(std::string_view digits)
{
    if (!isAsciiDigits(digits))
        return std::nullopt;
    // For a run of zeros the search finds nothing, and the minimum then keeps the last digit:
    // "007" gives "7", "000" gives "0".
    size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    return std::string(digits.substr(first));
}

// Small whole numbers only (hours, minutes); none when unreadable.
std::optional<int> smallWhole(std::string_view digits)
{
    auto plain = plainWhole(digits);
    // Four digits at most keep std::stoi well within int. The zeros are gone before the count, so
    // "00012" still reads as 12.
    if (!plain || plain->size() > 4)
        return std::nullopt;
    return std::stoi(*plain);
}

// The lookup expects the word without its dot; monthAlternation leaves the dot outside the group
// for that reason.
std::optional<int> monthNumber(std::string_view word)
{
    const auto& months = PreprocessorRules::monthNumbers();
    auto found = months.find(TextUtil::lower(word));
    if (found == months.end())
        return std::nullopt;
    return found->second;
}

// Shared end of the three date builders. The year goes in as given, while month and day must both
// be readable or the match stays as written. Whether the month has such a day is not checked here.
std::optional<std::string> dateCall(std::string_view year, std::optional<int> month, std::string_view day)
{
    auto dayValue = plainWhole(day);
    if (!month || !dayValue)
        return std::nullopt;
    return "date(" + std::string(year) + ", " + std::to_string(*month) + ", " + *dayValue + ")";
}

// Moves the decimal point of a plain decimal number `power` places to the right, exactly.
std::string shiftedDecimal(std::string_view number, int power)
{
    // Works on the digits as text, so no binary rounding creeps in. "1.2345" by 3 places: digits
    // "12345", new point at 1 + 3 = 4, result "1234.5". "1.25" by 5 places: the point lands at 6,
    // past the three digits, so zeros pad it to "125000".
    size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    std::string digits = std::string(whole) + std::string(fraction);
    size_t newPoint = whole.size() + size_t(power);
    if (newPoint > digits.size())
        digits.append(newPoint - digits.size(), '0');
    std::string integer = digits.substr(0, newPoint);
    std::string rest = digits.substr(newPoint);
    // Drops leading zeros but keeps one digit: "0.5" by 3 places is "0500" here and becomes "500".
    // The subtraction needs a non-empty integer part, which holds because scaleNumber demands
    // digits before the point.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    // When the rest is empty or all zeros the search returns npos, and npos + 1 wraps to 0, so
    // everything is erased and no point is written.
    rest.erase(rest.find_last_not_of('0') + 1);
    return rest.empty() ? integer : integer + "." + rest;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A finance term with its unit words lower-cased ("5 Years" reads "5 years"): the phrases match in any case, and
// the evaluator's units are lower-case words. Only a word right after a number is a unit; names stay as typed.
std::string term(const PreprocessorRules::Captures& captures, size_t index)
{
    std::string written = text(captures, index);
    char before = 0; // the last character that is not a space or tab
    for (size_t i = 0; i < written.size(); ++i) {
        // `before` skips spaces and tabs, so both "5Years" and "5 Years" count as a number with
        // its unit, while a name at the start finds 0 here and keeps its case.
        if (isAsciiLetter(written[i]) && before >= '0' && before <= '9') {
            for (; i < written.size() && isAsciiLetter(written[i]); ++i)
                written[i] = char(written[i] | 0x20);
            // The inner loop stopped one past the word. Stepping back lets the outer loop's
            // increment land there, and makes `before` a letter, so a second word, as in "5 Years
            // Total", is not taken for a unit.
            --i;
        }
        if (written[i] != ' ' && written[i] != '\t')
            before = written[i];
    }
    return written;
}

// Joins the arguments in the order principal, rate, term, periods per year. A missing or unknown
// compounding word counts as one period: "1000", "5%", "3 years" and "Monthly" with "grow" give
// grow(1000, 5%, 3 years, 12).
std::string growthCall(std::string_view function, std::string_view principal, std::string_view rate,
    std::string_view term, const std::optional<std::string>& compounding)
{
    int periods = 1;
    if (compounding) {
        const auto& table = PreprocessorRules::compoundingPeriods();
        auto found = table.find(TextUtil::lower(*compounding));
        if (found != table.end())
            periods = found->second;
    }
    return std::string(function) + "(" + std::string(principal) + ", " + std::string(rate) + ", " + std::string(term)
        + ", " + std::to_string(periods) + ")";
}

// Compiled once, on first use, and kept for the life of the program, so the returned reference
// stays valid.
const icu::RegexPattern& timeWordPattern()
{
    static const auto pattern = RegexUtil::compile(uR"(^(?:the\s+)?time$)", UREGEX_CASE_INSENSITIVE);
    return *pattern;
}

// The word with white space right before and after it.
bool holdsSpaced(std::u16string_view folded, std::u16string_view word)
{
    // A hit inside a longer word does not end the search: in "begin in x" the first "in" fails and
    // the second counts. A word at the very start or end of the text never counts, since it lacks
    // a neighbour on one side.
    for (size_t at = folded.find(word); at != std::u16string_view::npos; at = folded.find(word, at + 1)) {
        const size_t after = at + word.size();
        if (at > 0 && after < folded.size() && u_isUWhiteSpace(folded[at - 1]) && u_isUWhiteSpace(folded[after]))
            return true;
    }
    return false;
}

// The ASCII share of the pattern's \w, which also decides its \b; relativeDays uses it for both.
bool isAsciiWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// ICU's \s among ASCII characters: the space, and tab to carriage return.
bool isAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

// The keys serve twice: monthAlternation joins them into a pattern and monthNumber looks the
// matched word up. A new key must be lower case and free of regex characters, because it is joined
// unescaped.
const std::map<std::string, int>& PreprocessorRules::monthNumbers()
{
    static const std::map<std::string, int> table {
        {"january", 1},
        {"february", 2},
        {"march", 3},
        {"april", 4},
        {"may", 5},
        {"june", 6},
        {"july", 7},
        {"august", 8},
        {"september", 9},
        {"october", 10},
        {"november", 11},
        {"december", 12},
        {"jan", 1},
        {"feb", 2},
        {"mar", 3},
        {"apr", 4},
        {"jun", 6},
        {"jul", 7},
        {"aug", 8},
        {"sep", 9},
        {"sept", 9},
        {"oct", 10},
        {"nov", 11},
        {"dec", 12},
    };
    return table;
}

// Keys must be lower case, as growthCall lowers the word before looking it up. A word that is
// missing here silently means one period a year.
const std::map<std::string, int>& PreprocessorRules::compoundingPeriods()
{
    static const std::map<std::string, int> table {
        {"monthly", 12},
        {"quarterly", 4},
        {"daily", 365},
        {"yearly", 1},
        {"annually", 1},
    };
    return table;
}

// A new word also has to go into scalePattern and the word list of mayScale. Without the first it
// is never matched, and without the second the check can say no to a line that holds it.
const std::map<std::string, int>& PreprocessorRules::scaleMultipliers()
{
    static const std::map<std::string, int> table {
        {"k", 3},
        {"thousand", 3},
        {"lakh", 5},
        {"lakhs", 5},
        {"lac", 5},
        {"lacs", 5},
        {"crore", 7},
        {"crores", 7},
        {"million", 6},
        {"billion", 9},
    };
    return table;
}

const std::string& PreprocessorRules::monthAlternation()
{
    static const std::string alternation = [] {
        std::vector<std::string> words;
        for (const auto& [word, number] : monthNumbers())
            words.push_back(word);
        // Longest first, so that "sept" is tried before "sep" and "march" before "mar".
        std::stable_sort(
            words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        // The opening bracket makes the size 1, so the test below puts no bar before the first
        // word.
        std::string joined = "(";
        for (const auto& word : words)
            joined += (joined.size() > 1 ? "|" : "") + word;
        // The dot stays outside the group, so "Sept." captures "Sept", which the month table can
        // find.
        return joined + ")\\.?";
    }();
    return alternation;
}

bool PreprocessorRules::holdsAnyOf(std::u16string_view haystack, std::u16string_view words)
{
    for (size_t start = 0;;) {
        size_t bar = words.find(u'|', start);
        // For the last word the count is npos, which takes the rest of the list. An empty word,
        // from an empty list or a stray bar, is found in every text.
        std::u16string_view word = words.substr(start, bar == std::u16string_view::npos ? bar : bar - start);
        if (haystack.find(word) != std::u16string_view::npos)
            return true;
        if (bar == std::u16string_view::npos)
            return false;
        start = bar + 1;
    }
}

bool PreprocessorRules::mayConvert(std::u16string_view folded)
{
    return holdsSpaced(folded, u"in") || holdsSpaced(folded, u"to");
}

// A yes is only a hint: "wait until noon" passes, and daysPattern then rejects it for want of
// "days" or "weeks".
bool PreprocessorRules::mayCountDays(std::u16string_view folded)
{
    return holdsAnyOf(folded, u"until|till|before|since");
}

// A "k" of a scale follows a digit; "weeks" holds no scale.
bool PreprocessorRules::mayScale(std::u16string_view folded)
{
    for (size_t at = folded.find(u'k'); at != std::u16string_view::npos; at = folded.find(u'k', at + 1)) {
        // Accepts digits beyond ASCII too, as the pattern's \d does; scaleNumber later leaves such
        // numbers as written.
        if (at > 0 && u_isdigit(folded[at - 1]))
            return true;
    }
    // Substrings are enough here: "lakh" also finds "lakhs", and "lac" finds "lacs".
    return holdsAnyOf(folded, u"thousand|lakh|lac|crore|million|billion");
}

// "today", "now", "tomorrow" or "yesterday" in any case, not after a word character or a dot, not before a word
// character nor before "(" (spaces between or not).
std::vector<PreprocessorRules::Match> PreprocessorRules::relativeDays(std::u16string_view text)
{
    // The order is free, as none of these words is the beginning of another.
    constexpr std::u16string_view words[] = {u"today", u"now", u"tomorrow", u"yesterday"};
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    std::vector<PreprocessorRules::Match> matches;
    for (size_t start = 0; start < text.size(); ++start) {
        // Stands for the pattern's lookbehind: "xtoday" and "a.today" are no matches.
        if (start > 0 && (isAsciiWordCharacter(text[start - 1]) || text[start - 1] == u'.'))
            continue;
        for (std::u16string_view word : words) {
            const size_t end = start + word.size();
            // The length test has to come first, since std::equal reads as many characters of the
            // text as the word has.
            if (end > text.size()
                || !std::equal(word.begin(), word.end(), text.begin() + ptrdiff_t(start),
                    [&](char16_t w, char16_t c) { return w == lower(c); })
                || (end < text.size() && isAsciiWordCharacter(text[end])))
                continue;
            size_t next = end;
            // Stands for the lookahead against a bracket, with or without spaces. It also keeps
            // "today()", which relativeDayCall produces, from being matched again.
            while (next < text.size() && isAsciiSpace(text[next]))
                ++next;
            if (next < text.size() && text[next] == u'(')
                continue;
            const std::string written(text.begin() + ptrdiff_t(start), text.begin() + ptrdiff_t(end));
            // The word fills both entry 0 and entry 1, because in the pattern group 1 spans the
            // whole match and relativeDayCall reads entry 1.
            matches.push_back({int32_t(start), int32_t(end), {written, written}});
            // The loop's increment then resumes right at `end`, so the matches come out in order
            // and apart, as replaceFound requires.
            start = end - 1;
            break;
        }
    }
    return matches;
}

bool PreprocessorRules::replaceMatchesInPlace(
    const icu::RegexPattern& pattern, icu::UnicodeString& text, Builder builder)
{
    std::vector<Match> matches;
    {
        // The matcher refers to `text` itself, so this block ends its life before replaceFound
        // assigns a new value to the text.
        auto matcher = RegexUtil::matcher(pattern, text);
        if (!matcher)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t groups = matcher->groupCount();
        while (matcher->find(status) && U_SUCCESS(status)) {
            Match match {matcher->start(status), matcher->end(status), Captures(size_t(groups) + 1)};
            for (int32_t group = 0; group <= groups; ++group) {
                // ICU gives -1 as the start of a group that took no part. Testing it keeps
                // "absent" distinct from "matched but empty", which the builders' defaults depend
                // on.
                if (matcher->start(group, status) >= 0)
                    match.captures[size_t(group)] = TextUtil::toUtf8(matcher->group(group, status));
            }
            matches.push_back(std::move(match));
        }
        // Ran out of time or stack: the text stays as written.
        if (U_FAILURE(status))
            return false;
    }
    return replaceFound(matches, text, builder);
}

// Needs the matches sorted and not overlapping, or the length copied before a match would turn
// negative. In "a 5k b" the match spans 2 to 4: "a " is copied, "5000" appended, and " b" follows
// at the end.
bool PreprocessorRules::replaceFound(const std::vector<Match>& matches, icu::UnicodeString& text, Builder builder)
{
    // One forward sweep over the text as it was found keeps every match pointing at its own text.
    icu::UnicodeString result;
    int32_t done = 0;
    bool changed = false;
    for (const Match& match : matches) {
        auto replacement = builder(match.captures);
        // `done` stays where it was, so the refused match is copied along with the text before the
        // next replacement.
        if (!replacement)
            continue;
        result.append(text, done, match.start - done);
        result.append(TextUtil::toUnicode(*replacement));
        done = match.end;
        changed = true;
    }
    // Reached with no change only when the builder refused every match or there were none; a
    // replacement equal to its match still counts as a change.
    if (!changed)
        return false;
    result.append(text, done, text.length() - done);
    text = std::move(result);
    return true;
}

std::string PreprocessorRules::clockCall(
    int hour, int minute, const std::optional<std::string>& zoneWord, std::optional<int> second)
{
    std::string_view identifier;
    if (zoneWord) {
        std::string word = TextUtil::lower(*zoneWord);
        // The search runs through the whole table, so the last entry wins if a word is listed
        // twice.
        for (const auto& abbreviation : ZoneNames::abbreviations()) {
            if (abbreviation.word == word)
                identifier = abbreviation.identifier;
        }
    }
    // The seconds come last because they are optional: 15:04 yields three arguments and 15:04:05
    // four.
    std::string call = "clock(" + std::to_string(hour) + ", " + std::to_string(minute) + ", \""
        + std::string(identifier) + "\"" + (second ? ", " + std::to_string(*second) : "") + ")";
    // A word that is no zone, such as the "in" of "3pm in Tokyo", stays for the conversion pass.
    if (zoneWord && identifier.empty())
        call += " " + *zoneWord;
    return call;
}

// The month is written in digits here, so it passes through smallWhole: "2024", "03", "05" give
// date(2024, 3, 5).
std::optional<std::string> PreprocessorRules::isoDateCall(const Captures& captures)
{
    return dateCall(text(captures, 1), smallWhole(text(captures, 2)), text(captures, 3));
}

// Without a written year the call carries 0 in its place: "5" and "March" give date(0, 3, 5).
std::optional<std::string> PreprocessorRules::dayMonthCall(const Captures& captures)
{
    return dateCall(group(captures, 3).value_or("0"), monthNumber(text(captures, 2)), text(captures, 1));
}

// As dayMonthCall with groups 1 and 2 changing places, so "Mar" and "5" also give date(0, 3, 5).
std::optional<std::string> PreprocessorRules::monthDayCall(const Captures& captures)
{
    return dateCall(group(captures, 3).value_or("0"), monthNumber(text(captures, 1)), text(captures, 2));
}

std::optional<std::string> PreprocessorRules::clock12Call(const Captures& captures)
{
    auto hour = smallWhole(text(captures, 1));
    // Hours outside 1 to 12 have no 12-hour reading, so something like "13pm" stays as written.
    if (!hour || *hour < 1 || *hour > 12)
        return std::nullopt;
    int minute = smallWhole(text(captures, 2)).value_or(0);
    bool afternoon = TextUtil::lower(text(captures, 3)) == "pm";
    // The remainder turns 12 into 0 before the afternoon is added: 12am gives 0, 12pm gives 12 and
    // 3pm gives 15.
    int hour24 = *hour % 12 + (afternoon ? 12 : 0);
    return clockCall(hour24, minute, group(captures, 4));
}

std::optional<std::string> PreprocessorRules::clock24Call(const Captures& captures)
{
    auto hour = smallWhole(text(captures, 1));
    auto minute = smallWhole(text(captures, 2));
    auto writtenSecond = group(captures, 3);
    auto second = writtenSecond ? smallWhole(*writtenSecond) : std::nullopt;
    // Seconds that were written but cannot be read refuse the whole match; otherwise they would be
    // dropped without a trace.
    if (!hour || !minute || (writtenSecond && !second))
        return std::nullopt;
    return clockCall(*hour, *minute, group(captures, 4), second);
}

std::optional<std::string> PreprocessorRules::relativeDayCall(const Captures& captures)
{
    return TextUtil::lower(text(captures, 1)) + "()";
}

// "until", "till" and "before" all count forward through daysUntil; only "since" picks daysSince.
// For weeks the day count is converted, and the outer brackets keep the conversion one operand:
// (daysSince(x) to weeks).
std::optional<std::string> PreprocessorRules::daysCall(const Captures& captures)
{
    const bool since = TextUtil::lower(text(captures, 2)) == "since";
    std::string call = std::string(since ? "daysSince(" : "daysUntil(") + text(captures, 3) + ")";
    if (TextUtil::lower(text(captures, 1)) == "weeks")
        return "(" + call + " to weeks)";
    return call;
}

std::optional<std::string> PreprocessorRules::conversionCall(const Captures& captures)
{
    // Unit and currency targets ("to mi", "to INR") are no zone and stay for the evaluator.
    auto zone = ZoneNames::identifier(text(captures, 2));
    if (!zone)
        return std::nullopt;
    std::string expression(TextUtil::trim(text(captures, 1)));
    // "time in Tokyo" and "the time in Tokyo" name no moment of their own, so the current one
    // stands in.
    if (RegexUtil::matchesWhole(timeWordPattern(), TextUtil::toUnicode(expression)))
        expression = "now()";
    // The word as written goes along: a few zone words are units too ("pt", the pint), and after a quantity the
    // evaluator reads them as the unit.
    const std::string word(TextUtil::trim(text(captures, 2)));
    const bool plainWord = std::all_of(
        word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' '; });
    // The target may hold dots, apostrophes, underscores, slashes or hyphens. Such a word, like
    // "America/New_York", is not passed along, and the call has two arguments. The inner brackets
    // keep a compound expression together as the first one.
    if (!plainWord)
        return "inZone((" + expression + "), \"" + *zone + "\")";
    return "inZone((" + expression + "), \"" + *zone + "\", \"" + word + "\")";
}

std::optional<std::string> PreprocessorRules::scaleNumber(const Captures& captures)
{
    const std::string number = text(captures, 1);
    size_t point = number.find('.');
    // The pattern's \d admits digits of other scripts, but shiftedDecimal counts bytes and trims
    // '0', so only ASCII digits may reach it.
    if (!isAsciiDigits(number.substr(0, point))
        || (point != std::string::npos && !isAsciiDigits(number.substr(point + 1))))
        return std::nullopt;
    const auto& table = scaleMultipliers();
    // Group 2 of scalePattern includes the space before the word, hence the trim. "2.5 lakh" moves
    // the point 5 places and gives 250000.
    auto found = table.find(TextUtil::lower(TextUtil::trim(text(captures, 2))));
    if (found == table.end())
        return std::nullopt;
    return shiftedDecimal(number, found->second);
}

// "total" asks for loanPaid, and any other first word for loanInterest. Only group 4 goes through
// term(), so the other arguments keep their case.
std::optional<std::string> PreprocessorRules::loanCostCall(const Captures& captures)
{
    const bool total = TextUtil::lower(text(captures, 1)) == "total";
    return std::string(total ? "loanPaid(" : "loanInterest(") + text(captures, 2) + ", " + text(captures, 3) + ", "
        + term(captures, 4) + ")";
}

std::optional<std::string> PreprocessorRules::loanPaymentCall(const Captures& captures)
{
    return "loanPayment(" + text(captures, 1) + ", " + text(captures, 2) + ", " + term(captures, 3) + ")";
}

// Group 2 is optional and goes out as 0, so the call has three arguments either way:
// saveMonthly(500, 0, 2 years).
std::optional<std::string> PreprocessorRules::saveMonthlyCall(const Captures& captures)
{
    return "saveMonthly(" + text(captures, 1) + ", " + group(captures, 2).value_or("0") + ", " + term(captures, 3)
        + ")";
}

// Here the phrase names the term second and the optional value third, so the two trade places to
// match the argument order of saveMonthlyCall.
std::optional<std::string> PreprocessorRules::saveGoalCall(const Captures& captures)
{
    return "saveGoal(" + text(captures, 1) + ", " + group(captures, 3).value_or("0") + ", " + term(captures, 2) + ")";
}

std::optional<std::string> PreprocessorRules::growInterestCall(const Captures& captures)
{
    return growthCall("growInterest", text(captures, 1), text(captures, 2), term(captures, 3), group(captures, 4));
}

std::optional<std::string> PreprocessorRules::growCall(const Captures& captures)
{
    return growthCall("grow", text(captures, 1), text(captures, 2), term(captures, 3), group(captures, 4));
}

// "1000", "3 Years" and "5%" without a compounding word give grow(1000, 5%, 3 years, 1).
std::optional<std::string> PreprocessorRules::afterCall(const Captures& captures)
{
    // The phrase names the term before the rate; the call takes the rate first.
    return growthCall("grow", text(captures, 1), text(captures, 3), term(captures, 2), group(captures, 4));
}
