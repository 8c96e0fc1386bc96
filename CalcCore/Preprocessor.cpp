#include "CalcCore/Preprocessor.h"

#include "CalcCore/RegexUtil.h"

namespace {

constexpr uint32_t caseInsensitive = UREGEX_CASE_INSENSITIVE;

std::u16string monthAlternation16()
{
    const std::string& alternation = Preprocessor::monthAlternation(); // ASCII
    return std::u16string(alternation.begin(), alternation.end());
}

} // namespace

const icu::RegexPattern& Preprocessor::isoDatePattern()
{
    static const auto pattern = RegexUtil::compile(uR"(\b(\d{4})-(\d{1,2})-(\d{1,2})\b)");
    return *pattern;
}

const icu::RegexPattern& Preprocessor::dayMonthPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(\b(\d{1,2})(?:st|nd|rd|th)?\s+)" + monthAlternation16() + uR"((?:,?\s+(\d{4}))?\b)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::monthDayPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(\b)" + monthAlternation16() + uR"(\s+(\d{1,2})(?:st|nd|rd|th)?(?:,?\s+(\d{4}))?\b)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::clock12Pattern()
{
    static const auto pattern
        = RegexUtil::compile(uR"(\b(\d{1,2})(?::([0-5]\d))?\s*(am|pm)\b(?:\s+([A-Za-z]{2,4})\b)?)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::clock24Pattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"((?<![\d:])\b([01]?\d|2[0-3]):([0-5]\d)\b(?!:)(?:\s+([A-Za-z]{2,4})\b)?)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::relativeDayPattern()
{
    static const auto pattern
        = RegexUtil::compile(uR"((?<![\w.])(today|now|tomorrow|yesterday)\b(?!\s*\())", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::daysBetweenPattern()
{
    static const auto pattern
        = RegexUtil::compile(uR"(\b(days|weeks)\s+(until|till|before|since)\s+(.+)$)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::indianGroupingPattern()
{
    static const auto pattern = RegexUtil::compile(uR"((?<![\d.,(]|[(,]\s)\b\d{1,3}(?:,\d{2})*,\d{3}(?![\d,]))");
    return *pattern;
}

const icu::RegexPattern& Preprocessor::scalePattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"((?<![\w.])(\d+(?:\.\d+)?)(k|\s*(?:thousand|lakhs?|lacs?|crores?|million|billion))\b)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::conversionPattern()
{
    static const auto pattern
        = RegexUtil::compile(uR"(^(.+)\s+(?:in|to)\s+([A-Za-z][A-Za-z .'_/-]*?)\s*$)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::loanCostPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(^loan\s+(interest|total)\s+(?:of\s+|on\s+|for\s+)?(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+)$)",
        caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::loanPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(^(?:loan|emi|mortgage|monthly payment)\s+(?:of\s+|on\s+|for\s+)?(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+)$)",
        caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::saveMonthlyPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(^save\s+(.+?)\s+(?:monthly|a month|per month|every month)(?:\s+at\s+(.+?))?\s+(?:for|over)\s+(.+)$)",
        caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::saveGoalPattern()
{
    static const auto pattern
        = RegexUtil::compile(uR"(^save\s+(.+?)\s+(?:in|by)\s+(.+?)(?:\s+at\s+(.+))?$)", caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::interestPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(^interest\s+on\s+(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+?)(?:\s+compounded\s+(monthly|quarterly|daily|yearly|annually))?$)",
        caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::growPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(^(.+?)\s+at\s+(.+?)\s+(?:for|over)\s+(.+?)(?:\s+compounded\s+(monthly|quarterly|daily|yearly|annually))?$)",
        caseInsensitive);
    return *pattern;
}

const icu::RegexPattern& Preprocessor::growAfterPattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"(^(.+?)\s+after\s+(.+?)\s+at\s+(.+?)(?:\s+compounded\s+(monthly|quarterly|daily|yearly|annually))?$)",
        caseInsensitive);
    return *pattern;
}
