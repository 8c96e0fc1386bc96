#pragma once

#include "store/EvaluationDefaults.h"

#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookEvaluator.h"
#include "CalcCore/notebook/NotebookOutput.h"
#include "CalcCore/rates/CurrencyRates.h"

#include <QString>

#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Answers a piece of notebook text without any window: the text is evaluated as a whole notebook (names, totals
// and previous answers work as in the editor) and the plain form of the last answer is the result. Every run
// builds a fresh evaluator and uses only cached or built-in rates, never the network.
class CalculateIntent {
public:
    // Why there is no answer; the message is shown as it is. It may hold any character of the text, a NUL
    // included, so it is read whole from message(), never from what().
    class Failure : public std::runtime_error {
    public:
        explicit Failure(std::string message)
            : std::runtime_error(message)
            , m_message(std::move(message))
        {
        }
        const std::string& message() const { return m_message; }

    private:
        std::string m_message;
    };

    static constexpr auto nothingToCalculate = "There's nothing to calculate";
    // The command's two forms, the second indented to stand under the first after "Usage: ".
    static constexpr auto usageForms = "numbrook calculate TEXT\n"
                                       "       numbrook calculate -   (reads the text from standard input)\n";
    // Standard input beyond this is refused unread: no notebook is that long.
    static constexpr size_t maxInputBytes = 16 * 1024 * 1024;

    // Dates come out in `formatter`'s time zone; the grouping and decimals of the plain form never change.
    explicit CalculateIntent(ResultFormatter formatter = EvaluationDefaults::localFormatter(),
        NotebookEvaluator::EngineFactory makeEngine = &EvaluationDefaults::makeEngineLoadingMathWhenNeeded);

    // The answer of the whole text. Throws Failure, or the engine's own error when it cannot start.
    std::string evaluate(std::string_view text, const std::optional<CurrencyRates>& rates) const;
    // From the last line up: the plain form of the first value, or Failure with the first error met, or with
    // "There's nothing to calculate" when no line answers.
    std::string lastResultText(const NotebookOutput& output) const;
    // For a process that ends right after the answer: each evaluation's engine is left for the process's end to free.
    void leaveEngineToProcessExit();

    // `calculate TEXT`, or `calculate -` to read the text from `input`: the answer and a line break go to
    // `output`, a failure to `errors`; `-h` or `--help` prints the usage to `output`. Rates come from the caches in
    // `dataDirectory`, else the seeds. Answers the exit status: 0, 1 on failure, 2 for wrong arguments.
    int runCommand(const std::vector<std::string>& arguments, const QString& dataDirectory, std::istream& input,
        std::ostream& output, std::ostream& errors) const;

private:
    ResultFormatter m_formatter;
    NotebookEvaluator::EngineFactory m_makeEngine;
    bool m_leavesEngineToExit = false;
};
