#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One list of line numbers per line (or graph node), laid end to end, each ascending and without repeats: a long
// notebook's lists, most of them empty or short, cost a number apiece rather than a vector each.
class LineLists {
public:
    // A notebook has far fewer than four billion lines.
    using Item = uint32_t;

    LineLists() = default;

    size_t size() const { return m_ends.size(); }
    std::span<const Item> operator[](size_t list) const
    {
        const Item first = list == 0 ? 0 : m_ends[list - 1];
        return std::span(m_items).subspan(first, m_ends[list] - first);
    }

    void reserve(size_t lists) { m_ends.reserve(lists); }
    // Adds an item to the list that endList() closes.
    void add(size_t item) { m_items.push_back(Item(item)); }
    // Closes the next list: the items added since the last one, sorted and without repeats.
    void endList()
    {
        const auto first = m_items.begin() + std::ptrdiff_t(m_ends.empty() ? 0 : m_ends.back());
        if (!std::is_sorted(first, m_items.end()))
            std::sort(first, m_items.end());
        m_items.erase(std::unique(first, m_items.end()), m_items.end());
        m_ends.push_back(Item(m_items.size()));
    }
    // Adds every list of `other` after these, each item raised by `offset`.
    void append(const LineLists& other, size_t offset)
    {
        for (size_t list = 0; list < other.size(); ++list) {
            for (Item item : other[list])
                add(item + offset);
            m_ends.push_back(Item(m_items.size()));
        }
    }

private:
    std::vector<Item> m_items;
    // Where each list ends in `m_items`.
    std::vector<Item> m_ends;
};
