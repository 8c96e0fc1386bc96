#include "store/LineDisplay.h"

QList<LineDisplay> LineDisplay::build(std::span<const LineOutput> lines, const ResultFormatter& formatter)
{
    QList<LineDisplay> rows;
    rows.reserve(qsizetype(lines.size()));
    for (const auto& line : lines) {
        if (auto* value = line.result.as<EngineValue>()) {
            rows.append({Kind::Value, QString::fromStdString(formatter.format(*value)),
                QString::fromStdString(formatter.plain(*value))});
        } else if (auto* error = line.result.as<LineResult::Error>()) {
            rows.append({Kind::Error, QString::fromStdString(error->message), std::nullopt});
        } else {
            rows.append(LineDisplay {});
        }
    }
    return rows;
}
