#include "store/CalculateIntent.h"
#include "store/CommandLine.h"
#include "store/EvaluationDefaults.h"

#include "CalcCore/rates/CurrencyRates.h"
#include "tests/core/EngineResults.h"
#include "tests/core/LentEngine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <tuple>

// `numbrook calculate` with a home of its own, so that the rate caches are the test's: the built binary as the user
// runs it, and tables of answers through the command's own function in this process.

namespace {

struct Finished {
    int status = -1;
    std::string output;
    std::string errors;

    bool operator==(const Finished&) const = default;
    friend void PrintTo(const Finished& finished, std::ostream* out)
    {
        *out << "status " << finished.status << ", output \"" << finished.output << "\", errors \"" << finished.errors
             << '"';
    }
};

class CommandHome : public ::testing::Test {
protected:
    QTemporaryDir home;

    QString dataFolder() const { return QDir(home.path()).filePath("data/Numbrook"); }

    // Rates that stay put, so that sums of money answer exactly.
    void writeFixedRates()
    {
        CurrencyRates fixed;
        fixed.date = "2025-03-14";
        fixed.perUSD = {{"USD", Decimal::fromInteger(1)}, {"EUR", *Decimal::parse("0.8")}};
        fixed.fetchedAt = instantFromSecondsSince1970(1741948200);
        writeCache("rates.json", fixed);
    }

    void writeCache(const QString& fileName, const CurrencyRates& rates)
    {
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        QFile file(QDir(dataFolder()).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rates.toCacheJson()));
    }
};

// The built binary in a process of its own.
class CalculateCommandTest : public CommandHome {
protected:
    Finished run(const QStringList& arguments, const QByteArray& input = {},
        const std::vector<std::pair<QString, QString>>& environment = {})
    {
        return finish(*startCalculate(arguments, input, environment));
    }

    std::unique_ptr<QProcess> startCalculate(const QStringList& arguments, const QByteArray& input = {},
        const std::vector<std::pair<QString, QString>>& environment = {})
    {
        return start(QStringList {"calculate"} + arguments, input, environment);
    }

    // A run for each case, side by side, their results in the cases' order: the runs only read the home.
    template <typename Case, typename Start>
    static std::vector<Finished> runEach(const std::vector<Case>& cases, Start startCase)
    {
        std::vector<std::unique_ptr<QProcess>> running;
        for (const Case& oneCase : cases)
            running.push_back(startCase(oneCase));
        std::vector<Finished> results;
        for (auto& process : running)
            results.push_back(finish(*process));
        return results;
    }

    // The built binary started with `arguments` as they are.
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QByteArray& input = {},
        const std::vector<std::pair<QString, QString>>& environment = {})
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("HOME", home.path());
        variables.insert("XDG_DATA_HOME", QDir(home.path()).filePath("data"));
        // Without a display, any attempt to open a window fails the run.
        variables.remove("DISPLAY");
        variables.remove("WAYLAND_DISPLAY");
        variables.insert("QT_QPA_PLATFORM", "xcb");
        // A null value takes the variable away.
        for (const auto& [name, value] : environment) {
            if (value.isNull())
                variables.remove(name);
            else
                variables.insert(name, value);
        }

        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(variables);
        process->start(NUMBROOK_BINARY, arguments);
        process->write(input);
        process->closeWriteChannel();
        return process;
    }

    static Finished finish(QProcess& process)
    {
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
    }
};

