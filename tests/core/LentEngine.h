#pragma once

#include "CalcCore/engine/Engine.h"

#include <optional>
#include <set>
#include <string>

// One engine lent to every evaluator of a table in turn, its names forgotten as a new engine's would be (its rates
// stay): starting the library once per row would cost far more than the rows.
class LentEngine final : public Engine {
public:
    explicit LentEngine(Engine& engine)
        : m_engine(engine)
    {
        m_engine.reset();
    }

    EngineResult evaluate(const std::string& expression) override { return m_engine.evaluate(expression); }
    EngineResult assign(const std::string& name, const std::string& expression) override
    {
        return m_engine.assign(name, expression);
    }
    EngineResult assignUnread(const std::string& name, const std::string& expression) override
    {
        return m_engine.assignUnread(name, expression);
    }
    bool keepsUnread() const override { return m_engine.keepsUnread(); }
    void remove(const std::string& name) override { m_engine.remove(name); }
    void reset() override { m_engine.reset(); }
    std::optional<std::set<std::string>> refs(const std::string& expression) override
    {
        return m_engine.refs(expression);
    }
    void setRates(const CurrencyRates& rates) override { m_engine.setRates(rates); }
    void setClock(std::optional<Instant> instant, std::optional<std::string> zone) override
    {
        m_engine.setClock(instant, std::move(zone));
    }
    bool isBounded(const std::string& expression) override { return m_engine.isBounded(expression); }
    const std::string& overBudgetMessage() const override { return m_engine.overBudgetMessage(); }

private:
    Engine& m_engine;
};
