// A pass over the notebook's dirty lines, a slice at a time when slices are on, and the stream that reads a whole
// new text a stretch at a time ahead of it.
#include "CalcCore/notebook/NotebookEvaluator.h"

#include "CalcCore/notebook/AssignedName.h"
#include "CalcCore/text/LineParser.h"

#include <algorithm>

void NotebookEvaluator::startPass()
{
    m_passSlowTime = {};
}

EngineResult NotebookEvaluator::assignTimed(const std::string& symbol, const std::string& expression, bool keep)
{
    const auto start = m_limits.clock();
    EngineResult answer = keep ? m_engine->assign(symbol, expression) : m_engine->assignUnread(symbol, expression);
    const auto taken = m_limits.clock() - start;
    if (taken > m_limits.slowLine)
        m_passSlowTime += taken;
    return answer;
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

void NotebookEvaluator::askRefs(std::span<const size_t> lines, RefsCache& cache)
{
    std::vector<size_t> asked;
    std::vector<std::string_view> expressions;
    // Lines whose expression came before, each with the line it came on.
    std::vector<std::pair<size_t, size_t>> alike;
    for (size_t line : lines) {
        m_states[line].refs = nullptr;
        auto* expression = parsedOf(line).expression();
        if (!expression)
            continue;
        if (auto known = cache.find(*expression)) {
            alike.emplace_back(line, *known);
            continue;
        }
        cache.add(*expression, line);
        asked.push_back(line);
        expressions.push_back(*expression);
    }
    if (!asked.empty()) {
        const auto answers = m_engine->refsOfEach(expressions);
        for (size_t i = 0; i < asked.size() && i < answers.size(); ++i) {
            if (const auto& names = answers[i]; names && !names->empty())
                m_states[asked[i]].refs
                    = std::make_shared<const std::vector<std::string>>(names->begin(), names->end());
        }
    }
    for (auto [line, known] : alike)
        m_states[line].refs = m_states[known].refs;
}

NotebookEvaluator::RefsCache NotebookEvaluator::emptyRefsCache() const
{
    // An expression stays with its line's output, which a pass changes only in its answer.
    return RefsCache([this](size_t line) -> std::string_view { return *parsedOf(line).expression(); });
}

void NotebookEvaluator::readUnreadLines()
{
    RefsCache refs = emptyRefsCache();
    readLines(0, m_states.size(), refs);
}

void NotebookEvaluator::readLines(size_t from, size_t to, RefsCache& cache)
{
    std::vector<size_t> lines;
    for (size_t line = from; line < to; ++line) {
        LineState& state = m_states[line];
        if (state.read)
            continue;
        // An unread line answers nothing yet: its output holds nothing else to keep.
        if (!state.parsedInFull)
            setParsed(state, LineParser::parse(m_texts[line], m_names));
        state.parsedInFull = true;
        state.read = true;
        lines.push_back(line);
        if (lines.size() == refsAtOnce) {
            askRefs(lines, cache);
            lines.clear();
        }
    }
    askRefs(lines, cache);
}

NotebookOutput NotebookEvaluator::startStream()
{
    const size_t count = m_states.size();
    Pass pass {definersOfLines(), Implicits(count), {}, {}, 0, {}, 0, *m_firstSlice,
        Stream {.read = 0, .taken = 0, .dependencies = {}, .walk = {}, .refs = emptyRefsCache()}, {},
        std::vector<bool>(count), nullptr, 0};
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
    if (!m_states[line].read)
        readLines(line, std::min(m_states.size(), line + refsAtOnce), stream.refs);
    m_pass->implicits.set(line, implicitStep(line, m_pass->definers, stream.walk));
    addDependencies(line, m_pass->definers, m_pass->implicits[line], stream.dependencies);
    countInputs(line, stream.dependencies[line]);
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

void NotebookEvaluator::countInputs(size_t line, std::span<const LineLists::Item> dependencies)
{
    Pass& pass = *m_pass;
    for (size_t read : dependencies)
        pass.inputs[read] = true;
    const Implicit& implicit = pass.implicits[line];
    if (!implicit.usesTotal || !implicit.section)
        return;
    // The totals of a section come in line order, each block holding the one above: each line is counted once.
    const Section* section = implicit.section.get();
    const size_t from = pass.countedSection == section ? std::min(pass.countedBlock, implicit.blockSize) : 0;
    for (size_t k = from; k < implicit.blockSize; ++k)
        pass.inputs[section->lines[k]] = true;
    if (pass.countedSection != section || implicit.blockSize > pass.countedBlock) {
        pass.countedSection = section;
        pass.countedBlock = implicit.blockSize;
    }
}

void NotebookEvaluator::holdValue(size_t line)
{
    LineState& state = m_states[line];
    if (state.held || !resultOf(line).as<EngineValue>())
        return;
    const Pass& pass = *m_pass;
    const auto dependencies = pass.stream ? pass.stream->dependencies[line] : pass.reads[line];
    const Implicit& implicit = pass.implicits[line];
    setResult(state, evaluateLine(line, pass.definers, std::nullopt, dependencies, implicit, true), implicit.usesTotal);
    state.stamp = ++m_nextStamp;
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
        setResult(state, evaluateLine(line, pass.definers, chain, dependencies, implicit, pass.inputs[line]),
            implicit.usesTotal);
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
