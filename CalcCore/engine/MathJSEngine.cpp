#include "CalcCore/engine/MathJSEngine.h"

#include "CalcCore/base/Json.h"
#include "CalcCore/base/ResourceBundle.h"
#include "CalcCore/engine/JavaScriptCorePrivate.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "CalcCore/text/TextUtil.h"

#include <JavaScriptCore/JavaScript.h>
#include <glib.h>
#include <jsc/jsc.h>
#include <unicode/simpletz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const char* const unreadableReply = "Couldn't calculate this line";

enum class InvalidUtf8 { refuse, replace };

std::optional<std::u16string> toUtf16(std::string_view text, InvalidUtf8 invalid)
{
    if (text.size() > size_t(INT32_MAX))
        return std::nullopt;
    std::u16string result(text.size(), u'\0'); // UTF-16 never needs more units than UTF-8 has bytes
    int32_t length = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(result.data(), int32_t(result.size()), &length, text.data(), int32_t(text.size()),
        invalid == InvalidUtf8::replace ? 0xFFFD : U_SENTINEL, &substitutions, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    result.resize(size_t(length));
    return result;
}

// An owned script string.
class ScriptString {
public:
    explicit ScriptString(JSStringRef string)
        : m_string(string)
    {
    }
    static std::optional<ScriptString> from(std::string_view text, InvalidUtf8 invalid)
    {
        auto utf16 = toUtf16(text, invalid);
        if (!utf16)
            return std::nullopt;
        return ScriptString(
            JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(utf16->data()), utf16->size()));
    }
    ScriptString(ScriptString&& other) noexcept
        : m_string(std::exchange(other.m_string, nullptr))
    {
    }
    ScriptString(const ScriptString&) = delete;
    ScriptString& operator=(const ScriptString&) = delete;
    ScriptString& operator=(ScriptString&&) = delete;
    ~ScriptString()
    {
        if (m_string)
            JSStringRelease(m_string);
    }

    JSStringRef get() const { return m_string; }

    std::string utf8() const
    {
        if (!m_string)
            return {};
        const UChar* units = reinterpret_cast<const UChar*>(JSStringGetCharactersPtr(m_string));
        // A lone surrogate becomes U+FFFD.
        return TextUtil::toUtf8(icu::UnicodeString(false, units, int32_t(JSStringGetLength(m_string))));
    }

private:
    JSStringRef m_string;
};

ScriptString name(const char* text)
{
    return ScriptString(JSStringCreateWithUTF8CString(text));
}

// The script's own string conversion of a value, as "String(value)" would give it.
std::string textOf(JSContextRef context, JSValueRef value)
{
    JSValueRef ignored = nullptr;
    ScriptString string(JSValueToStringCopy(context, value, &ignored));
    return string.utf8();
}

// Zones and currencies for the scripts, straight from ICU. The scripts' Intl reads the same data, but its first
// formatter loads ICU's tables of locale keywords, a fifth of a short command's time.

