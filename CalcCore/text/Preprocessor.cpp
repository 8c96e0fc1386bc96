#include "CalcCore/text/Preprocessor.h"

#include "CalcCore/text/PreprocessorRules.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

using namespace PreprocessorRules;

namespace {

constexpr uint32_t caseInsensitive = UREGEX_CASE_INSENSITIVE;

std::u16string monthAlternation16()
{
    const std::string& alternation = PreprocessorRules::monthAlternation(); // ASCII
    return std::u16string(alternation.begin(), alternation.end());
}

std::optional<std::string> withoutCommas(const PreprocessorRules::Captures& captures)
{
    std::string digits = captures[0].value_or("");
    std::erase(digits, ',');
    return digits;
}

icu::UnicodeString fromView(std::u16string_view text)
{
    return icu::UnicodeString(text.data(), int32_t(text.size()));
}

// A pattern compiled when a line first may hold its words: case-insensitive patterns take long enough to compile that
// a one-line run (`numbrook calculate`) feels them.
class LazyPattern {
public:
    LazyPattern(std::u16string source, uint32_t flags)
        : m_source(std::move(source))
        , m_flags(flags)
    {
    }

    const icu::RegexPattern& regex() const
    {
        std::call_once(m_compiled, [this] { m_regex = RegexUtil::compile(m_source, m_flags); });
        return *m_regex;
    }

private:
    std::u16string m_source;
    uint32_t m_flags;
    mutable std::once_flag m_compiled;
    mutable std::unique_ptr<const icu::RegexPattern> m_regex;
};

// One fixed rewrite: every match becomes the template, with $1 and $2 standing for groups 1 and 2.
struct Rule {
    Rule(std::u16string_view source, icu::UnicodeString templateText, std::u16string_view needs)
        : pattern(std::u16string(source), caseInsensitive)
        , templateText(std::move(templateText))
        , needs(needs)
    {
    }

    LazyPattern pattern;
    icu::UnicodeString templateText;
    std::u16string_view needs;
};

const std::deque<Rule>& rules()
{
    struct Source {
        std::u16string_view pattern;
        std::u16string_view templateText;
        std::u16string_view needs;
    };
    static const std::deque<Rule> list = [] {
        const Source sources[] = {
            {uR"((?<=\w|\))\s*percent\b)", u"%", u"percent"},
            {uR"((?<=[1-9]|\d\d|\d\s)\s*[x×]\s*(?=\d))", u" * ", u"x|×"},
            {u"×", u"*", u"×"},
            {u"÷", u"/", u"÷"},
            {u"\u2212", u"-", u"\u2212"},
            {uR"((?<=[\d)%])\s+plus\s+(?=[\d($₹€£¥]))", u" + ", u"plus"},
            {uR"((?<=[\d)%])\s+minus\s+(?=[\d($₹€£¥]))", u" - ", u"minus"},
            {uR"((?<=[\d)%])\s+times\s+(?=[\d($₹€£¥]))", u" * ", u"times"},
            {uR"((?<=[\d)%])\s+divided\s+by\s+(?=[\d($₹€£¥]))", u" / ", u"divided"},
            {uR"(([$₹€£¥])\s?(\d+(?:\.\d+)?))", u"($2 $1)", u"$|₹|€|£|¥"},
            {uR"((\d+(?:\.\d+)?)\s?([$₹€£¥]))", u"($1 $2)", u"$|₹|€|£|¥"},
            {uR"((\d|\))(\s*)mins?\b)", u"$1$2minute", u"min"},
            {uR"((\d|\))(\s*)secs?\b)", u"$1$2second", u"sec"},
            {uR"((\d|\))(\s*)hrs?\b)", u"$1$2hour", u"hr"},
            {uR"(\s+as\s+(?=[A-Za-z]))", u" to ", u"as"},
            {uR"((\d+(?:\.\d+)?|[A-Za-z_]\w*|\([^()]*\))\s*%\s+of\s+)", u"($1 / 100) * ", u"%"},
            {uR"((\d+(?:\.\d+)?|[A-Za-z_]\w*|\([^()]*\))\s*%\s+off\s+(.+)$)", u"(($2) * (1 - $1 / 100))", u"%"},
            {uR"((\d+(?:\.\d+)?|[A-Za-z_]\w*|\([^()]*\))\s*%\s+on\s+(.+)$)", u"(($2) * (1 + $1 / 100))", u"%"},
        };
        std::deque<Rule> built;
        for (const Source& source : sources)
            built.emplace_back(source.pattern, fromView(source.templateText), source.needs);
        return built;
    }();
    return list;
}

// The passes whose matches a builder turns into evaluator calls, in the order they run within their stage.
enum class Stage { DatesAndTimes, Numbers, Conversion, Finance };
struct Phrase {
    Phrase(Stage stage, std::u16string source, uint32_t flags, Builder builder, std::u16string_view needs,
        bool (*mayMatch)(std::u16string_view), std::vector<Match> (*findInAscii)(std::u16string_view))
        : stage(stage)
        , pattern(std::move(source), flags)
        , builder(builder)
        , needs(needs)
        , mayMatch(mayMatch)
        , findInAscii(findInAscii)
    {
    }

