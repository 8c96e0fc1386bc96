#include "shell/PaletteSearch.h"

#include <gtest/gtest.h>

#include "tests/screen/QtPrinters.h"

namespace {

struct ScoreCase {
    const char* query;
    const char* title;
    std::optional<int> expected;
};

void PrintTo(const ScoreCase& c, std::ostream* out)
{
    *out << '"' << c.query << "\" in \"" << c.title << '"';
}

class PaletteScore : public testing::TestWithParam<ScoreCase> { };

TEST_P(PaletteScore, WeighsWordStartsRunsAndLength)
{
    const ScoreCase& c = GetParam();
    EXPECT_EQ(PaletteSearch::score(QString::fromUtf8(c.query), QString::fromUtf8(c.title)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteScore,
    testing::Values(ScoreCase {"nn", "New Notebook", 5}, ScoreCase {"exp", "Export as PDF…", 8},
        ScoreCase {"new note", "New Notebook", 20}, ScoreCase {"COPY md", "Copy Notebook as Markdown", 14},
        ScoreCase {"pi", "Print…", 4}, ScoreCase {"ip", "Print…", std::nullopt},
        ScoreCase {"xyz", "Print…", std::nullopt},
        // Greedy: the first "n" is taken although the word "No" would have scored more.
        ScoreCase {"no", "Print No", 1 + 1},
        // Only a plain space starts a word.
        ScoreCase {"b", "a-b", 1}, ScoreCase {"b", "a\tb", 1}, ScoreCase {"b", "a b", 3},
        // The same hits in a title of 25 characters score 2 less than in one of 5.
        ScoreCase {"ab", "abcde", 2 + 1 + 3}, ScoreCase {"ab", "abcdefghijklmnopqrstuvwxy", 2 + 1 + 3 - 2},
        ScoreCase {"x", "x234567890", 3 - 1}, ScoreCase {"x", "x23456789", 3},
        // A long title can leave a negative score.
        ScoreCase {"z", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaz", 1 - 5},
        // Characters as the user sees them: composed and decomposed letters are equal, an emoji with its skin
        // tone is one character, and upper and lower case are the same everywhere.
        ScoreCase {"cafe\u0301", "Café", 2 + 1 + 3 + 3 + 3}, ScoreCase {"é", "Cafe\u0301", 1},
        ScoreCase {"n", "👍🏽 Notes", 3}, ScoreCase {"İ", "i̇stanbul", 3},
        // Plain ASCII titles take a quicker road to the same scores.
        ScoreCase {"NN", "New Notebook.", 5}, ScoreCase {"NN", "New Notebook…", 5},
        ScoreCase {"ab c", "xAB Cab", 1 + 3 + 3 + 0}, ScoreCase {"ab c", "xAB Cab…", 1 + 3 + 3 + 0}));

QList<PaletteCommand> commandsTitled(const QStringList& titles)
{
    QList<PaletteCommand> commands;
    for (const QString& title : titles)
        commands.append({title, title, std::nullopt, QString(), std::nullopt, {}});
    return commands;
}

TEST(PaletteFilter, AQueryOfSpacesAndTabsListsEverythingInOrder)
{
    const auto commands = commandsTitled({"New Notebook", "Import…", "Print…"});
    for (const QString query : {"", "   ", " \t "})
        EXPECT_EQ(PaletteSearch::filter(commands, query), (QList<qsizetype> {0, 1, 2}));
}

TEST(PaletteFilter, RanksBestFirstAndKeepsTheGivenOrderOnTies)
{
    const auto commands = commandsTitled({"Print…", "Export as PDF…", "Import…", "Export as CSV…", "Rename"});
    // "ex" scores 6 - 1 in both export titles; "Rename" has no x after its e, "Import…" no e before an x.
    EXPECT_EQ(PaletteSearch::filter(commands, "ex"), (QList<qsizetype> {1, 3}));
    // "p" starts "Print…" (3), sits inside "Import…" and the export titles (1, less their length).
    EXPECT_EQ(PaletteSearch::filter(commands, " p "), (QList<qsizetype> {0, 2, 1, 3}));
    EXPECT_TRUE(PaletteSearch::filter(commands, "qq").isEmpty());
}

} // namespace
