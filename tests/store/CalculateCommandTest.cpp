#include "store/CalculateIntent.h"

#include "CalcCore/rates/CurrencyRates.h"
#include "tests/core/EngineResults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

// The built `numbrook calculate` as the user runs it: its own process, with a home of its own so that the rate
// caches are the test's.

namespace {

struct Finished {
    int status = -1;
    std::string output;
    std::string errors;
};

class CalculateCommandTest : public ::testing::Test {
protected:
    QTemporaryDir home;

    QString dataFolder() const { return QDir(home.path()).filePath("data/Numbrook"); }

    Finished run(const QStringList& arguments, const QByteArray& input = {},
        const std::vector<std::pair<QString, QString>>& environment = {})
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("HOME", home.path());
        variables.insert("XDG_DATA_HOME", QDir(home.path()).filePath("data"));
        // Without a display, any attempt to open a window fails the run.
        variables.remove("DISPLAY");
        variables.remove("WAYLAND_DISPLAY");
        variables.insert("QT_QPA_PLATFORM", "xcb");
        for (const auto& [name, value] : environment)
            variables.insert(name, value);

        QProcess process;
        process.setProcessEnvironment(variables);
        process.start(NUMBROOK_BINARY, QStringList {"calculate"} + arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
    }

    void writeCache(const QString& fileName, const CurrencyRates& rates)
    {
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        QFile file(QDir(dataFolder()).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rates.toCacheJson()));
    }
};

} // namespace

TEST_F(CalculateCommandTest, PrintsTheAnswerOrTheFailure)
{
    struct Case {
        QStringList arguments;
        QByteArray input;
        int status;
        std::string output;
        std::string errors;
    };
    const std::vector<Case> cases {
        {{"20% of 5000"}, {}, 0, "1000\n", ""},
        {{"-"}, "monthly rent = 1200\nMonthly Rent * 12\n\n", 0, "14400\n", ""},
        {{"2\nx = y"}, {}, 1, "", "Unknown name 'y'\n"},
        {{"# Nothing here"}, {}, 1, "", "There's nothing to calculate\n"},
    };
    for (const auto& [arguments, input, status, output, errors] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        Finished result = run(arguments, input);
        EXPECT_EQ(result.status, status);
        EXPECT_EQ(result.output, output);
        EXPECT_EQ(result.errors, errors);
    }
}

TEST_F(CalculateCommandTest, PrintsTheUsageWhenAskedAndOnWrongArguments)
{
    const std::string usage = "Usage: numbrook calculate TEXT\n"
                              "       numbrook calculate -   (reads the text from standard input)\n";
    const std::vector<std::tuple<QStringList, int, std::string, std::string>> cases {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{}, 2, "", usage},
        {{"1", "2"}, 2, "", usage},
    };
    for (const auto& [arguments, status, output, errors] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        Finished result = run(arguments);
        EXPECT_EQ(result.status, status);
        EXPECT_EQ(result.output, output);
        EXPECT_EQ(result.errors, errors);
    }
}

TEST_F(CalculateCommandTest, ReadsStandardInputWholeUpToItsCap)
{
    // A message holds the text it quotes, past a NUL byte too.
    Finished quoted = run({"-"}, QByteArray("x = foo\0bar baz", 15));
    EXPECT_EQ(quoted.status, 1);
    EXPECT_EQ(quoted.errors, std::string("Can't read '\0bar baz'\n", 22));

    QByteArray tooLong(qsizetype(CalculateIntent::maxInputBytes) + 1, '1');
    Finished refused = run({"-"}, tooLong);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.errors, "The text on standard input is larger than 16 MiB\n");
}