// An offset written as a zone: "+05:30", "+0530" or "+05"; hours to 23, minutes to 59.
std::optional<int> offsetMinutes(std::string_view name)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto digits = [&](size_t at) { return at + 2 <= name.size() && isDigit(name[at]) && isDigit(name[at + 1]); };
    auto number = [&](size_t at) { return (name[at] - '0') * 10 + (name[at + 1] - '0'); };
    if (name.size() < 3 || (name[0] != '+' && name[0] != '-') || !digits(1))
        return std::nullopt;
    size_t minutesAt = name.size() == 6 && name[3] == ':' ? 4 : 3;
    if (name.size() != 3 && !(name.size() == minutesAt + 2 && digits(minutesAt)))
        return std::nullopt;
    const int hours = number(1);
    const int minutes = name.size() == 3 ? 0 : number(minutesAt);
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return (name[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
}

// A zone named as Intl names one: an identifier in any case, or an offset.
const icu::TimeZone* zoneNamed(const std::string& name)
{
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::TimeZone>> zones;
    if (auto known = zones.find(name); known != zones.end())
        return known->second.get();
    std::unique_ptr<icu::TimeZone> zone;
    // Most names are written as the identifiers are; the table of all of them, in lower case, only for the others.
    const icu::UnicodeString written = icu::UnicodeString::fromUTF8(name);
    icu::UnicodeString canonical;
    UBool isSystemZone = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(written, canonical, isSystemZone, status);
    if (U_SUCCESS(status) && isSystemZone) {
        zone.reset(icu::TimeZone::createTimeZone(written));
        return zones.emplace(name, std::move(zone)).first->second.get();
    }
    static const std::unordered_map<std::string, std::string> byLowerCase = [] {
        std::unordered_map<std::string, std::string> identifiers;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::StringEnumeration> all(icu::TimeZone::createEnumeration(status));
        while (U_SUCCESS(status) && all) {
            const icu::UnicodeString* identifier = all->snext(status);
            if (!identifier)
                break;
            icu::UnicodeString lower(*identifier);
            identifiers.emplace(TextUtil::toUtf8(lower.toLower("")), TextUtil::toUtf8(*identifier));
        }
        return identifiers;
    }();
    icu::UnicodeString lower = written;
    auto identifier = byLowerCase.find(TextUtil::toUtf8(lower.toLower("")));
    if (identifier != byLowerCase.end())
        zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier->second)));
    else if (auto minutes = offsetMinutes(name))
        zone = std::make_unique<icu::SimpleTimeZone>(*minutes * 60000, icu::UnicodeString::fromUTF8(name));
    return zones.emplace(name, std::move(zone)).first->second.get();
}

// zoneOffset(zone, ms): what the zone's clocks add to UTC at that instant, in milliseconds; NaN for no such zone.
JSValueRef zoneOffset(
    JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef*)
{
    const icu::TimeZone* zone = count >= 2 ? zoneNamed(textOf(context, arguments[0])) : nullptr;
    const double ms = count >= 2 ? JSValueToNumber(context, arguments[1], nullptr) : NAN;
    int32_t raw = 0;
    int32_t saving = 0;
    UErrorCode status = U_ZERO_ERROR;
    if (zone && std::isfinite(ms))
        zone->getOffset(ms, false, raw, saving, status);
    const bool known = zone && std::isfinite(ms) && U_SUCCESS(status);
    return JSValueMakeNumber(context, known ? double(raw) + saving : NAN);
}

// systemZone(): the computer's zone, as Intl names it: its canonical identifier, UTC's aliases as "UTC".
JSValueRef systemZone(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString identifier;
    zone->getID(identifier);
    icu::UnicodeString canonical;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(identifier, canonical, status);
    std::string name = TextUtil::toUtf8(U_SUCCESS(status) && !canonical.isEmpty() ? canonical : identifier);
    if (name == "Etc/UTC" || name == "Etc/GMT" || name == "GMT" || name == "Etc/Unknown")
        name = "UTC";
    ScriptString text(JSStringCreateWithUTF8CString(name.c_str()));
    return JSValueMakeString(context, text.get());
}

