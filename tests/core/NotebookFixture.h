#pragma once

#include "CalcCore/notebook/NotebookOutput.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <string>
#include <vector>

// Notebooks with hand-made outputs, for tests of what is written from them.
namespace NotebookFixture {

struct Line {
    std::string text;
    LineResult result = {};
};

struct Notebook {
    std::vector<std::string> lines;
    NotebookOutput output;

    std::string text() const
    {
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i)
            joined += (i ? "\n" : "") + lines[i];
        return joined;
    }
};

// A rough line classification, enough for the writers: headings, comments, blank lines, "name = …" and the rest.
inline ParsedLine classify(const std::string& line)
{
    std::string_view text = TextUtil::trim(line);
    if (text.empty())
        return ParsedLine::Blank {};
    if (text.starts_with("#")) {
        size_t hashes = std::min(text.find_first_not_of('#'), text.size());
        return ParsedLine::Heading {std::string(TextUtil::trim(text.substr(hashes)))};
    }
    if (text.starts_with("//"))
        return ParsedLine::Comment {};
    if (size_t equals = text.find(" = "); equals != std::string_view::npos && equals > 0)
        return ParsedLine::Assignment {std::string(text.substr(0, equals)), std::string(text.substr(equals + 3))};
    return ParsedLine::Expression {std::string(text)};
}

inline Notebook notebook(const std::vector<Line>& lines)
{
    Notebook made;
    for (const auto& line : lines) {
        made.lines.push_back(line.text);
        made.output.lines.push_back({std::nullopt, classify(line.text), line.result, false});
    }
    return made;
}

inline LineResult number(std::string text)
{
    return EngineValue(EngineValue::Number {std::move(text)});
}

} // namespace NotebookFixture
