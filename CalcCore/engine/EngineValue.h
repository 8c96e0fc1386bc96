#pragma once

#include "CalcCore/base/Instant.h"

#include <optional>
#include <string>
#include <variant>

// One answer of the expression evaluator, compared by value.
struct EngineValue {
    // A plain number as decimal text, exactly as the evaluator wrote it (an exponent is possible).
    struct Number {
        std::string text;
        bool operator==(const Number&) const = default;
    };
    // A number with a unit; `currency` holds the code when the unit is a currency.
    struct Quantity {
        std::string value;
        std::string unit;
        std::optional<std::string> currency;
        bool operator==(const Quantity&) const = default;
    };
    // A point in time, shown in `zone` when set; `hasTime` tells a date-time from a calendar date.
    struct Date {
        Instant instant;
        std::optional<std::string> zone;
        bool hasTime = false;
        bool operator==(const Date&) const = default;
    };
    // Any other answer, shown unchanged.
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };

    using Case = std::variant<Number, Quantity, Date, Text>;

    EngineValue(Number value)
        : value(std::move(value))
    {
    }
    EngineValue(Quantity value)
        : value(std::move(value))
    {
    }
    EngineValue(Date value)
        : value(std::move(value))
    {
    }
    EngineValue(Text value)
        : value(std::move(value))
    {
    }

    template <typename T> const T* as() const { return std::get_if<T>(&value); }

    bool operator==(const EngineValue&) const = default;

    Case value;
};

// What one evaluator call returns: an answer, a failure message, or nothing to show.
struct EngineResult {
    struct Failure {
        std::string message;
        // Refused for what the notebook holds as a whole, not for anything of the line's own: the line may pass once
        // other lines hold less.
        bool forNotebook = false;
        bool operator==(const Failure&) const = default;
    };
    struct Empty {
        bool operator==(const Empty&) const = default;
    };

    using Case = std::variant<EngineValue, Failure, Empty>;

    EngineResult(EngineValue value)
        : value(std::move(value))
    {
    }
    EngineResult(Failure failure)
        : value(std::move(failure))
    {
    }
    EngineResult(Empty empty)
        : value(empty)
    {
    }

    static EngineResult failure(std::string message) { return Failure {std::move(message)}; }
    static EngineResult empty() { return Empty {}; }

    template <typename T> const T* as() const { return std::get_if<T>(&value); }

    bool operator==(const EngineResult&) const = default;

    Case value;
};
