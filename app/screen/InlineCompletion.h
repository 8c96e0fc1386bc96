#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The grey text that the editor offers after the caret and that Tab accepts: the rest of a name defined in the
// notebook, or else the rest of an example phrase. Pure functions of text; lengths count user-perceived characters.
namespace InlineCompletion {

// The example phrases, in the order they are tried.
const QStringList& phrases();

// What to show after `lineBeforeCaret` (the current line from its start to the caret), given the notebook's
// defined names; nothing in comments and headings.
std::optional<QString> suggestion(const QString& lineBeforeCaret, const QStringList& names);

// The rest of `name` when some word of `fragment` (the line without its leading white space), running to the
// fragment's end, begins it in any letter case ("monthly re" gives "nt" for "monthly rent").
std::optional<QString> completeName(const QString& name, const QString& fragment);

} // namespace InlineCompletion
