/*
 * Takes a StoreLauncher through the ways a launch can go: the store opens, another copy holds it,
 * the file is damaged, or it cannot be opened. launch() builds the opener, the instance and the
 * launcher and starts them; the callbacks put the result into m_opened or m_finished. Where a
 * question or a message is needed, start() returns with the dialog open, and the test clicks a
 * button to go on.
 */
#include "shell/StoreLauncher.h"

#include "store/NotebookStore.h"
#include "store/StoreOpener.h"
#include "tests/WrittenFiles.h"
#include "tests/shell/NoNestedLoop.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using WrittenFiles::contents;

class TestStoreLauncher : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StoreOpener> m_opener;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<StoreLauncher> m_launcher;
    std::unique_ptr<NotebookStore> m_opened;
    // Empty while the launch has not ended, which a plain number could not tell from the status 0
    // of a launch that handed over.
    std::optional<int> m_finished;

    QString storePath() const { return m_dir->filePath("data/notebooks.sqlite"); }
    // Making a folder that exists already does no harm, so the same name gives the same folder
    // again and a second instance meets the first there.
    QString runtime(const QString& name) const
    {
        QDir(m_dir->path()).mkpath(name);
        return m_dir->filePath(name);
    }

    // A launch of the application over the store, with the socket folder `socketFolder`.
    void launch(const QString& socketFolder)
    {
        m_opener = std::make_unique<StoreOpener>(storePath());
        m_instance = std::make_unique<SingleInstance>(storePath(), socketFolder);
        // The launcher is given the opener and the instance without owning them, so both are
        // members that outlive it. The fixed date makes the name of a file kept aside predictable:
        // notebooks-damaged-2026-03-14.sqlite.
        m_launcher = std::make_unique<StoreLauncher>(
            StoreLauncher::Dependencies {*m_opener, m_instance.get(), SingleInstance::Message::ToggleQuickCalculator,
                [this](std::unique_ptr<NotebookStore> store) { m_opened = std::move(store); },
                [this](int status) { m_finished = status; }, [] { return QDate(2026, 3, 14); }});
        NoNestedLoop watchdog;
        m_launcher->start();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir(m_dir->path()).mkpath("data");
        m_finished.reset();
    }

    void cleanup()
    {
        // The launcher goes first because it was given the other objects, and the store is closed
        // before its opener goes. The folder is replaced in the next init(), after everything in
        // it is let go.
        m_launcher.reset();
        m_opened.reset();
        m_instance.reset();
        m_opener.reset();
    }

    void theFirstLaunchOpensTheStoreAndListens()
    {
        launch(runtime("run"));
        QVERIFY(m_opened);
        QVERIFY(!m_launcher->dialog());
        QVERIFY(!m_finished);
        QSignalSpy received(m_instance.get(), &SingleInstance::messageReceived);
        QVERIFY(SingleInstance(storePath(), runtime("run")).send(SingleInstance::Message::OpenWindow));
        QVERIFY(received.wait(2000));
    }

    void aLaterLaunchNeverOpensTheStoreASecondTime_data()
    {
        QTest::addColumn<QString>("socketFolder");
        QTest::addColumn<bool>("handsOver");
        // The sockets meet just when both copies use the same runtime folder. In the other two
        // rows the store is still held, but nobody can be reached, so the user has to be told.
        QTest::newRow("same runtime folder") << "run" << true;
        QTest::newRow("another runtime folder") << "other-run" << false;
        QTest::newRow("no safe folder") << "" << false;
    }

    void aLaterLaunchNeverOpensTheStoreASecondTime()
    {
        QFETCH(QString, socketFolder);
        QFETCH(bool, handsOver);
        StoreOpener holder(storePath());
        QCOMPARE(holder.open(), StoreOpener::Outcome::Opened);
        // Keeps the store open until the end of the function, as a running copy would. Letting it
        // go sooner could leave the store free for the launch below.
        auto held = holder.takeStore();
        SingleInstance running(storePath(), runtime("run"));
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::messageReceived);

        launch(socketFolder.isEmpty() ? QString() : runtime(socketFolder));
        QVERIFY(!m_opened);
        if (handsOver) {
            // Handing over ends the launch with status 0. The dialog further down ends it with 1,
            // and not before OK is clicked.
            QCOMPARE(m_finished, std::optional(0));
            QVERIFY(!m_launcher->dialog());
            QVERIFY(received.wait(2000));
            QCOMPARE(
                received.at(0).at(0).value<SingleInstance::Message>(), SingleInstance::Message::ToggleQuickCalculator);
            return;
        }
        QMessageBox* box = m_launcher->dialog();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), StoreLauncher::heldElsewhereTitle);
        QVERIFY(box->informativeText().contains(storePath()));
        QVERIFY(!m_finished);
        clickButton(box, "OK");
        QCOMPARE(m_finished, std::optional(1));
        QVERIFY(!m_opened);
    }

    void aDamagedStoreIsNamedAndKeptAsideOnlyWhenTheUserSays_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("start fresh") << StoreLauncher::startFreshText;
        QTest::newRow("quit") << StoreLauncher::quitText;
    }

    void aDamagedStoreIsNamedAndKeptAsideOnlyWhenTheUserSays()
    {
        QFETCH(QString, answer);
        // 4096 bytes of "x" are no SQLite file, and they are easy to compare later, to see that
        // the bytes were kept as they were.
        const QByteArray junk(4096, 'x');
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(junk);
        file.close();

        launch(runtime("run"));
        QMessageBox* box = m_launcher->dialog();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), StoreLauncher::damagedTitle);
        QCOMPARE(box->informativeText(),
            storePath()
                + " can't be read: file is not a database.\n\nNumbrook can keep the file beside it as "
                  "\u201Cnotebooks-damaged-2026-03-14.sqlite\u201D and start with a fresh, empty store, or quit and "
                  "leave it as it is.");
        // Until the user answers, the launch is neither done nor given up.
        QVERIFY(!m_opened && !m_finished);

        clickButton(box, answer);
        const QString aside = m_dir->filePath("data/notebooks-damaged-2026-03-14.sqlite");
        if (answer == StoreLauncher::quitText) {
            QCOMPARE(m_finished, std::optional(1));
            QVERIFY(!m_opened);
            QCOMPARE(contents(storePath()), junk);
            QVERIFY(!QFile::exists(aside));
            return;
        }
        QVERIFY(m_opened);
        QCOMPARE(m_opened->count(), 0);
        QVERIFY(!m_finished);
        QCOMPARE(contents(aside), junk);
        // An SQLite database begins with these words, so a new one now stands where the junk was,
        // and the junk is in the file beside it.
        QVERIFY(contents(storePath()).startsWith("SQLite format 3"));
    }

    void aStoreThatCannotBeOpenedIsToldAndEndsTheLaunch()
    {
        // rmdir() removes just an empty folder, which this one still is. Without the folder there
        // is no place for the lock file, so opening fails before the store file matters.
        QVERIFY(QDir(m_dir->path()).rmdir("data"));
        launch(runtime("run"));
        QMessageBox* box = m_launcher->dialog();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), StoreLauncher::unopenableTitle);
        QVERIFY(box->informativeText().startsWith(storePath() + ": can't make the lock file"));
        clickButton(box, "OK");
        QCOMPARE(m_finished, std::optional(1));
        QVERIFY(!m_opened);
    }
};

QTEST_MAIN(TestStoreLauncher)
#include "TestStoreLauncher.moc"
