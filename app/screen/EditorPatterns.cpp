/*
 * Finds the stretches of a line that get coloured, as offsets into its UTF-16 text. Fixed patterns
 * are compiled on first use and kept. Names go to a word matcher when it accepts them all,
 * otherwise into one regular expression, and a single one-word name is searched for directly.
 * These routes have to agree on what a whole word is, so a change to the boundary rule in one
 * belongs in the others too.
 */
#include "screen/EditorPatterns.h"

#include <algorithm>
#include <string_view>

#include "CalcCore/text/LineParser.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

namespace EditorPatterns {

namespace {

// Makes a name's word literal inside a pattern: "a+b" becomes "a\+b".
QString escaped(const QString& word)
{
    QString result;
    result.reserve(word.size() * 2);
    for (QChar c : word) {
        // ICU treats a backslash before an ASCII letter or digit as an escape of its own, so only the rest is
        // escaped; characters beyond ASCII are never special.
        if (c.unicode() < 0x80 && !c.isLetterOrNumber())
            result += u'\\';
        result += c;
    }
    return result;
}

// The names longest first (in characters), names of equal length in the order given.
QStringList longestFirst(const QStringList& names)
{
    // The count is kept beside the name so that sorting does not convert and count it again at
    // each comparison.
    struct Counted {
        size_t characters;
        QString name;
    };
    QList<Counted> counted;
    for (const QString& name : names)
        counted.append({TextUtil::characterCount(name.toStdString()), name});
    std::stable_sort(
        counted.begin(), counted.end(), [](const Counted& a, const Counted& b) { return a.characters > b.characters; });
    QStringList sorted;
    sorted.reserve(counted.size());
    for (const Counted& entry : counted)
        sorted.append(entry.name);
    return sorted;
}

// A view of the same buffer, valid only while the text behind `text` lives.
std::u16string_view utf16(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// Needs `at` to be at least 1. A surrogate pair is joined, since half of a letter beyond the basic
// plane would not be recognised as a word character.
char32_t codePointBefore(QStringView text, qsizetype at)
{
    if (at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 2], text[at - 1]);
    return text[at - 1].unicode();
}

// Needs `at` to be below the text's size.
char32_t codePointAt(QStringView text, qsizetype at)
{
    if (at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    return text[at].unicode();
}

} // namespace

// The lookahead demands white space after the label but leaves it out of the match.
const icu::RegexPattern& label()
{
    // Matched at the start of a line only, as the parser matches it.
    static const auto pattern = RegexUtil::compile(std::u16string(LineParser::labelPrefix) + uR"((?=\s))");
    return *pattern;
}

const icu::RegexPattern& assignment()
{
    // The outer parentheses open first, which makes the whole name group 1 whichever alternative
    // matches.
    static const auto pattern = RegexUtil::compile(std::u16string(uR"(^\s*()") + std::u16string(LineParser::spacedName)
        + u"|" + std::u16string(LineParser::oneWordName) + u")" + std::u16string(LineParser::assignmentSign));
    return *pattern;
}

const icu::RegexPattern& comment()
{
    static const auto pattern = RegexUtil::compile(u"//.*$", UREGEX_MULTILINE);
    return *pattern;
}

const icu::RegexPattern& heading()
{
    static const auto pattern = RegexUtil::compile(uR"(^\s*#.*$)", UREGEX_MULTILINE);
    return *pattern;
}

QString namePattern(const QString& name)
{
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words)
        word = escaped(word);
    QString joined = words.join(QStringLiteral("[ \\t]+"));
    // "monthly rent" becomes "(?i:monthly[ \t]+rent)", while "rent" stays as it is and keeps its
    // case.
    return name.contains(u' ') ? QStringLiteral("(?i:") + joined + u')' : joined;
}

std::shared_ptr<const icu::RegexPattern> namesRegex(const QStringList& names)
{
    if (names.isEmpty())
        return nullptr;
    QStringList parts;
    for (const QString& name : longestFirst(names))
        parts.append(namePattern(name));
    // The lookarounds stand outside the alternatives and so bind every name: "rent" is found in
    // "2*rent" but not in "x.rent", "2rent" or "rents".
    const QString source = QStringLiteral(R"((?<![\w.])(?:)") + parts.join(u'|') + QStringLiteral(R"()(?!\w))");

    return RegexUtil::tryCompile(
        icu::UnicodeString(reinterpret_cast<const UChar*>(source.utf16()), int32_t(source.size())));
}

QList<Span> matches(const icu::RegexPattern& pattern, QStringView text, int group)
{
    QList<Span> found;
    // ICU counts in 32-bit integers, so a longer text gives no matches rather than cut-off
    // offsets.
    if (text.size() > INT32_MAX)
        return found;
    // Aliases the caller's UTF-16 buffer, so ICU's offsets are the text's own.
    const icu::UnicodeString aliased(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    // The matcher refers to `aliased` without copying it, so both must live until the loop ends.
    auto matcher = RegexUtil::matcher(pattern, aliased);
    if (!matcher)
        return found;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) {
        int32_t start = matcher->start(group, status);
        int32_t end = matcher->end(group, status);
        // A group that took no part in the match starts at -1; it is skipped, as is an empty
        // match, which has nothing to colour.
        if (U_SUCCESS(status) && start >= 0 && end > start)
            found.append({start, end - start});
    }
    return found;
}

NameFinder::NameFinder(const QStringList& names)
{
    if (names.isEmpty())
        return;
    std::vector<std::vector<std::u16string>> words;
    for (const QString& name : longestFirst(names)) {
        auto& nameWords = words.emplace_back();
        for (QStringView word : QStringView(name).split(u' ', Qt::SkipEmptyParts))
            nameWords.emplace_back(utf16(word));
    }
    // One-word names are matched exactly here and others in any case, as in the pattern. When no
    // matcher can be made, all names go to the pattern, not just the unusual ones.
    m_matcher = NameMatcher::make(words, NameMatcher::Separators::SpacesAndTabs, NameMatcher::Case::ExactForOneWord);
    if (!m_matcher)
        m_pattern = namesRegex(names);
}

QList<Span> NameFinder::matches(QStringView text) const
{
    // At most one of the two is set; a finder made from no names has neither and finds nothing.
    if (m_pattern)
        return EditorPatterns::matches(*m_pattern, text);
    QList<Span> found;
    if (m_matcher) {
        for (const NameMatcher::Span& span : m_matcher->find(utf16(text)))
            found.append({span.start, span.length});
    }
    return found;
}

QList<Span> usesOf(const QString& name, QStringView text)
{
    // An empty name must not count as one word: the search below steps on by the name's size and
    // would never end.
    const bool isOneWord = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return !c.isSurrogate() && NameMatcher::isWordCharacter(c.unicode());
    });
    if (!isOneWord)
        return NameFinder({name}).matches(text);
    // The name matches exactly and as a whole word: where it is not glued to a word or a point before it, nor to a
    // word after it.
    QList<Span> found;
    // Stepping over the whole name loses nothing even after a rejected hit: an overlapping hit
    // would follow one of the name's own characters, all word characters, and be rejected as well.
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + name.size())) {
        const qsizetype end = at + name.size();
        // A point matters only in front: "x.rent" is no use of "rent", but "rent.x" is.
        if (at > 0 && (text[at - 1] == u'.' || NameMatcher::isWordCharacter(codePointBefore(text, at))))
            continue;
        if (end < text.size() && NameMatcher::isWordCharacter(codePointAt(text, end)))
            continue;
        found.append({at, name.size()});
    }
    return found;
}

} // namespace EditorPatterns
