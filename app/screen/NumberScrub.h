#pragma once

#include <QList>
#include <QString>

// The numbers of one line that dragging or the step commands may change, and the text of such a number moved by
// whole steps sized to its own precision ("1200" moves in hundreds, "0.25" in hundredths). Pure functions of text;
// positions and lengths are UTF-16 code units, as QString and the text view count them.
namespace NumberScrub {

struct Range {
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const Range&) const = default;
};

// The changeable numbers of `line` (no line break), left to right. None on a heading, none after "//", none in
// clock times, day-first or month-first dates, ranges like 10-20, or glued to a word (x2, 5km).
QList<Range> scrubRanges(const QString& line);

// `number` (one range of scrubRanges, as written) moved by `steps`, never below zero, keeping its decimals and its
// comma grouping (lakh grouping too). Text that is no plain number comes back unchanged.
QString scrubbed(const QString& number, qint64 steps);

} // namespace NumberScrub
