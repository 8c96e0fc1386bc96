#pragma once

#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookOutput.h"

#include <QList>
#include <QString>

#include <optional>

// What the result column shows beside one line; compared field by field.
struct LineDisplay {
    enum class Kind { None, Value, Error };

    Kind kind = Kind::None;
    // The formatted value, the error message, or empty.
    QString text;
    // What copying the answer puts on the clipboard; values only.
    std::optional<QString> copyText;

    // The row of one line's result.
    static LineDisplay of(const LineResult& result, const ResultFormatter& formatter);
    // One row per line, in order; no lines (no output yet) give no rows.
    static QList<LineDisplay> build(const OutputLines& lines, const ResultFormatter& formatter);
    // The rows of `lines` from `rows`, the rows that `formatter` built for `before`: a line whose result is the
    // same as before keeps its row, so only the lines that changed are formatted again. Lines are matched from the
    // start and from the end, as an edit inserts or removes lines in one place.
    static QList<LineDisplay> rebuild(
        QList<LineDisplay> rows, const OutputLines& before, const OutputLines& lines, const ResultFormatter& formatter);

    // Whether two lines show the same result; a line shared by two outputs needs no look at its result.
    static bool sameResult(const LineOutput& before, const LineOutput& line)
    {
        return &before == &line || before.result == line.result;
    }

    // Whether rebuild() builds every row anew rather than keeping some: for `rowCount` rows of `beforeCount` lines,
    // `lineCount` lines now.
    static bool buildsAfresh(size_t rowCount, size_t beforeCount, size_t lineCount);

    bool operator==(const LineDisplay&) const = default;
};