// currencyDigits(code): the currency's minor unit, as the scripts' Intl gives it to an amount.
JSValueRef currencyDigits(
    JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef*)
{
    const std::string codeText = count >= 1 ? textOf(context, arguments[0]) : "";
    // Intl gives ISO 4217's minor unit; for these codes ICU's own digits differ from it.
    static const std::unordered_map<std::string, int> isoDigits {{"IQD", 3}, {"UYW", 2}, {"ADP", 2}, {"AFN", 2},
        {"ALL", 2}, {"ESP", 2}, {"IRR", 2}, {"ITL", 2}, {"KPW", 2}, {"LAK", 2}, {"LBP", 2}, {"LUF", 2}, {"MGA", 2},
        {"MGF", 2}, {"MMK", 2}, {"MRO", 2}, {"RSD", 2}, {"SLL", 2}, {"SOS", 2}, {"STD", 2}, {"SYP", 2}, {"TMM", 2},
        {"TRL", 2}, {"YER", 2}, {"ZMK", 2}, {"ZWD", 2}};
    if (auto iso = isoDigits.find(codeText); iso != isoDigits.end())
        return JSValueMakeNumber(context, iso->second);
    icu::UnicodeString code = icu::UnicodeString::fromUTF8(codeText);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t digits = code.length() == 3
        ? ucurr_getDefaultFractionDigitsForUsage(code.getTerminatedBuffer(), UCURR_USAGE_STANDARD, &status)
        : 2;
    return JSValueMakeNumber(context, U_SUCCESS(status) ? digits : 2);
}

// Arguments on their way to a script call. The collector finds script values on the stack but not in a C++
// container, where making the next value, or looking the method up, could collect the ones made before it: each is
// protected until the call is over.
class Arguments {
public:
    explicit Arguments(JSContextRef context)
        : m_context(context)
    {
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    ~Arguments()
    {
        for (JSValueRef value : m_values)
            JSValueUnprotect(m_context, value);
    }

    void add(JSValueRef value)
    {
        JSValueProtect(m_context, value);
        m_values.push_back(value);
    }
    const std::vector<JSValueRef>& values() const { return m_values; }

private:
    JSContextRef m_context;
    std::vector<JSValueRef> m_values;
};

// Calls calc[method](values...); nothing when there is no such method or it threw.
JSValueRef invoke(JSContextRef context, JSObjectRef calc, const char* method, const Arguments& arguments)
{
    const std::vector<JSValueRef>& values = arguments.values();
    JSValueRef property = JSObjectGetProperty(context, calc, name(method).get(), nullptr);
    if (!property || !JSValueIsObject(context, property))
        return nullptr;
    JSObjectRef function = JSValueToObject(context, property, nullptr);
    if (!function || !JSObjectIsFunction(context, function))
        return nullptr;
    JSValueRef exception = nullptr;
    JSValueRef answer = JSObjectCallAsFunction(context, function, calc, values.size(), values.data(), &exception);
    return exception ? nullptr : answer;
}

std::string fileUrl(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return "file://" + (error ? file : absolute).string();
}

// Reply members other than "kind" whose JSON type is fixed; a member of another type spoils the reply.
bool hasType(const JsonValue& object, std::string_view member, JsonValue::Type type)
{
    const JsonValue* value = object.findPresent(member);
    return !value || value->type() == type;
}

std::optional<double> millisecondsOf(const JsonValue& number)
{
    const std::string& text = number.text();
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// JavaScriptCore arms its collector's timers on the GLib context that is the thread default where a context group
// is created. Their callbacks need WebKit's main run loop, which a program of the C interface never has, and crash
// when an event loop of that thread (Qt's, for one) dispatches them. While one of these exists, the thread default
// is a context of its own that nothing ever iterates, so those timers never fire: the heap still collects as it
// allocates, and collectGarbage() does the rest when the owner is idle.
class QuietTimers {
public:
    QuietTimers()
        : m_context(g_main_context_new())
    {
        g_main_context_push_thread_default(m_context);
    }
    ~QuietTimers()
    {
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    QuietTimers(const QuietTimers&) = delete;
    QuietTimers& operator=(const QuietTimers&) = delete;

private:
    GMainContext* m_context;
};

// The time limit stops a call through a trap. By default a trap reaches running script code through a signal, which
// at times never lands, and the call runs on; traps that the code polls for always land, at no cost that shows.
// Options hold only when set before the process's first context exists (setting one later crashes), so this runs
// before every engine makes its context.
void usePollingTraps()
{
    static std::once_flag once;
    std::call_once(once, [] { jsc_options_set_boolean("usePollingTraps", TRUE); });
}

// Said once per process, at the first engine: the notebook still works, but a runaway line can hold it up.
void warnNoTimeLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::fputs("numbrook: this JavaScriptCore cannot stop long calculations; only size limits apply\n", stderr);
    });
}

} // namespace

