#include "screen/InlineCompletion.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(InlineCompletion, SuggestsNamesThenPhrases)
{
    struct Case {
        const char16_t* line;
        std::vector<const char16_t*> names;
        std::optional<std::u16string> expected;
    };
    const std::vector<const char16_t*> household = {u"rent", u"utilities"};
    const Case cases[] = {
        {u"  ut", household, u"ilities"},
        {u"rent + ut", household, u"ilities"},
        {u"rent", household, std::nullopt}, // the whole name: nothing from it, and no phrase either
        {u"r", household, std::nullopt},
        {u"ren", {u"rental", u"rent"}, u"t"},
        {u"ren", {u"rentb", u"renta"}, u"ta"},
        {u"ab", {u"ab\U00010400", u"ab\uFF41"}, u"\uFF41"}, // code-point order, not UTF-16 order
        {u"monthly re", {u"monthly rent"}, u"nt"},
        {u"MONTHLY R", {u"Monthly Rent"}, u"ent"},
        {u"5 * _ta", {u"_tax"}, u"x"},
        {u"x2ut", household, std::nullopt}, // "ut" is glued to a word
        {u"a 2r", {u"2rent"}, std::nullopt},
        {u"\u65E5\u672C", {u"\u65E5\u672C\u5186"}, u"\u5186"},
        {u"cafe", {u"cafe\u0301s"}, std::nullopt}, // "e" does not begin "e" with an accent
        {u"tot", {u"tot"}, std::nullopt},
        {u"lo", {}, std::nullopt},
        {u"loa", {}, u"n 500000 at 8% for 5 years"},
        {u"LOA", {}, u"n 500000 at 8% for 5 years"},
        {u"loan i", {}, u"nterest on 500000 at 8% for 5 years"},
        {u"days until 2", {}, u"5 Dec"},
        {u"days until 25 D", {}, std::nullopt},
        {u"tot", {}, u"al"},
        {u"  ave", {}, u"rage"},
        {u"total", {}, std::nullopt},
        {u"x = tot", {}, std::nullopt},
        {u"x = ut // ", household, std::nullopt},
        {u"tot//", {}, std::nullopt},
        {u" \t# re", household, std::nullopt},
        {u"", household, std::nullopt},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const char16_t* name : c.names)
            names.append(QString::fromUtf16(name));
        QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE("\"" + line.toStdString() + "\" with " + names.join(", ").toStdString());
        std::optional<QString> suggestion = InlineCompletion::suggestion(line, names);
        std::optional<std::u16string> got;
        if (suggestion)
            got = suggestion->toStdU16String();
        EXPECT_EQ(got, c.expected);
    }
}

// Of a long line only its end can be completed, so only its end is looked at: a line of 400,000 characters answers
// as quickly as a short one, and the same.
TEST(InlineCompletion, LooksOnlyAtTheEndOfALongLine)
{
    QString sums;
    while (sums.size() < 400000)
        sums += QStringLiteral("1+");
    const QStringList household = {QStringLiteral("rent"), QStringLiteral("monthly rent")};
    struct Case {
        QString line;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {sums + QStringLiteral("ren"), QStringLiteral("t")},
        {sums + QStringLiteral("monthly re"), QStringLiteral("nt")},
        {sums + QStringLiteral("2ren"), std::nullopt},
        {sums + QStringLiteral("tot"), std::nullopt}, // phrases complete whole lines only
        {sums.sliced(0, 40) + QStringLiteral(" ren"), QStringLiteral("t")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.right(12).toStdString());
        EXPECT_EQ(InlineCompletion::suggestion(c.line, household), c.expected);
    }
}
