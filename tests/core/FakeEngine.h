#pragma once

#include "CalcCore/engine/Engine.h"
#include "CalcCore/rates/CurrencyRates.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A scripted stand-in for the expression evaluator. It keeps the variables it is given, answers an expression with
// the expression's own text as a number (so tests read what was sent), fails with "Undefined symbol NAME" when the
// expression reads a variable it does not hold, and reports as refs every identifier not followed by "(".
// Scripted answers and refs override all that, per expression. Every call is logged.
class FakeEngine : public Engine {
public:
    // What assign and evaluate answer for an expression, in place of the echo.
    std::map<std::string, EngineResult> answers;
    // What refs answers for an expression, in place of the identifier scan.
    std::map<std::string, std::optional<std::set<std::string>>> refsAnswers;
    // Every call, as "assign x = 1", "evaluate 1", "remove x", "reset", "refs x + 1", "setRates".
    std::vector<std::string> calls;
    std::set<std::string> variables;
    // When false, calls are not logged (benchmarks).
    bool logsCalls = true;
    // Expressions that could run long; every other one is bounded.
    std::set<std::string> unbounded;
    // Called with the expression of every assign and evaluate while it "runs": tests move their clock here.
    std::function<void(const std::string&)> whileRunning;
    // What an expression over its budget shows.
    inline static const std::string overBudget = "Over budget";

    // A factory that hands the engine it makes to `made`, for tests that look into it after the evaluator owns it.
    static auto factory(FakeEngine*& made)
    {
        return [&made]() -> std::unique_ptr<Engine> {
            auto engine = std::make_unique<FakeEngine>();
            made = engine.get();
            return engine;
        };
    }

    // Calls of one kind ("assign", "remove", ...), without the kind word.
    std::vector<std::string> callsOf(const std::string& kind) const
    {
        std::vector<std::string> result;
        for (const auto& call : calls) {
            if (call.starts_with(kind + " "))
                result.push_back(call.substr(kind.size() + 1));
            else if (call == kind)
                result.emplace_back();
        }
        return result;
    }

    EngineResult evaluate(const std::string& expression) override
    {
        log("evaluate " + expression);
        if (whileRunning)
            whileRunning(expression);
        return answer(expression);
    }

    EngineResult assign(const std::string& name, const std::string& expression) override
    {
        log("assign " + name + " = " + expression);
        if (whileRunning)
            whileRunning(expression);
        EngineResult result = answer(expression);
        if (result.as<EngineValue>())
            variables.insert(name);
        return result;
    }

    void remove(const std::string& name) override
    {
        log("remove " + name);
        variables.erase(name);
    }

    void reset() override
    {
        log("reset");
        variables.clear();
    }

    std::optional<std::set<std::string>> refs(const std::string& expression) override
    {
        log("refs " + expression);
        if (auto scripted = refsAnswers.find(expression); scripted != refsAnswers.end())
            return scripted->second;
        return identifiers(expression);
    }

    void setRates(const CurrencyRates&) override { log("setRates"); }
    void setClock(std::optional<Instant>, std::optional<std::string>) override { log("setClock"); }
    bool isBounded(const std::string& expression) override { return !unbounded.contains(expression); }
    const std::string& overBudgetMessage() const override { return overBudget; }

    static std::set<std::string> identifiers(const std::string& expression)
    {
        std::set<std::string> names;
        size_t i = 0;
        while (i < expression.size()) {
            unsigned char c = static_cast<unsigned char>(expression[i]);
            bool inWord
                = i > 0 && (std::isalnum(static_cast<unsigned char>(expression[i - 1])) || expression[i - 1] == '_');
            if ((std::isalpha(c) || c == '_') && !inWord) {
                size_t end = i;
                while (end < expression.size()
                    && (std::isalnum(static_cast<unsigned char>(expression[end])) || expression[end] == '_'))
                    ++end;
                size_t next = expression.find_first_not_of(' ', end);
                if (next == std::string::npos || expression[next] != '(')
                    names.insert(expression.substr(i, end - i));
                i = end;
            } else {
                ++i;
            }
        }
        return names;
    }

private:
    void log(std::string call)
    {
        if (logsCalls)
            calls.push_back(std::move(call));
    }

    EngineResult answer(const std::string& expression) const
    {
        if (auto scripted = answers.find(expression); scripted != answers.end())
            return scripted->second;
        for (const auto& name : identifiers(expression)) {
            if (!variables.contains(name))
                return EngineResult::failure("Undefined symbol " + name);
        }
        return EngineValue(EngineValue::Number {expression});
    }
};
