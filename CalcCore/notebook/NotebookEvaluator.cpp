#include "CalcCore/notebook/NotebookEvaluator.h"

#include "CalcCore/base/Json.h"
#include "CalcCore/notebook/DependencyGraph.h"
#include "CalcCore/text/LineParser.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace {

const std::string* assignedName(const ParsedLine& parsed)
{
    auto* assignment = parsed.as<ParsedLine::Assignment>();
    return assignment ? &assignment->name : nullptr;
}

bool isCalculation(const ParsedLine& parsed)
{
    return parsed.expression() != nullptr;
}

bool endsSection(const ParsedLine& parsed)
{
    return parsed.as<ParsedLine::Heading>() || parsed.as<ParsedLine::Blank>();
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view word)
{
    return std::equal(text.begin(), text.end(), word.begin(), word.end(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

constexpr std::string_view aggregateWords[]
    = {"total", "sum", "subtotal", "average", "avg", "median", "count", "min", "max"};
constexpr std::string_view previousWords[] = {"prev", "ans"};

const icu::RegexPattern& aggregatePattern()
{
    static const auto pattern = RegexUtil::compile(
        uR"((?<![\w.])(total|sum|subtotal|average|avg|median|count|min|max)\b(?!\s*\())", UREGEX_CASE_INSENSITIVE);
    return *pattern;
}

const icu::RegexPattern& previousPattern()
{
    static const auto pattern = RegexUtil::compile(uR"((?<![\w.])(prev|ans)\b(?!\s*\())", UREGEX_CASE_INSENSITIVE);
    return *pattern;
}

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

// Whether some ref is one of the words, in any case, without being a name the notebook defines: a user's own
// "total" shadows the word.
bool readsWord(const std::shared_ptr<const std::vector<std::string>>& refs, std::span<const std::string_view> words,
    const LineIndex& definers)
{
    if (!refs)
        return false;
    for (const auto& ref : *refs) {
        bool isWord = std::any_of(
            words.begin(), words.end(), [&](std::string_view word) { return equalsIgnoringAsciiCase(ref, word); });
        if (isWord && !definers.contains(ref))
            return true;
    }
    return false;
}

constexpr std::u32string_view proseCharacters = U"+-*/^=%()$\u20B9\u20AC\u00A3\u00A5:"; // ₹ € £ ¥
constexpr std::u32string_view mathCharacters = U"+-*/^=%()$\u20B9\u20AC\u00A3\u00A5";

// A three-letter capital code between single quotes, as in "Unknown unit 'XYZ'".
bool hasQuotedCurrencyCode(std::string_view message)
{
    for (size_t i = 0; i + 4 < message.size(); ++i) {
        if (message[i] == '\'' && message[i + 4] == '\''
            && std::all_of(message.begin() + std::ptrdiff_t(i) + 1, message.begin() + std::ptrdiff_t(i) + 4,
                [](char c) { return c >= 'A' && c <= 'Z'; }))
            return true;
    }
    return false;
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

void NotebookEvaluator::startPass()
{
    m_passSlowTime = {};
}

EngineResult NotebookEvaluator::assignTimed(const std::string& symbol, const std::string& expression)
{
    const auto start = m_limits.clock();
    EngineResult answer = m_engine->assign(symbol, expression);
    const auto taken = m_limits.clock() - start;
    if (taken > m_limits.slowLine)
        m_passSlowTime += taken;
    return answer;
}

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
        LineState state {.id = ++m_nextID};
        if (change.streams) {
            state.read = false;
            state.parsedInFull = !LineParser::isUnnamedCalculation(lines[i]);
        }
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
        for (size_t i = head; i < insertedEnd; ++i)
            m_states[i].refs = refsOf(i, refs);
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
    // With every line dirty, no name needs to say so.
    return recompute(std::vector<bool>(m_states.size(), true), {});
}

NotebookOutput NotebookEvaluator::recompute(std::vector<bool> dirty, const std::vector<std::string>& changedNames)
{
    readUnreadLines();
    const size_t count = m_states.size();
    Definers definers = definersOfLines();
    for (const auto& name : changedNames) {
        if (!definers.contains(name))
            m_engine->remove(name);
    }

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
        std::move(order), 0, m_firstSlice.value_or(std::chrono::steady_clock::duration::zero()), std::nullopt, {}});
    return evaluatePass();
}

void NotebookEvaluator::evaluateInSlices(
    std::chrono::milliseconds first, std::chrono::milliseconds longest, int leastLines)
{
    m_firstSlice = first;
    m_longestSlice = std::max<std::chrono::steady_clock::duration>(first, longest);
    m_leastSliceLines = std::max(1, leastLines);
}

NotebookOutput NotebookEvaluator::continuePass()
{
    if (!m_pass)
        return recompute({}, {});
    const auto pause = std::chrono::steady_clock::now() - m_pass->handedOut;
    m_pass->slice = std::max(m_pass->slice, std::min(3 * pause, 16 * m_longestSlice));
    return evaluatePass();
}

NotebookEvaluator::Refs NotebookEvaluator::refsOf(size_t line, RefsCache& cache)
{
    auto* expression = parsedOf(line).expression();
    if (!expression)
        return nullptr;
    if (auto known = cache.find(*expression))
        return m_states[*known].refs;
    cache.add(*expression, line);
    auto names = m_engine->refs(*expression);
    if (!names || names->empty())
        return nullptr;
    return std::make_shared<const std::vector<std::string>>(names->begin(), names->end());
}

NotebookEvaluator::RefsCache NotebookEvaluator::emptyRefsCache() const
{
    // An expression stays with its line's output, which a pass changes only in its answer.
    return RefsCache([this](size_t line) -> std::string_view { return *parsedOf(line).expression(); });
}

void NotebookEvaluator::addDependencies(
    size_t line, const Definers& definers, const Implicit& implicit, LineLists& lists) const
{
    if (const auto& refs = m_states[line].refs) {
        for (const auto& ref : *refs) {
            if (auto definer = definers.find(ref))
                lists.add(*definer);
        }
    }
    if (implicit.previous)
        lists.add(*implicit.previous);
    lists.endList();
}

void NotebookEvaluator::readUnreadLines()
{
    RefsCache refs = emptyRefsCache();
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (!m_states[i].read)
            readLine(i, refs);
    }
}