// The command's own function, as `numbrook calculate -` calls it, in this process: the same rate caches, an engine
// that loads math.js when a line first needs it, dates in UTC.
class CalculateCommandAnswers : public CommandHome {
protected:
    // Each text as a notebook of its own: its last answer, or its failure.
    struct Answer {
        std::string text;
        std::string output;
        std::string errors = {};
    };
    void expectAnswers(const std::vector<Answer>& answers)
    {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(answer.text);
            Finished result = calculate(answer.text);
            EXPECT_EQ(result.status, answer.errors.empty() ? 0 : 1);
            EXPECT_EQ(result.output, answer.output.empty() ? "" : answer.output + "\n");
            EXPECT_EQ(result.errors, answer.errors.empty() ? "" : answer.errors + "\n");
        }
    }

    Finished calculate(const std::string& text)
    {
        std::istringstream input(text);
        std::ostringstream output;
        std::ostringstream errors;
        int status = command.runCommand({"-"}, dataFolder(), input, output, errors);
        return {status, output.str(), errors.str()};
    }

    const std::unique_ptr<Engine> engine = EvaluationDefaults::makeEngineLoadingMathWhenNeeded();
    const CalculateIntent command {ResultFormatter("en_US", "UTC", ResultFormatter::Grouping::System, std::nullopt),
        [this] { return std::make_unique<LentEngine>(*engine); }};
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
        // The evaluator's guard digits stay out of the answer.
        {{"1/3 + 1/3 + 1/3"}, {}, 0, "1\n", ""},
        {{"60 mi/h to km/h"}, {}, 0, "96.56064 km / h\n", ""},
        {{"0.1 + 0.2"}, {}, 0, "0.3\n", ""},
    };
    const auto results = runEach(cases, [&](const Case& run) { return startCalculate(run.arguments, run.input); });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [arguments, input, status, output, errors] = cases[i];
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(results[i], (Finished {status, output, errors}));
    }
}

TEST_F(CalculateCommandTest, PrintsTheUsageWhenAskedAndOnWrongArguments)
{
    const std::string usage = "Usage: numbrook calculate TEXT\n"
                              "       numbrook calculate -   (reads the text from standard input)\n";
    using Case = std::tuple<QStringList, int, std::string, std::string>;
    const std::vector<Case> cases {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{}, 2, "", usage},
        {{"1", "2"}, 2, "", usage},
    };
    const auto results = runEach(cases, [&](const Case& run) { return startCalculate(std::get<0>(run)); });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [arguments, status, output, errors] = cases[i];
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(results[i], (Finished {status, output, errors}));
    }
}

// Help, the version and wrong arguments are answered in the terminal: with no display to reach, any attempt at a
// window would fail the run.
TEST_F(CalculateCommandTest, AnswersHelpVersionAndWrongArgumentsWithoutADisplay)
{
    const std::string usage = CommandLine::usage();
    using Case = std::tuple<QStringList, int, std::string, std::string>;
    const std::vector<Case> cases {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version"}, 0, "Numbrook " PROJECT_VERSION "\n", ""},
        {{"--frobnicate"}, 2, "", "numbrook: unknown option '--frobnicate'\n" + usage},
        {{"--quick-calc", "-x"}, 2, "", "numbrook: unknown option '-x'\n" + usage},
        {{"calcualte", "1"}, 2, "", "numbrook: unknown command 'calcualte'\n" + usage},
    };
    const auto results = runEach(cases, [&](const Case& run) {
        return start(std::get<0>(run), {}, {{"QT_QPA_PLATFORM", QString()}});
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [arguments, status, output, errors] = cases[i];
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(results[i], (Finished {status, output, errors}));
    }
}

TEST_F(CalculateCommandTest, ReadsStandardInputWholeUpToItsCap)
{
    // A message holds the text it quotes, past a NUL byte too.
    auto quoting = startCalculate({"-"}, QByteArray("x = foo\0bar baz", 15));
    auto refusing = startCalculate({"-"}, QByteArray(qsizetype(CalculateIntent::maxInputBytes) + 1, '1'));
    Finished quoted = finish(*quoting);
    EXPECT_EQ(quoted.status, 1);
    EXPECT_EQ(quoted.errors, std::string("Can't read '\0bar baz'\n", 22));

    Finished refused = finish(*refusing);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.errors, "The text on standard input is larger than 16 MiB\n");
}

