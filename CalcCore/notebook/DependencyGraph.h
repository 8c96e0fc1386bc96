#pragma once

#include "CalcCore/notebook/LineLists.h"

#include <cstddef>
#include <optional>
#include <vector>

// The lines of a notebook as a graph whose edges go from each line to the lines it reads. Every walk keeps its own
// stack, so a notebook that is one long chain (every line reading the one above) costs no call depth.
//
// Nodes past the lines are joins: a join stands for every line it reads, directly or through other joins, so that
// many lines reading one growing run of lines (the totals of a long section) read it through a chain of joins, at the
// cost of the run's length rather than that times the number of readers. Joins are never evaluated, and a chain names
// no join.
class DependencyGraph {
public:
    DependencyGraph() = default;
    // One list per node: the nodes it reads. Nodes from `lineCount` on are joins.
    DependencyGraph(LineLists dependencies, size_t lineCount);

    // Lines and joins.
    size_t size() const { return m_dependencies.size(); }
    size_t lineCount() const { return m_lineCount; }

    // The dirty nodes together with every node that reads one of them, directly or through others; `dirty` has a
    // flag for each line, and the answer one for each node.
    std::vector<bool> closeOverDependents(std::vector<bool> dirty) const;

    // Whether the line lies in a circular component: a strongly connected component of two or more lines, or a
    // line that reads itself.
    bool isCircular(size_t line) const { return m_circular[line]; }
    // For a circular line: the path that starts at it and follows, each time, the first line it reads (through joins
    // too) inside its component, ending at the first line met twice, or once it holds `maxLength` lines.
    std::vector<size_t> chain(size_t line, size_t maxLength) const;

    // The dirty lines, each after the dirty lines it reads; a circular line does not wait for its dependencies. `dirty`
    // as closeOverDependents() answers it.
    std::vector<LineLists::Item> evaluationOrder(const std::vector<bool>& dirty) const;

private:
    void findComponents();
    // The first line inside `component` that the node reads, directly or through joins.
    std::optional<size_t> firstReadIn(size_t node, size_t component) const;

    LineLists m_dependencies;
    size_t m_lineCount = 0;
    std::vector<LineLists::Item> m_component;
    std::vector<bool> m_circular;
};