void NotebookEvaluator::readLine(size_t line, RefsCache& cache)
{
    LineState& state = m_states[line];
    // An unread line answers nothing yet: its output holds nothing else to keep.
    if (!state.parsedInFull)
        setParsed(state, LineParser::parse(m_texts[line], m_names));
    state.parsedInFull = true;
    state.refs = refsOf(line, cache);
    state.read = true;
}

NotebookOutput NotebookEvaluator::startStream()
{
    const size_t count = m_states.size();
    Pass pass {definersOfLines(), Implicits(count), {}, {}, 0, {}, 0, *m_firstSlice,
        Stream {.read = 0, .taken = 0, .dependencies = {}, .walk = {}, .refs = emptyRefsCache()}, {}};
    for (auto& state : m_states) {
        state.unreached = true;
        setResult(state, LineResult::None {}, false);
    }
    pass.stream->dependencies.reserve(count);
    m_pass.emplace(std::move(pass));
    return evaluatePass();
}

void NotebookEvaluator::readStreamLine(size_t line)
{
    Stream& stream = *m_pass->stream;
    readLine(line, stream.refs);
    m_pass->implicits.set(line, implicitStep(line, m_pass->definers, stream.walk));
    addDependencies(line, m_pass->definers, m_pass->implicits[line], stream.dependencies);
    stream.read = line + 1;
}

void NotebookEvaluator::takeStretch(std::chrono::steady_clock::duration budget)
{
    Pass& pass = *m_pass;
    Stream& stream = *pass.stream;
    const size_t count = m_states.size();
    const size_t from = stream.taken;
    const auto start = std::chrono::steady_clock::now();
    // Past the lines the stretch's lines read, until the budget is spent.
    size_t end = from;
    size_t reads = from + 1;
    while (end < count && (end < reads || std::chrono::steady_clock::now() - start < budget)) {
        if (end == stream.read)
            readStreamLine(end);
        const auto dependencies = stream.dependencies[end];
        if (!dependencies.empty())
            reads = std::max(reads, size_t(dependencies.back()) + 1);
        ++end;
    }
    // Lines of earlier stretches are evaluated already; none of them reads a line of this one.
    pass.graph = graphOf(from, end, stream.dependencies, pass.implicits);
    pass.order = pass.graph.evaluationOrder(std::vector<bool>(pass.graph.size(), true));
    for (auto& line : pass.order)
        line += LineLists::Item(from);
    pass.offset = from;
    pass.next = 0;
    stream.taken = end;
}

