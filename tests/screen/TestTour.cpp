/*
 * Checks how Tour keeps its progress between launches. A launch is imitated by making a new Tour
 * over the same settings file, and stored() and store() reach that file without going through a
 * Tour. The progress is one number under Tour::stepKey: 0 to 3 name the tip on show, 4 means
 * finished or skipped, and no value means the tour has not begun. The last test uses the
 * application's named settings suites instead of the file, and its steps build on each other.
 */
#include "screen/Tour.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "store/LaunchFlags.h"
#include "store/UserDefaults.h"

class TestTour : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_file;

    // A tour over the test's settings file, as a new launch would make it.
    std::unique_ptr<Tour> launch() const
    {
        return std::make_unique<Tour>(std::make_unique<QSettings>(m_file, UserDefaults::format()));
    }

    // Opens its own QSettings on the file. QSettings objects on one file share their values within
    // a process, so a change made by a living Tour is seen at once. A key that was not written
    // gives an invalid QVariant.
    QVariant stored() const { return QSettings(m_file, UserDefaults::format()).value(Tour::stepKey); }

    void store(const QVariant& value) const
    {
        QSettings settings(m_file, UserDefaults::format());
        settings.setValue(Tour::stepKey, value);
    }

private slots:
    // Must run before the first named suite is opened, so that the last test works in the
    // temporary folder and not on real progress.
    void initTestCase()
    {
        // The named suites live in the user's configuration folder.
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
    }

    void init()
    {
        // init() runs before each test and each data row, and the counter gives every run a file
        // name not used before, so no progress is carried over.
        static int files = 0;
        m_file = m_home.filePath(QStringLiteral("settings-%1.json").arg(++files));
    }

    void aFirstRunStartsAtTheFirstTipOnlyOnce()
    {
        auto tour = launch();
        // Making a tour over an empty file does not start it; that takes startIfFirstRun() or
        // restart().
        QCOMPARE(tour->current(), std::nullopt);
        QCOMPARE(tour->step(), nullptr);
        QSignalSpy changed(tour.get(), &Tour::currentChanged);
        tour->startIfFirstRun();
        QCOMPARE(tour->current(), 0);
        QCOMPARE(stored(), QVariant(0));
        QCOMPARE(tour->step()->title, QStringLiteral("Every line is a sum"));
        QCOMPARE(changed.count(), 1);

        tour->skip();
        // Skipping has left a stored value, so this is no longer a first run and the call does
        // nothing.
        tour->startIfFirstRun();
        QCOMPARE(tour->current(), std::nullopt);
        QCOMPARE(launch()->current(), std::nullopt);
    }

    void progressSurvivesARelaunch()
    {
        auto tour = launch();
        // Starts at 0 and stores it, whatever was there before. Two steps on give 2, both in
        // memory and in the file.
        tour->restart();
        tour->next();
        tour->next();
        QCOMPARE(tour->current(), 2);
        QCOMPARE(stored(), QVariant(2));
        // Quitting while 3 of 4 shows, then launching again.
        tour.reset();
        auto again = launch();
        QCOMPARE(again->current(), 2);
        again->next();
        QCOMPARE(again->current(), 3);
        QCOMPARE(again->step()->anchor->kind, Tour::Anchor::Kind::ExamplesButton);
        again->next(); // Done
        QCOMPARE(again->current(), std::nullopt);
        // Moving on from the last tip, 3, stores 4, one past the end. That value is kept, not
        // removed, so that the next launch knows the tour is done.
        QCOMPARE(stored(), QVariant(4));
        QCOMPARE(launch()->current(), std::nullopt);

        again->restart();
        QCOMPARE(again->current(), 0);
        QCOMPARE(launch()->current(), 0);
    }

    void unusableProgressLeavesTheTourHidden_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<int>>("shown");
        QTest::newRow("first tip") << QVariant(0) << std::optional(0);
        QTest::newRow("last tip") << QVariant(3) << std::optional(3);
        QTest::newRow("finished") << QVariant(4) << std::optional<int>();
        QTest::newRow("past the end") << QVariant(9) << std::optional<int>();
        QTest::newRow("negative") << QVariant(-1) << std::optional<int>();
        // A double counts if it is whole: 2.0 names tip 2, but 1.5 names none.
        QTest::newRow("whole double") << QVariant(2.0) << std::optional(2);
        QTest::newRow("fraction") << QVariant(1.5) << std::optional<int>();
        // QVariant would turn both the text "1" and true into the number 1, so the stored type has
        // to be checked and not just the converted value.
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << std::optional<int>();
        QTest::newRow("bool") << QVariant(true) << std::optional<int>();
    }

    void unusableProgressLeavesTheTourHidden()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<int>, shown);
        store(value);
        QCOMPARE(launch()->current(), shown);
    }

    void setCurrentStoresNothing()
    {
        auto tour = launch();
        tour->setCurrent(1);
        QCOMPARE(tour->current(), 1);
        // The tips are numbered 0 to 3, so 4 clears the current tip.
        tour->setCurrent(4);
        QCOMPARE(tour->current(), std::nullopt);
        QVERIFY(!stored().isValid());
    }

    void theLastTipNamesThisDesktopsKeys()
    {
        QCOMPARE(Tour::steps().size(), Tour::stepCount);
        QCOMPARE(Tour::steps()[3].body,
            QStringLiteral("The ? button lists every kind of line. Ctrl+N offers templates, and Ctrl+K runs any "
                           "command."));
        QCOMPARE(Tour::steps()[1].anchor->word, QStringLiteral("yearly"));
    }

    void testingRunsKeepTheirOwnProgress()
    {
        // Without testing flags the tour works on the user's own settings; skipping stores 4
        // there, which the end of this test looks for.
        auto user = std::make_unique<Tour>(Tour::defaultsFor(LaunchFlags({"numbrook"})));
        user->skip();

        auto testing = std::make_unique<Tour>(Tour::defaultsFor(LaunchFlags({"numbrook", "-uitesting"})));
        QCOMPARE(testing->current(), std::nullopt);
        // Stores progress in the testing suite, so that there is something to be wiped at the next
        // launch.
        testing->startIfFirstRun();
        QCOMPARE(testing->current(), 0);
        // Wiped at the next testing launch, which never starts the tour by itself.
        auto relaunched = std::make_unique<Tour>(Tour::defaultsFor(LaunchFlags({"numbrook", "-uitesting"})));
        QCOMPARE(relaunched->current(), std::nullopt);

        // The extra flag starts the tour at its first tip during construction, with no call to
        // startIfFirstRun().
        auto touring
            = std::make_unique<Tour>(Tour::defaultsFor(LaunchFlags({"numbrook", "-uitesting", "-uitesting-tour"})));
        QCOMPARE(touring->current(), 0);
        // The user's own progress is untouched.
        QCOMPARE(std::make_unique<Tour>(Tour::defaultsFor(LaunchFlags({"numbrook"})))->current(), std::nullopt);
        QCOMPARE(UserDefaults::standard()->value(Tour::stepKey), QVariant(4));
    }
};

QTEST_GUILESS_MAIN(TestTour)
#include "TestTour.moc"
