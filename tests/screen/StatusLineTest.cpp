/*
 * Checks which one message the status line shows when several facts hold at once, and which marks
 * and tooltip go with it. cases() pairs sets of facts with the line expected, and the single test
 * composes each set and compares the fields. Together the cases fix the order: engine failure,
 * failed save, long evaluation, notice, and last the date of the rates. When none of these
 * applies, the result equals a default StatusLine.
 */
#include "screen/StatusLine.h"

#include <gtest/gtest.h>

#include "tests/screen/QtPrinters.h"

using Kind = StatusLine::Kind;
using Mark = StatusLine::Mark;

namespace {

struct Case {
    const char* name;
    StatusLine::Facts facts;
    // Written in braces below in the order kind, text, leading mark, trailing mark, tooltip.
    StatusLine expected;
};

// The least that makes the date of the rates appear. Most cases start from it, so that a message
// of higher rank has something to win against.
StatusLine::Facts withCurrencyRates()
{
    StatusLine::Facts facts;
    facts.usesCurrency = true;
    facts.ratesDate = QStringLiteral("Dec 2, 2026");
    return facts;
}

std::vector<Case> cases()
{
    std::vector<Case> table;
    // Takes both by value, so a set of facts stays usable after the call and can be copied for the
    // next case.
    auto add = [&](const char* name, StatusLine::Facts facts, StatusLine expected) {
        table.push_back({name, std::move(facts), std::move(expected)});
    };

    add("nothing to say", {}, {});

    // The save error is lost altogether here: it does not even reach the tooltip, which stays
    // empty.
    StatusLine::Facts failed = withCurrencyRates();
    failed.engineFailed = true;
    failed.saveError = QStringLiteral("disk full");
    failed.noticeText = QStringLiteral("Updating currency rates…");
    add("the engine's failure hides everything else", failed,
        {Kind::EngineFailed, StatusLine::engineFailedText, Mark::Warning, Mark::None, {}});

    StatusLine::Facts unsaved = withCurrencyRates();
    unsaved.saveError = QStringLiteral("database is locked");
    unsaved.noticeText = QStringLiteral("Updating currency rates…");
    // The text is fixed, and the particular error goes to the tooltip.
    add("a failed save comes before the rates", unsaved,
        {Kind::SaveFailed, StatusLine::saveFailedText, Mark::Warning, Mark::None, "database is locked"});

    StatusLine::Facts calculating = withCurrencyRates();
    calculating.isCalculating = true;
    calculating.noticeText = QStringLiteral("Updating currency rates…");
    add("a long evaluation comes before the rates", calculating,
        {Kind::Calculating, StatusLine::calculatingText, Mark::Busy, Mark::None, {}});
    StatusLine::Facts calculatingUnsaved = calculating;
    calculatingUnsaved.saveError = QStringLiteral("disk full");
    add("a failed save comes before a long evaluation", calculatingUnsaved,
        {Kind::SaveFailed, StatusLine::saveFailedText, Mark::Warning, Mark::None, "disk full"});

    StatusLine::Facts updating = withCurrencyRates();
    updating.noticeText = QStringLiteral("Updating currency rates…");
    // Turns the leading mark to Busy; the next case, without it, expects Done.
    updating.isRefreshing = true;
    add("a notice while refreshing spins", updating,
        {Kind::Notice, "Updating currency rates…", Mark::Busy, Mark::None, {}});

    // Leaves noticeOK at its default, which has to mean success for the Done mark. The case after
    // it differs by noticeOK = false and another text, and gets Offline.
    StatusLine::Facts updated;
    updated.noticeText = QStringLiteral("Currency rates updated: rates as of Dec 2, 2026.");
    add("a notice shows without a currency in the notebook", updated,
        {Kind::Notice, "Currency rates updated: rates as of Dec 2, 2026.", Mark::Done, Mark::None, {}});

    StatusLine::Facts refused = updated;
    refused.noticeText = QStringLiteral("Couldn't update rates. Using rates as of Dec 1, 2026.");
    refused.noticeOK = false;
    add("a failure notice is offline", refused,
        {Kind::Notice, "Couldn't update rates. Using rates as of Dec 1, 2026.", Mark::Offline, Mark::None, {}});

    add("a currency notebook is dated", withCurrencyRates(),
        {Kind::RatesDate, "Rates as of Dec 2, 2026", Mark::None, Mark::None, {}});

    // The date carries its mark on the trailing side, unlike a notice. Refreshing outranks the
    // earlier error, so the mark is Busy and the tooltip stays empty until the refresh is over.
    StatusLine::Facts refreshing = withCurrencyRates();
    refreshing.isRefreshing = true;
    refreshing.lastError = QStringLiteral("Couldn't update rates.");
    add("the date spins while refreshing, even after an error", refreshing,
        {Kind::RatesDate, "Rates as of Dec 2, 2026", Mark::None, Mark::Busy, {}});

    // The error becomes the tooltip exactly as it stands, with the angle brackets neither escaped
    // nor removed.
    StatusLine::Facts stale = withCurrencyRates();
    stale.lastError = QStringLiteral("Couldn't update rates. Using rates as of <b>Dec 1</b>.");
    add("the date is offline after an error, which is its tooltip", stale,
        {Kind::RatesDate, "Rates as of Dec 2, 2026", Mark::None, Mark::Offline,
            "Couldn't update rates. Using rates as of <b>Dec 1</b>."});

    // This case and the next take away one of the two facts each, showing that the date needs
    // both.
    StatusLine::Facts noCurrency = withCurrencyRates();
    noCurrency.usesCurrency = false;
    add("no currency in the notebook, no date", noCurrency, {});

    StatusLine::Facts noRates = withCurrencyRates();
    noRates.ratesDate.reset();
    add("no rates, no date", noRates, {});
    return table;
}

} // namespace

TEST(StatusLine, FirstRuleThatAppliesWins)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const StatusLine line = StatusLine::compose(c.facts);
        // Fields are compared one at a time, so a failure names the field that is wrong; the enums
        // are cast to int to be printed as numbers.
        EXPECT_EQ(int(line.kind), int(c.expected.kind));
        EXPECT_EQ(line.text, c.expected.text);
        EXPECT_EQ(int(line.leading), int(c.expected.leading));
        EXPECT_EQ(int(line.trailing), int(c.expected.trailing));
        EXPECT_EQ(line.toolTip, c.expected.toolTip);
    }
}
