#include "store/NotebookStore.h"

#include "tests/WrittenFiles.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

using WrittenFiles::modeOf;

namespace {

QDateTime at(qint64 seconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

std::unique_ptr<NotebookStore> openStore(const QString& path)
{
    QString error;
    auto store = NotebookStore::open(path, &error);
    if (!store)
        qWarning() << "could not open" << path << error;
    return store;
}

Notebook* add(NotebookStore& store, const QString& title, qint64 createdAt = 0)
{
    return store.insert(std::make_unique<Notebook>(title, "", at(createdAt)));
}

QStringList titles(const QList<Notebook*>& notebooks)
{
    QStringList result;
    for (const Notebook* notebook : notebooks)
        result << notebook->title();
    return result;
}

QString integrityOf(const QString& path)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr);
    QString result = sqlite3_step(statement) == SQLITE_ROW
        ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
        : QString::fromUtf8(sqlite3_errmsg(database));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return result;
}

// Runs one statement on the file with SQLite itself; the first column of its first row, if any.
QVariant sqlOn(const QString& path, const char* sql)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    QVariant result;
    if (sqlite3_step(statement) == SQLITE_ROW)
        result = qint64(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return result;
}

// The letters the child types, in order.
QString typedText(qsizetype length)
{
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text += QChar(char16_t(u'a' + i % 26));
    return text;
}

} // namespace

class TestNotebookStore : public QObject {
    Q_OBJECT

private:
    // The typing child's autosave delay: a batch in a sixth of the real time, several of them before the kill.
    static inline const QString autosaveMs = QString::number(NotebookStore::autosaveDelayMs / 6);

    QTemporaryDir m_dir;

    QString storePath() const { return m_dir.filePath("notebooks.sqlite"); }

