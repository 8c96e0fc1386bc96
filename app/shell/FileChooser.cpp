/*
 * Opens Qt file dialogs without blocking: each method sets up a dialog, ties its answer to the
 * caller's callback and returns once the dialog is open. The dialogs delete themselves on closing,
 * so the chooser keeps no pointer to them and holds no state.
 */
#include "shell/FileChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

void DialogFileChooser::chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen)
{
    auto* dialog = new QFileDialog(parent, QCoreApplication::translate("FileChooser", "Import"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters({QCoreApplication::translate("FileChooser", "Notebooks (*.md *.markdown *.txt *.text)"),
        QCoreApplication::translate("FileChooser", "All files (*)")});
    // fileSelected is emitted only when the dialog is accepted, so cancelling never reaches the
    // callback.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

void DialogFileChooser::chooseFolder(
    QWidget* parent, const QString& title, std::function<void(const QString& path)> chosen)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is empty or does not exist as a
    // folder.
    dialog->setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());
    // Either answer comes once: the chosen folder, or nothing when the dialog is closed without one.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        // In directory mode the dialog can still name a folder after a cancel, so the result code
        // decides and the selection alone is not enough.
        const QStringList folders = dialog->selectedFiles();
        chosen(result == QDialog::Accepted && !folders.isEmpty() ? folders.first() : QString());
    });
    dialog->open();
}
