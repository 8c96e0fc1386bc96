/*
 * Checks that texts made by StatusLine, NotebookTemplate and Notebook are looked up for
 * translation under their own class name. A translator that wraps what it is asked for in brackets
 * is installed, and each row compares a finished text with its bracketed form.
 */
#include <gtest/gtest.h>

#include "tests/screen/QtPrinters.h"

#include "screen/NotebookTemplate.h"
#include "screen/StatusLine.h"
#include "store/Notebook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTranslator>

#include <functional>

namespace {

// Answers every lookup with its context and text in brackets: a text shown without them never reached a translation,
// and one under another context (a base class's, for a class without its own) would miss the translation file's.
class BracketingTranslator : public QTranslator {
public:
    // The base class calls itself empty while no translation file is loaded, and Qt reports
    // installing an empty translator as failed.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // Values filled in after the lookup, such as the date, therefore end up inside the
        // brackets.
        return u'[' + QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText) + u']';
    }
};

QString statusText(const std::function<void(StatusLine::Facts&)>& set)
{
    // Starts from default facts, so a row sets only those that its message depends on.
    StatusLine::Facts facts;
    set(facts);
    return StatusLine::compose(facts).text;
}

QString lineCount(const char* text)
{
    const Notebook notebook(QString(), QString::fromUtf8(text), QDateTime::currentDateTimeUtc());
    return NotebookTemplate::fromNotebook(notebook).question;
}

struct Case {
    const char* name;
    // A function and not a finished string: the table is built before the translator is installed,
    // and a text made that early would lack the brackets.
    std::function<QString()> shown;
    const char* expected;
};

const Case cases[] = {
    {"a text kept as a constant", [] { return statusText([](auto& facts) { facts.engineFailed = true; }); },
        "[StatusLine|The math engine didn't start. Restart the app.]"},
    {"a sentence around a date",
        [] {
            return statusText([](auto& facts) {
                facts.usesCurrency = true;
                facts.ratesDate = QStringLiteral("Dec 2, 2026");
            });
        },
        "[StatusLine|Rates as of Dec 2, 2026]"},
    {"a count of one", [] { return lineCount("a = 1"); }, "[NotebookTemplate|1 line]"},
    {"a count of many", [] { return lineCount("a = 1\n\nb = 2\nc = 3"); }, "[NotebookTemplate|3 lines]"},
    {"a table made on first use", [] { return NotebookTemplate::builtIn(QStringLiteral("USD")).front().title; },
        "[NotebookTemplate|Monthly Budget]"},
    {"a notebook without a title", [] { return Notebook(QString(), QString(), QDateTime()).displayTitle(); },
        "[Notebook|Untitled]"},
};

} // namespace

TEST(TranslatedTextsTest, ReachTheInstalledTranslationUnderTheirClassName)
{
    int argc = 1;
    // QCoreApplication keeps using argc and argv, so they are declared before it and outlive it.
    char name[] = "TranslatedTextsTest";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // Declared after the application, so it is destroyed first and can still remove itself from
    // it.
    BracketingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown(), QString::fromUtf8(c.expected));
    }
}