void MathJSEngine::ContextGroupRelease::operator()(const OpaqueJSContextGroup* group) const
{
    JSContextGroupRelease(group);
}

void MathJSEngine::ContextRelease::operator()(OpaqueJSContext* context) const
{
    JSGlobalContextRelease(context);
}

MathJSEngine::MathJSEngine(MathScript mathScript)
    : MathJSEngine(ResourceBundle::engine(), mathScript, Limits {})
{
}

MathJSEngine::MathJSEngine(MathScript mathScript, Limits limits)
    : MathJSEngine(ResourceBundle::engine(), mathScript, limits)
{
}

MathJSEngine::MathJSEngine(const ResourceBundle& bundle, MathScript mathScript)
    : MathJSEngine(bundle, mathScript, Limits {})
{
}

MathJSEngine::MathJSEngine(const ResourceBundle& bundle, MathScript mathScript, Limits limits)
    : m_bundleDirectory(bundle.directory())
{
    load(mathScript, limits);
}

MathJSEngine::~MathJSEngine()
{
    if (m_calc)
        JSValueUnprotect(m_context.get(), m_calc);
    // Nothing may call back into this object once it is gone.
    if (m_limitsTime)
        JavaScriptCorePrivate::functions().clearExecutionTimeLimit(m_group.get());
}

void MathJSEngine::load(MathScript mathScript, const Limits& limits)
{
    usePollingTraps();
    {
        QuietTimers quiet;
        m_group.reset(JSContextGroupCreate());
    }
    // Before any script runs, or the code compiled for it could not be stopped.
    if (m_group && JavaScriptCorePrivate::functions().canLimitTime()) {
        JavaScriptCorePrivate::functions().setExecutionTimeLimit(
            m_group.get(), callTimeLimitSeconds, &MathJSEngine::shouldStop, this);
        m_limitsTime = true;
    } else if (m_group) {
        warnNoTimeLimit();
    }
    if (m_group)
        m_context.reset(JSGlobalContextCreateInGroup(m_group.get(), nullptr));
    if (!m_context)
        throw MathJSEngineError::scriptFailed("JSContext");
    JSGlobalContextRef context = m_context.get();

    // The bridge finds the loader whether or not math.js is loaded already.
    static JSClassRef loaderClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "MathScriptLoader";
        definition.callAsFunction = &MathJSEngine::loadMathScript;
        return JSClassCreate(&definition);
    }();
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name("loadMathScript").get(),
        JSObjectMake(context, loaderClass, this), kJSPropertyAttributeDontEnum, nullptr);

    if (mathScript == MathScript::loadedFirst) {
        runScript("math");
        m_mathLoaded = true;
    } else if (!ResourceBundle(m_bundleDirectory).path("math", "js"))
        throw MathJSEngineError::missingResource("math.js");
    for (auto [functionName, function] : {std::pair {"zoneOffset", &zoneOffset}, std::pair {"systemZone", &systemZone},
             std::pair {"currencyDigits", &currencyDigits}}) {
        const ScriptString functionString = name(functionName);
        JSObjectSetProperty(context, JSContextGetGlobalObject(context), functionString.get(),
            JSObjectMakeFunctionWithCallback(context, functionString.get(), function), kJSPropertyAttributeDontEnum,
            nullptr);
    }
    runScript("decimal");
    // Only a bridge without the library at hand answers from the unit table.
    if (mathScript == MathScript::loadedWhenNeeded)
        runScript("unit-table");
    runScript("bridge");

    JSValueRef calc = JSObjectGetProperty(context, JSContextGetGlobalObject(context), name("calc").get(), nullptr);
    if (!calc || !JSValueIsObject(context, calc))
        throw MathJSEngineError::scriptFailed("bridge.js didn't define calc");
    m_calc = JSValueToObject(context, calc, nullptr);
    JSValueProtect(context, m_calc);
    // From here on an exception inside a call is dropped and shows only as a missing answer.

    // The bridge words the message for a line over budget, whether its own limits or the time limit stopped it.
    JSValueRef message = JSObjectGetProperty(context, m_calc, name("overBudgetMessage").get(), nullptr);
    m_overBudgetMessage
        = message && JSValueIsString(context, message) ? textOf(context, message) : std::string(unreadableReply);
    m_loaded = true;

    Arguments sizes(context);
    sizes.add(JSValueMakeNumber(context, double(limits.lineItems)));
    sizes.add(JSValueMakeNumber(context, double(limits.heldItems)));
    invoke(context, m_calc, "setLimits", sizes);
}