    Stage stage;
    LazyPattern pattern;
    Builder builder;
    std::u16string_view needs;
    // Both optional: a check of the folded line beyond the words, and the pattern's finder for ASCII lines.
    bool (*mayMatch)(std::u16string_view folded);
    std::vector<Match> (*findInAscii)(std::u16string_view asciiText);
};

const std::deque<Phrase>& phrases()
{
    struct Source {
        Stage stage;
        std::u16string pattern;
        Builder builder;
        std::u16string_view needs;
        uint32_t flags = caseInsensitive;
        bool (*mayMatch)(std::u16string_view) = nullptr;
        std::vector<Match> (*findInAscii)(std::u16string_view) = nullptr;
    };
    static const std::deque<Phrase> list = [] {
        constexpr std::u16string_view months = u"jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec";
        const std::u16string monthWord = monthAlternation16();
        const auto compounded = std::u16string(uR"((?:\s+compounded\s+(monthly|quarterly|daily|yearly|annually))?$)");
        const Source sources[] = {
            {Stage::DatesAndTimes, uR"(\b(\d{4})-(\d{1,2})-(\d{1,2})\b)", isoDateCall, u"-", 0},
            {Stage::DatesAndTimes, uR"(\b(\d{1,2})(?:st|nd|rd|th)?\s+)" + monthWord + uR"((?:,?\s+(\d{4}))?\b)",
                dayMonthCall, months},
            {Stage::DatesAndTimes, uR"(\b)" + monthWord + uR"(\s+(\d{1,2})(?:st|nd|rd|th)?(?:,?\s+(\d{4}))?\b)",
                monthDayCall, months},
            // Any two digits of minutes: the evaluator says which minute doesn't exist.
            {Stage::DatesAndTimes, uR"(\b(\d{1,2})(?::(\d\d))?\s*(am|pm)\b(?:\s+([A-Za-z]{2,4})\b)?)", clock12Call,
                u"am|pm"},
            // Anything written like a time of day is one, even out of range ("25:00", "12:60"), so that the evaluator
            // says why, where the library would answer with a range. Right after "[", "," or a name's "(" it stays a
            // range: "a[1:10]", "sum(1:10)".
            {Stage::DatesAndTimes,
                uR"((?<![\d:.]|\[\s{0,8}|,\s{0,8}|\w\(\s{0,8}))"
                uR"(\b(\d{1,2}):(\d\d)(?::(\d\d))?\b(?!:|\.\d)(?:\s+([A-Za-z]{2,4})\b)?)",
                clock24Call, u":"},
            {Stage::DatesAndTimes, std::u16string(relativeDayPattern), relativeDayCall, u"today|now|tomorrow|yesterday",
                caseInsensitive, nullptr, relativeDays},
            // Last, so that the date it counts to is already a call.
            {Stage::DatesAndTimes, std::u16string(daysPattern), daysCall, u"days|weeks", caseInsensitive, mayCountDays},

            // Indian grouping (1,50,000) or Western (1,500,000); not right after "(" or ",", where a comma separates
            // arguments: max(1,000, 2,000).
            {Stage::Numbers, uR"((?<![\d.,(]|[(,]\s)\b\d{1,3}(?:(?:,\d{2})*,\d{3}|(?:,\d{3})+)(?![\d,]))",
                withoutCommas, u",", 0},
            {Stage::Numbers, std::u16string(scalePattern), scaleNumber, u"k|thousand|lakh|lac|crore|million|billion",
                caseInsensitive, mayScale},

            {Stage::Conversion, std::u16string(conversionPattern), conversionCall, u"in|to", caseInsensitive,
                mayConvert},

            {Stage::Finance,
                uR"(^loan\s+(interest|total)\s+(?:of\s+|on\s+|for\s+)?(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+)$)",
                loanCostCall, u"loan"},
            {Stage::Finance,
                uR"(^(?:loan|emi|mortgage|monthly payment)\s+(?:of\s+|on\s+|for\s+)?(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+)$)",
                loanPaymentCall, u"loan|emi|mortgage|monthly payment"},
            {Stage::Finance,
                uR"(^save\s+(.+?)\s+(?:monthly|a month|per month|every month)(?:\s+at\s+(.+?))?\s+(?:for|over)\s+(.+)$)",
                saveMonthlyCall, u"save"},
            {Stage::Finance, uR"(^save\s+(.+?)\s+(?:in|by)\s+(.+?)(?:\s+at\s+(.+))?$)", saveGoalCall, u"save"},
            {Stage::Finance, uR"(^interest\s+on\s+(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+?))" + compounded,
                growInterestCall, u"interest"},
            {Stage::Finance, uR"(^(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+?))" + compounded, growCall, u"at"},
            {Stage::Finance, uR"(^(.+?)\s+after\s+(.+?)\s+at\s+(.+?))" + compounded, afterCall, u"after"},
        };
        std::deque<Phrase> built;
        for (const Source& source : sources)
            built.emplace_back(source.stage, source.pattern, source.flags, source.builder, source.needs,
                source.mayMatch, source.findInAscii);
        return built;
    }();
    return list;
}

// A symbol as the symbol rules leave it, and its code in its place.
constexpr std::pair<std::u16string_view, std::u16string_view> currencySymbols[] = {
    {u" $)", u" USD)"},
    {u" ₹)", u" INR)"},
    {u" €)", u" EUR)"},
    {u" £)", u" GBP)"},
    {u" ¥)", u" JPY)"},
};

icu::UnicodeString trimmed(const icu::UnicodeString& text)
{
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && TextUtil::isHorizontalSpace(text.char32At(start)))
        start = text.moveIndex32(start, 1);
    while (end > start && TextUtil::isHorizontalSpace(text.char32At(text.moveIndex32(end, -1))))
        end = text.moveIndex32(end, -1);
    return icu::UnicodeString(text, start, end - start);
}

} // namespace