NotebookOutput NotebookEvaluator::evaluatePass()
{
    Pass& pass = *m_pass;
    const size_t count = m_states.size();
    const auto start = std::chrono::steady_clock::now();
    int evaluated = 0;
    while (true) {
        if (pass.next == pass.order.size()) {
            if (!pass.stream || pass.stream->taken == count)
                break;
            // Reading takes about as long as evaluating, so half the slice goes to each.
            takeStretch(pass.slice / 2);
        }
        const size_t line = pass.order[pass.next++];
        ++evaluated;
        std::optional<std::vector<std::string>> chain;
        if (pass.graph.isCircular(line - pass.offset)) {
            chain.emplace();
            for (size_t member : pass.graph.chain(line - pass.offset, maxChainLabels + 1)) {
                member += pass.offset;
                auto* name = assignedName(parsedOf(member));
                chain->push_back(name ? displayName(*name) : "line " + std::to_string(member + 1));
            }
            if (chain->size() > maxChainLabels)
                chain->back() = "\xE2\x80\xA6"; // "…"
        }
        LineState& state = m_states[line];
        const Implicit& implicit = pass.implicits[line];
        const auto dependencies = pass.stream ? pass.stream->dependencies[line] : pass.reads[line];
        setResult(state, evaluateLine(line, pass.definers, chain, dependencies, implicit), implicit.usesTotal);
        state.stamp = ++m_nextStamp;
        setImplicitInputs(state, implicitInputs(implicit));
        state.unreached = false;
        if (m_firstSlice && evaluated >= m_leastSliceLines && std::chrono::steady_clock::now() - start >= pass.slice)
            break;
    }
    const auto stopped = std::chrono::steady_clock::now();
    // Lines left for later show no answer rather than one from before the change that made them dirty.
    for (size_t i = pass.next; i < pass.order.size(); ++i) {
        const size_t line = pass.order[i];
        m_states[line].unreached = true;
        setResult(m_states[line], LineResult::None {}, pass.implicits[line].usesTotal);
    }

    NotebookOutput output;
    output.evaluatedCount = evaluated;
    output.unreachedCount = int(pass.order.size() - pass.next + (pass.stream ? count - pass.stream->taken : 0));
    output.unfinishedCount = int(std::count_if(
        m_states.begin(), m_states.end(), [](const LineState& state) { return state.waiting == Waiting::forTime; }));
    // A pass that has ended goes before its output is made: each is as long as the notebook.
    std::optional<Implicits> ended;
    if (output.unreachedCount == 0) {
        ended = std::move(pass.implicits);
        m_pass.reset();
    } else {
        pass.slice = std::min<std::chrono::steady_clock::duration>(pass.slice * 2, m_longestSlice);
        pass.handedOut = stopped;
    }
    const Implicits& implicits = ended ? *ended : m_pass->implicits;
    output.lines.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto& state = m_states[i];
        if (const bool usesTotal = implicits[i].usesTotal; state.output->isAggregate != usesTotal)
            setResult(state, state.output->result, usesTotal);
        output.lines.push_back(state.output);
        state.outputShared = true;
    }
    return output;
}

NotebookEvaluator::Implicits NotebookEvaluator::implicit(const Definers& definers) const
{
    Implicits result(m_states.size());
    ImplicitWalk walk;
    for (size_t i = 0; i < m_states.size(); ++i)
        result.set(i, implicitStep(i, definers, walk));
    return result;
}