void MathJSEngine::runScript(const char* resource)
{
    ResourceBundle bundle(m_bundleDirectory);
    std::string fileName = std::string(resource) + ".js";
    auto path = bundle.path(resource, "js");
    auto text = bundle.read(resource, "js");
    auto script = text ? ScriptString::from(*text, InvalidUtf8::refuse) : std::nullopt;
    text.reset();
    if (!path || !script)
        throw MathJSEngineError::missingResource(fileName);
    auto sourceUrl = ScriptString::from(fileUrl(*path), InvalidUtf8::replace);
    // The C interface reports an uncaught exception through an out-parameter instead of a handler.
    JSValueRef exception = nullptr;
    JSEvaluateScript(m_context.get(), script->get(), nullptr, sourceUrl ? sourceUrl->get() : nullptr, 1, &exception);
    if (exception)
        throw MathJSEngineError::scriptFailed(textOf(m_context.get(), exception));
}

JSValueRef MathJSEngine::loadMathScript(
    JSContextRef context, JSObjectRef function, JSObjectRef, size_t, const JSValueRef[], JSValueRef* exception)
{
    auto* self = static_cast<MathJSEngine*>(JSObjectGetPrivate(function));
    self->m_loadingScript = true;
    try {
        self->runScript("math");
        self->m_mathLoaded = true;
    } catch (const MathJSEngineError& error) {
        auto message = ScriptString::from(error.what(), InvalidUtf8::replace);
        JSValueRef text = message ? JSValueMakeString(context, message->get()) : JSValueMakeUndefined(context);
        *exception = JSObjectMakeError(context, 1, &text, nullptr);
    }
    self->m_loadingScript = false;
    return JSValueMakeUndefined(context);
}

bool MathJSEngine::shouldStop(const OpaqueJSContext*, void* engine)
{
    auto* self = static_cast<MathJSEngine*>(engine);
    if (!self->m_loaded || self->m_loadingScript)
        return false;
    self->m_stopped = true;
    return true;
}

EngineResult MathJSEngine::stopped()
{
    // What the line built before it was stopped is garbage now; a runaway line may have built a lot of it.
    collectGarbage();
    return EngineResult::failure(m_overBudgetMessage);
}

std::optional<std::string> MathJSEngine::call(const char* method, std::initializer_list<std::string_view> arguments)
{
    m_stopped = false;
    JSGlobalContextRef context = m_context.get();
    Arguments values(context);
    for (std::string_view argument : arguments) {
        auto string = ScriptString::from(argument, InvalidUtf8::replace);
        if (!string)
            return std::nullopt;
        values.add(JSValueMakeString(context, string->get()));
    }
    JSValueRef answer = invoke(context, m_calc, method, values);
    if (!answer || !JSValueIsString(context, answer))
        return std::nullopt;
    return textOf(context, answer);
}

EngineResult MathJSEngine::evaluate(const std::string& expression)
{
    auto reply = call("evaluate", {expression});
    return m_stopped ? stopped() : decodeReply(reply);
}

EngineResult MathJSEngine::assign(const std::string& name, const std::string& expression)
{
    return assignCalling("assign", name, expression);
}

