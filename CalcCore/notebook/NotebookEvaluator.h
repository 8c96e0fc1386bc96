#pragma once

#include "CalcCore/engine/Engine.h"
#include "CalcCore/notebook/DependencyGraph.h"
#include "CalcCore/notebook/LineIndex.h"
#include "CalcCore/notebook/LineLists.h"
#include "CalcCore/notebook/LineTexts.h"
#include "CalcCore/notebook/NotebookOutput.h"
#include "CalcCore/rates/CurrencyRates.h"
#include "CalcCore/text/ParsedLine.h"
#include "CalcCore/text/SpacedNames.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Evaluates the whole text of one notebook, one answer per line, and keeps doing so cheaply while it is edited:
// only changed lines are classified again, and only the lines whose inputs changed are evaluated again, each after
// the lines it reads. It mirrors the notebook into the one engine it owns: each evaluated line that another line reads
// leaves its symbol assigned there. Not thread-safe: its owner runs every call on one thread, one at a time.
class NotebookEvaluator {
public:
    using EngineFactory = std::function<std::unique_ptr<Engine>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the evaluation of the whole notebook may spend, beside the engine's limits for one line. Tests set small
    // ones and a clock of their own.
    struct Limits {
        // A pass (an update, a reload, new rates, a resume) spends at most this on slow lines: once it has, lines that
        // could run long show the engine's over-budget message and wait for a later pass. A line that has started
        // runs on to the engine's limit for one call, so however many runaway lines a notebook holds, a pass ends
        // within the two together and the lines it is quick to answer.
        std::chrono::milliseconds slowTime {2000};
        // A line that takes longer than this is slow. Everyday lines take well under a millisecond, so a notebook of
        // them never waits, however long it is.
        std::chrono::milliseconds slowLine {10};
        // A total of at least this many lines adds the lines after the block of the total above it in its section to
        // that total's sum, which the engine holds, rather than adding up every line again: a long section with a
        // subtotal every few lines would otherwise cost the square of its length.
        size_t heldSumFrom = 32;
        Clock clock = &std::chrono::steady_clock::now;
    };

    // A circular reference names at most this many lines, then "…": each line of a long cycle carries its own
    // message, so a whole chain in each would cost the square of the cycle's length.
    static constexpr size_t maxChainLabels = 12;
    // What a slice evaluates at least, unless told otherwise: a window's worth of lines, so that the first output of a
    // long text answers the lines in view, whatever the engine spends warming up on them.
    static constexpr int windowOfLines = 64;
    // The most lines whose refs one call into the engine asks for: each call costs about as much as reading a plain
    // line, and a call runs within the engine's time limit for one line.
    static constexpr size_t refsAtOnce = 128;

    // Calls the factory once; whatever it throws reaches the caller.
    explicit NotebookEvaluator(const EngineFactory& makeEngine);
    NotebookEvaluator(const EngineFactory& makeEngine, Limits limits);
    ~NotebookEvaluator();

    NotebookOutput update(std::string_view text);
    // Forgets the previous text and evaluates this one from scratch.
    NotebookOutput reload(std::string_view text);
    // Keeps the rates and evaluates every line again.
    NotebookOutput setRates(const CurrencyRates& rates);
    // Evaluates the lines that the last pass ran out of time for, and what depends on them.
    NotebookOutput resume();
    // Lets a pass stop once it has spent `first` evaluating lines, and answer what it has: the lines it has not reached
    // answer nothing yet (the output counts them), and continuePass() takes them up, each call allowed twice the time
    // of the one before, up to `longest`. A slice also takes at least three times the pause since the one before (up
    // to sixteen times `longest`): handing out the output of a very long notebook, and its owner's turn with it,
    // would otherwise cost more than the evaluation. Every slice still evaluates `leastLines` lines, or all that are
    // left. Without this, as one request needs, a pass evaluates all its lines at once.
    void evaluateInSlices(
        std::chrono::milliseconds first, std::chrono::milliseconds longest, int leastLines = windowOfLines);
    // Goes on with the pass that stopped after a slice, in the same order, for one more slice. Any other call, a resume
    // included, takes up the lines it had not reached in its own pass instead; with nothing left it evaluates nothing.
    NotebookOutput continuePass();
    // The period-by-period values of a loan, growth or saving line; nothing for any other line.
    std::optional<LineSeries> series(size_t line);
    // Hands the engine's unused memory back; for idle moments.
    void collectGarbage() { m_engine->collectGarbage(); }
    int idleCollectionDelayMs() const { return m_engine->idleCollectionDelayMs(); }

private:
    // Each name's definer: the first line from the top that assigns exactly that name.
    using Definers = LineIndex;
    // The names an expression reads, as the engine reported them, ascending; null for none, and when the engine could
    // not tell. Lines with the same expression share them.
    using Refs = std::shared_ptr<const std::vector<std::string>>;
    // A line whose refs the engine gave in one call, by its expression: refs cannot change within a call, and
    // amounts, totals and phrases come back again and again.
    using RefsCache = LineIndex;

