#include "CalcCore/text/NameMatcher.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace {

char32_t codePointAt(std::u16string_view text, size_t at, size_t& next)
{
    UChar32 c;
    size_t i = at;
    U16_NEXT(text.data(), i, text.size(), c);
    next = i;
    return char32_t(c);
}

char32_t codePointBefore(std::u16string_view text, size_t at)
{
    UChar32 c;
    size_t i = at;
    U16_PREV(text.data(), 0, i, c);
    return char32_t(c);
}

size_t wordEnd(std::u16string_view text, size_t at)
{
    size_t next = at;
    while (at < text.size() && NameMatcher::isWordCharacter(codePointAt(text, at, next)))
        at = next;
    return at;
}

bool isAscii(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Full case folding, as the pattern compares words that ignore case.
std::u16string folded(std::u16string_view text)
{
    if (isAscii(text)) {
        std::u16string result(text);
        for (char16_t& c : result) {
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        }
        return result;
    }
    icu::UnicodeString unicode(text.data(), int32_t(text.size()));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return std::u16string(reinterpret_cast<const char16_t*>(unicode.getBuffer()), size_t(unicode.length()));
}

// Joins the words of a name in an index key; never part of a word.
constexpr char16_t wordJoint = u' ';

} // namespace

bool NameMatcher::isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
    static const icu::UnicodeSet* word = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto* set
            = new icu::UnicodeSet(icu::UnicodeString(u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d]"), status);
        set->freeze(); // read-only from here, so threads may share it
        return set;
    }();
    return word->contains(UChar32(c));
}

bool NameMatcher::isSeparator(char32_t c) const
{
    if (m_separators == Separators::SpacesAndTabs)
        return c == U' ' || c == U'\t';
    return u_isUWhiteSpace(UChar32(c));
}

std::optional<NameMatcher> NameMatcher::make(
    const std::vector<std::vector<std::u16string>>& names, Separators separators, Case letterCase)
{
    NameMatcher matcher;
    matcher.m_separators = separators;
    matcher.m_count = names.size();
    for (size_t order = 0; order < names.size(); ++order) {
        const auto& words = names[order];
        if (words.empty() || words.size() > mostWordsPerName)
            return std::nullopt;
        const bool ignoresCase = letterCase == Case::Ignored || words.size() > 1;
        std::u16string key;
        for (const auto& word : words) {
            if (word.empty() || wordEnd(word, 0) != word.size())
                return std::nullopt;
            if (!key.empty())
                key += wordJoint;
            key += ignoresCase ? folded(word) : word;
        }
        // The first of two names that match alike wins, as the earlier alternative of the pattern does.
        (ignoresCase ? matcher.m_folded : matcher.m_exact).try_emplace(std::move(key), order);
        matcher.m_mostWords = std::max(matcher.m_mostWords, words.size());
    }
    return matcher;
}

std::vector<NameMatcher::Span> NameMatcher::find(std::u16string_view text) const
{
    std::vector<Span> found;
    if (m_count == 0 || text.size() > size_t(INT32_MAX))
        return found;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = at;
        if (!isWordCharacter(codePointAt(text, at, next))) {
            at = next;
            continue;
        }
        const size_t end = wordEnd(text, at);
        if (at > 0) {
            // A name never starts inside a word or right after a point.
            const char32_t before = codePointBefore(text, at);
            if (before == U'.' || isWordCharacter(before)) {
                at = end;
                continue;
            }
        }
        // Words of the pattern are literals and separators are not word characters, so each word of a name must
        // be a whole run of word characters of the text, and the runs follow each other with separators between:
        // the names that match here are those whose words are the runs from here on.
        std::optional<size_t> best;
        size_t bestEnd = 0;
        auto consider = [&](const Index& index, std::u16string_view key, size_t keyEnd) {
            auto name = index.find(key);
            if (name != index.end() && (!best || name->second < *best)) {
                best = name->second;
                bestEnd = keyEnd;
            }
        };
        if (!m_exact.empty())
            consider(m_exact, text.substr(at, end - at), end);
        if (!m_folded.empty()) {
            std::u16string key = folded(text.substr(at, end - at));
            size_t runEnd = end;
            for (size_t words = 1;; ++words) {
                consider(m_folded, key, runEnd);
                if (words == m_mostWords)
                    break;
                size_t runStart = runEnd;
                while (runStart < text.size() && isSeparator(codePointAt(text, runStart, next)))
                    runStart = next;
                const size_t nextEnd = runStart == runEnd ? runStart : wordEnd(text, runStart);
                if (nextEnd == runStart)
                    break;
                key += wordJoint;
                key += folded(text.substr(runStart, nextEnd - runStart));
                runEnd = nextEnd;
            }
        }
        if (best) {
            found.push_back({int32_t(at), int32_t(bestEnd - at)});
            at = bestEnd;
        } else {
            at = end;
        }
    }
    return found;
}