EngineResult MathJSEngine::assignUnread(const std::string& name, const std::string& expression)
{
    return assignCalling("assignUnread", name, expression);
}

EngineResult MathJSEngine::assignCalling(const char* method, const std::string& name, const std::string& expression)
{
    auto reply = call(method, {name, expression});
    if (!m_stopped)
        return decodeReply(reply);
    // A stopped call runs none of the bridge's own clean-up: the name may still hold its value from before.
    call("remove", {name});
    return stopped();
}

void MathJSEngine::remove(const std::string& name)
{
    call("remove", {name});
}

void MathJSEngine::reset()
{
    call("reset", {});
}

std::optional<std::set<std::string>> MathJSEngine::refs(const std::string& expression)
{
    auto answer = call("refs", {expression});
    if (m_stopped) {
        stopped();
        return std::nullopt;
    }
    return decodeRefs(answer);
}

std::vector<std::optional<std::set<std::string>>> MathJSEngine::refsOfEach(
    const std::vector<std::string_view>& expressions)
{
    if (expressions.size() < 2 || std::any_of(expressions.begin(), expressions.end(), [](std::string_view expression) {
            return expression.find('\n') != std::string_view::npos;
        }))
        return Engine::refsOfEach(expressions);
    std::string joined;
    for (std::string_view expression : expressions) {
        if (!joined.empty())
            joined += '\n';
        joined += expression;
    }
    auto answer = call("refsOfEach", {joined});
    if (m_stopped) {
        stopped();
        return Engine::refsOfEach(expressions);
    }
    auto document = answer ? JsonValue::parse(*answer) : std::nullopt;
    if (!document || !document->isArray() || document->items().size() != expressions.size())
        return Engine::refsOfEach(expressions);
    std::vector<std::optional<std::set<std::string>>> answers;
    answers.reserve(expressions.size());
    for (const JsonValue& item : document->items())
        answers.push_back(namesIn(item));
    return answers;
}

void MathJSEngine::setRates(const CurrencyRates& rates)
{
    std::string payload = ratesPayload(rates);
    // A payload that is not valid UTF-8 (a code with stray bytes) is dropped; the scripts keep their rates.
    if (!TextUtil::isValidUtf8(payload))
        return;
    call("setRates", {payload});
}

void MathJSEngine::setClock(std::optional<Instant> instant, std::optional<std::string> zone)
{
    JSGlobalContextRef context = m_context.get();
    auto zoneString = zone ? ScriptString::from(*zone, InvalidUtf8::replace) : std::nullopt;
    Arguments values(context);
    values.add(instant ? JSValueMakeNumber(context, clockMilliseconds(*instant)) : JSValueMakeNull(context));
    values.add(zoneString ? JSValueMakeString(context, zoneString->get()) : JSValueMakeNull(context));
    invoke(context, m_calc, "setClock", values);
}

bool MathJSEngine::isBounded(const std::string& expression)
{
    return call("isBounded", {expression}) == "true";
}

void MathJSEngine::collectGarbage()
{
    if (auto collect = JavaScriptCorePrivate::functions().synchronousCollect)
        collect(m_context.get());
    if (auto release = JavaScriptCorePrivate::functions().releaseFreeMemory)
        release();
}

void MathJSEngine::setCallTimeLimit(double seconds)
{
    if (m_limitsTime)
        JavaScriptCorePrivate::functions().setExecutionTimeLimit(
            m_group.get(), seconds, &MathJSEngine::shouldStop, this);
}

bool MathJSEngine::canCollectGarbage()
{
    return JavaScriptCorePrivate::functions().synchronousCollect != nullptr;
}

bool MathJSEngine::canLimitTime()
{
    return JavaScriptCorePrivate::functions().canLimitTime();
}

