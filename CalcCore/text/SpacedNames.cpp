#include "CalcCore/text/SpacedNames.h"

#include "CalcCore/text/LineParser.h"
#include "CalcCore/text/NameMatcher.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <cctype>

#include <unicode/normalizer2.h>

namespace {

std::string canonical(const std::string& text)
{
    if (TextUtil::isAscii(text))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString normalized = nfc->normalize(TextUtil::toUnicode(text), status);
    return U_SUCCESS(status) ? TextUtil::toUtf8(normalized) : text;
}

// One name as a pattern alternative: its words matched literally, any run of white space between them.
std::string alternative(const std::string& name)
{
    std::string result;
    for (const auto& word : TextUtil::words(name)) {
        if (!result.empty())
            result += "\\s+";
        for (char c : word) {
            bool asciiPunctuation
                = static_cast<unsigned char>(c) < 0x80 && !std::isalnum(static_cast<unsigned char>(c));
            if (asciiPunctuation)
                result += '\\';
            result += c;
        }
    }
    return result;
}

} // namespace

SpacedNames::SpacedNames(const std::vector<std::string>& lines)
{
    *this = fromDisplay(collect(std::vector<std::string_view>(lines.begin(), lines.end())));
}

std::map<std::string, std::string> SpacedNames::collect(const std::vector<std::string_view>& lines)
{
    std::map<std::string, std::string> display;
    for (std::string_view line : lines) {
        if (auto typed = assignedName(line))
            display.try_emplace(key(*typed), *typed);
    }
    return display;
}

std::optional<std::string> SpacedNames::assignedName(std::string_view line)
{
    std::string_view code = TextUtil::codePart(line);
    // The pattern's "=" is the first one, and the words before it are separated by spaces or tabs.
    size_t equals = code.find('=');
    if (equals == std::string_view::npos
        || TextUtil::trim(code.substr(0, equals)).find_first_of(" \t") == std::string_view::npos)
        return std::nullopt;
    if (TextUtil::trim(code).starts_with('#'))
        return std::nullopt;
    auto match = RegexUtil::firstMatch(LineParser::spacedAssignmentPattern(), TextUtil::toUnicode(code));
    if (!match)
        return std::nullopt;
    return TextUtil::toUtf8((*match)[1]);
}

SpacedNames SpacedNames::fromDisplay(std::map<std::string, std::string> display)
{
    SpacedNames names;
    names.m_display = std::move(display);
    if (!names.m_display.empty())
        names.compilePattern();
    return names;
}

void SpacedNames::compilePattern()
{
    // Longer names first, so that "net pay rise" is found before "net pay" can cut it short.
    struct Ranked {
        size_t characters;
        std::string canonical;
        const std::string* name;
    };
    std::vector<Ranked> ranked;
    for (const auto& [key, name] : m_display)
        ranked.push_back({TextUtil::characterCount(name), canonical(name), &name});
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.characters != b.characters)
            return a.characters > b.characters;
        if (a.canonical != b.canonical)
            return a.canonical > b.canonical;
        return *a.name > *b.name;
    });

    std::string alternatives;
    std::vector<std::vector<std::u16string>> words;
    for (const auto& entry : ranked) {
        if (!alternatives.empty())
            alternatives += '|';
        alternatives += alternative(*entry.name);
        auto& nameWords = words.emplace_back();
        for (const auto& word : TextUtil::words(*entry.name)) {
            const icu::UnicodeString unicode = TextUtil::toUnicode(word);
            nameWords.emplace_back(reinterpret_cast<const char16_t*>(unicode.getBuffer()), size_t(unicode.length()));
        }
    }
    std::string text = "(?<!\\w|\\.)(?:" + alternatives + ")(?!\\w)";
    m_pattern = RegexUtil::tryCompile(TextUtil::toUnicode(text), UREGEX_CASE_INSENSITIVE);
    if (!m_pattern)
        return;
    m_patternText = std::move(text);
    if (auto matcher = NameMatcher::make(words, NameMatcher::Separators::WhiteSpace, NameMatcher::Case::Ignored))
        m_matcher = std::make_shared<const NameMatcher>(std::move(*matcher));
}

std::string SpacedNames::apply(std::string_view text) const
{
    if (!m_pattern)
        return std::string(text);
    if (m_matcher) {
        const icu::UnicodeString unicode = TextUtil::toUnicode(text);
        const auto spans = m_matcher->find(
            std::u16string_view(reinterpret_cast<const char16_t*>(unicode.getBuffer()), size_t(unicode.length())));
        if (spans.empty())
            return std::string(text);
        icu::UnicodeString replaced;
        int32_t copied = 0;
        for (const NameMatcher::Span& span : spans) {
            replaced.append(unicode, copied, span.start - copied);
            replaced.append(TextUtil::toUnicode(key(TextUtil::toUtf8(unicode.tempSubString(span.start, span.length)))));
            copied = span.start + span.length;
        }
        replaced.append(unicode, copied, unicode.length() - copied);
        return TextUtil::toUtf8(replaced);
    }
    auto replaced = RegexUtil::replaceAll(*m_pattern, TextUtil::toUnicode(text),
        [](const icu::UnicodeString& matched) { return TextUtil::toUnicode(key(TextUtil::toUtf8(matched))); });
    // A match that ran out of time leaves the text as written.
    return replaced ? TextUtil::toUtf8(*replaced) : std::string(text);
}

std::string SpacedNames::key(std::string_view name)
{
    std::string result;
    for (const auto& word : TextUtil::words(TextUtil::lower(name))) {
        if (!result.empty())
            result += '_';
        result += word;
    }
    return result;
}
