#pragma once

#include "CalcCore/engine/Engine.h"
#include "CalcCore/engine/MathJSEngineError.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class JsonValue;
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
//
// Every call is stopped once it has run for callTimeLimitSeconds of processor time (more on the clock when the
// computer is busy), so one runaway line cannot hold up the lines after it; the scripts keep answering afterwards.
// For that the first engine sets options of the library, which only the process's first context may do: a program
// that makes contexts of its own makes an engine first.
class MathJSEngine final : public Engine {
public:
    // What one call may take: far above any ordinary line (the first unit line of a new engine builds the library's
    // unit system in a few hundred milliseconds), short enough that a runaway line barely holds up the notebook.
    static constexpr double callTimeLimitSeconds = 2.0;

    // What the scripts may build. Tests set small ones.
    struct Limits {
        // The most values one list or matrix may hold, and the most characters of a text one line builds.
        size_t lineItems = 100000;
        // The most that all names hold together, counted alike, with what the line at hand builds: ten of the
        // longest lists, some hundreds of megabytes of the script's numbers.
        size_t heldItems = 1000000;
    };

    // When math.js is run: at creation, or when a line first needs it. Plain sums, dates and zones never do, nor do
    // the conversions, sums and functions that the unit table (unit-table.js, loaded only then) answers exactly as
    // the library would; loading the script takes longer than they take to run.
    enum class MathScript { loadedFirst, loadedWhenNeeded };

    // Loads the scripts of the application's resource bundle; throws MathJSEngineError. A math.js loaded when needed
    // that fails then fails that line.
    explicit MathJSEngine(MathScript mathScript = MathScript::loadedFirst);
    MathJSEngine(MathScript mathScript, Limits limits);
    explicit MathJSEngine(const ResourceBundle& bundle, MathScript mathScript = MathScript::loadedFirst);
    MathJSEngine(const ResourceBundle& bundle, MathScript mathScript, Limits limits);
    ~MathJSEngine() override;

    MathJSEngine(const MathJSEngine&) = delete;
    MathJSEngine& operator=(const MathJSEngine&) = delete;

    EngineResult evaluate(const std::string& expression) override;
    EngineResult assign(const std::string& name, const std::string& expression) override;
    EngineResult assignUnread(const std::string& name, const std::string& expression) override;
    bool keepsUnread() const override { return false; }
    void remove(const std::string& name) override;
    void reset() override;
    std::optional<std::set<std::string>> refs(const std::string& expression) override;
    // In one call into the scripts, unless an expression holds a line break or the call had to be stopped.
    std::vector<std::optional<std::set<std::string>>> refsOfEach(
        const std::vector<std::string_view>& expressions) override;
    void setRates(const CurrencyRates& rates) override;
    void setClock(std::optional<Instant> instant, std::optional<std::string> zone) override;
    bool isBounded(const std::string& expression) override;
    const std::string& overBudgetMessage() const override { return m_overBudgetMessage; }
    // A full collection, some tens of milliseconds; nothing where the library cannot do one.
    void collectGarbage() override;
    // Whether math.js has run in this engine.
    bool hasLoadedMath() const { return m_mathLoaded; }
    // Stops the calls from now on after `seconds` instead of callTimeLimitSeconds, so that a test sees runaway lines
    // stopped without waiting out the real limit. Does nothing where the library cannot limit time.
    void setCallTimeLimit(double seconds);
    // Whether collectGarbage() collects with the library at hand.
    static bool canCollectGarbage();
    // Whether calls are stopped after their time limit with the library at hand. Without, only the scripts' own
    // caps on what a line builds hold a runaway line back.
    static bool canLimitTime();

    // Turns the JSON reply of "evaluate" or "assign" into a result; no answer or an unreadable one is the
    // failure "Couldn't calculate this line".
    static EngineResult decodeReply(const std::optional<std::string>& reply);
    // Reads the answer of "refs": null, or an array of strings; anything else gives nothing.
    static std::optional<std::set<std::string>> decodeRefs(const std::optional<std::string>& answer);
    // The names of one refs answer, read as JSON: an array of strings, or nothing.
    static std::optional<std::set<std::string>> namesIn(const JsonValue& refs);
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

    void load(MathScript mathScript, const Limits& limits);
    // Runs "resource.js" of the bundle in the context; throws MathJSEngineError.
    void runScript(const char* resource);
    // The scripts' loadMathScript(): runs math.js, or throws its failure into the calling script.
    static const OpaqueJSValue* loadMathScript(const OpaqueJSContext* context, OpaqueJSValue* function,
        OpaqueJSValue* thisObject, size_t argumentCount, const OpaqueJSValue* const arguments[],
        const OpaqueJSValue** exception);
    // Calls a method of `calc` with string arguments; the answer when it is a string. Sets m_stopped when the call
    // ran out of time.
    std::optional<std::string> call(const char* method, std::initializer_list<std::string_view> arguments);
    // "assign" or "assignUnread".
    EngineResult assignCalling(const char* method, const std::string& name, const std::string& expression);
    // The answer of a call that ran out of time; frees what it built.
    EngineResult stopped();
    // Called by the library once a call has run for the time limit.
    static bool shouldStop(const OpaqueJSContext* context, void* engine);

    std::unique_ptr<const OpaqueJSContextGroup, ContextGroupRelease> m_group;
    std::unique_ptr<OpaqueJSContext, ContextRelease> m_context;
    // Protected from collection for the engine's life.
    OpaqueJSValue* m_calc = nullptr;
    std::filesystem::path m_bundleDirectory;
    // Loading the scripts is never stopped, nor is a call while it loads math.js.
    bool m_loaded = false;
    bool m_loadingScript = false;
    bool m_stopped = false;
    bool m_limitsTime = false;
    bool m_mathLoaded = false;
    // The bridge's words for a line over its budget.
    std::string m_overBudgetMessage;
};
