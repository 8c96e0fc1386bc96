#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

// The grey text that the editor offers after the caret and that Tab accepts: the rest of a name defined in the
// notebook, or else the rest of an example phrase. Pure functions of text; lengths count user-perceived characters.
namespace InlineCompletion {

// The example phrases, in the order they are tried.
const QStringList& phrases();
// The length of the longest phrase, in code units.
qsizetype longestPhrase();

// The notebook's names in the order completion tries them, sorted once per change of the names; it finds the few
// names that a line can complete without trying all of them on every move of the caret.
class Names {
public:
    Names() = default;
    explicit Names(const QStringList& names);

    // In the order tried: shorter names first, equal lengths in code-point order.
    const QStringList& sorted() const { return m_sorted; }
    bool contains(const QString& name) const;
    // The places in sorted() of the names whose lower-case form begins with `lowerPrefix`.
    QList<qsizetype> beginningWith(const QString& lowerPrefix) const;
    // The length of the longest name, in code units.
    qsizetype longest() const { return m_longest; }

private:
    QStringList m_sorted;
    // Each name lower-cased, with its place in m_sorted, in code-unit order of the lower-cased text.
    QList<std::pair<QString, qsizetype>> m_byLowerText;
    qsizetype m_longest = 0;
};

// What to show after `lineBeforeCaret` (the current line from its start to the caret), given the notebook's
// defined names; nothing in comments and headings.
std::optional<QString> suggestion(const QString& lineBeforeCaret, const QStringList& names);
std::optional<QString> suggestion(const QString& lineBeforeCaret, const Names& names);

// The rest of `name` when some word of `fragment` (the line without its leading white space), running to the
// fragment's end, begins it in any letter case ("monthly re" gives "nt" for "monthly rent").
std::optional<QString> completeName(const QString& name, const QString& fragment);

} // namespace InlineCompletion
