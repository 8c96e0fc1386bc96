// The evaluator's calls: the lines an edit changed and the lines they make dirty, reloads, new rates, and the series
// of a finance line.
#include "CalcCore/notebook/NotebookEvaluator.h"

#include "CalcCore/base/Json.h"
#include "CalcCore/notebook/AssignedName.h"
#include "CalcCore/text/LineParser.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace {

// The multi-word names that lines [from, to) assign, as typed, in line order.
template <typename Lines> std::vector<std::string> spacedNamesOf(const Lines& lines, size_t from, size_t to)
{
    std::vector<std::string> names;
    for (size_t i = from; i < to; ++i) {
        if (auto name = SpacedNames::assignedName(lines[i]))
            names.push_back(std::move(*name));
    }
    return names;
}

// Puts `replacement` in place of items [from, to); the items after them move only when the count changes.
template <typename T> void replaceRange(std::vector<T>& items, size_t from, size_t to, std::vector<T> replacement)
{
    if (from == 0 && to == items.size()) {
        items = std::move(replacement);
        return;
    }
    const auto overwritten = std::ptrdiff_t(std::min(to - from, replacement.size()));
    auto at = std::move(replacement.begin(), replacement.begin() + overwritten, items.begin() + std::ptrdiff_t(from));
    if (overwritten < std::ptrdiff_t(replacement.size()))
        items.insert(
            at, std::make_move_iterator(replacement.begin() + overwritten), std::make_move_iterator(replacement.end()));
    else
        items.erase(at, items.begin() + std::ptrdiff_t(to));
}

// {"step": text, "values": [numbers]}; chart values are floating point by nature.
std::optional<LineSeries> decodeSeries(std::string_view text)
{
    auto json = JsonValue::parse(text);
    if (!json || !json->isObject())
        return std::nullopt;
    const JsonValue* step = json->find("step");
    const JsonValue* values = json->find("values");
    if (!step || !step->isString() || !values || !values->isArray())
        return std::nullopt;
    LineSeries series {step->text(), {}};
    for (const auto& item : values->items()) {
        if (!item.isNumber())
            return std::nullopt;
        // from_chars, unlike strtod, ignores the process locale's decimal separator.
        double value = 0;
        const std::string& digits = item.text();
        if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
            return std::nullopt;
        series.values.push_back(value);
    }
    return series;
}

} // namespace

NotebookEvaluator::NotebookEvaluator(const EngineFactory& makeEngine)
    : NotebookEvaluator(makeEngine, Limits {})
{
}

NotebookEvaluator::NotebookEvaluator(const EngineFactory& makeEngine, Limits limits)
    : m_engine(makeEngine())
    , m_limits(std::move(limits))
{
}

NotebookEvaluator::~NotebookEvaluator() = default;

NotebookOutput NotebookEvaluator::update(std::string_view text)
{
    startPass();
    const Change change = takeLines(text);
    if (change.streams)
        return startStream();

    // Messages name lines by their number: below lines that came or went, those numbers have moved.
    const bool linesMoved = change.insertedEnd != change.removedEnd;
    const auto& changedNames = change.changedNames;
    std::vector<bool> dirty(m_states.size(), false);
    for (size_t i = 0; i < m_states.size(); ++i) {
        auto* name = assignedName(parsedOf(i));
        dirty[i] = (i >= change.head && i < change.insertedEnd)
            || (name && std::binary_search(changedNames.begin(), changedNames.end(), *name))
            || (linesMoved && i >= change.insertedEnd && resultOf(i).as<LineResult::Error>());
    }
    return recompute(std::move(dirty), changedNames);
}

NotebookEvaluator::Change NotebookEvaluator::takeLines(std::string_view text)
{
    const std::vector<std::string_view> lines = TextUtil::lines(text);
    const size_t oldCount = m_texts.size();
    const size_t newCount = lines.size();
    size_t head = 0;
    while (head < oldCount && head < newCount && m_texts[head] == lines[head])
        ++head;
    size_t tail = 0;
    const size_t tailLimit = std::min(oldCount, newCount) - head;
    while (tail < tailLimit && m_texts[oldCount - 1 - tail] == lines[newCount - 1 - tail])
        ++tail;
    size_t removedEnd = oldCount - tail;
    size_t insertedEnd = newCount - tail;

    // The names are the ones the old lines assign, so only the changed lines can change them; after a reload there
    // are no old lines to go by.
    if (m_texts.empty() || spacedNamesOf(m_texts, head, removedEnd) != spacedNamesOf(lines, head, insertedEnd)) {
        auto display = SpacedNames::collect(lines);
        if (display != m_names.display()) {
            // Every line may read differently now: start afresh. The pattern is only compiled for names that change.
            m_names = SpacedNames::fromDisplay(std::move(display));
            m_texts.clear();
            m_states.clear();
            m_engine->reset();
            forgetHeldSums();
            head = 0;
            removedEnd = 0;
            insertedEnd = newCount;
        }
    }

    Change change {.head = head, .removedEnd = removedEnd, .insertedEnd = insertedEnd};
    auto& changedNames = change.changedNames;
    for (size_t i = head; i < removedEnd; ++i) {
        if (m_states[i].held)
            m_engine->remove(lineSymbol(i));
        if (auto* name = assignedName(parsedOf(i)))
            changedNames.push_back(*name);
    }

    // Asking the engine is most of the cost of a notebook opened: a whole new text evaluated in slices asks for each
    // stretch's names just before evaluating it.
    change.streams = m_firstSlice && m_states.empty();
    // Lines that an update changed are evaluated anyway: only the others need to know what the new lines assign.
    const bool othersRead = head > 0 || insertedEnd < newCount;
    std::vector<LineState> inserted;
    inserted.reserve(insertedEnd - head);
    for (size_t i = head; i < insertedEnd; ++i) {
        LineState state {.id = ++m_nextID, .read = false};
        if (change.streams)
            state.parsedInFull = !LineParser::isUnnamedCalculation(lines[i]);
        if (state.parsedInFull)
            setParsed(state, LineParser::parse(lines[i], m_names));
        else
            setParsed(state, std::nullopt);
        if (auto* name = assignedName(state.output->parsed); name && othersRead)
            changedNames.push_back(*name);
        inserted.push_back(std::move(state));
    }
    replaceRange(m_states, head, removedEnd, std::move(inserted));
    m_texts.replace(head, removedEnd, std::span(lines).subspan(head, insertedEnd - head));
    if (!change.streams) {
        RefsCache refs = emptyRefsCache();
        readLines(head, insertedEnd, refs);
    }
    std::sort(changedNames.begin(), changedNames.end());
    changedNames.erase(std::unique(changedNames.begin(), changedNames.end()), changedNames.end());
    return change;
}

