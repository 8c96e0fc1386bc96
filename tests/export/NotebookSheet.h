/*
 * Builds a notebook by chained calls, so that no evaluation is needed. The helpers go through add,
 * which appends to lines and output.lines together, so an index means the same line in both.
 */
#pragma once

#include "CalcCore/notebook/NotebookOutput.h"

#include <string>
#include <vector>

// A notebook's lines with outputs made by hand, one call per line, for tests of what exports show.
struct NotebookSheet {
    std::vector<std::string> lines;
    NotebookOutput output;

    NotebookSheet& add(std::string line, ParsedLine parsed, LineResult result = {})
    {
        lines.push_back(std::move(line));
        output.lines.push_back({std::nullopt, std::move(parsed), std::move(result), false});
        return *this;
    }
    NotebookSheet& heading(std::string line, std::string text)
    {
        return add(std::move(line), ParsedLine::Heading {std::move(text)});
    }
    NotebookSheet& number(std::string line, std::string number)
    {
        // The line is needed twice, so it is copied: arguments are built in no fixed order, and a
        // move could empty it too early.
        return add(line, ParsedLine::Expression {line}, EngineValue(EngineValue::Number {std::move(number)}));
    }
    NotebookSheet& error(std::string line, std::string message)
    {
        return add(line, ParsedLine::Expression {line}, LineResult::error(std::move(message)));
    }
    // A calculation line without an answer.
    NotebookSheet& prose(std::string line) { return add(line, ParsedLine::Expression {line}); }
    NotebookSheet& comment(std::string line) { return add(std::move(line), ParsedLine::Comment {}); }
    NotebookSheet& blank() { return add("", ParsedLine::Blank {}); }

    std::string text() const
    {
        std::string text;
        // The first line is told by its address, so line must stay a reference. The lines "a", ""
        // and "b" give "a\n\nb".
        for (const auto& line : lines)
            text += (&line == &lines.front() ? "" : "\n") + line;
        return text;
    }
};