// The line being rewritten, with a case-folded copy kept in step so that a pass whose pattern needs a word the line
// lacks is skipped without running the pattern. A pass's `needs` lists words, "|" between them, one of which every
// match of its pattern contains in some case; they are looked for in the folded line.
struct Preprocessor::Line {
    icu::UnicodeString text;
    icu::UnicodeString folded;
    bool changed = false;

    explicit Line(icu::UnicodeString line)
        : text(std::move(line))
    {
        refold();
    }

    void refold()
    {
        folded = text;
        folded.foldCase();
    }

    void set(icu::UnicodeString rewritten)
    {
        text = std::move(rewritten);
        refold();
        changed = true;
    }

    std::u16string_view foldedView() const { return {folded.getBuffer(), size_t(folded.length())}; }

    bool mayHold(std::u16string_view needs) const { return holdsAnyOf(foldedView(), needs); }

    bool mayMatch(const Phrase& phrase) const
    {
        return mayHold(phrase.needs) && (!phrase.mayMatch || phrase.mayMatch(foldedView()));
    }

    bool isAscii() const
    {
        const std::u16string_view view(text.getBuffer(), size_t(text.length()));
        return std::all_of(view.begin(), view.end(), [](char16_t c) { return c < 0x80; });
    }

    // The pattern is asked for, and so compiled, only when the line may hold a match.
    void replaceMatches(const Phrase& phrase)
    {
        if (!mayMatch(phrase))
            return;
        const bool replaced = phrase.findInAscii && isAscii()
            ? replaceFound(phrase.findInAscii({text.getBuffer(), size_t(text.length())}), text, phrase.builder)
            : replaceMatchesInPlace(phrase.pattern.regex(), text, phrase.builder);
        if (replaced) {
            refold();
            changed = true;
        }
    }

    void replaceMatches(Stage stage)
    {
        for (const Phrase& phrase : phrases()) {
            if (phrase.stage == stage)
                replaceMatches(phrase);
        }
    }

    // Every match becomes the rule's template; a rule that runs out of time leaves the line as it was.
    void apply(const Rule& rule)
    {
        if (!mayHold(rule.needs))
            return;
        auto matcher = RegexUtil::matcher(rule.pattern.regex(), text);
        if (!matcher)
            return;
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString result;
        bool found = false;
        while (matcher->find(status) && U_SUCCESS(status)) {
            matcher->appendReplacement(result, rule.templateText, status);
            found = true;
        }
        matcher->appendTail(result);
        matcher.reset();
        if (U_SUCCESS(status) && found && result != text)
            set(std::move(result));
    }
};

std::string Preprocessor::process(std::string_view input)
{
    Line line(TextUtil::toUnicode(input));
    line.replaceMatches(Stage::DatesAndTimes);
    line.replaceMatches(Stage::Numbers);
    for (const Rule& rule : rules())
        line.apply(rule);
    // The symbol rules leave the symbol inside the parentheses: "(100 $)" becomes "(100 USD)".
    for (const auto& [symbol, code] : currencySymbols) {
        if (line.text.indexOf(symbol.data(), int32_t(symbol.size()), 0) >= 0) {
            icu::UnicodeString rewritten = line.text;
            line.set(rewritten.findAndReplace(fromView(symbol), fromView(code)));
        }
    }
    line.replaceMatches(Stage::Conversion);
    rewriteFinance(line);
    // Untouched text keeps its bytes exactly as typed, even malformed UTF-8.
    if (!line.changed)
        return std::string(TextUtil::trim(input));
    return TextUtil::toUtf8(trimmed(line.text));
}

void Preprocessor::rewriteFinance(Line& line)
{
    const icu::UnicodeString text = trimmed(line.text);
    // The first phrase that changes the line wins.
    for (const Phrase& phrase : phrases()) {
        if (phrase.stage != Stage::Finance || !line.mayMatch(phrase))
            continue;
        icu::UnicodeString candidate = text;
        if (replaceMatchesInPlace(phrase.pattern.regex(), candidate, phrase.builder) && candidate != text) {
            line.set(std::move(candidate));
            return;
        }
    }
}
