/*
 * Holds a quit back while the store cannot save, keeping the caller's continuation until the user
 * decides. A failed save in check records the window, the continuation and the reason, then ask
 * builds a box whose finished signal leads to another check, the folder chooser, release or a
 * cancel. The chooser either releases or comes back to ask, so m_asking stays true across the
 * whole exchange. Both ways out, release and Cancel, clear the continuation and report through
 * answered.
 */
#include "shell/QuitGuard.h"

#include <QMessageBox>
#include <QPushButton>

#include "export/RescueFiles.h"
#include "shell/FileChooser.h"
#include "shell/PlainMessageBox.h"
#include "store/Notebook.h"
#include "store/NotebookStore.h"
#include "store/PrivateFiles.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Enough names to recognise the notebooks by; the count says the rest.
constexpr qsizetype namedNotebooks = 3;

QString names(const QList<Notebook*>& notebooks)
{
    // QList::first needs a count within the list, hence the min. Five notebooks give three quoted
    // titles and "2 more"; three give just the titles.
    QStringList quoted;
    for (const Notebook* notebook : notebooks.first(std::min(notebooks.size(), namedNotebooks)))
        quoted << QuitGuard::tr("\u201C%1\u201D").arg(notebook->displayTitle());
    if (notebooks.size() > namedNotebooks)
        quoted << QuitGuard::tr("%n more", nullptr, int(notebooks.size() - namedNotebooks));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QuitGuard::QuitGuard(NotebookStore& store, FileChooser& files, QString rescueFolder, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_files(files)
    , m_rescueFolder(std::move(rescueFolder))
{
}

QuitGuard::~QuitGuard()
{
    delete m_dialog;
}

QMessageBox* QuitGuard::dialog() const
{
    return m_dialog;
}

bool QuitGuard::isAsking() const
{
    return m_asking;
}

bool QuitGuard::check(QWidget* window, std::function<void()> proceed)
{
    QString error;
    // Once released, the store is not asked to save again, so a decision to lose changes cannot
    // bring the question back.
    if (m_released || m_store.save(&error))
        return true;
    m_window = window;
    m_proceed = std::move(proceed);
    m_problem = error;
    m_asking = true;
    ask();
    return false;
}

void QuitGuard::ask()
{
    // ask can run inside the old box's own finished signal, when Try Again fails, so that box must
    // outlive the call and is deleted from the event loop.
    if (m_dialog)
        m_dialog->deleteLater();
    const QList<Notebook*> unsaved = m_store.unsavedNotebooks();
    const QString changes = unsaved.isEmpty() ? tr("Some changes") : tr("Changes to %1").arg(names(unsaved));
    // The two-argument arg fills both places in one pass, so a notebook title that contains "%2"
    // is left as it is.
    m_dialog = PlainMessageBox::make(QMessageBox::Warning, tr(qUtf8Printable(title)),
        tr("%1 aren't on disk: %2.\n\nTry again, save those notebooks as text files in a folder you pick, "
           "or quit and lose the changes.")
            .arg(changes, m_problem),
        m_window);
    QPushButton* tryAgain = m_dialog->addButton(tr(qUtf8Printable(tryAgainText)), QMessageBox::AcceptRole);
    QPushButton* saveAsText = m_dialog->addButton(tr(qUtf8Printable(saveAsTextText)), QMessageBox::ActionRole);
    QPushButton* quitAnyway = m_dialog->addButton(tr(qUtf8Printable(quitAnywayText)), QMessageBox::DestructiveRole);
    QPushButton* cancel = m_dialog->addButton(tr(qUtf8Printable(cancelText)), QMessageBox::RejectRole);
    // With no notebook listed as unsaved there would be nothing to write, though the save itself
    // failed.
    saveAsText->setEnabled(!unsaved.isEmpty());
    m_dialog->setDefaultButton(tryAgain);
    m_dialog->setEscapeButton(cancel);
    QMessageBox* box = m_dialog;
    connect(box, &QMessageBox::finished, this, [this, box, tryAgain, saveAsText, quitAnyway] {
        QAbstractButton* clicked = box->clickedButton();
        if (clicked == tryAgain) {
            // The continuation is passed as a copy, so m_proceed is still set for release when
            // this save succeeds. When it fails, check has already asked again.
            if (check(m_window, m_proceed))
                release();
        } else if (clicked == saveAsText) {
            chooseFolder();
        } else if (clicked == quitAnyway) {
            release();
        } else {
            m_proceed = nullptr;
            m_asking = false;
            emit answered(false);
        }
    });
    m_dialog->open();
}

void QuitGuard::chooseFolder()
{
    m_files.chooseFolder(
        m_window, tr(qUtf8Printable(folderTitle)), [this, guard = QPointer<QuitGuard>(this)](const QString& folder) {
            // The chooser may answer after this object is gone; the guard is tested before any
            // member is touched.
            if (!guard)
                return;
            QString error;
            if (folder.isEmpty()) {
                // No folder means the user backed out of choosing, not of quitting: the question
                // returns with the same problem text.
                ask();
            } else if (RescueFiles::write(m_store.unsavedNotebooks(), folder, &error)) {
                release();
            } else {
                m_problem = tr("saving them as text files failed too, %1").arg(error);
                ask();
            }
        });
}

void QuitGuard::rescue()
{
    if (const QList<Notebook*> unsaved = m_store.unsavedNotebooks(); !unsaved.isEmpty()) {
        const QString folder = QDir::toNativeSeparators(m_rescueFolder);
        // Stands when makeFolder fails, since write is then skipped and never fills in its own
        // error.
        QString error = QStringLiteral("couldn't make a private folder");
        if (PrivateFiles::makeFolder(m_rescueFolder) && RescueFiles::write(unsaved, m_rescueFolder, &error))
            std::fprintf(stderr, "Unsaved notebooks written as text files to %s\n", folder.toUtf8().constData());
        else
            std::fprintf(stderr, "Couldn't write the unsaved notebooks to %s: %s\n", folder.toUtf8().constData(),
                error.toUtf8().constData());
    }
    // Gone without an answer: deleting a question, unlike closing it, says nothing to whoever waits on it.
    delete m_dialog.data();
    release();
}

void QuitGuard::release()
{
    // Set only while changes remain unsaved. After a successful retry it stays false, so later
    // edits are checked again at the next quit.
    m_released = m_released || m_store.hasUnsavedChanges();
    const bool wasAsking = std::exchange(m_asking, false);
    // Both members are emptied before the call, so a continuation that comes back into this object
    // finds no question pending and cannot run twice.
    if (auto proceed = std::exchange(m_proceed, nullptr))
        proceed();
    if (wasAsking)
        emit answered(true);
}
