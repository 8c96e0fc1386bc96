/*
 * Picks the one message the status bar shows from the facts at hand, and words the hint beside it.
 * The first condition that holds wins, so a failed engine hides a save error, and either hides a
 * running calculation, a notice or the date of the rates.
 */
#include "screen/StatusLine.h"

StatusLine StatusLine::compose(const Facts& facts)
{
    if (facts.engineFailed)
        return {Kind::EngineFailed, tr(qUtf8Printable(engineFailedText)), Mark::Warning, Mark::None, {}};
    if (facts.saveError)
        return {Kind::SaveFailed, tr(qUtf8Printable(saveFailedText)), Mark::Warning, Mark::None, *facts.saveError};
    if (facts.isCalculating)
        return {Kind::Calculating, tr(qUtf8Printable(calculatingText)), Mark::Busy, Mark::None, {}};
    if (facts.noticeText) {
        // While a refresh runs the mark is busy, whatever noticeOK says.
        const Mark mark = facts.isRefreshing ? Mark::Busy : facts.noticeOK ? Mark::Done : Mark::Offline;
        return {Kind::Notice, *facts.noticeText, mark, Mark::None, {}};
    }
    if (facts.usesCurrency && facts.ratesDate) {
        StatusLine line {
            Kind::RatesDate, tr(qUtf8Printable(ratesDateText)).arg(*facts.ratesDate), Mark::None, Mark::None, {}};
        // An earlier error is held back while a refresh runs.
        if (facts.isRefreshing) {
            line.trailing = Mark::Busy;
        } else if (facts.lastError) {
            line.trailing = Mark::Offline;
            line.toolTip = *facts.lastError;
        }
        return line;
    }
    return {};
}

QString StatusLine::hint(bool hasSuggestion)
{
    return hasSuggestion ? tr("Tab to complete") : tr("Click a result to copy it");
}
