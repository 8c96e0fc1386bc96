#include "store/CalculateIntent.h"

#include "store/CachedRates.h"

#include "CalcCore/text/TextUtil.h"

#include <QScopeGuard>

#include <istream>
#include <ostream>

namespace {

const std::string usage = std::string("Usage: ") + CalculateIntent::usageForms;

// The whole of standard input, or nothing when it is larger than the cap or cannot be read (`errors` says which).
std::optional<std::string> readInput(std::istream& input, std::ostream& errors)
{
    std::string text;
    char chunk[64 * 1024];
    while (input.read(chunk, sizeof chunk) || input.gcount() > 0) {
        text.append(chunk, size_t(input.gcount()));
        if (text.size() > CalculateIntent::maxInputBytes) {
            errors << "The text on standard input is larger than 16 MiB\n";
            return std::nullopt;
        }
    }
    if (input.bad()) {
        errors << "Couldn't read the text from standard input\n";
        return std::nullopt;
    }
    return text;
}

} // namespace

CalculateIntent::CalculateIntent(ResultFormatter formatter, NotebookEvaluator::EngineFactory makeEngine)
    : m_formatter(std::move(formatter))
    , m_makeEngine(std::move(makeEngine))
{
}

std::string CalculateIntent::evaluate(std::string_view text, const std::optional<CurrencyRates>& rates) const
{
    // Nobody types meanwhile: the notebook takes the time it needs, each line still within the engine's own limit.
    auto evaluator = std::make_unique<NotebookEvaluator>(
        m_makeEngine, NotebookEvaluator::Limits {.slowTime = std::chrono::milliseconds::max()});
    // Taking the engine's heap apart costs a one-line run more than the process's end, which frees it all at once.
    const auto leave = qScopeGuard([&] {
        if (m_leavesEngineToExit)
            (void)evaluator.release();
    });
    if (rates)
        evaluator->setRates(*rates);
    return lastResultText(evaluator->update(text));
}

void CalculateIntent::leaveEngineToProcessExit()
{
    m_leavesEngineToExit = true;
}

std::string CalculateIntent::lastResultText(const NotebookOutput& output) const
{
    for (auto line = output.lines.rbegin(); line != output.lines.rend(); ++line) {
        if (auto* value = line->result.as<EngineValue>())
            return m_formatter.plain(*value);
        if (auto* error = line->result.as<LineResult::Error>())
            throw Failure(error->message);
    }
    throw Failure(nothingToCalculate);
}

int CalculateIntent::runCommand(const std::vector<std::string>& arguments, const QString& dataDirectory,
    std::istream& input, std::ostream& output, std::ostream& errors) const
{
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        output << usage;
        output.flush();
        return output ? 0 : 1;
    }
    if (arguments.size() != 1) {
        errors << usage;
        return 2;
    }
    std::string text = arguments[0];
    if (text == "-") {
        auto read = readInput(input, errors);
        if (!read)
            return 1;
        text = std::move(*read);
    }
    // A file saved with CR LF line ends, or text from another program, reads as a notebook holding it would.
    text = TextUtil::withPlainLineBreaks(text);
    try {
        output << evaluate(text, CachedRates::load(dataDirectory)) << '\n';
        output.flush();
    } catch (const Failure& failure) {
        errors << failure.message() << '\n';
        return 1;
    } catch (const std::exception& failure) {
        errors << failure.what() << '\n';
        return 1;
    }
    if (!output) {
        errors << "Couldn't write the answer\n";
        return 1;
    }
    return 0;
}
