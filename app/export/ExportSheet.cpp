/*
 * Saves a notebook to a file the user picks, without holding up the caller. The work waits in the
 * session until it has settled; then the bytes are rendered, a save dialog opens, and its answer
 * triggers the write. A write that fails ends in a message box. Dialog and box are both opened
 * without waiting for them and delete themselves when closed.
 */
#include "export/ExportSheet.h"

#include "export/ExportDocument.h"
#include "store/AppSettings.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace ExportSheet {

void present(
    QWidget* window, Notebook* notebook, NotebookSession& session, const AppSettings& settings, ExportFormat format)
{
    // After a switch of notebook the session still answers the previous text until its reload is done.
    session.whenSettled(window,
        [window, notebook = QPointer<Notebook>(notebook), session = QPointer<NotebookSession>(&session), &settings,
            format] {
            // Notebook and session may be destroyed while the callback waits, which turns their
            // QPointers null. `settings` is held by plain reference and must outlive the wait.
            if (!notebook || !session || !session->output())
                return;
            // Rendering comes before the dialog, so edits made while it is open do not reach the
            // file.
            const ExportDocument document(format.data(*notebook, *session->output(), settings.formatter()));
            const QMimeType type = format.contentType();

            auto* dialog = new QFileDialog(window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setMimeTypeFilters({type.name()});
            dialog->setDefaultSuffix(type.preferredSuffix());
            dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
            dialog->selectFile(ExportDocument::suggestedFileName(notebook) + u'.' + type.preferredSuffix());
            // The document is captured by value because this callback has returned by the time a
            // file is chosen. With `window` as context, the connection ends when the window does.
            QObject::connect(dialog, &QFileDialog::fileSelected, window, [window, document](const QString& path) {
                if (auto failure = document.write(path))
                    showFailure(window, *failure);
            });
            dialog->open();
        });
}

void showFailure(QWidget* window, const QString& reason)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QString(),
        QCoreApplication::translate("ExportSheet", "Couldn't export"), QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // The informative line takes markup whenever it looks like some; escaped and marked, the reason shows as written.
    if (!reason.isEmpty())
        box->setInformativeText(QStringLiteral("<p>") + reason.toHtmlEscaped() + QStringLiteral("</p>"));
    box->open();
}

} // namespace ExportSheet
