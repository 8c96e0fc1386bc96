#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The texts of a notebook's lines, end to end in one string: a long notebook's lines cost their characters and a
// number each, rather than a string each.
class LineTexts {
public:
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](size_t line) const
    {
        const size_t start = line == 0 ? 0 : m_ends[line - 1];
        return std::string_view(m_text).substr(start, m_ends[line] - start);
    }

    void clear();
    // Puts `lines` in place of lines [from, to); the text after them moves only when its length changes.
    void replace(size_t from, size_t to, std::span<const std::string_view> lines);

private:
    std::string m_text;
    // Where each line ends in `m_text`.
    std::vector<size_t> m_ends;
};