NotebookOutput NotebookEvaluator::reload(std::string_view text)
{
    m_texts.clear();
    m_states.clear();
    m_engine->reset();
    forgetHeldSums();
    return update(text);
}

NotebookOutput NotebookEvaluator::setRates(const CurrencyRates& rates)
{
    startPass();
    m_rates = rates;
    m_engine->setRates(rates);
    return reevaluateAll();
}

NotebookOutput NotebookEvaluator::resume()
{
    startPass();
    return recompute({}, {});
}

NotebookOutput NotebookEvaluator::reevaluateAll()
{
    m_engine->reset();
    forgetHeldSums();
    for (auto& state : m_states)
        state.held = false;
    // With every line dirty, no name needs to say so.
    return recompute(std::vector<bool>(m_states.size(), true), {});
}

NotebookOutput NotebookEvaluator::recompute(std::vector<bool> dirty, const std::vector<std::string>& changedNames)
{
    readUnreadLines();
    const size_t count = m_states.size();
    Definers definers = definersOfLines();
    // A changed name may hold the value of a line that no longer defines it.
    for (const auto& name : changedNames)
        m_engine->remove(name);

    Implicits implicits = implicit(definers);
    LineLists dependencies;
    dependencies.reserve(count);
    dirty.resize(count, false);
    for (size_t i = 0; i < count; ++i) {
        if (m_states[i].waiting != Waiting::no)
            dirty[i] = true;
    }
    SharedStarts starts;
    for (size_t i = 0; i < count; ++i) {
        auto& state = m_states[i];
        if (state.unreached)
            dirty[i] = true;
        if (state.refs && !changedNames.empty()) {
            for (const auto& ref : *state.refs) {
                if (std::binary_search(changedNames.begin(), changedNames.end(), ref))
                    dirty[i] = true;
            }
        }
        addDependencies(i, definers, implicits[i], dependencies);
        // A total block or previous line that changed without any name changing.
        ImplicitInputs inputs = implicitInputs(implicits[i]);
        static const ImplicitInputs none;
        if (!sameInputs(state.implicitInputs ? *state.implicitInputs : none, inputs, starts))
            dirty[i] = true;
        // Every line then holds this walk's sections only; a dirty line left unevaluated stays unreached.
        setImplicitInputs(state, std::move(inputs));
    }

    DependencyGraph graph = graphOf(0, count, dependencies, implicits);
    dirty = graph.closeOverDependents(std::move(dirty));
    std::vector<LineLists::Item> order = graph.evaluationOrder(dirty);
    m_pass.emplace(Pass {std::move(definers), std::move(implicits), std::move(dependencies), std::move(graph), 0,
        std::move(order), 0, m_firstSlice.value_or(std::chrono::steady_clock::duration::zero()), std::nullopt, {},
        std::vector<bool>(count), nullptr, 0});
    for (size_t i = 0; i < count; ++i)
        countInputs(i, m_pass->reads[i]);
    return evaluatePass();
}

std::optional<LineSeries> NotebookEvaluator::series(size_t line)
{
    if (line >= m_states.size() || !resultOf(line).as<EngineValue>())
        return std::nullopt;
    const std::string* expression = parsedOf(line).expression();
    if (!expression)
        return std::nullopt;
    static constexpr std::pair<std::string_view, std::string_view> seriesCalls[] = {
        {"loanPayment(", "loanSeries("},
        {"loanPaid(", "loanSeries("},
        {"loanInterest(", "loanSeries("},
        {"growInterest(", "growSeries("},
        {"grow(", "growSeries("},
        {"saveMonthly(", "saveSeries("},
    };
    auto row = std::find_if(std::begin(seriesCalls), std::end(seriesCalls),
        [&](const auto& call) { return expression->starts_with(call.first); });
    if (row == std::end(seriesCalls))
        return std::nullopt;
    std::string call = std::string(row->second) + expression->substr(row->first.size());
    EngineResult answer = m_engine->evaluate(call);
    auto* value = answer.as<EngineValue>();
    auto* text = value ? value->as<EngineValue::Text>() : nullptr;
    return text ? decodeSeries(text->text) : std::nullopt;
}
