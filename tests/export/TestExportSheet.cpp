/*
 * Drives the export dialogs on a real window, with a session whose engine the tests can hold,
 * release or make fail. The export tests load a text into the session, ask for an export and then
 * search the window's children for a file dialog or a message box. Fixtures are built anew by
 * init(), and cleanup() takes the window down before the session.
 */
#include "export/ExportSheet.h"

#include "store/AppSettings.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"
#include "store/UserDefaults.h"

#include "tests/QueuedCalls.h"
#include "tests/store/EngineProbe.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

class TestExportSheet : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<AppSettings> m_settings;
    std::shared_ptr<EngineProbe> m_probe;
    std::unique_ptr<NotebookSession> m_session;
    std::unique_ptr<QWidget> m_window;

    // Waits up to 5000 ms and returns null if no dialog becomes visible. The lambda also stores a
    // dialog that is still hidden, so the result depends on shown and not on the pointer alone.
    QFileDialog* waitForPanel()
    {
        QFileDialog* panel = nullptr;
        const bool shown
            = waitUntil([&] { return (panel = m_window->findChild<QFileDialog*>()) && panel->isVisible(); }, 5000);
        return shown ? panel : nullptr;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        // The settings file lies in the temporary directory, away from the user's own. That
        // directory lasts for the whole class, so later tests open the same file.
        m_settings = std::make_unique<AppSettings>(
            std::make_unique<QSettings>(m_home.filePath("settings.json"), UserDefaults::format()), QLocale("en_US"));
        m_probe = std::make_shared<EngineProbe>();
        m_session = std::make_unique<NotebookSession>(EngineProbe::factory(m_probe));
        m_window = std::make_unique<QWidget>();
        m_window->show();
    }

    void cleanup()
    {
        m_window.reset();
        // Releases an engine that a failed test may have left held, so that the count of live
        // engines can reach 0 before init() replaces the probe.
        m_probe->open();
        m_session.reset();
        AWAIT_COMPARE(m_probe->alive(), 0);
    }

    void exportsTheAnswersOfTheNotebookJustSwitchedTo()
    {
        Notebook before("Before", "10", QDateTime::currentDateTimeUtc());
        Notebook after("After", "20\n30", QDateTime::currentDateTimeUtc());
        m_session->reload(before.text());
        // An output of the old notebook must exist before the switch; an export that wrongly took
        // it would write 10 instead of 20 and 30.
        AWAIT_VERIFY(m_session->output());

        // Switch notebooks and export before the new one's answers are back.
        m_probe->holdAt("30");
        m_session->reload(after.text());
        ExportSheet::present(m_window.get(), &after, *m_session, *m_settings, ExportFormat::PlainText);
        AWAIT_VERIFY(m_probe->isHolding());
        // Gives a panel opened too early its chance to appear, so that finding none means
        // something.
        QVERIFY(queuedCallsRan());
        QVERIFY(!m_window->findChild<QFileDialog*>());
        m_probe->open();

        QFileDialog* panel = waitForPanel();
        QVERIFY(panel);
        QCOMPARE(QFileInfo(panel->selectedFiles().value(0)).fileName(), QStringLiteral("After.txt"));
        const QString path = m_home.filePath("After.txt");
        panel->selectFile(path);
        // accept() is protected in QFileDialog, so it is invoked by name.
        QVERIFY(QMetaObject::invokeMethod(panel, "accept"));
        QCOMPARE(contents(path), QByteArray("After\n=====\n\n20  = 20\n30  = 30\n"));
        QVERIFY(!m_window->findChild<QMessageBox*>());
    }

    void aFailedWriteSaysCouldntExport()
    {
        Notebook notebook("Budget", "1", QDateTime::currentDateTimeUtc());
        m_session->reload(notebook.text());
        ExportSheet::present(m_window.get(), &notebook, *m_session, *m_settings, ExportFormat::Csv);
        QFileDialog* panel = waitForPanel();
        QVERIFY(panel);
        const QString path = m_home.filePath("missing/Budget.csv");
        // Emitting the signal skips the dialog's own path checks, and the write then fails because
        // the directory does not exist.
        emit panel->fileSelected(path);
        QMessageBox* box = nullptr;
        AWAIT_VERIFY((box = m_window->findChild<QMessageBox*>()) && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Couldn't export"));
        QVERIFY(!box->informativeText().isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void theReasonShowsAsWritten()
    {
        ExportSheet::showFailure(m_window.get(), "Can't write <b>a & b</b>");
        QMessageBox* box = m_window->findChild<QMessageBox*>();
        QVERIFY(box);
        // Reading the text as HTML must give back the tags and the ampersand literally, which
        // works only if they were escaped.
        QTextDocument shown;
        shown.setHtml(box->informativeText());
        QCOMPARE(shown.toPlainText(), QStringLiteral("Can't write <b>a & b</b>"));
    }

    void withoutAnOutputThereIsNoPanel()
    {
        // Set before reload(), so that the failure hits this notebook's run.
        m_probe->failNextStarts(1);
        Notebook notebook("Budget", "1", QDateTime::currentDateTimeUtc());
        m_session->reload(notebook.text());
        ExportSheet::present(m_window.get(), &notebook, *m_session, *m_settings, ExportFormat::Markdown);
        AWAIT_VERIFY(m_session->engineFailed());
        QVERIFY(queuedCallsRan());
        QVERIFY(!m_window->findChild<QFileDialog*>());
    }
};

QTEST_MAIN(TestExportSheet)
#include "TestExportSheet.moc"