EngineResult MathJSEngine::decodeReply(const std::optional<std::string>& reply)
{
    const EngineResult unreadable = EngineResult::failure(unreadableReply);
    if (!reply)
        return unreadable;
    auto document = JsonValue::parse(*reply);
    if (!document || !document->isObject())
        return unreadable;
    if (!hasType(*document, "error", JsonValue::Type::String) || !hasType(*document, "ok", JsonValue::Type::Object))
        return unreadable;
    const JsonValue* ok = document->findPresent("ok");
    if (ok) {
        const JsonValue* kind = ok->findPresent("kind");
        if (!kind || !kind->isString())
            return unreadable;
        for (const char* member : {"value", "unit", "currency", "zone"}) {
            if (!hasType(*ok, member, JsonValue::Type::String))
                return unreadable;
        }
        if (!hasType(*ok, "ms", JsonValue::Type::Number) || !hasType(*ok, "hasTime", JsonValue::Type::Bool))
            return unreadable;
        if (const JsonValue* ms = ok->findPresent("ms"); ms && !millisecondsOf(*ms))
            return unreadable;
    }

    if (!hasType(*document, "forNotebook", JsonValue::Type::Bool))
        return unreadable;

    if (const JsonValue* error = document->findPresent("error")) {
        const JsonValue* forNotebook = document->findPresent("forNotebook");
        return EngineResult::Failure {error->text(), forNotebook && forNotebook->boolValue()};
    }
    if (!ok)
        return EngineResult::empty();

    auto text = [&](std::string_view member, std::string fallback) {
        const JsonValue* value = ok->findPresent(member);
        return value ? value->text() : fallback;
    };
    const std::string& kind = ok->findPresent("kind")->text();
    if (kind == "number")
        return EngineValue(EngineValue::Number {text("value", "0")});
    if (kind == "quantity") {
        const JsonValue* currency = ok->findPresent("currency");
        return EngineValue(EngineValue::Quantity {
            text("value", "0"), text("unit", ""), currency ? std::optional(currency->text()) : std::nullopt});
    }
    if (kind == "text")
        return EngineValue(EngineValue::Text {text("value", "")});
    if (kind == "date") {
        const JsonValue* ms = ok->findPresent("ms");
        const JsonValue* zone = ok->findPresent("zone");
        const JsonValue* hasTime = ok->findPresent("hasTime");
        return EngineValue(EngineValue::Date {
            instantFromSecondsSince1970(ms ? *millisecondsOf(*ms) / 1000.0 : 0.0),
            zone ? std::optional(zone->text()) : std::nullopt,
            hasTime && hasTime->boolValue(),
        });
    }
    return EngineResult::empty();
}

std::optional<std::set<std::string>> MathJSEngine::decodeRefs(const std::optional<std::string>& answer)
{
    auto document = answer ? JsonValue::parse(*answer) : std::nullopt;
    return document ? namesIn(*document) : std::nullopt;
}

std::optional<std::set<std::string>> MathJSEngine::namesIn(const JsonValue& refs)
{
    if (!refs.isArray())
        return std::nullopt;
    std::set<std::string> names;
    for (const JsonValue& item : refs.items()) {
        if (!item.isString())
            return std::nullopt;
        names.insert(item.text());
    }
    return names;
}

std::string MathJSEngine::ratesPayload(const CurrencyRates& rates)
{
    JsonValue perUSD(JsonValue::Members {});
    for (const auto& [code, rate] : rates.perUSD)
        perUSD.set(code, JsonValue::number(rate.toString()));
    JsonValue crypto(JsonValue::Array {});
    for (std::string_view code : CurrencyRates::cryptoCodes) {
        if (rates.perUSD.contains(std::string(code)))
            crypto.append(std::string(code));
    }
    return JsonValue(JsonValue::Members {{"perUSD", std::move(perUSD)}, {"crypto", std::move(crypto)}}).dump();
}

double MathJSEngine::clockMilliseconds(Instant instant)
{
    return std::round(secondsSince1970(instant) * 1000.0);
}