TEST_F(CalculateCommandTest, ConvertsCurrenciesFromTheSeedsOnAFreshMachine)
{
    auto rupees = startCalculate({"100 USD to INR"});
    auto gold = startCalculate({"100 USD to XAU"});
    Finished result = finish(*rupees);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(result.output.ends_with(" INR\n")) << result.output;
    EXPECT_NE(result.output, "9000.00 INR\n");

    // Gold is worth far more than a dollar: four significant digits, whatever the seeds' price.
    Finished inGold = finish(*gold);
    EXPECT_EQ(inGold.status, 0) << inGold.errors;
    EXPECT_THAT(inGold.output, testing::MatchesRegex("0\\.0*[1-9][0-9]{3} XAU\n")) << inGold.output;
}

TEST_F(CalculateCommandTest, PrefersCachedRatesToTheSeeds)
{
    CurrencyRates main;
    main.date = "2024-05-01";
    main.perUSD
        = {{"USD", Decimal::fromInteger(1)}, {"INR", Decimal::fromInteger(90)}, {"XAU", *Decimal::parse("0.00023817")}};
    main.fetchedAt = instantFromSecondsSince1970(1714521600);
    writeCache("rates.json", main);
    CurrencyRates wider = main;
    wider.perUSD = {{"INR", Decimal::fromInteger(1)}, {"KES", Decimal::fromInteger(130)}};
    writeCache("rates-wider.json", wider);

    using Case = std::pair<QString, std::string>;
    const std::vector<Case> cases {
        {"100 USD to INR", "9000.00 INR\n"},
        {"90 INR to KES", "130.00 KES\n"},
        {"100 USD to XAU", "0.02382 XAU\n"},
    };
    const auto results = runEach(cases, [&](const Case& run) { return startCalculate({run.first}); });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [text, expected] = cases[i];
        const Finished& result = results[i];
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, expected);
    }
}

// A season's zone word is one offset on any day the test runs.
TEST_F(CalculateCommandTest, ReadsSeasonZoneWordsAsTheirOffset)
{
    using Case = std::pair<QString, std::string>;
    const std::vector<Case> cases {
        {"3pm EDT in UTC", "T19:00:00Z\n"},
        {"3pm PST in UTC", "T23:00:00Z\n"},
        {"3pm UTC in EDT", "T11:00:00-04:00\n"},
    };
    const auto results = runEach(cases, [&](const Case& run) { return startCalculate({run.first}); });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [text, ending] = cases[i];
        const Finished& result = results[i];
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_TRUE(result.output.ends_with(ending)) << result.output;
    }
}

