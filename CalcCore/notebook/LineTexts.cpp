/*
 * Swaps a stretch of lines within one joined string and keeps the end offsets in step, so each
 * line still starts where the one before ends.
 */
#include "CalcCore/notebook/LineTexts.h"

#include <algorithm>

void LineTexts::clear()
{
    // Gives the memory back, as a new text comes whole.
    std::string().swap(m_text);
    std::vector<size_t>().swap(m_ends);
}

void LineTexts::replace(size_t from, size_t to, std::span<const std::string_view> lines)
{
    // Needs from <= to <= size(); equal bounds remove nothing and insert before `from`.
    const size_t start = from == 0 ? 0 : m_ends[from - 1];
    const size_t stop = to == 0 ? 0 : m_ends[to - 1];
    size_t length = 0;
    for (std::string_view line : lines)
        length += line.size();
    // Sizes the gap once, to be filled below; `lines` must not view `m_text`, which this
    // overwrites.
    m_text.replace(start, stop - start, length, '\0');

    std::vector<size_t> ends;
    ends.reserve(lines.size());
    size_t at = start;
    for (std::string_view line : lines) {
        std::copy(line.begin(), line.end(), m_text.begin() + std::ptrdiff_t(at));
        at += line.size();
        ends.push_back(at);
    }
    // The lines after the stretch end as far from its end as before.
    for (size_t line = to; line < m_ends.size(); ++line)
        m_ends[line] = m_ends[line] - stop + at;
    // The count of ends changes only after the shift above, which goes by old line numbers: three
    // lines replaced by one overwrite one end and erase two.
    const auto overwritten = std::ptrdiff_t(std::min(to - from, ends.size()));
    auto next = std::copy(ends.begin(), ends.begin() + overwritten, m_ends.begin() + std::ptrdiff_t(from));
    if (overwritten < std::ptrdiff_t(ends.size()))
        m_ends.insert(next, ends.begin() + overwritten, ends.end());
    else
        m_ends.erase(next, m_ends.begin() + std::ptrdiff_t(to));
}
