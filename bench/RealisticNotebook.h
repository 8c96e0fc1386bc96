#pragma once

#include <set>
#include <string>
#include <vector>

// A notebook of the given length made of sections like the ones people write: a heading, named amounts (one and
// several words), labelled sums, a total and a previous answer, then units, currencies, dates and a finance phrase.
inline std::vector<std::string> realisticNotebookLines(int count)
{
    std::vector<std::string> lines;
    for (int section = 0; int(lines.size()) < count; ++section) {
        const std::string n = std::to_string(section);
        const std::vector<std::string> block {
            "# Month " + n,
            "rent" + n + " = 25000",
            "monthly bills " + n + " = 1200 + 300",
            "Groceries: 4500 // roughly",
            "20% of rent" + n,
            "Monthly Bills " + n + " * 12",
            "total",
            "prev / 4",
            // Below the total, which adds up plain amounts only.
            "5 km to mi",
            "100 USD to INR",
            "loan 500000 at 8% for 5 years",
            "days until 25 Dec",
            "3pm UTC in Tokyo",
            "",
        };
        for (const auto& line : block) {
            if (int(lines.size()) == count)
                break;
            lines.push_back(line);
        }
    }
    return lines;
}

// The names that the assignments of such a notebook define, in ascending order, as the evaluator reports them.
inline std::vector<std::string> realisticNotebookNames(int count)
{
    std::set<std::string> names;
    for (const auto& line : realisticNotebookLines(count)) {
        if (auto at = line.find(" = "); at != std::string::npos)
            names.insert(line.substr(0, at));
    }
    return {names.begin(), names.end()};
}

inline std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

// A realistic notebook before and after one keystroke's worth of change to the labelled sum nearest its middle.
struct MiddleLineEdit {
    std::string before;
    std::string after;
};

inline MiddleLineEdit middleLineEdit(int count)
{
    auto lines = realisticNotebookLines(count);
    size_t middle = lines.size() / 2;
    while (!lines[middle].starts_with("Groceries"))
        ++middle;
    MiddleLineEdit edit;
    edit.before = joinedLines(lines);
    lines[middle] = "Groceries: 4600 // roughly";
    edit.after = joinedLines(lines);
    return edit;
}
