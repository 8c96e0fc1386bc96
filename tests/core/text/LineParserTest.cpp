#include "CalcCore/text/LineParser.h"

#include <random>

#include <gtest/gtest.h>

namespace {

using Assignment = ParsedLine::Assignment;
using Expression = ParsedLine::Expression;
using Heading = ParsedLine::Heading;

struct ParseCase {
    const char* line;
    ParsedLine expected;
};

void expectParses(const std::vector<ParseCase>& cases, const SpacedNames& names = {})
{
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(LineParser::parse(line, names), expected);
    }
}

} // namespace

TEST(LineParser, ClassifiesLines)
{
    expectParses({
        {"rent = 25000", Assignment {"rent", "25000"}},
        {"Rent=25000", Assignment {"Rent", "25000"}},
        {"Monthly  Rent = 1200", Assignment {"monthly_rent", "1200"}},
        {"x =", Assignment {"x", ""}},
        {"a = b = 3", Assignment {"a", "b = 3"}},
        {"\xC2\xA0total_2 = 7 // note", Assignment {"total_2", "7"}}, // led by a no-break space
        {"x == 5", Expression {"x == 5"}},
        {"2 = 3", Expression {"2 = 3"}},
        {"Groceries: 4500", Expression {"4500"}},
        {"Groceries:4500", Expression {"Groceries:4500"}}, // a label needs space after its colon
        {"## Costs // yearly", Heading {"Costs"}},
        {"#", Heading {""}},
        {"# rent = 5", Heading {"rent = 5"}},
        {"// note", ParsedLine::Comment {}},
        {" \t// x = 1", ParsedLine::Comment {}},
        {"", ParsedLine::Blank {}},
        {" \t ", ParsedLine::Blank {}},
    });
}

TEST(LineParser, RewritesKnownMultiWordNames)
{
    SpacedNames names({"monthly rent = 1200"});
    expectParses(
        {
            {"Monthly Rent * 12", Expression {"monthly_rent * 12"}},
            {"yearly = monthly   RENT * 12", Assignment {"yearly", "monthly_rent * 12"}},
            {"monthly rental * 12", Expression {"monthly rental * 12"}},
            {"xmonthly rent", Expression {"xmonthly rent"}},
            {"x.monthly rent", Expression {"x.monthly rent"}},
        },
        names);
}

// Rows whose answer depends on the plain-word rewriting.
TEST(LineParser, RewritesPlainWords)
{
    expectParses({
        {"10:30 am", Expression {"clock(10, 30, \"\")"}},
        {"20% of rent // estimate", Expression {"(20 / 100) * rent"}},
    });
}

TEST(LineParser, ParsesALineWithItsOwnNames)
{
    EXPECT_EQ(LineParser::parse("Net Pay = net pay + 1"), (ParsedLine(Assignment {"net_pay", "net_pay + 1"})));
}

TEST(SpacedNames, KeepsTheFirstSpelling)
{
    SpacedNames names({"monthly rent = 1200", "x", "Monthly  Rent = 1300", "tax due= 2"});
    std::map<std::string, std::string> expected {{"monthly_rent", "monthly rent"}, {"tax_due", "tax due"}};
    EXPECT_EQ(names.display(), expected);
}

TEST(SpacedNames, IgnoresCommentsHeadingsAndSingleWords)
{
    SpacedNames names({"5 // net pay = 3", "# net pay = 4", "pay = 5", "net pay == 5"});
    EXPECT_TRUE(names.display().empty());
    EXPECT_FALSE(names.hasPattern());
    EXPECT_EQ(names.apply("net pay"), "net pay");
    EXPECT_EQ(names, SpacedNames());
}

TEST(SpacedNames, OrdersLongerNamesFirst)
{
    struct Case {
        std::vector<std::string> lines;
        const char* alternatives;
    };
    const std::vector<Case> cases {
        // Equal length: the later one in code-point order first.
        {{"net pay = 1", "tax due = 2"}, R"(tax\s+due|net\s+pay)"},
        {{"net pay = 1", "net pay rise = 2"}, R"(net\s+pay\s+rise|net\s+pay)"},
        // Length in user-perceived characters: "é xy" (e and a combining accent) is shorter than "zz xy".
        {{"e\xCC\x81 xy = 1", "zz xy = 2"}, "zz\\s+xy|e\xCC\x81\\s+xy"},
        // Ties compare canonical forms: "éa b" sorts after "fa b" only once composed.
        {{"fa b = 1",
             "e\xCC\x81"
             "a b = 2"},
            "e\xCC\x81"
            "a\\s+b|fa\\s+b"},
    };
    for (const auto& [lines, alternatives] : cases) {
        SCOPED_TRACE(alternatives);
        SpacedNames names(lines);
        EXPECT_EQ(names.patternText(), std::string(R"((?<!\w|\.)(?:)") + alternatives + R"()(?!\w))");
    }
}

TEST(SpacedNames, ReplacesEveryNameByItsKey)
{
    SpacedNames names({"net pay = 1", "net pay rise = 2", "Tax Due = 3"});
    EXPECT_EQ(names.apply("net pay rise - Net\t Pay + tax due/net pay"), "net_pay_rise - net_pay + tax_due/net_pay");
    EXPECT_EQ(names.apply("net payroll"), "net payroll");
}

TEST(LineParser, SurvivesAnyInput)
{
    // A label-like line with no space after its colon makes the label pattern backtrack for a long time; the
    // time limit ends that and the line is read as written.
    std::string longLine(100000, 'a');
    longLine += ":b";
    EXPECT_EQ(LineParser::parse(longLine), ParsedLine(Expression {longLine}));

    std::string names;
    for (int i = 0; i < 20000; ++i)
        names += "ab ";
    EXPECT_NO_THROW(SpacedNames({names + "= 1", names + "ab"}).apply(names));

    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& byte : bytes)
            byte = char(random() % 256);
        SCOPED_TRACE(round);
        EXPECT_NO_THROW(LineParser::parse(bytes, SpacedNames({bytes, "net pay = 1"})));
    }
}
