/*
 * Pins the wording, order and symbols of the built-in notebook templates, the template made from a
 * saved notebook, and the tints. The currency test walks a table of codes, builds the templates
 * for each and picks single lines out by title and line number through lineOf. Because lines are
 * found by number, a line added to or taken from a template moves what these checks read. Each
 * test builds its own templates and shares only constant data, so their order does not matter.
 */
#include "screen/NotebookTemplate.h"

#include <gtest/gtest.h>

#include "tests/screen/QtPrinters.h"

#include "screen/TemplateTint.h"
#include "store/Notebook.h"

#include <set>

namespace {

QString lineOf(const QList<NotebookTemplate>& templates, const QString& title, int line)
{
    for (const NotebookTemplate& notebookTemplate : templates) {
        if (notebookTemplate.title == title)
            return notebookTemplate.text.split(u'\n').value(line);
    }
    // Names the missing title in the failed comparison, which an empty string would not tell apart
    // from an empty line.
    return QStringLiteral("<no template %1>").arg(title);
}

struct CurrencyCase {
    const char* currency;
    // Income, amount and packing scale together by one factor per currency: 4000, 20000 and 2
    // become 200000, 1000000 and 100 in INR, fifty times as much, and a hundred times as much in
    // JPY. The codes without figures of their own keep 4000, 20000 and 2.
    const char* income;
    const char* amount;
    const char* packing;
    // The price is in EUR except when the notebook's own currency is EUR, where it is in USD, so
    // the line has two different currencies to convert between in every case. The 120 does not
    // scale.
    const char* hotel;
    const char* tax;
    // Adds the name that the tax line assigns, so the two must change together: "gst = 18% ..."
    // needs "... + gst".
    const char* quote;
};

// Per currency: the Monthly Budget's income, the Loan's amount, the packing of Price and Profit, the Trip Cost's
// hotel and the Freelance Quote's two tax lines.
const CurrencyCase currencyCases[] = {
    {"USD", "income = 4000 USD", "amount = 20000 USD", "packing = 2 USD", "hotel = 120 EUR * nights to USD",
        "sales tax = 8% of subtotal before tax", "quote = subtotal before tax + sales tax"},
    {"INR", "income = 200000 INR", "amount = 1000000 INR", "packing = 100 INR", "hotel = 120 EUR * nights to INR",
        "gst = 18% of subtotal before tax", "quote = subtotal before tax + gst"},
    {"JPY", "income = 400000 JPY", "amount = 2000000 JPY", "packing = 200 JPY", "hotel = 120 EUR * nights to JPY",
        "vat = 20% of subtotal before tax", "quote = subtotal before tax + vat"},
    {"EUR", "income = 4000 EUR", "amount = 20000 EUR", "packing = 2 EUR", "hotel = 120 USD * nights to EUR",
        "vat = 20% of subtotal before tax", "quote = subtotal before tax + vat"},
    {"GBP", "income = 4000 GBP", "amount = 20000 GBP", "packing = 2 GBP", "hotel = 120 EUR * nights to GBP",
        "vat = 20% of subtotal before tax", "quote = subtotal before tax + vat"},
    // Compared exactly: a code in another case is a code we have no figures for.
    {"inr", "income = 4000 inr", "amount = 20000 inr", "packing = 2 inr", "hotel = 120 EUR * nights to inr",
        "vat = 20% of subtotal before tax", "quote = subtotal before tax + vat"},
    {"XAU", "income = 4000 XAU", "amount = 20000 XAU", "packing = 2 XAU", "hotel = 120 EUR * nights to XAU",
        "vat = 20% of subtotal before tax", "quote = subtotal before tax + vat"},
};

} // namespace

TEST(NotebookTemplate, BuiltInsFollowTheCurrency)
{
    for (const CurrencyCase& c : currencyCases) {
        SCOPED_TRACE(c.currency);
        const QList<NotebookTemplate> templates = NotebookTemplate::builtIn(QString::fromLatin1(c.currency));
        EXPECT_EQ(lineOf(templates, "Monthly Budget", 0), QString::fromLatin1(c.income));
        EXPECT_EQ(lineOf(templates, "Loan", 1), QString::fromLatin1(c.amount));
        EXPECT_EQ(lineOf(templates, "Price and Profit", 4), QString::fromLatin1(c.packing));
        EXPECT_EQ(lineOf(templates, "Trip Cost", 5), QString::fromLatin1(c.hotel));
        EXPECT_EQ(lineOf(templates, "Freelance Quote", 9), QString::fromLatin1(c.tax));
        EXPECT_EQ(lineOf(templates, "Freelance Quote", 10), QString::fromLatin1(c.quote));
        // Unmarked numbers never scale.
        EXPECT_EQ(lineOf(templates, "Price and Profit", 5), "card fee = 3% of price");
        EXPECT_EQ(lineOf(templates, "Trip Cost", 0), "people = 4");
    }
}

