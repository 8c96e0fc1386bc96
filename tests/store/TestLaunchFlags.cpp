/*
 * Checks how command line arguments choose the notebook store for a run. LaunchFlags reads the
 * arguments, and AppEnvironment turns the flags and an application data folder into a store path
 * or a StoreOpener. The tests follow that path from the parsed flags through the chosen path to
 * the files on disk. Each test that touches files works in its own temporary folder, because a
 * reset deletes store files there.
 */
#include "store/AppEnvironment.h"
#include "store/LaunchFlags.h"
#include "store/NotebookStore.h"
#include "tests/WrittenFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opening for writing empties an existing file, so this also restores a file to known contents.
// Called without bytes it leaves an empty file.
void write(const QString& path, const QByteArray& bytes = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestLaunchFlags : public QObject {
    Q_OBJECT

private slots:
    // Arguments match whole and in the same case, and the store, reset and tour flags count only
    // together with "-uitesting".
    void readsWholeArgumentsExactly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("testing");
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("tour");
        QTest::newRow("none") << QStringList {"numbrook"} << false << "" << false << false;
        QTest::newRow("testing alone") << QStringList {"numbrook", "-uitesting"} << true << "" << false << false;
        QTest::newRow("prefix is not a match")
            << QStringList {"numbrook", "-uitestingx", "-UITESTING", "uitesting"} << false << "" << false << false;
        // The order is free: the store flag may come before "-uitesting".
        QTest::newRow("named store") << QStringList {"numbrook", "-uitesting-store", "demo", "-uitesting"} << true
                                     << "demo" << false << false;
        QTest::newRow("first store flag wins")
            << QStringList {"numbrook", "-uitesting", "-uitesting-store", "one", "-uitesting-store", "two"} << true
            << "one" << false << false;
        // With nothing after the store flag there is no name, and the run is still a testing run.
        QTest::newRow("store flag last") << QStringList {"numbrook", "-uitesting", "-uitesting-store"} << true << ""
                                         << false << false;
        QTest::newRow("store name without testing")
            << QStringList {"numbrook", "-uitesting-store", "demo", "-uitesting-reset"} << false << "" << false
            << false;
        QTest::newRow("reset") << QStringList {"numbrook", "-uitesting", "-uitesting-store", "demo", "-uitesting-reset"}
                               << true << "demo" << true << false;
        // A reset needs a named store to act on, so without one it reads as false.
        QTest::newRow("reset without a store")
            << QStringList {"numbrook", "-uitesting", "-uitesting-reset"} << true << "" << false << false;
        QTest::newRow("tour") << QStringList {"numbrook", "-uitesting", "-uitesting-tour"} << true << "" << false
                              << true;
        QTest::newRow("tour without testing")
            << QStringList {"numbrook", "-uitesting-tour"} << false << "" << false << false;
    }

    void readsWholeArgumentsExactly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, testing);
        QFETCH(QString, storeName);
        QFETCH(bool, reset);
        QFETCH(bool, tour);
        LaunchFlags flags(arguments);
        QCOMPARE(flags.isUITesting(), testing);
        // Having no name reads as an empty string here, so this comparison can't tell the two
        // apart. The test of refused names checks for a missing name directly.
        QCOMPARE(flags.uiTestStoreName().value_or(QString()), storeName);
        QCOMPARE(flags.resetsTestStore(), reset);
        QCOMPARE(flags.startsTour(), tour);
    }

    // Names with two dots in a row, a slash or a backslash are refused, as is an empty name.
    // "a..b" is refused too, although single dots are allowed, as in ".demo.v2" further down.
    void storeNamesThatLeaveTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("climbs out") << "../victim";
        QTest::newRow("inside a name") << "a..b";
        QTest::newRow("sub-folder") << "sub/victim";
        QTest::newRow("absolute") << "/tmp/victim";
        QTest::newRow("backslash") << "..\\victim";
        QTest::newRow("empty") << "";
    }

    // A refused name leaves the run on an in-memory store, and nothing outside "UITests" is touched.
    void storeNamesThatLeaveTheFolderAreRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir appData;
        // This is where "../victim" would lead from the "UITests" folder once ".store" is added.
        // The reset flag is given as well, so accepting that name would put this file at risk.
        QString victim = QDir(appData.path()).filePath("victim.store");
        write(victim);
        LaunchFlags flags({"numbrook", "-uitesting", "-uitesting-store", name, "-uitesting-reset"});
        QVERIFY(!flags.uiTestStoreName());
        QCOMPARE(AppEnvironment::prepareStorePath(flags, appData.path()), NotebookStore::inMemoryPath);
        QVERIFY(QFile::exists(victim));
    }

    void storePathFollowsTheFlags_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("path");
        QTest::newRow("normal") << QStringList {} << "notebooks.sqlite";
        QTest::newRow("in memory") << QStringList {"-uitesting"} << ":memory:";
        QTest::newRow("named") << QStringList {"-uitesting", "-uitesting-store", "demo"} << "UITests/demo.store";
        QTest::newRow("dots inside a name")
            << QStringList {"-uitesting", "-uitesting-store", ".demo.v2"} << "UITests/.demo.v2.store";
        QTest::newRow("name without testing") << QStringList {"-uitesting-store", "demo"} << "notebooks.sqlite";
    }

    void storePathFollowsTheFlags()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, path);
        QTemporaryDir appData;
        // This folder does not exist yet, so prepareStorePath has to create it, and "UITests"
        // inside it for a named store.
        QString folder = appData.filePath("Numbrook");
        // ":memory:" is SQLite's name for a database without a file, so it must not be joined to
        // the folder.
        QString expected = path == ":memory:" ? path : QDir(folder).filePath(path);
        QCOMPARE(AppEnvironment::prepareStorePath(LaunchFlags(arguments), folder), expected);
        if (path != ":memory:")
            QVERIFY(QFileInfo(expected).dir().exists());
    }

    void resetDeletesTheStoreFilesOnly()
    {
        QTemporaryDir appData;
        QDir folder(appData.path() + "/UITests");
        QVERIFY(folder.mkpath("."));
        // The "-shm" and "-wal" files belong to a SQLite store in write-ahead mode. Left behind by
        // a reset, they would sit next to a new store they don't match.
        const QStringList doomed {"demo.store", "demo.store-shm", "demo.store-wal"};
        // "demo.store-old" begins like the store's files but is not one of them, so deleting
        // everything with that prefix would fail the test.
        const QStringList kept {"other.store", "demo.store-old"};
        // Without SQLite's header these bytes are no database, so opening them must report damage.
        const QByteArray junk(4096, 'x');
        for (const QString& name : doomed + kept)
            write(folder.filePath(name), junk);
        auto contents = [&](const QString& name) { return WrittenFiles::contents(folder.filePath(name)); };

        // Without a reset the store is left as it is, and is no store.
        QStringList arguments {"-uitesting", "-uitesting-store", "demo"};
        QCOMPARE(
            AppEnvironment::storeOpener(LaunchFlags(arguments), appData.path()).open(), StoreOpener::Outcome::Damaged);
        for (const QString& name : QStringList {"demo.store"} + kept)
            QVERIFY2(contents(name) == junk, qPrintable(name));

        // SQLite may have tidied the junk index on its failed try.
        for (const QString& name : doomed + kept)
            write(folder.filePath(name), junk);
        // The operator adds the reset flag to the list itself, so arguments holds it from here on.
        StoreOpener reset = AppEnvironment::storeOpener(LaunchFlags(arguments << "-uitesting-reset"), appData.path());
        QCOMPARE(reset.open(), StoreOpener::Outcome::Opened);
        // Destroys the store before its files are read from disk.
        reset.takeStore().reset();
        // Every SQLite 3 database file begins with this text, so a new database has taken the
        // place of the junk.
        QVERIFY(contents("demo.store").startsWith("SQLite format 3"));
        // Only the junk has to be gone; the new store may have companion files of its own.
        for (const QString& name : doomed)
            QVERIFY2(contents(name) != junk, qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(contents(name) == junk, qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestLaunchFlags)
#include "TestLaunchFlags.moc"
