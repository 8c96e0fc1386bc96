#include "export/NotebookPrint.h"

#include "export/ExportDocument.h"
#include "export/ExportFormat.h"
#include "export/NotebookPages.h"
#include "store/AppSettings.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"

#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

namespace NotebookPrint {

void present(QWidget* window, Notebook* notebook, NotebookSession& session, const AppSettings& settings)
{
    // After a switch of notebook the session still answers the previous text until its reload is done.
    session.whenSettled(window,
        [window, notebook = QPointer<Notebook>(notebook), session = QPointer<NotebookSession>(&session), &settings] {
            if (!notebook || !session || !session->output())
                return;
            auto pages = std::make_shared<NotebookPages>(notebook->displayTitle(), ExportFormat::lines(*notebook),
                session->output()->lines, settings.formatter(), NotebookPages::pageSize(QLocale()));
            // Outlives the dialog, which keeps a pointer to it: the connection below holds it.
            auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
            // The job's name, which the dialog also turns into a file name when printing to a file.
            printer->setDocName(ExportDocument::suggestedFileName(notebook));
            printer->setPageLayout(QPageLayout(pages->pageSize(), QPageLayout::Portrait, QMarginsF()));

            auto* dialog = new QPrintDialog(printer.get(), window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &QDialog::accepted, window, [printer, pages] { print(*printer, *pages); });
            dialog->open();
        });
}

bool print(QPrinter& printer, const NotebookPages& pages)
{
    printer.setFullPage(true);
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Point).size();
    const QSizeF page = pages.pageSize().size(QPageSize::Point);
    const qreal fit = std::min({qreal(1), paper.width() / page.width(), paper.height() / page.height()});
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool painted
        = pages.paint(painter, printer, fit * printer.resolution() / qreal(NotebookPages::pointsPerInch));
    return painter.end() && painted;
}

} // namespace NotebookPrint
