/*
 * Finds user-defined names, of one word or several, in UTF-16 text without running a regular
 * expression. make() checks the names and indexes each by its first word, in m_exact or, when case
 * is ignored, in m_folded. find() walks the text one word run at a time, looks the run up in both
 * indexes and lets matchAt() confirm the remaining words. The position of a name in the list given
 * to make() is its priority.
 */
#include "CalcCore/NameMatcher.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace {

// Needs at < text.size(). A surrogate pair is read as one code point and next is set past both
// halves; an unpaired surrogate comes back as itself.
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

// Returns the end of the word run that starts at this offset, or the offset itself when no word
// character stands there. Callers use that second case to detect a missing word.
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
    // Full folding can change the length: "Straße" becomes "strasse". Folded text is therefore
    // only compared, and offsets are taken from the original text.
    icu::UnicodeString unicode(text.data(), int32_t(text.size()));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return std::u16string(reinterpret_cast<const char16_t*>(unicode.getBuffer()), size_t(unicode.length()));
}

} // namespace

// ASCII is answered directly, so the set is built only when the first other character arrives. It
// is never freed and lives as long as the process.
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
    // Unicode white space includes line breaks, so in this mode a name may match across lines.
    return u_isUWhiteSpace(UChar32(c));
}

// One bad name rejects the whole list: each name needs at least one word, and each word must
// consist of word characters only. An empty list is accepted and gives a matcher that finds
// nothing.
std::optional<NameMatcher> NameMatcher::make(
    const std::vector<std::vector<std::u16string>>& names, Separators separators, Case letterCase)
{
    NameMatcher matcher;
    matcher.m_separators = separators;
    matcher.m_count = names.size();
    for (size_t order = 0; order < names.size(); ++order) {
        const auto& words = names[order];
        if (words.empty())
            return std::nullopt;
        // Names of several words ignore case even when the caller asked for exact case; only
        // one-word names follow that choice.
        Name name {order, letterCase == Case::Ignored || words.size() > 1, {}};
        for (const auto& word : words) {
            if (word.empty() || wordEnd(word, 0) != word.size())
                return std::nullopt;
            name.words.push_back(name.ignoresCase ? folded(word) : word);
        }
        Index& index = name.ignoresCase ? matcher.m_folded : matcher.m_exact;
        // The index stores the position that the name takes in m_names two lines below, so this
        // must run before the push_back.
        index[name.words.front()].push_back(matcher.m_names.size());
        matcher.m_names.push_back(std::move(name));
    }
    return matcher;
}

// Returns the offset just past the name, or nothing. With "monthly rent", the text "Monthly  rent"
// matches through both spaces, while "monthly rents" fails because its second run is longer than
// the word.
std::optional<size_t> NameMatcher::matchAt(const Name& name, std::u16string_view text, size_t start) const
{
    // Words are runs of word characters and separators are not, so each word of the name must be a whole run of
    // the text: that is all the literal, the separators and the closing (?!\w) leave possible.
    size_t at = start;
    for (size_t i = 0; i < name.words.size(); ++i) {
        if (i > 0) {
            size_t next = at;
            const size_t separatorsStart = at;
            while (at < text.size() && isSeparator(codePointAt(text, at, next)))
                at = next;
            if (at == separatorsStart)
                return std::nullopt;
        }
        const size_t end = wordEnd(text, at);
        if (end == at)
            return std::nullopt;
        const std::u16string_view run = text.substr(at, end - at);
        if (name.ignoresCase ? folded(run) != name.words[i] : run != name.words[i])
            return std::nullopt;
        at = end;
    }
    return at;
}

// Returns the spans from left to right without overlaps, as offsets and lengths in UTF-16 units.
// Text too long for the 32-bit fields of a span gives no matches.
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
        const std::u16string_view run = text.substr(at, end - at);
        std::optional<size_t> best;
        std::optional<size_t> bestEnd;
        // Keeps the match with the lowest order across both indexes, not the longest. With exact
        // case and the names "tax" and "tax rate" in that order, the text "tax rate" gives only
        // "tax"; listing the longer name first gives the whole phrase.
        auto consider = [&](const Index& index, std::u16string_view key) {
            auto candidates = index.find(key);
            if (candidates == index.end())
                return;
            // Each list is in priority order, so its first match is its best.
            for (size_t candidate : candidates->second) {
                if (best && m_names[candidate].order > *best)
                    return;
                if (auto matchEnd = matchAt(m_names[candidate], text, at)) {
                    best = m_names[candidate].order;
                    bestEnd = matchEnd;
                    return;
                }
            }
        };
        if (!m_exact.empty())
            consider(m_exact, run);
        if (!m_folded.empty())
            consider(m_folded, folded(run));
        // The search resumes after the whole match, or after this one run when nothing matched, so
        // a later word of a failed name still gets its own try.
        if (bestEnd) {
            found.push_back({int32_t(at), int32_t(*bestEnd - at)});
            at = *bestEnd;
        } else {
            at = end;
        }
    }
    return found;
}