    // Why a line waits: the pass had no time left for it, or the notebook's names held too much for its value.
    enum class Waiting : uint8_t { no, forTime, forRoom };

    // The calculation lines of a section that are not totals themselves, top down, and their ids: a walk down the
    // notebook adds to it, and each total there adds up the lines it holds so far. The totals of a section share it.
    struct Section {
        std::vector<size_t> lines;
        std::vector<int64_t> ids;
    };

    // The lines that fed a line's total block and previous answer, by id.
    struct ImplicitInputs {
        std::shared_ptr<const Section> section;
        size_t blockSize = 0;
        int64_t previous = 0; // none

        bool isEmpty() const { return blockSize == 0 && previous == 0; }
    };

    // What the evaluator knows about one line, kept small: a long notebook has one for each of its lines. A line
    // outside the stretch an edit changed keeps its id, classification and refs, even as lines above it come and go.
    struct LineState {
        int64_t id = 0;
        // The line's classification and answer, held once: outputs share it while it stays the same.
        std::shared_ptr<LineOutput> output {};
        Refs refs {};
        // The lines that fed the line's total block and previous answer when it was last evaluated; null for none,
        // as for most lines.
        std::unique_ptr<ImplicitInputs> implicitInputs {};
        // Changes each time the line is evaluated: a sum that included it holds its value of that time.
        uint64_t stamp = 0;
        // Turned away by the notebook's budget rather than its own: every pass tries it again.
        Waiting waiting = Waiting::no;
        // A pass that stopped early has yet to evaluate it: it answers nothing meanwhile, and every pass takes it up.
        bool unreached = false;
        // Its refs have been asked for; a text read a stretch at a time leaves the lines below the stretch unread, and
        // of those, the calculations that assign no name unparsed: the output's classification then only says it is
        // a calculation.
        bool read = true;
        bool parsedInFull = true;
        // An output or another line holds `output` too: a change goes into a copy.
        bool outputShared = false;
        // The engine holds its value under its symbol. A line that no line read when it was evaluated is left out,
        // and is evaluated again, kept this time, before a line reads it.
        bool held = false;
    };

    // The sum of a long total block, held by the engine under `symbol`: each member's id and stamp, in order.
    struct HeldSum {
        std::vector<std::pair<int64_t, uint64_t>> members;
        std::string symbol;
    };

    // What one line reads without naming it.
    struct Implicit {
        bool usesTotal = false;
        bool usesPrevious = false;
        // The lines a total word adds up: the first `blockSize` of the section's.
        std::shared_ptr<const Section> section;
        size_t blockSize = 0;
        // The line whose answer prev and ans stand for.
        std::optional<size_t> previous;

        std::span<const size_t> block() const
        {
            return section ? std::span(section->lines).first(blockSize) : std::span<const size_t>();
        }
    };

    // The implicit inputs of every line: most lines have none, and share one that is empty.
    class Implicits {
    public:
        explicit Implicits(size_t count = 0)
            : m_at(count, 0)
            , m_lines(1)
        {
        }
        const Implicit& operator[](size_t line) const { return m_lines[m_at[line]]; }
        void set(size_t line, Implicit implicit)
        {
            if (m_at[line] != 0) {
                m_lines[m_at[line]] = std::move(implicit);
            } else if (implicit.usesTotal || implicit.usesPrevious) {
                m_at[line] = LineLists::Item(m_lines.size());
                m_lines.push_back(std::move(implicit));
            }
        }

    private:
        std::vector<LineLists::Item> m_at;
        std::vector<Implicit> m_lines;
    };

    // What a walk down the lines has seen so far of their sections and calculations.
    struct ImplicitWalk {
        std::shared_ptr<Section> section = std::make_shared<Section>();
        std::optional<size_t> previous;
    };

