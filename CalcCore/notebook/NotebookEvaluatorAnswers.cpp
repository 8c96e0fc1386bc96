// One line's answer: the errors it shows before the engine sees it, its previous-line words, and which failures
// stay quiet.
#include "CalcCore/notebook/NotebookEvaluator.h"

#include "CalcCore/notebook/AssignedName.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>

namespace {

const icu::RegexPattern& previousPattern()
{
    static const auto pattern = RegexUtil::compile(uR"((?<![\w.])(prev|ans)\b(?!\s*\())", UREGEX_CASE_INSENSITIVE);
    return *pattern;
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

} // namespace

LineResult NotebookEvaluator::evaluateLine(size_t line, const Definers& definers,
    const std::optional<std::vector<std::string>>& chain, std::span<const LineLists::Item> dependencies,
    const Implicit& implicit, bool keep)
{
    LineState& state = m_states[line];
    state.waiting = Waiting::no;
    const std::string* name = assignedName(parsedOf(line));
    const bool isDefiner = definedName(line, definers) != nullptr;
    // Only the line itself leaves a value under its symbol: a name that an edit left stale has gone at the start of
    // the pass. Each call into the engine costs about as much as a plain line.
    if (state.held) {
        if (isDefiner)
            m_engine->remove(*name);
        m_engine->remove(lineSymbol(line));
        state.held = false;
    }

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
    const std::span<const size_t> block = implicit.block();
    for (size_t read : dependencies)
        holdValue(read);
    for (size_t member : block)
        holdValue(member);
    // The first line read that has an error, whether by name, as the previous line or in the total block.
    auto hasError = [&](size_t read) { return resultOf(read).as<LineResult::Error>() != nullptr; };
    std::optional<size_t> failed;
    if (auto named = std::find_if(dependencies.begin(), dependencies.end(), hasError); named != dependencies.end())
        failed = size_t(*named);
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
    EngineResult answer = assignTimed(isDefiner ? *name : lineSymbol(line), expression, keep);
    if (auto* value = answer.as<EngineValue>()) {
        state.held = keep || m_engine->keepsUnread();
        return *value;
    }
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
