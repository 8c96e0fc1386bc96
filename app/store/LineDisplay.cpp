#include "store/LineDisplay.h"

#include <string>
#include <utility>

LineDisplay LineDisplay::of(const LineResult& result, const ResultFormatter& formatter)
{
    if (auto* value = result.as<EngineValue>()) {
        const std::string shown = formatter.format(*value);
        const std::string plain = formatter.plain(*value);
        QString text = QString::fromStdString(shown);
        // Most answers copy as they show: one string then serves both, which a long notebook's rows feel.
        QString copyText = plain == shown ? text : QString::fromStdString(plain);
        return {LineDisplay::Kind::Value, std::move(text), std::move(copyText)};
    }
    if (auto* error = result.as<LineResult::Error>())
        return {LineDisplay::Kind::Error, QString::fromStdString(error->message), std::nullopt};
    return {};
}

QList<LineDisplay> LineDisplay::build(const OutputLines& lines, const ResultFormatter& formatter)
{
    QList<LineDisplay> rows;
    rows.reserve(qsizetype(lines.size()));
    for (const auto& line : lines)
        rows.append(of(line.result, formatter));
    return rows;
}

bool LineDisplay::buildsAfresh(size_t rowCount, size_t beforeCount, size_t lineCount)
{
    // Most lines are new (another notebook, a long text put in): few rows could be kept, and building them all in one
    // go costs a third of moving them into place.
    return rowCount != beforeCount || 2 * beforeCount < lineCount;
}

QList<LineDisplay> LineDisplay::rebuild(
    QList<LineDisplay> rows, const OutputLines& before, const OutputLines& lines, const ResultFormatter& formatter)
{
    if (buildsAfresh(size_t(rows.size()), before.size(), lines.size()))
        return build(lines, formatter);
    const size_t common = std::min(before.size(), lines.size());
    size_t head = 0;
    while (head < common && sameResult(before[head], lines[head]))
        ++head;
    size_t tail = 0;
    while (tail < common - head && sameResult(before[before.size() - 1 - tail], lines[lines.size() - 1 - tail]))
        ++tail;

    // Between the two, a line keeps its row when the line as far from the end had the same result before: an
    // edit near the top of the stretch moves the lines below it without changing them.
    const size_t changedEnd = lines.size() - tail;
    const auto shift = qsizetype(before.size()) - qsizetype(lines.size());
    QList<LineDisplay> middle;
    middle.reserve(qsizetype(changedEnd - head));
    for (size_t i = head; i < changedEnd; ++i) {
        const qsizetype old = qsizetype(i) + shift;
        const bool kept = old >= qsizetype(head) && old < qsizetype(before.size() - tail)
            && sameResult(before[size_t(old)], lines[i]);
        middle.append(kept ? rows[old] : of(lines[i].result, formatter));
    }
    if (shift != 0) {
        rows.remove(qsizetype(head), qsizetype(before.size() - tail - head));
        rows.insert(qsizetype(head), middle.size(), LineDisplay {});
    }
    std::move(middle.begin(), middle.end(), rows.begin() + qsizetype(head));
    return rows;
}
