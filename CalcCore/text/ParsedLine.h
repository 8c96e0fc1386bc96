#pragma once

#include <string>
#include <variant>

// The class of one notebook line, compared by value.
struct ParsedLine {
    // A line whose code starts with "#"; the text without the leading "#"s, trimmed.
    struct Heading {
        std::string text;
        bool operator==(const Heading&) const = default;
    };
    // "name = expression"; the expression is already rewritten for the evaluator and may be empty.
    struct Assignment {
        std::string name;
        std::string expression;
        bool operator==(const Assignment&) const = default;
    };
    // Any other line with content, rewritten for the evaluator.
    struct Expression {
        std::string text;
        bool operator==(const Expression&) const = default;
    };
    struct Blank {
        bool operator==(const Blank&) const = default;
    };
    struct Comment {
        bool operator==(const Comment&) const = default;
    };

    using Case = std::variant<Heading, Assignment, Expression, Blank, Comment>;

    ParsedLine(Heading line)
        : value(std::move(line))
    {
    }
    ParsedLine(Assignment line)
        : value(std::move(line))
    {
    }
    ParsedLine(Expression line)
        : value(std::move(line))
    {
    }
    ParsedLine(Blank line)
        : value(line)
    {
    }
    ParsedLine(Comment line)
        : value(line)
    {
    }

    template <typename T> const T* as() const { return std::get_if<T>(&value); }

    // The expression of an assignment or the text of an expression line; null for the other kinds.
    const std::string* expression() const
    {
        if (auto* assignment = as<Assignment>())
            return &assignment->expression;
        if (auto* expression = as<Expression>())
            return &expression->text;
        return nullptr;
    }

    bool operator==(const ParsedLine&) const = default;

    Case value;
};
