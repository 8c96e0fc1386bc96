#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "shell/PaletteCommand.h"

// How the command palette narrows and ranks its list: a fuzzy match of the typed text against each title.
namespace PaletteSearch {

// A query made ready once per keystroke: lower case, in user-perceived characters, white space left out.
class Needle {
public:
    explicit Needle(const QString& query);
    bool isEmpty() const { return m_characters.isEmpty(); }
    const QStringList& characters() const { return m_characters; }
    // The characters as one unit each, when every one of them is a single UTF-16 unit; empty otherwise.
    const QString& units() const { return m_units; }

private:
    QStringList m_characters;
    QString m_units;
};

// The title's score for the query, or none when the query's characters do not all occur in the title in order.
// Each hit earns 2 at the start of a word (after a plain space) and 3 right after the previous hit, else 1; the
// title's length in characters, divided by 10, is taken off. Matching is greedy, from the left.
std::optional<int> score(const Needle& needle, const QString& title);
std::optional<int> score(const QString& query, const QString& title);

// The positions in `commands` to show for `query`, in display order: all of them for a query of spaces and tabs
// only; otherwise the matching ones, best score first, equal scores in their given order.
QList<qsizetype> filter(const QList<PaletteCommand>& commands, const QString& query);

} // namespace PaletteSearch
