#pragma once

#include "CalcCore/base/Instant.h"
#include "CalcCore/engine/EngineValue.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct CurrencyRates;

// An expression evaluator that keeps named variables between calls. `evaluate` stores nothing; `reset` forgets
// every variable but keeps the rates.
class Engine {
public:
    virtual ~Engine() = default;

    virtual EngineResult evaluate(const std::string& expression) = 0;
    virtual EngineResult assign(const std::string& name, const std::string& expression) = 0;
    // Works the expression out as assign() does but may keep no value under the name: for a line that no other line
    // reads, which in a long notebook is most of them. Its owner assigns the name again before a line reads it.
    virtual EngineResult assignUnread(const std::string& name, const std::string& expression)
    {
        return assign(name, expression);
    }
    // Whether assignUnread() keeps the value all the same.
    virtual bool keepsUnread() const { return true; }
    virtual void remove(const std::string& name) = 0;
    virtual void reset() = 0;
    // Every name the expression reads as a variable, or nothing when the evaluator cannot tell.
    virtual std::optional<std::set<std::string>> refs(const std::string& expression) = 0;
    // refs() of each expression, in order.
    virtual std::vector<std::optional<std::set<std::string>>> refsOfEach(
        const std::vector<std::string_view>& expressions)
    {
        std::vector<std::optional<std::set<std::string>>> answers;
        answers.reserve(expressions.size());
        for (std::string_view expression : expressions)
            answers.push_back(refs(std::string(expression)));
        return answers;
    }
    virtual void setRates(const CurrencyRates& rates) = 0;
    virtual void setClock(std::optional<Instant> instant, std::optional<std::string> zone) = 0;
    // Whether the expression is worked out in time that grows only with its length (a plain sum, a quantity), so
    // that it can never run long.
    virtual bool isBounded(const std::string& expression) = 0;
    // What a line over its budget, of time or of memory, shows.
    virtual const std::string& overBudgetMessage() const = 0;
    // Frees memory the evaluator holds but no longer uses; for an owner that has gone idle.
    virtual void collectGarbage() { }
    // How long an owner waits, once it has made no call, before collectGarbage() is worth its cost.
    virtual int idleCollectionDelayMs() const { return defaultIdleCollectionDelayMs; }
    static constexpr int defaultIdleCollectionDelayMs = 5000;
};
