#include "screen/SectionChart.h"

#include "CalcCore/text/TextUtil.h"

#include <charconv>
#include <cmath>

namespace {

// The whole text as a finite number, or none: no leading space, nothing left over, no infinity or NaN.
std::optional<double> readNumber(std::string_view text)
{
    double number = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end || !std::isfinite(number))
        return std::nullopt;
    return number;
}

struct Amount {
    double value;
    std::string_view unit;
};

// Numbers and quantities whose text reads as a number; dates, texts, errors and empty results are not amounts.
std::optional<Amount> amountOf(const LineResult& result)
{
    const auto* value = result.as<EngineValue>();
    if (!value)
        return std::nullopt;
    if (const auto* number = value->as<EngineValue::Number>()) {
        if (auto read = readNumber(number->text))
            return Amount {*read, {}};
    } else if (const auto* quantity = value->as<EngineValue::Quantity>()) {
        if (auto read = readNumber(quantity->value))
            return Amount {*read, quantity->unit};
    }
    return std::nullopt;
}

// The name a line defines, else its text before any comment and any "Label: " prefix.
std::string labelOf(const LineOutput& line, std::string_view text)
{
    if (line.name)
        return *line.name;
    text = TextUtil::codePart(text);
    text = text.substr(0, text.find(": "));
    return std::string(TextUtil::trim(text));
}

} // namespace

std::optional<SectionChart> SectionChart::build(int caretLine, const std::vector<std::string_view>& lines,
    const NotebookOutput& output, const ResultFormatter& formatter)
{
    const OutputLines& outputs = output.lines;
    const int count = int(outputs.size());
    if (caretLine < 0 || caretLine >= count || outputs.size() != lines.size())
        return std::nullopt;
    auto isHeading = [&](int line) { return outputs[size_t(line)].parsed.as<ParsedLine::Heading>() != nullptr; };
    auto isBoundary
        = [&](int line) { return isHeading(line) || outputs[size_t(line)].parsed.as<ParsedLine::Blank>() != nullptr; };

    // A heading charts the section it starts.
    int line = caretLine;
    if (isHeading(line) && line + 1 < count)
        ++line;
    if (isBoundary(line))
        return std::nullopt;
    int first = line;
    while (first > 0 && !isBoundary(first - 1))
        --first;
    int last = line;
    while (last + 1 < count && !isBoundary(last + 1))
        ++last;

    SectionChart chart;
    if (first > 0) {
        if (const auto* heading = outputs[size_t(first - 1)].parsed.as<ParsedLine::Heading>())
            chart.title = heading->text;
    }
    // The amounts end at the first total below the section's first line; what follows a total is not charted.
    int end = last;
    for (int i = first + 1; i <= last; ++i) {
        if (outputs[size_t(i)].isAggregate) {
            end = i - 1;
            chart.hasTotal = true;
            break;
        }
    }

    std::optional<std::string_view> unit;
    for (int i = first; i <= end; ++i) {
        const LineOutput& row = outputs[size_t(i)];
        if (row.isAggregate)
            continue;
        std::optional<Amount> amount = amountOf(row.result);
        if (!amount)
            continue;
        if (!unit)
            unit = amount->unit;
        else if (*unit != amount->unit)
            continue;
        if (chart.bars.size() == maxBars) {
            chart.hasTotal = false;
            break;
        }
        chart.bars.push_back(
            {i, labelOf(row, lines[size_t(i)]), amount->value, formatter.format(*row.result.as<EngineValue>())});
    }
    if (chart.bars.size() < 2)
        return std::nullopt;
    return chart;
}
