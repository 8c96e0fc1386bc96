#include "CalcCore/notebook/LineIndex.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

uint64_t hashOf(std::string_view key)
{
    return std::hash<std::string_view> {}(key);
}

uint64_t tagOf(uint64_t hash)
{
    return hash >> 32 << 32;
}

} // namespace

LineIndex::LineIndex(KeyOf keyOf)
    : m_keyOf(std::move(keyOf))
{
}

void LineIndex::reserve(size_t count)
{
    if (2 * count > m_slots.size())
        rehash(std::bit_ceil(2 * count));
}

void LineIndex::add(std::string_view key, size_t line)
{
    // At most half full, so that a probe soon meets an empty slot.
    if (2 * (m_count + 1) > m_slots.size())
        rehash(std::max<size_t>(16, 2 * m_slots.size()));
    const uint64_t hash = hashOf(key);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint64_t slot = m_slots[at];
        if (slot == 0) {
            // The line fits the low half: a notebook has far fewer than four billion lines.
            m_slots[at] = tagOf(hash) | uint64_t(line + 1);
            ++m_count;
            return;
        }
        if ((slot ^ hash) >> 32 == 0 && m_keyOf(size_t(uint32_t(slot)) - 1) == key)
            return;
    }
}

std::optional<size_t> LineIndex::find(std::string_view key) const
{
    if (m_count == 0)
        return std::nullopt;
    const uint64_t hash = hashOf(key);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint64_t slot = m_slots[at];
        if (slot == 0)
            return std::nullopt;
        const size_t line = size_t(uint32_t(slot)) - 1;
        if ((slot ^ hash) >> 32 == 0 && m_keyOf(line) == key)
            return line;
    }
}

void LineIndex::rehash(size_t slotCount)
{
    std::vector<uint64_t> slots(slotCount, 0);
    const size_t mask = slots.size() - 1;
    for (uint64_t slot : m_slots) {
        if (slot == 0)
            continue;
        // The low half of the hash places a slot: it is worked out again from the key.
        const uint64_t hash = hashOf(m_keyOf(size_t(uint32_t(slot)) - 1));
        size_t at = hash & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots = std::move(slots);
}
