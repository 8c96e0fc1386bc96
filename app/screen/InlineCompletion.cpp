#include "screen/InlineCompletion.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace InlineCompletion {

namespace {

// Every ASCII character but CR-LF stands alone: the common case needs no finder.
bool isPlainAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Where each user-perceived character of `text` starts, followed by the text's end.
QList<qsizetype> characterBounds(const QString& text)
{
    QList<qsizetype> bounds {0};
    if (isPlainAscii(text)) {
        for (qsizetype i = 1; i <= text.size(); ++i)
            bounds.append(i);
        return bounds;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        bounds.append(finder.position());
    if (bounds.last() != text.size())
        bounds.append(text.size());
    return bounds;
}

qsizetype characterCount(const QString& text)
{
    return isPlainAscii(text) ? text.size() : characterBounds(text).size() - 1;
}

// `text` without its first `count` user-perceived characters.
QString droppingCharacters(const QString& text, qsizetype count)
{
    QList<qsizetype> bounds = characterBounds(text);
    return text.sliced(bounds[std::min(count, bounds.size() - 1)]);
}

// A prefix test that never ends inside a character, so "e" does not begin "é" written with a combining accent.
bool beginsWith(const QString& text, const QString& prefix)
{
    if (!text.startsWith(prefix))
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(prefix.size());
    return finder.isAtBoundary();
}

// The code point that `text` starts with, read from its first one or two code units alone.
char32_t firstCodePoint(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c) || c == U'_';
}

bool isHeading(const QString& text)
{
    auto first = std::find_if(text.begin(), text.end(), [](QChar c) { return c != u' ' && c != u'\t'; });
    return first != text.end() && *first == u'#';
}

// Shorter names first, so "ren" offers "rent" before "rental"; equal lengths in code-point order, which is the
// order of the code units as long as neither name holds a character beyond them.
QStringList sortedNames(const QStringList& names)
{
    struct Keyed {
        qsizetype length;
        bool hasSurrogates;
        QString name;
    };
    QList<Keyed> keyed;
    keyed.reserve(names.size());
    for (const QString& name : names) {
        keyed.append({characterCount(name),
            std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); }), name});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.length != b.length)
            return a.length < b.length;
        if (a.hasSurrogates || b.hasSurrogates)
            return a.name.toUcs4() < b.name.toUcs4();
        return a.name < b.name;
    });
    QStringList sorted;
    sorted.reserve(keyed.size());
    for (const Keyed& entry : keyed)
        sorted.append(entry.name);
    return sorted;
}

} // namespace

const QStringList& phrases()
{
    static const QStringList list {
        "loan 500000 at 8% for 5 years",
        "loan interest on 500000 at 8% for 5 years",
        "save 5000 monthly at 7% for 10 years",
        "save 100000 in 3 years",
        "interest on 10000 at 7% for 5 years",
        "days until 25 Dec",
        "today + 90 days",
        "time in Tokyo",
        "20% of 5000",
        "total",
        "average",
        "median",
    };
    return list;
}

qsizetype longestPhrase()
{
    static const qsizetype longest
        = std::max_element(phrases().begin(), phrases().end(), [](const QString& a, const QString& b) {
              return a.size() < b.size();
          })->size();
    return longest;
}

std::optional<QString> completeName(const QString& name, const QString& fragment)
{
    const qsizetype nameLength = characterCount(name);
    const QString lowerName = name.toLower();
    const QList<qsizetype> bounds = characterBounds(fragment);
    const qsizetype fragmentLength = bounds.size() - 1;
    for (qsizetype i = 0; i < fragmentLength; ++i) {
        QStringView current = QStringView(fragment).sliced(bounds[i], bounds[i + 1] - bounds[i]);
        if (i > 0) {
            QStringView previous = QStringView(fragment).sliced(bounds[i - 1], bounds[i] - bounds[i - 1]);
            if (isWordCharacter(firstCodePoint(previous)))
                continue;
        }
        // The tail runs to the end of the line, so a name of several words completes from its first word on.
        qsizetype tailLength = fragmentLength - i;
        if (tailLength < 2 || tailLength >= nameLength)
            continue;
        char32_t first = firstCodePoint(current);
        if (!QChar::isLetter(first) && first != U'_')
            continue;
        if (beginsWith(lowerName, fragment.sliced(bounds[i]).toLower()))
            return droppingCharacters(name, tailLength);
    }
    return std::nullopt;
}