TEST(NotebookTemplate, BuiltInsComeInOrderWithTheirSymbols)
{
    const QList<NotebookTemplate> templates = NotebookTemplate::builtIn("USD");
    QStringList titles;
    QStringList symbols;
    for (const NotebookTemplate& notebookTemplate : templates) {
        titles.append(notebookTemplate.title);
        symbols.append(notebookTemplate.symbol);
        // A closing line feed would give the text an empty last line.
        EXPECT_FALSE(notebookTemplate.text.endsWith(u'\n')) << notebookTemplate.title.toStdString();
    }
    // The indexes used below, 0 for Monthly Budget and 7 for Meeting Times, hold only while this
    // order does.
    EXPECT_EQ(titles,
        QStringList({"Monthly Budget", "Loan", "Trip Cost", "Split a Bill", "Freelance Quote", "Price and Profit",
            "Savings Goal", "Meeting Times"}));
    EXPECT_EQ(symbols,
        QStringList({"chart.pie.fill", "building.columns.fill", "airplane", "person.2.fill", "briefcase.fill",
            "tag.fill", "banknote.fill", "clock.fill"}));
    EXPECT_EQ(templates[0].question, "What's left each month?");
    // One template is compared whole, headings, blank lines and the comment included, which
    // catches changes in lines that the currency table does not look at.
    EXPECT_EQ(templates[0].text,
        "income = 4000 USD\n\n# Spending\nrent = 1400 USD\ngroceries = 450 USD\ntransport = 150 USD\n"
        "phone and internet = 80 USD\neating out = 200 USD\nspending = total\n\n# What's left\n"
        "left over = income - spending\nleft over * 12 // in a year");
    // The same for every currency.
    EXPECT_EQ(templates[7].text, NotebookTemplate::builtIn("JPY")[7].text);
}

// The question counts the lines that hold more than white space. The second text splits into five
// pieces of which only 1200 counts, which also covers the singular "1 line"; the third has four
// with one empty, hence 3. Titles are trimmed, and one with nothing left becomes Untitled.
TEST(NotebookTemplate, SavedNotebooksCountTheirLines)
{
    struct Case {
        const char* title;
        const char* text;
        const char* shownTitle;
        const char* question;
    };
    const Case cases[] = {
        {"Budget", "", "Budget", "0 lines"},
        {"  ", "\n \n1200\n\t\n", "Untitled", "1 line"},
        {" Rent ", "a = 1\n\nb = 2\n  c", "Rent", "3 lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Notebook notebook(QString::fromLatin1(c.title), QString::fromLatin1(c.text), QDateTime::currentDateTimeUtc());
        const NotebookTemplate made = NotebookTemplate::fromNotebook(notebook);
        EXPECT_EQ(made.title, QString::fromLatin1(c.shownTitle));
        EXPECT_EQ(made.question, QString::fromLatin1(c.question));
        EXPECT_EQ(made.symbol, "doc.text.fill");
        // Counting skips blank lines but must not remove them: the text is taken over exactly as
        // the notebook has it.
        EXPECT_EQ(made.text, QString::fromLatin1(c.text));
    }
}

TEST(TemplateTint, EightDistinctTints)
{
    std::set<QRgb> tops;
    for (const TemplateTint& tint : TemplateTint::palette()) {
        // The set folds equal colours into one, so eight entries mean eight different tops. rgb()
        // leaves the alpha out, so tops differing in alpha alone would count as one; opacity is
        // checked separately.
        tops.insert(tint.top.rgb());
        EXPECT_EQ(tint.top.alpha(), 255);
    }
    EXPECT_EQ(tops.size(), 8u);
    EXPECT_EQ(TemplateTint::palette()[1].bottom, QColor(75, 33, 69));
    EXPECT_EQ(TemplateTint::saved().top, QColor(217, 195, 180));
}
