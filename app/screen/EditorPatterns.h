#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <unicode/regex.h>

#include "CalcCore/text/NameMatcher.h"

// The patterns that colour the notebook's text, run over one line at a time. The four fixed ones are shared and
// compiled once; the names pattern is built from the notebook's names whenever they change.
namespace EditorPatterns {

struct Span {
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const Span&) const = default;
};

// "Groceries:" before a sum: a run without ":", "=", "#" or "/" that holds a letter, then ":" and white space.
const icu::RegexPattern& label();
// The name before a single "=" at the start of a line; group 1 is the name.
const icu::RegexPattern& assignment();
// From "//" to the end of the line.
const icu::RegexPattern& comment();
// A whole line that starts with "#".
const icu::RegexPattern& heading();

// One name's part of the names pattern: a one-word name matches exactly; a name of several words in any letter
// case and with any run of spaces or tabs between its words.
QString namePattern(const QString& name);

// The notebook's names as whole words, longest first so "monthly rent" wins over "rent". None for no names or
// a pattern that does not compile.
std::shared_ptr<const icu::RegexPattern> namesRegex(const QStringList& names);

// Every match of `pattern` in `text` (or of one of its groups), left to right. A line that runs out of matching
// time gives the matches found until then.
QList<Span> matches(const icu::RegexPattern& pattern, QStringView text, int group = 0);

// The notebook's names, found as the names pattern finds them but at the cost of a handful of names however many
// there are; made once per change of the names. Names that are not plain words fall back on the pattern itself.
class NameFinder {
public:
    NameFinder() = default;
    explicit NameFinder(const QStringList& names);

    bool isEmpty() const { return !m_matcher && !m_pattern; }
    QList<Span> matches(QStringView text) const;
    bool occursIn(QStringView text) const { return !matches(text).isEmpty(); }

private:
    std::optional<NameMatcher> m_matcher;
    std::shared_ptr<const icu::RegexPattern> m_pattern;
};

// Every use of the one name `name` in `text`, as the names pattern of that name alone finds them. Quick for a name
// of one word, which is looked for as plain text first, also in a long text.
QList<Span> usesOf(const QString& name, QStringView text);

} // namespace EditorPatterns
