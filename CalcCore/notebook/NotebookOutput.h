#pragma once

#include "CalcCore/engine/EngineValue.h"
#include "CalcCore/text/ParsedLine.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The outcome of one notebook line, compared by value.
struct LineResult {
    struct Error {
        std::string message;
        bool operator==(const Error&) const = default;
    };
    // Nothing to show: headings, blank lines, comments, prose, empty expressions.
    struct None {
        bool operator==(const None&) const = default;
    };

    using Case = std::variant<EngineValue, Error, None>;

    LineResult()
        : value(None {})
    {
    }
    LineResult(EngineValue value)
        : value(std::move(value))
    {
    }
    LineResult(Error error)
        : value(std::move(error))
    {
    }
    LineResult(None none)
        : value(none)
    {
    }

    static LineResult error(std::string message) { return Error {std::move(message)}; }

    template <typename T> const T* as() const { return std::get_if<T>(&value); }

    bool operator==(const LineResult&) const = default;

    Case value;
};

// One line of a notebook's output.
struct LineOutput {
    // For an assignment, the name as the user typed it (also on a line that repeats a name); absent otherwise.
    std::optional<std::string> name;
    ParsedLine parsed;
    LineResult result;
    // The line uses one of the total words; charts use it to find where a section's amounts end.
    bool isAggregate = false;

    bool operator==(const LineOutput&) const = default;
};

// The output of one evaluation pass: one line per line of the text, and how many lines the pass evaluated.
struct NotebookOutput {
    std::vector<LineOutput> lines;
    int evaluatedCount = 0;
    // Lines that the pass ran out of time for: they show the over-budget message until a later pass gets to them.
    int unfinishedCount = 0;
    // Lines that the pass has not reached yet, when it stopped after a slice of its time: they answer nothing until
    // it goes on.
    int unreachedCount = 0;

    // Whether some line's answer is a currency amount.
    bool usesCurrency() const
    {
        for (const auto& line : lines) {
            if (auto* value = line.result.as<EngineValue>()) {
                if (auto* quantity = value->as<EngineValue::Quantity>(); quantity && quantity->currency)
                    return true;
            }
        }
        return false;
    }

    bool operator==(const NotebookOutput&) const = default;
};

// The period-by-period values of a finance line, for charts. A step of "year" means yearly values, anything else
// monthly ones.
struct LineSeries {
    std::string step;
    std::vector<double> values;

    bool operator==(const LineSeries&) const = default;
};