NotebookEvaluator::Implicit NotebookEvaluator::implicitStep(
    size_t i, const Definers& definers, ImplicitWalk& walk) const
{
    // Walking down once gives, at each line, what a walk up from it would collect: the section's calculation
    // lines that are not totals themselves, and the nearest calculation line.
    const auto& state = m_states[i];
    const ParsedLine& parsed = parsedOf(i);
    Implicit line;
    line.usesTotal = isAggregate(i, definers);
    line.usesPrevious = readsWord(state.refs, previousWords, definers);
    if (line.usesTotal) {
        line.section = walk.section;
        line.blockSize = walk.section->lines.size();
    }
    if (line.usesPrevious)
        line.previous = walk.previous;
    if (endsSection(parsed)) {
        if (!walk.section->lines.empty())
            walk.section = std::make_shared<Section>();
    } else if (isCalculation(parsed)) {
        if (!line.usesTotal) {
            walk.section->lines.push_back(i);
            walk.section->ids.push_back(state.id);
        }
        walk.previous = i;
    }
    return line;
}

bool NotebookEvaluator::isAggregate(size_t line, const Definers& definers) const
{
    return readsWord(m_states[line].refs, aggregateWords, definers);
}

std::string NotebookEvaluator::symbol(size_t line, const Definers& definers) const
{
    const std::string* name = definedName(line, definers);
    return name ? *name : lineSymbol(line);
}

const std::string* NotebookEvaluator::definedName(size_t line, const Definers& definers) const
{
    const std::string* name = assignedName(parsedOf(line));
    if (!name)
        return nullptr;
    return definers.find(*name) == line ? name : nullptr;
}

std::string NotebookEvaluator::displayName(const std::string& name) const
{
    auto display = m_names.display().find(name);
    return display == m_names.display().end() ? name : display->second;
}

std::string NotebookEvaluator::lineSymbol(size_t line) const
{
    return "_L" + std::to_string(m_states[line].id);
}

NotebookEvaluator::ImplicitInputs NotebookEvaluator::implicitInputs(const Implicit& implicit) const
{
    ImplicitInputs inputs;
    if (implicit.blockSize > 0) {
        inputs.section = implicit.section;
        inputs.blockSize = implicit.blockSize;
    }
    if (implicit.previous)
        inputs.previous = m_states[*implicit.previous].id;
    return inputs;
}

bool NotebookEvaluator::sameInputs(const ImplicitInputs& before, const ImplicitInputs& now, SharedStarts& starts)
{
    if (before.blockSize != now.blockSize || before.previous != now.previous)
        return false;
    if (now.blockSize == 0 || before.section == now.section)
        return true;
    auto [known, added] = starts.try_emplace({before.section.get(), now.section.get()}, 0);
    if (added) {
        const auto& a = before.section->ids;
        const auto& b = now.section->ids;
        const size_t length = std::min(a.size(), b.size());
        known->second
            = size_t(std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(length), b.begin()).first - a.begin());
    }
    return known->second >= now.blockSize;
}

void NotebookEvaluator::setImplicitInputs(LineState& state, ImplicitInputs inputs)
{
    if (inputs.isEmpty())
        state.implicitInputs.reset();
    else if (state.implicitInputs)
        *state.implicitInputs = std::move(inputs);
    else
        state.implicitInputs = std::make_unique<ImplicitInputs>(std::move(inputs));
}

NotebookEvaluator::Definers NotebookEvaluator::definersOfLines() const
{
    // The names stay with the lines' outputs, which a pass changes only in their answers.
    Definers definers([this](size_t line) -> std::string_view { return *assignedName(parsedOf(line)); });
    const size_t count = m_states.size();
    definers.reserve(size_t(std::count_if(
        m_states.begin(), m_states.end(), [](const LineState& state) { return assignedName(state.output->parsed); })));
    for (size_t i = 0; i < count; ++i) {
        if (auto* name = assignedName(parsedOf(i)))
            definers.add(*name, i);
    }
    return definers;
}

