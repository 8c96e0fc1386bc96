/*
 * Builds the starting texts an empty notebook can take: a fixed list of ready-made ones, and one
 * made from a notebook the user saved. For the fixed list, the currency code picks a small record
 * of figures and words, and the lambdas in the builder weave these into lines of text. Titles,
 * questions, headings and whole-line remarks go through translation, while names and formulas stay
 * as written, since later lines refer to earlier ones by name. No state is kept, so a call builds
 * its list afresh.
 */
#include "screen/NotebookTemplate.h"

#include "store/Notebook.h"

namespace {

// What a currency changes in the built-in templates.
struct Localisation {
    // Scales amounts written for the plain case: 450 with a multiplier of 50 becomes 22500.
    int multiplier = 1;
    QString taxWord = QStringLiteral("vat");
    QString taxRate = QStringLiteral("20%");
    // The currency of the one foreign price, the hotel. It has to differ from the notebook's own,
    // so EUR itself takes USD.
    QString other = QStringLiteral("EUR");
};

Localisation localisationFor(const QString& currency)
{
    if (currency == QLatin1String("INR"))
        return {50, QStringLiteral("gst"), QStringLiteral("18%"), QStringLiteral("EUR")};
    if (currency == QLatin1String("JPY"))
        return {100, QStringLiteral("vat"), QStringLiteral("20%"), QStringLiteral("EUR")};
    if (currency == QLatin1String("USD"))
        return {1, QStringLiteral("sales tax"), QStringLiteral("8%"), QStringLiteral("EUR")};
    if (currency == QLatin1String("EUR"))
        return {1, QStringLiteral("vat"), QStringLiteral("20%"), QStringLiteral("USD")};
    // Codes not listed above, and lower-case spellings of those that are, end here with the member
    // defaults.
    return {};
}

} // namespace

QList<NotebookTemplate> NotebookTemplate::builtIn(const QString& currency)
{
    const Localisation local = localisationFor(currency);
    // An amount that scales with the currency, in plain digits, then the code.
    auto a = [&](int amount) { return QString::number(qint64(amount) * local.multiplier) + u' ' + currency; };
    auto lines = [](std::initializer_list<QString> list) { return QStringList(list).join(u'\n'); };
    // The quote uses this word twice, to name the tax line and to add that line up, so both have
    // to come from the same place.
    const QString& tax = local.taxWord;

    // Entries follow the order of the struct's fields. With INR the rent line reads "rent = 70000
    // INR", 1400 times 50; the hotel's 120 is not scaled, because it is in the second currency.
    return {
        {tr("Monthly Budget"), QStringLiteral("chart.pie.fill"), tr("What's left each month?"),
            lines({"income = " + a(4000), "", tr("# Spending"), "rent = " + a(1400), "groceries = " + a(450),
                "transport = " + a(150), "phone and internet = " + a(80), "eating out = " + a(200), "spending = total",
                "", tr("# What's left"), "left over = income - spending", "left over * 12 // in a year"})},
        {tr("Loan"), QStringLiteral("building.columns.fill"), tr("What will it cost me?"),
            lines({tr("// Change these three lines"), "amount = " + a(20000), "rate = 8%", "term = 5 years", "",
                tr("# Each month"), "monthly payment = loan amount at rate for term", "", tr("# Over the whole loan"),
                "loan interest on amount at rate for term", "loan total on amount at rate for term"})},
        {tr("Trip Cost"), QStringLiteral("airplane"), tr("How much per person?"),
            lines({"people = 4", "nights = 5", "", tr("# Costs"), "flights = " + a(250) + " * people",
                "hotel = 120 " + local.other + " * nights to " + currency, "food = " + a(40) + " * people * nights",
                "trip = total", "", tr("# Each"), "per person = trip / people", "days until 25 Dec"})},
        {tr("Split a Bill"), QStringLiteral("person.2.fill"), tr("Who owes what?"),
            lines({"people = 4", "", tr("# The bill"), "food = " + a(86), "drinks = " + a(34), "bill = total", "",
                tr("# With tip"), "with tip = bill + 10%", "with tip / people"})},
        {tr("Freelance Quote"), QStringLiteral("briefcase.fill"), tr("What should I charge?"),
            lines({"hourly = " + a(60), "", tr("# Work"), "design = 12 * hourly", "build = 30 * hourly",
                "meetings = 4 * hourly", "subtotal before tax = total", "", tr("# Quote"),
                tax + " = " + local.taxRate + " of subtotal before tax", "quote = subtotal before tax + " + tax})},
        {tr("Price and Profit"), QStringLiteral("tag.fill"), tr("What do I make on each?"),
            lines({"price = " + a(40), "", tr("# Cost of each one"), "materials = " + a(12), "packing = " + a(2),
                "card fee = 3% of price", "cost = total", "", tr("# Profit"), "profit = price - cost",
                "margin percent = profit / price * 100", "profit * 200 // selling 200 a month"})},
        {tr("Savings Goal"), QStringLiteral("banknote.fill"), tr("How much each month?"),
            lines({"goal = " + a(10000), "", tr("# Each month, to get there"), "save goal in 3 years",
                "save goal in 3 years at 5%", "", tr("# Or start from what you can save"), "each month = " + a(200),
                "save each month monthly at 5% for 10 years"})},
        {tr("Meeting Times"), QStringLiteral("clock.fill"), tr("What time is it for them?"),
            lines({"meeting = 3pm UTC", "", "meeting in New York", "meeting in London", "meeting in Mumbai",
                "meeting in Tokyo", "", tr("// Now"), "time in Sydney"})},
    };
}

NotebookTemplate NotebookTemplate::fromNotebook(const Notebook& notebook)
{
    // Counts what the user would call lines: those holding only spaces or tabs are left out here
    // but stay in the template's text.
    qsizetype lines = 0;
    for (const QString& line : notebook.text().split(u'\n')) {
        if (!Notebook::trimSpacesAndTabs(line).isEmpty())
            ++lines;
    }
    // One line has a string of its own; the other counts, zero among them, go through %n.
    return {notebook.displayTitle(), QStringLiteral("doc.text.fill"),
        lines == 1 ? tr("1 line") : tr("%n lines", nullptr, int(lines)), notebook.text()};
}
