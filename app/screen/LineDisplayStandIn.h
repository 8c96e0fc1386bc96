#pragma once

#include <optional>

#include <QString>

// What the result column shows beside one line; compared field by field.
struct LineDisplay {
    enum class Kind { None, Value, Error };

    Kind kind = Kind::None;
    // The formatted value, the error message, or empty.
    QString text;
    // What copying the answer puts on the clipboard; values only.
    std::optional<QString> copyText;

    bool operator==(const LineDisplay&) const = default;
};
