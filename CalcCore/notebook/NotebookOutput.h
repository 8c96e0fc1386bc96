#pragma once

#include "CalcCore/engine/EngineValue.h"
#include "CalcCore/text/ParsedLine.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The outcome of one notebook line, compared by value.
struct LineResult {
    struct Error {
        std::string message;
        bool operator==(const Error&) const = default;
    };
    // Nothing to show: headings, blank lines, comments, prose, empty expressions.
    struct None {
        bool operator==(const None&) const = default;
    };

    using Case = std::variant<EngineValue, Error, None>;

    LineResult()
        : value(None {})
    {
    }
    LineResult(EngineValue value)
        : value(std::move(value))
    {
    }
    LineResult(Error error)
        : value(std::move(error))
    {
    }
    LineResult(None none)
        : value(none)
    {
    }

    static LineResult error(std::string message) { return Error {std::move(message)}; }

    template <typename T> const T* as() const { return std::get_if<T>(&value); }

    bool operator==(const LineResult&) const = default;

    Case value;
};

// One line of a notebook's output.
struct LineOutput {
    // For an assignment, the name as the user typed it (also on a line that repeats a name); absent otherwise.
    std::optional<std::string> name;
    ParsedLine parsed;
    LineResult result;
    // The line uses one of the total words; charts use it to find where a section's amounts end.
    bool isAggregate = false;

    bool operator==(const LineOutput&) const = default;
};

// The lines of an output. Each line is held once and shared with the outputs before and after it that show it
// unchanged: a long notebook is handed out after every slice of its pass, and each copy would otherwise cost the
// whole notebook's lines again. Read like a vector; a shared line can be told by its address.
class OutputLines {
public:
    using Shared = std::shared_ptr<const LineOutput>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LineOutput;
        using difference_type = std::ptrdiff_t;
        using pointer = const LineOutput*;
        using reference = const LineOutput&;

        const_iterator() = default;
        explicit const_iterator(std::vector<Shared>::const_iterator at)
            : m_at(at)
        {
        }
        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        std::vector<Shared>::const_iterator m_at;
    };
    using iterator = const_iterator;
    using value_type = LineOutput;
    using size_type = size_t;

    OutputLines() = default;
    OutputLines(std::initializer_list<LineOutput> lines)
        : OutputLines(std::vector<LineOutput>(lines))
    {
    }
    // Each line held anew.
    OutputLines(std::vector<LineOutput> lines)
    {
        m_lines.reserve(lines.size());
        for (auto& line : lines)
            push_back(std::move(line));
    }

    size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    const LineOutput& operator[](size_t i) const { return *m_lines[i]; }
    const LineOutput& front() const { return *m_lines.front(); }
    const LineOutput& back() const { return *m_lines.back(); }
    const_iterator begin() const { return const_iterator(m_lines.begin()); }
    const_iterator end() const { return const_iterator(m_lines.end()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator(begin()); }

    void reserve(size_t count) { m_lines.reserve(count); }
    void push_back(LineOutput line) { m_lines.push_back(std::make_shared<const LineOutput>(std::move(line))); }
    void push_back(Shared line) { m_lines.push_back(std::move(line)); }

    bool operator==(const OutputLines& other) const
    {
        return std::equal(m_lines.begin(), m_lines.end(), other.m_lines.begin(), other.m_lines.end(),
            [](const Shared& a, const Shared& b) { return a == b || *a == *b; });
    }

private:
    std::vector<Shared> m_lines;
};

// The output of one evaluation pass: one line per line of the text, and how many lines the pass evaluated.
struct NotebookOutput {
    OutputLines lines;
    int evaluatedCount = 0;
    // Lines that the pass ran out of time for: they show the over-budget message until a later pass gets to them.
    int unfinishedCount = 0;
    // Lines that the pass has not reached yet, when it stopped after a slice of its time: they answer nothing until
    // it goes on.
    int unreachedCount = 0;

    // Whether some line's answer is a currency amount.
    bool usesCurrency() const
    {
        for (const auto& line : lines) {
            if (auto* value = line.result.as<EngineValue>()) {
                if (auto* quantity = value->as<EngineValue::Quantity>(); quantity && quantity->currency)
                    return true;
            }
        }
        return false;
    }

    bool operator==(const NotebookOutput&) const = default;
};

// The period-by-period values of a finance line, for charts. A step of "year" means yearly values, anything else
// monthly ones.
struct LineSeries {
    std::string step;
    std::vector<double> values;

    bool operator==(const LineSeries&) const = default;
};
