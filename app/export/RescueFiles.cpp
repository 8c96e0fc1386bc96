/*
 * Writes each notebook's title and text to a plain-text file of its own in an existing folder,
 * stopping at the first failure. It needs no session or computed output, only the notebooks
 * themselves.
 */
#include "export/RescueFiles.h"

#include "CalcCore/exchange/NotebookExport.h"
#include "export/ExportDocument.h"
#include "export/ExportFormat.h"
#include "store/Notebook.h"
#include "store/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace RescueFiles {

// `error` must not be null, since both failures write to it; on success it is left untouched.
bool write(const QList<Notebook*>& notebooks, const QString& folder, QString* error)
{
    const QDir directory(folder);
    if (!directory.exists()) {
        *error = QCoreApplication::translate("RescueFiles", "%1 isn't a folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    for (const Notebook* notebook : notebooks) {
        const QString name = ExportDocument::suggestedFileName(notebook);
        QString path = directory.filePath(name + QStringLiteral(".txt"));
        // If "Budget.txt" exists, "Budget 2.txt" is tried, then "Budget 3.txt". This also
        // separates notebooks with equal names in one run, as the earlier file is already there.
        for (int copy = 2; QFileInfo::exists(path); ++copy)
            path = directory.filePath(QStringLiteral("%1 %2.txt").arg(name).arg(copy));
        const std::string text
            = NotebookExport::renderPlainText(notebook->displayTitle().toStdString(), ExportFormat::lines(*notebook));
        if (!PrivateFiles::write(path, QByteArray::fromStdString(text))) {
            *error
                = QCoreApplication::translate("RescueFiles", "couldn't write %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
}

} // namespace RescueFiles