void NotebookEvaluator::setParsed(LineState& state, std::optional<ParsedLine> parsed)
{
    // Lines that are all alike until evaluated, and most of them after, share one output: the calculations a long new
    // text has not read yet, blank lines and comments.
    std::shared_ptr<LineOutput>* alike = !parsed ? &m_unreadLine
        : parsed->as<ParsedLine::Blank>()        ? &m_blankLine
        : parsed->as<ParsedLine::Comment>()      ? &m_commentLine
                                                 : nullptr;
    if (!parsed)
        parsed = ParsedLine::Expression {};
    if (alike && *alike) {
        state.output = *alike;
        state.outputShared = true;
        return;
    }
    // The shown name follows from the parse: the spaced names it is displayed with never change under a line that
    // stays, as a change of them starts every line afresh.
    std::optional<std::string> name;
    if (auto* assigned = assignedName(*parsed))
        name = displayName(*assigned);
    state.output
        = std::make_shared<LineOutput>(LineOutput {std::move(name), std::move(*parsed), LineResult::None {}, false});
    state.outputShared = alike != nullptr;
    if (alike)
        *alike = state.output;
}

void NotebookEvaluator::setResult(LineState& state, LineResult result, bool isAggregate)
{
    LineOutput& output = *state.output;
    if (output.result == result && output.isAggregate == isAggregate)
        return;
    if (state.outputShared) {
        state.output
            = std::make_shared<LineOutput>(LineOutput {output.name, output.parsed, std::move(result), isAggregate});
        state.outputShared = false;
        return;
    }
    output.result = std::move(result);
    output.isAggregate = isAggregate;
}

