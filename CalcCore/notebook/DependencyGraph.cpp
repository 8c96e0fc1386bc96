#include "CalcCore/notebook/DependencyGraph.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

namespace {

using Item = LineLists::Item;

constexpr Item unvisited = std::numeric_limits<Item>::max();

} // namespace

DependencyGraph::DependencyGraph(LineLists dependencies, size_t lineCount)
    : m_dependencies(std::move(dependencies))
    , m_lineCount(std::min(lineCount, m_dependencies.size()))
    , m_component(m_dependencies.size(), 0)
    , m_circular(m_dependencies.size(), false)
{
    findComponents();
}

std::vector<bool> DependencyGraph::closeOverDependents(std::vector<bool> dirty) const
{
    const size_t count = size();
    dirty.resize(count, false);
    // Every line dirty, as in a whole new text: every join reads one, and nothing is left to spread.
    if (std::find(dirty.begin(), dirty.begin() + std::ptrdiff_t(m_lineCount), false)
        == dirty.begin() + std::ptrdiff_t(m_lineCount))
        return std::vector<bool>(count, true);
    // Dependents in one flat array: those of line d are dependents[offsets[d]] up to dependents[offsets[d + 1]].
    std::vector<Item> offsets(count + 1, 0);
    for (size_t line = 0; line < count; ++line) {
        for (size_t d : m_dependencies[line])
            ++offsets[d + 1];
    }
    for (size_t i = 0; i < count; ++i)
        offsets[i + 1] += offsets[i];
    std::vector<Item> dependents(offsets[count]);
    std::vector<Item> fill(offsets.begin(), offsets.end() - 1);
    for (size_t line = 0; line < count; ++line) {
        for (size_t d : m_dependencies[line])
            dependents[fill[d]++] = Item(line);
    }

    std::vector<size_t> work;
    for (size_t line = 0; line < count; ++line) {
        if (dirty[line])
            work.push_back(line);
    }
    while (!work.empty()) {
        size_t line = work.back();
        work.pop_back();
        for (size_t i = offsets[line]; i < offsets[line + 1]; ++i) {
            size_t dependent = dependents[i];
            if (!dirty[dependent]) {
                dirty[dependent] = true;
                work.push_back(dependent);
            }
        }
    }
    return dirty;
}

// Tarjan's strongly connected components, with the recursion turned into a stack of (line, next dependency).
void DependencyGraph::findComponents()
{
    const size_t count = size();
    std::vector<Item> index(count, unvisited);
    std::vector<Item> low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<Item> stack;
    std::vector<std::pair<Item, Item>> calls;
    Item counter = 0;
    Item components = 0;

    auto enter = [&](size_t line) {
        index[line] = low[line] = counter++;
        stack.push_back(Item(line));
        onStack[line] = true;
        calls.emplace_back(Item(line), 0);
    };

    for (size_t root = 0; root < count; ++root) {
        if (index[root] != unvisited)
            continue;
        enter(root);
        while (!calls.empty()) {
            auto [line, next] = calls.back();
            const auto dependencies = m_dependencies[line];
            if (next < dependencies.size()) {
                ++calls.back().second;
                size_t dependency = dependencies[next];
                if (index[dependency] == unvisited)
                    enter(dependency);
                else if (onStack[dependency])
                    low[line] = std::min(low[line], index[dependency]);
                continue;
            }
            calls.pop_back();
            if (!calls.empty()) {
                size_t caller = calls.back().first;
                low[caller] = std::min(low[caller], low[line]);
            }
            if (low[line] != index[line])
                continue;
            size_t first = stack.size();
            do {
                --first;
                onStack[stack[first]] = false;
                m_component[stack[first]] = components;
            } while (stack[first] != line);
            bool circular
                = stack.size() - first > 1 || std::binary_search(dependencies.begin(), dependencies.end(), line);
            for (size_t i = first; i < stack.size(); ++i)
                m_circular[stack[i]] = circular;
            stack.resize(first);
            ++components;
        }
    }
}

std::vector<size_t> DependencyGraph::chain(size_t line, size_t maxLength) const
{
    std::vector<size_t> path {line};
    std::unordered_set<size_t> seen {line};
    size_t current = line;
    while (path.size() < maxLength) {
        const std::optional<size_t> next = firstReadIn(current, m_component[line]);
        if (!next)
            break;
        path.push_back(*next);
        if (!seen.insert(*next).second)
            break;
        current = *next;
    }
    return path;
}

std::optional<size_t> DependencyGraph::firstReadIn(size_t node, size_t component) const
{
    std::optional<size_t> first;
    std::vector<size_t> joins {node};
    std::unordered_set<size_t> seen;
    while (!joins.empty()) {
        const size_t at = joins.back();
        joins.pop_back();
        for (size_t dependency : m_dependencies[at]) {
            if (dependency >= m_lineCount) {
                if (seen.insert(dependency).second)
                    joins.push_back(dependency);
            } else if (m_component[dependency] == component && (!first || dependency < *first)) {
                first = dependency;
            }
        }
    }
    return first;
}

std::vector<LineLists::Item> DependencyGraph::evaluationOrder(const std::vector<bool>& dirty) const
{
    const size_t count = size();
    std::vector<bool> visited(count, false);
    std::vector<Item> order;
    std::vector<std::pair<Item, Item>> calls;
    for (size_t root = 0; root < count; ++root) {
        if (!dirty[root] || visited[root])
            continue;
        visited[root] = true;
        calls.emplace_back(Item(root), 0);
        while (!calls.empty()) {
            auto [line, next] = calls.back();
            const auto dependencies = m_dependencies[line];
            if (!m_circular[line] && next < dependencies.size()) {
                ++calls.back().second;
                size_t dependency = dependencies[next];
                if (dirty[dependency] && !visited[dependency]) {
                    visited[dependency] = true;
                    calls.emplace_back(Item(dependency), 0);
                }
                continue;
            }
            if (line < m_lineCount)
                order.push_back(line);
            calls.pop_back();
        }
    }
    return order;
}
