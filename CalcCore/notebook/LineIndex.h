#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// Lines found by a text of theirs (a name they assign, an expression), in a table of line numbers only: the texts
// stay with the lines and are read through `keyOf`, so a long notebook's texts are not copied again for every pass.
// The first line added under a key keeps it.
class LineIndex {
public:
    // The key under which a line was added; it must stay the same while the index is used.
    using KeyOf = std::function<std::string_view(size_t line)>;

    explicit LineIndex(KeyOf keyOf);

    // Makes room for this many keys at once, rather than as they come.
    void reserve(size_t count);
    // Adds the line under `key`, which is its key, unless a line is there already.
    void add(std::string_view key, size_t line);
    std::optional<size_t> find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key).has_value(); }

private:
    void rehash(size_t slotCount);

    KeyOf m_keyOf;
    // Open addressing: each slot holds the high half of its key's hash and its line plus one; zero when empty.
    std::vector<uint64_t> m_slots;
    size_t m_count = 0;
};