TEST_F(CalculateCommandTest, ShowsTimesInTheZoneOfItsEnvironment)
{
    using Case = std::pair<QString, std::string>;
    const std::vector<Case> cases {{"Asia/Tokyo", "+09:00\n"}, {"UTC", "Z\n"}};
    const auto results = runEach(cases, [&](const Case& run) {
        return startCalculate({"now"}, {}, {{"TZ", run.first}});
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [zone, offset] = cases[i];
        const Finished& result = results[i];
        SCOPED_TRACE(zone.toStdString());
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

// A runaway line ends within its budget with a message; the session's tests take the rest of the runaway lines, on an
// engine with a shorter limit. A long notebook on standard input is answered whole.
TEST_F(CalculateCommandTest, EndsEveryLineWithinItsBudget)
{
    std::string block;
    for (int i = 0; i < 20000; ++i)
        block += "1\n";
    using Case = std::tuple<std::string, int, std::string, std::string>;
    const std::vector<Case> cases {
        {"factorial(1e9)", 1, "", EngineResults::tooLongMessage + "\n"},
        {block + "total", 0, "20000\n", ""},
    };
    const auto results = runEach(
        cases, [&](const Case& run) { return startCalculate({"-"}, QByteArray::fromStdString(std::get<0>(run))); });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [text, status, output, errors] = cases[i];
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(results[i], (Finished {status, output, errors}));
    }
}

// Heavy lines that fit in their budget answer; those that don't end with a message.
TEST_F(CalculateCommandAnswers, AnswersHeavyLinesWithinTheirBudget)
{
    std::string megabyte;
    while (megabyte.size() < 1000000)
        megabyte += "1+";
    std::string cycle;
    for (int i = 0; i < 10000; ++i)
        cycle += "a" + std::to_string(i) + " = a" + std::to_string((i + 1) % 10000) + " + 1\n";
    std::string cycleEnd = "Circular reference: a9999";
    for (int i = 0; i <= 10; ++i)
        cycleEnd += " \xE2\x86\x92 a" + std::to_string(i);
    cycleEnd += " \xE2\x86\x92 \xE2\x80\xA6"; // " → …"
    std::string terms = "1";
    for (int i = 0; i < 20000; ++i)
        terms += " + 1";
    expectAnswers({
        {megabyte + "1", "", EngineResults::tooLongMessage},
        {"factorial(100000)", "2.82422940796034787429342157802453551847749492609122485057892e+456573"},
        {cycle, "", cycleEnd},
        {terms, "20001"},
    });

    // Deep nesting fits the stack once the parser has been compiled to machine code, which happens at a time of the
    // engine's choosing: then the line answers.
    Finished nested = calculate(std::string(10000, '(') + "1" + std::string(10000, ')'));
    if (nested.status == 0) {
        EXPECT_EQ(nested.output, "1\n");
    } else {
        EXPECT_EQ(nested.status, 1);
        EXPECT_EQ(nested.output, "");
        EXPECT_EQ(nested.errors, EngineResults::tooDeepMessage + "\n");
    }
}

TEST_F(CalculateCommandAnswers, PercentagesAfterASignApplyToEverythingBefore)
{
    writeFixedRates();
    expectAnswers({
        {"100 + 10% + 5", "115"},
        {"100 + 10% + 10%", "121"},
        {"80 - 20% - 10%", "57.6"},
        {"1000 - 20% - 20%", "640"},
        {"price = 200\nprice + 10% + 5%", "231"},
        {"100 * 10% + 5", "15"},
        {"50 / 10% + 1", "501"},
        {"1000 - 20% + 100", "900"},
        {"10% + 10%", "0.2"},
        {"10% - 10", "-9.9"},
        {"$100 + 10% + 10%", "121.00 USD"},
        {"100 EUR - 10% - 5 EUR", "85.00 EUR"},
        {"20% of 50 + 10%", "11"},
        {"100 plus 10% plus 5", "115"},
        {"100 + 10 percent + 5", "115"},
        {"100 + 10%", "110"},
        {"17 mod 5", "2"},
        {"17 % 5", "2"},
    });
}

// A rate written with "%" is that percentage whatever its size; a bare number of 1 or more is a percentage figure.
TEST_F(CalculateCommandAnswers, ReadsRatesOfAnySizeAsWritten)
{
    expectAnswers({
        {"loan 1000 at 100% for 1 year", "135"},
        {"loan 1000 at 100 for 1 year", "135"},
        {"loan 1000 at 99% for 1 year", "134.42"},
        {"loan 1000 at 1 for 1 year", "83.79"},
        {"loan 1000 at 0.5% for 1 year", "83.56"},
        {"loan 1000 at 0.5 for 1 year", "107.59"},
        {"loan 1000 at 1000 percent for 1 year", "833.91"},
        {"loan total of 1000 at 100% for 1 year", "1620"},
        {"rate = 100%\nloan 1000 at rate for 1 year", "135"},
        {"1000 at 100% for 1 year", "2000"},
        {"1000 at 150% for 1 year", "2500"},
        {"1000 at 150 for 1 year", "2500"},
        {"1000 after 1 year at 1000%", "11000"},
        {"interest on 1000 at 150% for 1 year", "1500"},
        {"save 100 monthly at 100% for 1 year", "1935.64"},
        {"save 100 monthly at 1% for 1 year", "1205.52"},
    });
}

// A trailing "in" after the number that ends a product or a quotient converts the whole line; elsewhere "in" stays the
// inch.
TEST_F(CalculateCommandAnswers, InAfterAProductConvertsTheWholeLine)
{
    writeFixedRates();
    expectAnswers({
        {"$1200 / 12 in EUR", "80.00 EUR"},
        {"$20 * 3 in EUR", "48.00 EUR"},
        {"rent = $1200\nrent / 12 in EUR", "80.00 EUR"},
        {"6 km / 2 in m", "3000 m"},
        {"1 hour / 3 in minutes", "20 minutes"},
        {"1 kg / 2 in g", "500 g"},
        {"1 hour / 3 as minutes", "20 minutes"},
        {"100 / 4 in Tokyo", "", "Only a date or a time can be shown in another time zone"},
        {"12 in", "12 in"},
        {"5 in to cm", "12.7 cm"},
        {"2 * 3 in", "6 in"},
        {"2 * 3 in in cm", "15.24 cm"},
    });
}

// Quantities side by side, each a number and a unit of one kind, largest first, are their sum in the last unit, and
// that sum is one value in the rest of the line; other values side by side stay a product.
TEST_F(CalculateCommandAnswers, QuantitiesSideBySideAreTheirSum)
{
    expectAnswers({
        {"3 ft 4 in", "40 in"},
        {"2 hours 30 min", "150 minute"},
        {"2 kg 300 g", "2300 g"},
        {"5 ft 10 in to cm", "177.8 cm"},
        {"1 h 30 min to min", "90 min"},
        {"1 hr 30 mins", "90 minute"},
        {"-1 h 30 min", "-90 minute"},
        {"1.5 m 20 cm", "170 cm"},
        {"1 km 200 m to mi", "0.745645430684800763540921021235981865903125745645430684800764 mi"},
        {"2 * (3 ft 4 in)", "80 in"},
        {"1 h 30 min + 15 min", "105 minute"},
        {"3 ft 4 in as cm", "101.6 cm"},
        {"n = 3\nn ft 4 in", "40 in"},
        {"height = 5 ft 10 in\nheight to cm", "177.8 cm"},
        {"10 / 2 in^2", "5 in^2"},
        // Readings that stay.
        {"5 km", "5 km"},
        {"2 m * 3 m", "6 m^2"},
        {"3 ft to in", "36 in"},
        {"36 km/h to m/s", "10 m / s"},
        {"5 kg m", "5 kg m"},
        {"2 m 3 s", "6 m s"},
        {"12 in", "12 in"},
    });
}

// Sums that cancel answer 0, not the guard digits they leave; "pt" after a quantity is the pint, not Pacific time.
TEST_F(CalculateCommandAnswers, AnswersWithoutGuardDigitsOrZoneWordsTakenForUnits)
{
    expectAnswers({
        {"1 - 1/3 - 1/3 - 1/3", "0"},
        {"a = 1/3\nb = a + a + a\nb - 1", "0"},
        {"1 gal to pt", "8 pt"},
        {"2 l in pt", "4.22675283773037464607839874574660012734825892326223074916068 pt"},
    });
}

// Text written like a time of day is one, or says why it can't be; no line written without brackets answers with an
// empty range.
TEST_F(CalculateCommandAnswers, ReadsClockLikeTextAsATimeOfDay)
{
    expectAnswers({
        {"(24:00 - today()) to hours", "24 hours"},
        {"(0:00 - today()) to hours", "0 hours"},
        {"(1:30:00 - today()) to minutes", "90 minutes"},
        {"(12:30pm - 9:30) to hours", "3 hours"},
        {"25:00", "", "There is no hour 25"},
        {"12:60", "", "There is no minute 60"},
        {"24:30", "", "There is no time past 24:00"},
        {"9:5", "", "An empty range; for a time, write 9:05"},
        {"16:9", "", "An empty range; for a time, write 16:09"},
        {"1:5", "[1, 2, 3, 4, 5]"},
        {"sum(1:10)", "55"},
        {"a = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]\na[10:11]", "[10, 11]"},
    });
}