TEST_F(CalculateCommandTest, ConvertsCurrenciesFromTheSeedsOnAFreshMachine)
{
    Finished result = run({"100 USD to INR"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(result.output.ends_with(" INR\n")) << result.output;
    EXPECT_NE(result.output, "9000.00 INR\n");
}

TEST_F(CalculateCommandTest, PrefersCachedRatesToTheSeeds)
{
    CurrencyRates main;
    main.date = "2024-05-01";
    main.perUSD = {{"USD", Decimal::fromInteger(1)}, {"INR", Decimal::fromInteger(90)}};
    main.fetchedAt = instantFromSecondsSince1970(1714521600);
    writeCache("rates.json", main);
    CurrencyRates wider = main;
    wider.perUSD = {{"INR", Decimal::fromInteger(1)}, {"KES", Decimal::fromInteger(130)}};
    writeCache("rates-wider.json", wider);

    for (const auto& [text, expected] : std::vector<std::pair<QString, std::string>> {
             {"100 USD to INR", "9000.00 INR\n"},
             {"90 INR to KES", "130.00 KES\n"},
         }) {
        SCOPED_TRACE(text.toStdString());
        Finished result = run({text});
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, expected);
    }
}

TEST_F(CalculateCommandTest, ShowsTimesInTheZoneOfItsEnvironment)
{
    for (const auto& [zone, offset] : {std::pair {"Asia/Tokyo", "+09:00\n"}, {"UTC", "Z\n"}}) {
        SCOPED_TRACE(zone);
        Finished result = run({"now"}, {}, {{"TZ", zone}});
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_TRUE(result.output.ends_with(offset)) << result.output;
    }
}

TEST_F(CalculateCommandTest, PrintsThePlainFormInAnyLocale)
{
    Finished result = run({"1234567.5 * 1"}, {}, {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "1234567.5\n");
}

// Runaway lines end within their budget with a message, and heavy ones that fit in it answer.
TEST_F(CalculateCommandTest, EndsEveryLineWithinItsBudget)
{
    using EngineResults::tooDeepMessage;
    using EngineResults::tooLongMessage;
    std::string megabyte;
    while (megabyte.size() < 1000000)
        megabyte += "1+";
    std::string block;
    std::string cycle;
    for (int i = 0; i < 20000; ++i)
        block += "1\n";
    for (int i = 0; i < 10000; ++i)
        cycle += "a" + std::to_string(i) + " = a" + std::to_string((i + 1) % 10000) + " + 1\n";
    std::string cycleEnd = "Circular reference: a9999";
    for (int i = 0; i <= 10; ++i)
        cycleEnd += " \xE2\x86\x92 a" + std::to_string(i);
    cycleEnd += " \xE2\x86\x92 \xE2\x80\xA6"; // " → …"
    std::string terms = "1";
    for (int i = 0; i < 20000; ++i)
        terms += " + 1";

    struct Case {
        std::string text;
        std::string output;
        std::string error;
        // Deep nesting fits the stack once the parser has been compiled to machine code, which happens at a time of
        // the engine's choosing: then the line answers.
        std::string orOutput = {};
    };
    const std::vector<Case> cases {
        // One line stopped by the time limit shows that the command runs with it; the session's tests take the
        // rest of the runaway lines, on an engine with a shorter limit.
        {"factorial(1e9)", "", tooLongMessage},
        {megabyte + "1", "", tooLongMessage},
        {std::string(10000, '(') + "1" + std::string(10000, ')'), "", tooDeepMessage, "1\n"},
        {"factorial(100000)", "2.824229407960347874293421578024535518477494926091224850578918087e+456573\n", ""},
        {cycle, "", cycleEnd},
        {block + "total", "20000\n", ""},
        {terms, "20001\n", ""},
    };
    for (const auto& [text, output, error, orOutput] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        Finished result = run({"-"}, QByteArray::fromStdString(text));
        if (!orOutput.empty() && result.status == 0) {
            EXPECT_EQ(result.output, orOutput);
            continue;
        }
        EXPECT_EQ(result.output, output);
        EXPECT_EQ(result.status, error.empty() ? 0 : 1);
        EXPECT_EQ(result.errors, error.empty() ? "" : error + "\n");
    }
}