    // Of two sections, how many of their first lines are the same: every total of a section compares alike.
    using SharedStarts = std::map<std::pair<const Section*, const Section*>, size_t>;

    // A whole new text evaluated a slice at a time, read in stretches from the top: each stretch's refs are asked for
    // just before its lines are evaluated, so that the first answers need not wait for the names of the whole text.
    // A stretch ends where no line in it reads a line below it, so its lines are evaluated in the order of the whole
    // pass.
    struct Stream {
        // Lines [0, read) have their refs, implicit inputs and dependencies.
        size_t read = 0;
        // Lines [0, taken) belong to stretches handed to the pass.
        size_t taken = 0;
        LineLists dependencies;
        ImplicitWalk walk;
        RefsCache refs;
    };

    // A pass worked out in full, evaluated a slice at a time.
    struct Pass {
        Definers definers;
        Implicits implicits;
        // Of each line, the lines it reads by name and its previous line; a stream keeps its own.
        LineLists reads;
        // Of a stream, the current stretch's lines, the first one at `offset`.
        DependencyGraph graph;
        size_t offset = 0;
        std::vector<LineLists::Item> order;
        // The first line of `order` not evaluated yet.
        size_t next = 0;
        std::chrono::steady_clock::duration slice;
        std::optional<Stream> stream;
        // When the last slice stopped evaluating, before its output was made.
        std::chrono::steady_clock::time_point handedOut;
        // The lines that a line read so far reads, by name, as its previous line or in its total block: only their
        // values stay in the engine. The total block last counted, and how many of its section's lines.
        std::vector<bool> inputs;
        const Section* countedSection = nullptr;
        size_t countedBlock = 0;
    };

    // What an update changed: lines [head, removedEnd) of the old text are [head, insertedEnd) of the new one.
    struct Change {
        size_t head = 0;
        size_t removedEnd = 0;
        size_t insertedEnd = 0;
        // Ascending: the names the removed lines assigned, and those the inserted lines assign when other lines may
        // read them.
        std::vector<std::string> changedNames {};
        bool streams = false;
    };

