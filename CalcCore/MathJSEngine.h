#pragma once

#include "CalcCore/Engine.h"
#include "CalcCore/MathJSEngineError.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class ResourceBundle;
struct OpaqueJSContextGroup;
struct OpaqueJSContext;
struct OpaqueJSValue;

// The expression evaluator: math.js and bridge.js running in a JavaScriptCore context of their own, driven
// through the script object `calc`, whose methods answer JSON text.
//
// Not safe for concurrent use, but an engine may be created on one thread and used on another: each engine has
// its own context group, so engines share no script heap. The library's own collection timers never run (they
// need a run loop that only WebKit's embedders have), so an event loop on the engine's thread is safe and idle
// owners call collectGarbage().
class MathJSEngine final : public Engine {
public:
    // Loads the scripts of the application's resource bundle; throws MathJSEngineError.
    MathJSEngine();
    explicit MathJSEngine(const ResourceBundle& bundle);
    ~MathJSEngine() override;

    MathJSEngine(const MathJSEngine&) = delete;
    MathJSEngine& operator=(const MathJSEngine&) = delete;

    EngineResult evaluate(const std::string& expression) override;
    EngineResult assign(const std::string& name, const std::string& expression) override;
    void remove(const std::string& name) override;
    void reset() override;
    std::optional<std::set<std::string>> refs(const std::string& expression) override;
    void setRates(const CurrencyRates& rates) override;
    void setClock(std::optional<Instant> instant, std::optional<std::string> zone) override;
    // A full collection, some tens of milliseconds; nothing where the library cannot do one.
    void collectGarbage() override;
    // Whether collectGarbage() collects with the library at hand.
    static bool canCollectGarbage();

    // Turns the JSON reply of "evaluate" or "assign" into a result; no answer or an unreadable one is the
    // failure "Couldn't calculate this line".
    static EngineResult decodeReply(const std::optional<std::string>& reply);
    // Reads the answer of "refs": null, or an array of strings; anything else gives nothing.
    static std::optional<std::set<std::string>> decodeRefs(const std::optional<std::string>& answer);
    // The compact JSON handed to "setRates": the rates with their exact digits and the crypto codes they hold.
    static std::string ratesPayload(const CurrencyRates& rates);
    // An instant as whole milliseconds since 1970, halves rounded away from zero.
    static double clockMilliseconds(Instant instant);

private:
    struct ContextGroupRelease {
        void operator()(const OpaqueJSContextGroup* group) const;
    };
    struct ContextRelease {
        void operator()(OpaqueJSContext* context) const;
    };

    void load(const ResourceBundle& bundle);
    // Calls a method of `calc` with string arguments; the answer when it is a string.
    std::optional<std::string> call(const char* method, std::initializer_list<std::string_view> arguments);

    std::unique_ptr<const OpaqueJSContextGroup, ContextGroupRelease> m_group;
    std::unique_ptr<OpaqueJSContext, ContextRelease> m_context;
    // Protected from collection for the engine's life.
    OpaqueJSValue* m_calc = nullptr;
};
