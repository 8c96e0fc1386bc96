#include "store/ExportSheet.h"

#include "store/AppSettings.h"
#include "store/ExportDocument.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace ExportSheet {

namespace {

// The longest start of `name` that takes at most `maxBytes` in UTF-8 and ends between two characters.
QString capped(const QString& name, qsizetype maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype end = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        if (QStringView(name).first(next).toUtf8().size() > maxBytes)
            break;
        end = next;
    }
    return name.first(end);
}

} // namespace

QString suggestedFileName(const Notebook* notebook)
{
    if (!notebook)
        return QStringLiteral("Notebook");
    // Titles can come from the first line of an imported file.
    QString name = notebook->displayTitle();
    for (QChar& c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'-';
    }
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.')
        ++dots;
    name = capped(Notebook::trimSpacesAndTabs(name.mid(dots)), maxFileNameBytes);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

void present(
    QWidget* window, Notebook* notebook, NotebookSession& session, const AppSettings& settings, ExportFormat format)
{
    // After a switch of notebook the session still answers the previous text until its reload is done.
    session.whenSettled(window,
        [window, notebook = QPointer<Notebook>(notebook), session = QPointer<NotebookSession>(&session), &settings,
            format] {
            if (!notebook || !session || !session->output())
                return;
            const ExportDocument document(format.data(*notebook, *session->output(), settings.formatter()));
            const QMimeType type = format.contentType();

            auto* dialog = new QFileDialog(window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setMimeTypeFilters({type.name()});
            dialog->setDefaultSuffix(type.preferredSuffix());
            dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
            dialog->selectFile(suggestedFileName(notebook) + u'.' + type.preferredSuffix());
            QObject::connect(dialog, &QFileDialog::fileSelected, window, [window, document](const QString& path) {
                if (auto failure = document.write(path))
                    showFailure(window, *failure);
            });
            dialog->open();
        });
}

void showFailure(QWidget* window, const QString& reason)
{
    auto* box
        = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("Couldn't export"), QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // The informative line takes markup whenever it looks like some; escaped and marked, the reason shows as written.
    if (!reason.isEmpty())
        box->setInformativeText(QStringLiteral("<p>") + reason.toHtmlEscaped() + QStringLiteral("</p>"));
    box->open();
}

} // namespace ExportSheet