Names::Names(const QStringList& names)
    : m_sorted(sortedNames(names))
{
    m_byLowerText.reserve(m_sorted.size());
    for (qsizetype i = 0; i < m_sorted.size(); ++i) {
        m_byLowerText.append({m_sorted[i].toLower(), i});
        m_longest = std::max(m_longest, m_sorted[i].size());
    }
    std::sort(m_byLowerText.begin(), m_byLowerText.end());
}

bool Names::contains(const QString& name) const
{
    // Among the names written like it in lower case; a long notebook's names need no set of their own besides.
    const QString lower = name.toLower();
    for (auto entry = std::lower_bound(m_byLowerText.begin(), m_byLowerText.end(), std::pair(lower, qsizetype(-1)));
         entry != m_byLowerText.end() && entry->first == lower; ++entry) {
        if (m_sorted[entry->second] == name)
            return true;
    }
    return false;
}

QList<qsizetype> Names::beginningWith(const QString& lowerPrefix) const
{
    QList<qsizetype> places;
    auto entry = std::lower_bound(m_byLowerText.begin(), m_byLowerText.end(), std::pair(lowerPrefix, qsizetype(-1)));
    for (; entry != m_byLowerText.end() && entry->first.startsWith(lowerPrefix); ++entry)
        places.append(entry->second);
    return places;
}

std::optional<QString> suggestion(const QString& lineBeforeCaret, const QStringList& names)
{
    return suggestion(lineBeforeCaret, Names(names));
}

std::optional<QString> suggestion(const QString& lineBeforeCaret, const Names& names)
{
    if (lineBeforeCaret.contains(u"//") || isHeading(lineBeforeCaret))
        return std::nullopt;
    auto firstNonSpace
        = std::find_if(lineBeforeCaret.begin(), lineBeforeCaret.end(), [](QChar c) { return !c.isSpace(); });
    QString fragment = lineBeforeCaret.sliced(firstNonSpace - lineBeforeCaret.begin());
    // A tail longer than a name or a phrase completes nothing, so of a long line only its end is looked at, with one
    // code unit before it to tell whether a word starts there; the phrases, which complete a whole line, are out.
    const qsizetype looked = std::max(names.longest(), longestPhrase()) + 1;
    const bool cut = fragment.size() > looked;
    if (cut)
        fragment = fragment.last(looked);

    // Only a name that some tail of the fragment begins can complete it: those are tried, in the usual order.
    QList<qsizetype> candidates;
    const QList<qsizetype> bounds = characterBounds(fragment);
    for (qsizetype i = cut ? 1 : 0; i + 2 < bounds.size(); ++i) {
        const qsizetype start = bounds[i];
        if (i > 0 && isWordCharacter(firstCodePoint(QStringView(fragment).sliced(bounds[i - 1]))))
            continue;
        const char32_t first = firstCodePoint(QStringView(fragment).sliced(start));
        if (QChar::isLetter(first) || first == U'_')
            candidates += names.beginningWith(fragment.sliced(start).toLower());
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (qsizetype place : candidates) {
        if (auto rest = completeName(names.sorted()[place], fragment))
            return rest;
    }

    // Phrases complete only from the start of the line, and not a line that is already a name.
    const qsizetype fragmentLength = characterCount(fragment);
    if (cut || fragmentLength <= 2 || names.contains(fragment))
        return std::nullopt;
    const QString lowerFragment = fragment.toLower();
    for (const QString& phrase : phrases()) {
        if (characterCount(phrase) > fragmentLength && beginsWith(phrase, lowerFragment))
            return droppingCharacters(phrase, fragmentLength);
    }
    return std::nullopt;
}

} // namespace InlineCompletion
