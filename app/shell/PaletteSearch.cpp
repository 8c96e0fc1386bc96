#include "shell/PaletteSearch.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

#include "store/Notebook.h"

namespace {

// Whether every UTF-16 unit of `text` is a character of its own: nothing that joins a neighbour into one
// user-perceived character (marks, joiners, surrogates, Hangul jamo, line-break pairs). Most titles are, and
// spare the boundary finder.
bool isOneUnitPerCharacter(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format
            || (u >= 0x1100 && u <= 0x11ff) || (u >= 0xa960 && u <= 0xa97f) || (u >= 0xd7b0 && u <= 0xd7ff)
            || u == 0x0e33 || u == 0x0eb3)
            return false;
    }
    return true;
}

bool isPrintableAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// The text in lower case (the same in every locale) and composed, so canonically equal characters are equal units.
QString folded(const QString& text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

template <typename Visit> void forEachCharacter(const QString& text, Visit visit)
{
    if (isOneUnitPerCharacter(text)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!visit(QStringView(text).sliced(i, 1)))
                return;
        }
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        if (!visit(QStringView(text).sliced(start, end - start)))
            return;
        start = end;
    }
}

// The same walk as score() for a title of printable ASCII, where every unit is a character and lower case needs no
// tables: most titles, and the cost of a keystroke over thousands of notebooks.
std::optional<int> asciiScore(const QString& units, QStringView title)
{
    qsizetype matched = 0;
    int total = 0;
    qsizetype previousHit = -2;
    for (qsizetype position = 0; position < title.size() && matched < units.size(); ++position) {
        char16_t c = title[position].unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (c != units[matched].unicode())
            continue;
        total += (position == 0 || title[position - 1] == u' ') ? 2 : 0;
        total += position == previousHit + 1 ? 3 : 1;
        previousHit = position;
        ++matched;
    }
    if (matched < units.size())
        return std::nullopt;
    return total - int(title.size() / 10);
}

} // namespace

namespace PaletteSearch {

Needle::Needle(const QString& query)
{
    forEachCharacter(folded(query), [this](QStringView character) {
        if (!std::all_of(character.begin(), character.end(), [](QChar c) { return c.isSpace(); }))
            m_characters.append(character.toString());
        return true;
    });
    if (std::all_of(m_characters.begin(), m_characters.end(), [](const QString& c) { return c.size() == 1; })) {
        for (const QString& character : std::as_const(m_characters))
            m_units.append(character);
    }
}

std::optional<int> score(const Needle& needle, const QString& title)
{
    if (!needle.units().isEmpty() && isPrintableAscii(title))
        return asciiScore(needle.units(), title);
    const QStringList& wanted = needle.characters();
    const QString haystack = folded(title);
    qsizetype matched = 0;
    int total = 0;
    qsizetype position = 0;
    qsizetype previousHit = -2;
    bool afterSpace = false;
    forEachCharacter(haystack, [&](QStringView character) {
        if (matched < wanted.size() && character == wanted[matched]) {
            total += (position == 0 || afterSpace) ? 2 : 0;
            total += position == previousHit + 1 ? 3 : 1;
            previousHit = position;
            ++matched;
        }
        afterSpace = character == u" ";
        ++position;
        return true;
    });
    if (matched < wanted.size())
        return std::nullopt;
    return total - int(position / 10);
}

std::optional<int> score(const QString& query, const QString& title)
{
    return score(Needle(query), title);
}

QList<qsizetype> filter(const QList<PaletteCommand>& commands, const QString& query)
{
    QList<qsizetype> shown;
    if (Notebook::trimSpacesAndTabs(query).isEmpty()) {
        shown.reserve(commands.size());
        for (qsizetype i = 0; i < commands.size(); ++i)
            shown.append(i);
        return shown;
    }
    const Needle needle(Notebook::trimSpacesAndTabs(query));
    QList<std::pair<int, qsizetype>> scored;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (const auto points = score(needle, commands[i].title))
            scored.append({*points, i});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    shown.reserve(scored.size());
    for (const auto& [points, index] : scored)
        shown.append(index);
    return shown;
}

} // namespace PaletteSearch