    // Puts the new text's lines, classified, in place of the old ones, whose answers it takes out of the engine.
    Change takeLines(std::string_view text);
    NotebookOutput reevaluateAll();
    // Every public operation that evaluates lines is one pass.
    void startPass();
    // Hands a line to the engine, timing it against the pass's time for slow lines; a line that no line reads need not
    // be kept there.
    EngineResult assignTimed(const std::string& symbol, const std::string& expression, bool keep = true);
    // Evaluates the stored pass's lines, one slice of them when slices are on, and answers the output.
    NotebookOutput evaluatePass();
    // Counts what the pass's line reads among the pass's inputs.
    void countInputs(size_t line, std::span<const LineLists::Item> dependencies);
    // Makes the engine hold the value of a line that a line about to be evaluated reads, evaluating it again.
    void holdValue(size_t line);
    // Starts the pass over a text whose every line is new and unread.
    NotebookOutput startStream();
    // Reads the stream's next stretch, taking at least `budget` unless the text ends first, and makes it the pass's
    // order.
    void takeStretch(std::chrono::steady_clock::duration budget);
    // Asks for the line's refs and works out its implicit inputs and dependencies.
    void readStreamLine(size_t line);
    // Adds the list of the lines a line reads but its total block: the definers of its refs and its previous line.
    void addDependencies(size_t line, const Definers& definers, const Implicit& implicit, LineLists& lists) const;
    // The graph of lines [from, end), numbered from `from`: each line reads its dependencies within them and, a total,
    // the lines of its block within them through a join that starts from the join of the total above it.
    static DependencyGraph graphOf(size_t from, size_t end, const LineLists& dependencies, const Implicits& implicits);
    // Asks for the refs of the lines a stream left unread.
    void readUnreadLines();
    // Reads the unread lines of [from, to), asking for the refs of refsAtOnce of them in each call.
    void readLines(size_t from, size_t to, RefsCache& cache);
    // Gives each line the refs of its expression, none for a line without one, asking the engine once for all the
    // expressions the cache does not hold. Each of the lines the cache holds has its refs.
    void askRefs(std::span<const size_t> lines, RefsCache& cache);
    RefsCache emptyRefsCache() const;
    // One pass: evaluates the dirty lines (a flag for each line, or none), the lines whose inputs changed with them and
    // the lines that read a changed name (`changedNames` ascending).
    NotebookOutput recompute(std::vector<bool> dirty, const std::vector<std::string>& changedNames);
    // The implicit inputs of every line, in line order, in one walk over the notebook.
    Implicits implicit(const Definers& definers) const;
    // The next line's implicit inputs in that walk.
    Implicit implicitStep(size_t line, const Definers& definers, ImplicitWalk& walk) const;
    // Whether the line uses a total word that is not a name of the notebook.
    bool isAggregate(size_t line, const Definers& definers) const;
    // The variable that holds the line's answer in the engine: its name when it defines it, else "_L" and its id.
    std::string symbol(size_t line, const Definers& definers) const;
    // How messages name a line: its quoted name when it defines one, else "line" and its number.
    std::string label(size_t line, const Definers& definers) const;
    // Leaves the value in the engine when `keep` says so, or when the engine keeps every value anyway.
    LineResult evaluateLine(size_t line, const Definers& definers, const std::optional<std::vector<std::string>>& chain,
        std::span<const LineLists::Item> dependencies, const Implicit& implicit, bool keep);
    // Two or more words with no digit, operator or currency sign: a note in words, quiet when it cannot be read.
    bool looksLikeProse(size_t line) const;
    static bool looksLikeMath(std::string_view text, bool readsLines);
    // The expression with every total word replaced by the sum, average, count, min, max or median of the members'
    // answers; a word that one of `names` defines is the user's own and stays. `sum`, when given, holds their sum.
    std::string expandAggregates(const std::vector<size_t>& members, std::string_view expression, const Definers& names,
        const std::optional<std::string>& sum) const;
    // A symbol that holds the sum of the members' answers, made from a sum held for a total above when its members
    // start these; nothing when the engine cannot add them up, and the line then adds them itself.
    std::optional<std::string> heldSum(const std::vector<size_t>& members, const Definers& definers);
    // With the engine's names gone, the sums it held are too.
    void forgetHeldSums();
    // The name the line assigns when the line is that name's definer; null otherwise.
    const std::string* definedName(size_t line, const Definers& definers) const;
    std::string displayName(const std::string& name) const;
    std::string lineSymbol(size_t line) const;
    ImplicitInputs implicitInputs(const Implicit& implicit) const;
    static bool sameInputs(const ImplicitInputs& before, const ImplicitInputs& now, SharedStarts& starts);
    static void setImplicitInputs(LineState& state, ImplicitInputs inputs);
    // The definers of the lines as they are.
    Definers definersOfLines() const;
    const ParsedLine& parsedOf(size_t line) const { return m_states[line].output->parsed; }
    const LineResult& resultOf(size_t line) const { return m_states[line].output->result; }
    // Gives the line an output with this classification and no answer; none for a calculation not read yet.
    void setParsed(LineState& state, std::optional<ParsedLine> parsed);
    // Gives the line this answer, copying its output first when another holds it.
    void setResult(LineState& state, LineResult result, bool isAggregate);

    std::unique_ptr<Engine> m_engine;
    Limits m_limits;
    // What the pass has spent on slow lines so far.
    std::chrono::steady_clock::duration m_passSlowTime {};
    LineTexts m_texts;
    std::vector<LineState> m_states;
    std::optional<CurrencyRates> m_rates;
    int64_t m_nextID = 0;
    SpacedNames m_names;
    // The pass under way; kept between calls only while it has lines left.
    std::optional<Pass> m_pass;
    std::optional<std::chrono::steady_clock::duration> m_firstSlice;
    std::chrono::steady_clock::duration m_longestSlice {};
    int m_leastSliceLines = windowOfLines;
    // How every line that a long new text has not read yet shows, and every blank line and comment: one output for
    // all of each.
    std::shared_ptr<LineOutput> m_unreadLine;
    std::shared_ptr<LineOutput> m_blankLine;
    std::shared_ptr<LineOutput> m_commentLine;
    uint64_t m_nextStamp = 0;
    // The sum of the last long total block, and the one it was made from: typing in the last block of a section adds
    // only that block's own lines again.
    std::vector<HeldSum> m_heldSums;
    // The members of the last block the engine could not add up, which any block they start cannot be either.
    std::vector<std::pair<int64_t, uint64_t>> m_unheldSum;
    uint64_t m_nextHeldSum = 0;
};