DependencyGraph NotebookEvaluator::graphOf(
    size_t from, size_t end, const LineLists& dependencies, const Implicits& implicits)
{
    const size_t lineCount = end - from;
    LineLists nodes;
    nodes.reserve(lineCount);
    // Nodes past the lines, in the order they are made.
    LineLists joins;
    // The join of the last total with a block: its section, how many of the section's lines it stands for, its node.
    const Section* joined = nullptr;
    size_t joinedSize = 0;
    size_t join = 0;
    for (size_t i = from; i < end; ++i) {
        for (size_t dependency : dependencies[i]) {
            if (dependency >= from)
                nodes.add(dependency - from);
        }
        const Implicit& implicit = implicits[i];
        const std::span<const size_t> block = implicit.block();
        if (implicit.usesTotal && !block.empty()) {
            if (joined == implicit.section.get() && joinedSize == block.size()) {
                nodes.add(join); // the block of the total above
            } else {
                size_t first = 0;
                if (joined == implicit.section.get() && joinedSize < block.size()) {
                    first = joinedSize;
                } else {
                    first = size_t(std::lower_bound(block.begin(), block.end(), from) - block.begin());
                    joined = nullptr;
                }
                for (size_t k = first; k < block.size(); ++k)
                    joins.add(block[k] - from);
                if (joined)
                    joins.add(join); // after the lines: nodes past them are joins
                if (first < block.size() || joined) {
                    joins.endList();
                    join = lineCount + joins.size() - 1;
                    joined = implicit.section.get();
                    joinedSize = block.size();
                    nodes.add(join);
                }
            }
        }
        nodes.endList();
    }
    nodes.append(joins, 0);
    return DependencyGraph(std::move(nodes), lineCount);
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

std::string NotebookEvaluator::label(size_t line, const Definers& definers) const
{
    const std::string* name = definedName(line, definers);
    return name ? "'" + displayName(*name) + "'" : "line " + std::to_string(line + 1);
}

LineResult NotebookEvaluator::evaluateLine(size_t line, const Definers& definers,
    const std::optional<std::vector<std::string>>& chain, std::span<const LineLists::Item> dependencies,
    const Implicit& implicit)
{
    LineState& state = m_states[line];
    state.waiting = Waiting::no;
    const std::string* name = assignedName(parsedOf(line));
    const bool isDefiner = definedName(line, definers) != nullptr;
    if (isDefiner)
        m_engine->remove(*name);
    m_engine->remove(lineSymbol(line));

    const std::string* classified = parsedOf(line).expression();
    if (!classified)
        return LineResult::None {};
    if (name && !isDefiner) {
        return LineResult::error(
            "'" + displayName(*name) + "' is already defined on line " + std::to_string(*definers.find(*name) + 1));
    }
    if (chain) {
        std::string message = "Circular reference: ";
        for (size_t i = 0; i < chain->size(); ++i)
            message += (i ? " \xE2\x86\x92 " : "") + (*chain)[i]; // " → "
        return LineResult::error(std::move(message));
    }
    // The first line read that has an error, whether by name, as the previous line or in the total block.
    auto hasError = [&](size_t read) { return resultOf(read).as<LineResult::Error>() != nullptr; };
    std::optional<size_t> failed;
    if (auto named = std::find_if(dependencies.begin(), dependencies.end(), hasError); named != dependencies.end())
        failed = size_t(*named);
    const std::span<const size_t> block = implicit.block();
    if (auto member = std::find_if(block.begin(), block.end(), hasError); member != block.end())
        failed = std::min(failed.value_or(*member), *member);
    if (failed)
        return LineResult::error("Uses " + label(*failed, definers) + ", which has an error");
    if (classified->empty()) {
        if (name)
            return LineResult::error("Nothing after '='");
        return LineResult::None {};
    }

    std::string expression = *classified;
    if (implicit.usesTotal) {
        std::vector<size_t> members;
        for (size_t member : block) {
            if (resultOf(member).as<EngineValue>())
                members.push_back(member);
        }
        if (members.empty()) {
            if (looksLikeProse(line))
                return LineResult::None {};
            return LineResult::error("Nothing above to add up");
        }
        std::optional<std::string> sum;
        if (members.size() >= m_limits.heldSumFrom)
            sum = heldSum(members, definers);
        expression = expandAggregates(members, expression, definers, sum);
    }
    if (implicit.usesPrevious) {
        if (!implicit.previous || !resultOf(*implicit.previous).as<EngineValue>())
            return LineResult::error("No result above to use");
        icu::UnicodeString previous = TextUtil::toUnicode(symbol(*implicit.previous, definers));
        auto replaced = RegexUtil::replaceAll(
            previousPattern(), TextUtil::toUnicode(expression), [&](const icu::UnicodeString& matched) {
                // A "prev" the user defined is their own name, also beside an "ans" that is not.
                return definers.contains(TextUtil::toUtf8(matched)) ? matched : previous;
            });
        if (replaced)
            expression = TextUtil::toUtf8(*replaced);
    }

    // Only a pass that has run slow lines has spent its time, so it has got somewhere before lines wait.
    const bool passSpent = std::chrono::duration_cast<std::chrono::milliseconds>(m_passSlowTime) >= m_limits.slowTime;
    if (passSpent && !m_engine->isBounded(expression)) {
        state.waiting = Waiting::forTime;
        return LineResult::error(m_engine->overBudgetMessage());
    }
    EngineResult answer = assignTimed(isDefiner ? *name : lineSymbol(line), expression);
    if (auto* value = answer.as<EngineValue>())
        return *value;
    auto* failure = answer.as<EngineResult::Failure>();
    if (!failure)
        return LineResult::None {};
    if (failure->forNotebook)
        state.waiting = Waiting::forRoom;

    bool namesDateDifference
        = classified->find("daysUntil(") != std::string::npos || classified->find("daysSince(") != std::string::npos;
    // Prose that the engine cannot read stays quiet; assignments and date differences always show their failure.
    if (!namesDateDifference && !name) {
        if (looksLikeProse(line) || !looksLikeMath(m_texts[line], !dependencies.empty() || !block.empty()))
            return LineResult::None {};
    }
    if (!m_rates && failure->message.starts_with("Unknown") && hasQuotedCurrencyCode(failure->message))
        return LineResult::error("Currency rates aren't loaded yet");
    return LineResult::error(failure->message);
}

bool NotebookEvaluator::looksLikeProse(size_t line) const
{
    std::string_view text = line < m_texts.size() ? m_texts[line] : std::string_view();
    text = TextUtil::codePart(text);
    if (TextUtil::words(text).size() < 2)
        return false;
    return !TextUtil::hasNumberOrSign(text, proseCharacters);
}

bool NotebookEvaluator::looksLikeMath(std::string_view text, bool readsLines)
{
    if (readsLines)
        return true;
    return TextUtil::hasNumberOrSign(TextUtil::codePart(text), mathCharacters);
}

std::optional<std::string> NotebookEvaluator::heldSum(const std::vector<size_t>& members, const Definers& definers)
{
    std::vector<std::pair<int64_t, uint64_t>> held;
    held.reserve(members.size());
    for (size_t member : members)
        held.emplace_back(m_states[member].id, m_states[member].stamp);
    // The longest sum held whose members start this block unchanged. Both add from the left, so it plus the lines
    // after it is the very sum of the whole block.
    auto start = m_heldSums.end();
    for (auto sum = m_heldSums.begin(); sum != m_heldSums.end(); ++sum) {
        if (sum->members.size() <= held.size()
            && (start == m_heldSums.end() || sum->members.size() > start->members.size())
            && std::equal(sum->members.begin(), sum->members.end(), held.begin()))
            start = sum;
    }
    // A block that starts with one the engine could not add up fails as well: the line adds its lines itself.
    if (!m_unheldSum.empty() && m_unheldSum.size() <= held.size()
        && std::equal(m_unheldSum.begin(), m_unheldSum.end(), held.begin()))
        return std::nullopt;
    const bool fromHeld = start != m_heldSums.end();
    if (fromHeld && start->members.size() == held.size())
        return start->symbol;
    std::string text = "(" + (fromHeld ? start->symbol : std::string());
    for (size_t i = fromHeld ? start->members.size() : 0; i < members.size(); ++i)
        text += (text.size() > 1 ? " + " : "") + symbol(members[i], definers);
    text += ")";
    const std::string name = "_S" + std::to_string(++m_nextHeldSum);
    // Only a number or a quantity is held: a sum of lists would take the notebook's room for names twice over.
    const EngineResult answer = assignTimed(name, text);
    const EngineValue* value = answer.as<EngineValue>();
    if (!value || !(value->as<EngineValue::Number>() || value->as<EngineValue::Quantity>())) {
        m_engine->remove(name);
        m_unheldSum = std::move(held);
        return std::nullopt;
    }
    // The sum this one started from stays: typing in the last block starts from it again.
    std::vector<HeldSum> kept;
    for (auto sum = m_heldSums.begin(); sum != m_heldSums.end(); ++sum) {
        if (sum == start)
            kept.push_back(std::move(*sum));
        else
            m_engine->remove(sum->symbol);
    }
    kept.push_back(HeldSum {std::move(held), name});
    m_heldSums = std::move(kept);
    return name;
}

void NotebookEvaluator::forgetHeldSums()
{
    m_heldSums.clear();
    m_unheldSum.clear();
}

std::string NotebookEvaluator::expandAggregates(const std::vector<size_t>& members, std::string_view expression,
    const Definers& names, const std::optional<std::string>& heldSum) const
{
    // Written out only when a word asks for them: a long block makes long texts.
    auto joined = [&](std::string_view separator) {
        std::string text = "(";
        for (size_t i = 0; i < members.size(); ++i) {
            if (i)
                text += separator;
            text += symbol(members[i], names);
        }
        return text + ")";
    };
    std::optional<std::string> sumText;
    std::optional<std::string> listText;
    auto sum = [&]() -> const std::string& {
        if (!sumText)
            sumText = heldSum ? "(" + *heldSum + ")" : joined(" + ");
        return *sumText;
    };
    auto list = [&]() -> const std::string& {
        if (!listText)
            listText = joined(", ");
        return *listText;
    };
    const std::string count = std::to_string(members.size());

    auto replaced = RegexUtil::replaceAll(
        aggregatePattern(), TextUtil::toUnicode(expression), [&](const icu::UnicodeString& matched) {
            std::string word = TextUtil::toUtf8(matched);
            if (names.contains(word))
                return matched;
            word = TextUtil::lower(word);
            if (word == "average" || word == "avg")
                return TextUtil::toUnicode("(" + sum() + " / " + count + ")");
            if (word == "count")
                return TextUtil::toUnicode(count);
            if (word == "min" || word == "max" || word == "median")
                return TextUtil::toUnicode(word + list());
            return TextUtil::toUnicode(sum());
        });
    return replaced ? TextUtil::toUtf8(*replaced) : std::string(expression);
}
