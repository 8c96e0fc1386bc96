/*
 * Exercises StoreOpener against real files: taking the lock on a notebook store, telling kinds of
 * damage apart, and setting a damaged store aside for a fresh one. The tests share one path in one
 * temporary directory, so init() has to empty that directory before each of them. In every case
 * open() comes first and its outcome decides what may follow: takeStore() after Opened,
 * moveAsideAndOpen() after Damaged.
 */
#include "store/StoreOpener.h"

#include "tests/WrittenFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using WrittenFiles::contents;
using WrittenFiles::modeOf;

class TestStoreOpener : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString storePath() const { return m_dir.filePath("notebooks.sqlite"); }

    // A store with enough notebooks to fill many pages, closed.
    void makeStore(int notebooks)
    {
        StoreOpener opener(storePath());
        QCOMPARE(opener.open(), StoreOpener::Outcome::Opened);
        auto store = opener.takeStore();
        // Each notebook carries 500 characters, so the 60 that damagedFilesAreToldApart() asks for
        // hold 30,000, well past the first 4096 bytes that the "pages" damage leaves intact.
        for (int i = 0; i < notebooks; ++i)
            store->insert(std::make_unique<Notebook>(
                QString("Notebook %1").arg(i), QString(500, QChar(u'a' + i % 26)), QDateTime::currentDateTimeUtc()));
        QVERIFY(store->save());
    }

private slots:
    void init()
    {
        // Clears every file listed, not just the store: a leftover journal or set-aside copy would
        // change what the next test sees, such as the name asidePath() picks.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void oneProcessAtATimeHoldsTheStore()
    {
        StoreOpener first(storePath());
        QCOMPARE(first.open(), StoreOpener::Outcome::Opened);
        auto store = first.takeStore();
        QCOMPARE(modeOf(StoreLock::pathFor(storePath())), 0600);

        StoreOpener second(storePath());
        QCOMPARE(second.open(), StoreOpener::Outcome::HeldElsewhere);
        QCOMPARE(second.message(),
            QString("Couldn't open the notebook store: another copy of Numbrook has it open (%1)").arg(storePath()));

        // The lock goes with the store, after its last save.
        store->insert(std::make_unique<Notebook>("Last", "", QDateTime::currentDateTimeUtc()));
        // `first` is still alive here, so it is the store's destruction alone that frees the lock.
        // No save() was called after the insert, so the count of 1 below shows that the store
        // saved itself on the way out.
        store.reset();
        // HeldElsewhere is not final: the same opener can try again.
        QCOMPARE(second.open(), StoreOpener::Outcome::Opened);
        QCOMPARE(second.takeStore()->count(), 1);
    }

    void damagedFilesAreToldApart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("error");
        // The expected texts are SQLite's own messages for SQLITE_NOTADB and SQLITE_CORRUPT.
        QTest::newRow("not a store at all") << "all"
                                            << "file is not a database";
        QTest::newRow("pages overwritten") << "pages"
                                           << "database disk image is malformed";
    }

    void damagedFilesAreToldApart()
    {
        QFETCH(QString, damage);
        QFETCH(QString, error);
        makeStore(60);
        QFile file(storePath());
        // ReadWrite keeps the contents, while WriteOnly alone would truncate the file and leave
        // nothing to damage.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The header page kept, or not: SQLite then finds the rest, or the whole, unreadable.
        QVERIFY(file.seek(damage == "all" ? 0 : 4096));
        // Overwrites from the seek position to the end without changing the length: a 40,960-byte
        // file gets 36,864 bytes for "pages" and all 40,960 for "all".
        file.write(QByteArray(file.size() - file.pos(), '\x5a'));
        file.close();
        const QByteArray damaged = contents(storePath());

        StoreOpener opener(storePath());
        QCOMPARE(opener.open(), StoreOpener::Outcome::Damaged);
        QCOMPARE(opener.error(), error);
        QCOMPARE(contents(storePath()), damaged);
    }

    void aDamagedStoreIsKeptAsideForAFreshOne()
    {
        QFile junk(storePath());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        const QDate day(2026, 3, 14);

        StoreOpener opener(storePath());
        QCOMPARE(opener.open(), StoreOpener::Outcome::Damaged);
        // What the journal holds belongs to the damaged file and must not be read into the fresh one.
        QFile journal(storePath() + "-wal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("journal");
        journal.close();
        const QString aside = m_dir.filePath("notebooks-damaged-2026-03-14.sqlite");
        // The unsuffixed name is still free at this point; the same call after the move has to
        // give the "-2" name.
        QCOMPARE(opener.asidePath(day), aside);
        // Nobody else gets in while the user decides.
        QCOMPARE(StoreOpener(storePath()).open(), StoreOpener::Outcome::HeldElsewhere);

        QCOMPARE(opener.moveAsideAndOpen(day), StoreOpener::Outcome::Opened);
        QCOMPARE(opener.takeStore()->count(), 0);
        QCOMPARE(contents(aside), QByteArray(4096, 'x'));
        // The journal's suffix follows the complete new file name, which is where SQLite looks for
        // the journal of the set-aside file.
        QCOMPARE(contents(aside + "-wal"), "journal");

        // A second one the same day takes a name of its own.
        QCOMPARE(opener.asidePath(day), m_dir.filePath("notebooks-damaged-2026-03-14-2.sqlite"));
    }
};

QTEST_GUILESS_MAIN(TestStoreOpener)
#include "TestStoreOpener.moc"
