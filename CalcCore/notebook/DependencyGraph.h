#pragma once

#include <cstddef>
#include <vector>

// The lines of a notebook as a graph whose edges go from each line to the lines it reads. Every walk keeps its own
// stack, so a notebook that is one long chain (every line reading the one above) costs no call depth.
class DependencyGraph {
public:
    // One list per line: the lines it reads, ascending and without repeats.
    explicit DependencyGraph(std::vector<std::vector<size_t>> dependencies);

    size_t size() const { return m_dependencies.size(); }
    const std::vector<size_t>& dependencies(size_t line) const { return m_dependencies[line]; }

    // The dirty lines together with every line that reads one of them, directly or through others.
    std::vector<bool> closeOverDependents(std::vector<bool> dirty) const;

    // Whether the line lies in a circular component: a strongly connected component of two or more lines, or a
    // line that reads itself.
    bool isCircular(size_t line) const { return m_circular[line]; }
    // For a circular line: the path that starts at it and follows, each time, the first dependency inside its
    // component, ending at the first line met twice, or once it holds `maxLength` lines.
    std::vector<size_t> chain(size_t line, size_t maxLength) const;

    // The dirty lines, each after the dirty lines it reads; a circular line does not wait for its dependencies.
    std::vector<size_t> evaluationOrder(const std::vector<bool>& dirty) const;

private:
    void findComponents();

    std::vector<std::vector<size_t>> m_dependencies;
    std::vector<size_t> m_component;
    std::vector<bool> m_circular;
};