    // Reads the child's lines until one starts with `prefix`; gives that line.
    static QByteArray waitForLine(QProcess& child, const QByteArray& prefix)
    {
        if (!child.waitForStarted(10'000))
            return {};
        while (child.state() == QProcess::Running || child.canReadLine()) {
            if (!child.canReadLine() && !child.waitForReadyRead(10'000))
                return {};
            while (child.canReadLine()) {
                QByteArray line = child.readLine().trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
        }
        return {};
    }

    struct SharedRun {
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };

    // Runs the child's "shared" mode with `arguments` to its end in `environment`.
    static SharedRun runShared(const QProcessEnvironment& environment, const QStringList& arguments = {})
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(NOTEBOOK_STORE_CHILD, QStringList {"shared"} + arguments);
        child.waitForFinished(10'000);
        return {child.exitCode(), child.readAllStandardOutput(), child.readAllStandardError()};
    }

    // The environment of a process whose data folder is in `home`.
    static QProcessEnvironment environmentIn(const QTemporaryDir& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home.path());
        return environment;
    }

private slots:
    void init()
    {
        QFile::remove(storePath());
        QFile::remove(storePath() + "-wal");
        QFile::remove(storePath() + "-shm");
    }

    void everyFieldSurvivesReopening()
    {
        // Quotes and SQL in the values: they must come back as typed.
        const QString text = "rent = 25'000\n-- '); DROP TABLE notebooks; --\n100 € to ₹ 🙂";
        qint64 firstId = 0;
        {
            auto store = openStore(storePath());
            QVERIFY(store);
            Notebook* first = add(*store, "Trip \"Goa\"", 100);
            first->setText(text);
            first->setUpdatedAt(QDateTime::fromMSecsSinceEpoch(200'123, Qt::UTC));
            first->setPinned(true);
            first->setFolder("Home; DELETE FROM notebooks");
            first->setTemplate(true);
            first->setDeletedAt(QDateTime::fromMSecsSinceEpoch(300'456, Qt::UTC));
            add(*store, "", 50);
            firstId = first->id();
            // No save: closing the store must write it.
        }
        auto store = openStore(storePath());
        QVERIFY(store);
        QCOMPARE(store->count(), 2);
        const Notebook* first = store->notebook(firstId);
        QVERIFY(first);
        QCOMPARE(first->title(), "Trip \"Goa\"");
        QCOMPARE(first->text(), text);
        QCOMPARE(first->createdAt(), at(100));
        QCOMPARE(first->updatedAt(), QDateTime::fromMSecsSinceEpoch(200'123, Qt::UTC));
        QVERIFY(first->isPinned());
        QCOMPARE(first->folder(), "Home; DELETE FROM notebooks");
        QVERIFY(first->isTemplate());
        QCOMPARE(first->deletedAt(), QDateTime::fromMSecsSinceEpoch(300'456, Qt::UTC));
        const Notebook* second = store->notebooks().last();
        QCOMPARE(second->title(), "");
        QVERIFY(!second->isPinned() && !second->isTemplate() && !second->deletedAt() && second->folder().isEmpty());
    }

    void idsAreNeverGivenTwice()
    {
        qint64 highest = 0;
        {
            auto store = openStore(storePath());
            Notebook* kept = add(*store, "kept");
            Notebook* removedAfterSaving = add(*store, "saved, then removed");
            QVERIFY(store->save());
            store->remove(removedAfterSaving);
            // Never reaches the disk, yet its id is gone for good too.
            Notebook* removedBeforeSaving = add(*store, "never saved");
            highest = removedBeforeSaving->id();
            store->remove(removedBeforeSaving);
            QVERIFY(kept->id() < highest);
        }
        auto store = openStore(storePath());
        QCOMPARE(titles(store->notebooks()), QStringList {"kept"});
        Notebook* next = add(*store, "next");
        QVERIFY2(next->id() > highest, qPrintable(QString::number(next->id())));
    }

    void editsAreSavedInOneBatchWithoutAskingAndSeenByEveryone()
    {
        auto store = openStore(storePath());
        Notebook* notebook = add(*store, "Budget");
        QVERIFY(store->save());
        QSignalSpy saved(store.get(), &NotebookStore::saved);
        QSignalSpy storeChanged(store.get(), &NotebookStore::notebooksChanged);
        // Two windows watching the same record.
        QSignalSpy firstWindow(notebook, &Notebook::textChanged);
        QSignalSpy secondWindow(notebook, &Notebook::textChanged);

        for (QString text : {"r", "re", "ren", "rent", "rent"})
            notebook->setText(text);
        QCOMPARE(firstWindow.count(), 4);
        QCOMPARE(secondWindow.count(), 4);
        QCOMPARE(storeChanged.count(), 4);
        QVERIFY(store->hasUnsavedChanges());

        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.count(), 1);
        QVERIFY(!store->hasUnsavedChanges());
        auto reader = openStore(storePath());
        QCOMPARE(reader->notebooks().first()->text(), "rent");
    }

    void failedSaveKeepsTheChanges()
    {
        auto store = openStore(storePath());
        Notebook* notebook = add(*store, "Budget");
        QVERIFY(store->save());
        QVERIFY(QFile::exists(storePath() + "-wal"));

        // Another program holds the write lock.
        sqlite3* other = nullptr;
        sqlite3_open(storePath().toUtf8().constData(), &other);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QSignalSpy failed(store.get(), &NotebookStore::saveFailed);
        notebook->setText("rent");
        QVERIFY(!store->save());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), "database is locked");
        QVERIFY(store->hasUnsavedChanges());

        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QVERIFY(store->save());
        QCOMPARE(openStore(storePath())->notebooks().first()->text(), "rent");
    }

    void storeFilesAreTheUsersAlone()
    {
        {
            auto store = openStore(storePath());
            add(*store, "Budget");
            QVERIFY(store->save());
            for (const char* suffix : {"", "-wal", "-shm"})
                QCOMPARE(modeOf(storePath() + suffix), 0600);
        }
        // A file an earlier version left readable by others is closed to them when it is opened again.
        QVERIFY(QFile::setPermissions(
            storePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(modeOf(storePath()), 0644);
        auto store = openStore(storePath());
        QVERIFY(store);
        add(*store, "Rent");
        QVERIFY(store->save());
        for (const char* suffix : {"", "-wal", "-shm"})
            QCOMPARE(modeOf(storePath() + suffix), 0600);
    }

    void recordsTheSchemaVersion()
    {
        openStore(storePath());
        QCOMPARE(sqlOn(storePath(), "PRAGMA user_version"), QVariant(qint64(1)));

        // A file from before the version was kept has the same layout and keeps its notebooks.
        {
            auto store = openStore(storePath());
            add(*store, "Kept");
        }
        sqlOn(storePath(), "PRAGMA user_version = 0");
        auto store = openStore(storePath());
        QVERIFY(store);
        QCOMPARE(titles(store->notebooks()), QStringList {"Kept"});
        QCOMPARE(sqlOn(storePath(), "PRAGMA user_version"), QVariant(qint64(1)));
        store.reset();

        // A newer version's layout is not written to.
        sqlOn(storePath(), "PRAGMA user_version = 2");
        QString error;
        QVERIFY(!NotebookStore::open(storePath(), &error));
        QCOMPARE(error, "it was written by a newer version of Numbrook");
        QCOMPARE(sqlOn(storePath(), "PRAGMA user_version"), QVariant(qint64(2)));
    }

    void insertAndRemoveAreAnnounced()
    {
        auto store = openStore(NotebookStore::inMemoryPath);
        QSignalSpy inserted(store.get(), &NotebookStore::notebookInserted);
        QSignalSpy removed(store.get(), &NotebookStore::notebookRemoved);
        Notebook* notebook = add(*store, "Trip");
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).value<Notebook*>(), notebook);
        store->remove(notebook);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(store->count(), 0);
        QVERIFY(!store->notebook(notebook->id()));
    }

    void queriesSortAndFilter()
    {
        auto store = openStore(NotebookStore::inMemoryPath);
        add(*store, "old", 10);
        add(*store, "new", 30);
        add(*store, "tie after", 20);
        Notebook* tie = add(*store, "tie later id", 20);
        Notebook* templateOld = add(*store, "template old", 5);
        Notebook* templateNew = add(*store, "template new", 40);
        Notebook* templateDeleted = add(*store, "template deleted", 1);
        Notebook* deletedLongAgo = add(*store, "deleted long ago", 2);
        for (Notebook* notebook : {templateOld, templateNew, templateDeleted})
            notebook->setTemplate(true);
        templateDeleted->setDeletedAt(at(1000));
        deletedLongAgo->setDeletedAt(at(100));
        Q_UNUSED(tie);

        QCOMPARE(titles(store->notebooks()),
            (QStringList {"template new", "new", "tie later id", "tie after", "old", "template old", "deleted long ago",
                "template deleted"}));
        QCOMPARE(titles(store->savedTemplates()), (QStringList {"template old", "template new"}));
        QCOMPARE(titles(store->deletedBefore(at(500))), QStringList {"deleted long ago"});
        QCOMPARE(titles(store->deletedBefore(at(100))), QStringList {});
    }

    void inMemoryStoreKeepsNothing()
    {
        {
            auto store = openStore(NotebookStore::inMemoryPath);
            add(*store, "gone");
            QVERIFY(store->save());
        }
        QCOMPARE(openStore(NotebookStore::inMemoryPath)->count(), 0);
    }

    void unopenableStoreEndsTheProgram_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a database") << "junk.sqlite" << QByteArray(4096, 'x') << "file is not a database";
        QTest::newRow("missing folder") << "missing/notebooks.sqlite" << QByteArray()
                                        << "can't make the lock file %1.lock: No such file or directory";
    }

    void unopenableStoreEndsTheProgram()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        QString fullPath = m_dir.filePath(path);
        if (!contents.isEmpty()) {
            QFile file(fullPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        QProcess child;
        child.start(NOTEBOOK_STORE_CHILD, {"open", fullPath});
        QVERIFY(child.waitForFinished(10'000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(child.readAllStandardOutput(), QByteArray());
        // The file is named, so that the user can find it.
        QCOMPARE(QString::fromUtf8(child.readAllStandardError()).trimmed(),
            QString("Couldn't open the notebook store: %1 (%2)").arg(error.arg(fullPath), fullPath));
    }

    void killedAfterTypingLosesNothing()
    {
        QProcess child;
        child.start(NOTEBOOK_STORE_CHILD, {"type", storePath(), "40", "5", autosaveMs});
        // The whole text saved: the autosave after the last keystroke has run.
        QVERIFY(!waitForLine(child, "saved 40").isEmpty());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10'000));

        QCOMPARE(integrityOf(storePath()), "ok");
        auto store = openStore(storePath());
        QVERIFY(store);
        QCOMPARE(store->count(), 1);
        QCOMPARE(store->notebooks().first()->text(), typedText(40));
    }

    void killedWhileTypingKeepsEverySavedKeystroke()
    {
        QProcess child;
        child.start(NOTEBOOK_STORE_CHILD, {"type", storePath(), "1000000", "2", autosaveMs});
        QByteArray saved;
        for (int i = 0; i < 4; ++i)
            saved = waitForLine(child, "saved ");
        QVERIFY(!saved.isEmpty());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10'000));
        // Writes reported after the one we read may have landed too.
        qsizetype reported = saved.mid(6).toLongLong();
        while (child.canReadLine()) {
            QByteArray line = child.readLine().trimmed();
            if (line.startsWith("saved "))
                reported = line.mid(6).toLongLong();
        }

        QCOMPARE(integrityOf(storePath()), "ok");
        auto store = openStore(storePath());
        QVERIFY(store);
        QString text = store->notebooks().first()->text();
        QVERIFY2(text.size() >= reported, qPrintable(QString("%1 < %2").arg(text.size()).arg(reported)));
        QCOMPARE(text, typedText(text.size()));
    }

    void sharedStoreFollowsTheLaunchFlags()
    {
        QTemporaryDir home;
        // Each run adds one notebook and reports how many the store then holds.
        const std::pair<QStringList, QByteArray> runs[] = {
            {{"-uitesting", "-uitesting-store", "demo"}, "1"},
            {{"-uitesting", "-uitesting-store", "demo"}, "2"},
            {{"-uitesting", "-uitesting-store", "demo", "-uitesting-reset"}, "1"},
            {{"-uitesting"}, "1"},
            {{"-uitesting"}, "1"},
            {{}, "1"},
            {{"-uitesting-store", "demo"}, "2"},
            {{"-uitesting", "-uitesting-store", "../escape", "-uitesting-reset"}, "1"},
        };
        for (const auto& [arguments, count] : runs) {
            const SharedRun run = runShared(environmentIn(home), arguments);
            QVERIFY2(run.exitCode == 0, run.errors.constData());
            QCOMPARE(run.output.trimmed(), count);
        }
        QDir appData(home.filePath("Numbrook"));
        QVERIFY(QFile::exists(appData.filePath("notebooks.sqlite")));
        QVERIFY(QFile::exists(appData.filePath("UITests/demo.store")));
        QCOMPARE(modeOf(appData.path()), 0700);
        QCOMPARE(modeOf(appData.filePath("UITests")), 0700);
        for (const char* file :
            {"notebooks.sqlite", "notebooks.sqlite.lock", "UITests/demo.store", "UITests/demo.store.lock"})
            QCOMPARE(modeOf(appData.filePath(file)), 0600);
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"Numbrook"});
        QCOMPARE(appData.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList {"notebooks.sqlite", "notebooks.sqlite.lock", "UITests"}));
    }

    void aSecondProcessNeverOpensAHeldStore()
    {
        QTemporaryDir home;
        QTemporaryDir otherRuntime;
        QProcessEnvironment environment = environmentIn(home);
        QProcess holder;
        holder.setProcessEnvironment(environment);
        holder.start(NOTEBOOK_STORE_CHILD, {"hold"});
        QCOMPARE(waitForLine(holder, "holding"), "holding");

        // From another session: its own runtime folder, the same home.
        environment.insert("XDG_RUNTIME_DIR", otherRuntime.path());
        const SharedRun refused = runShared(environment);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(QString::fromUtf8(refused.errors),
            "Couldn't open the notebook store: another copy of Numbrook has it open ("
                + home.filePath("Numbrook/notebooks.sqlite") + ")\n");

        // However the holder ends, the lock goes with it, and what it saved is there for the next.
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10'000));
        const SharedRun next = runShared(environment);
        QCOMPARE(next.exitCode, 0);
        QCOMPARE(next.output, "2\n");
    }

    void dataFolderOfAnEarlierVersionIsClosedToOthers()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir("Numbrook"));
        QVERIFY(QFile::setPermissions(home.filePath("Numbrook"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        QCOMPARE(runShared(environmentIn(home)).exitCode, 0);
        QCOMPARE(modeOf(home.filePath("Numbrook")), 0700);
    }

    void failedSaveAtQuitIsToldOnStandardError()
    {
        QTemporaryDir home;
        auto runChild = [&] { return QString::fromUtf8(runShared(environmentIn(home)).errors); };
        QCOMPARE(runChild(), QString());

        // Another program holds the write lock while the child quits.
        sqlite3* other = nullptr;
        sqlite3_open(home.filePath("Numbrook/notebooks.sqlite").toUtf8().constData(), &other);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(runChild(), "Couldn't save the notebooks before closing: database is locked\n");
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
};

QTEST_GUILESS_MAIN(TestNotebookStore)
#include "TestNotebookStore.moc"
