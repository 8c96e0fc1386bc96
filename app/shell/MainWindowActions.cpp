// The window's operations that menus and the palette call, and the records they are called through.

#include "shell/MainWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSplitter>

#include "export/ExportSheet.h"
#include "export/NotebookPrint.h"
#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/EditorController.h"
#include "screen/Tour.h"
#include "shell/CommandPalette.h"
#include "shell/ExamplesPopover.h"
#include "shell/NotebookCommands.h"
#include "shell/PaletteCommands.h"
#include "store/AppSettings.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"
#include "store/NotebookStore.h"
#include "store/RateSource.h"

NotebookActions MainWindow::makeNotebookActions()
{
    NotebookActions actions;
    actions.hasNotebook = selection() != nullptr;
    actions.newNotebook = [this] { createNotebook(); };
    actions.showPalette = [this] { showPalette(); };
    actions.exportAs = [this](ExportFormat format) { setExportFormat(format); };
    actions.copyAsMarkdown = [this] { copyAsMarkdown(); };
    actions.copyLineResult = [this] { copyLineResult(); };
    actions.rename = [this] { requestRename(); };
    actions.deleteNotebook = [this] { withSelection(&MainWindow::deleteNotebook); };
    actions.selectNext = [this] { selectAdjacent(+1); };
    actions.selectPrevious = [this] { selectAdjacent(-1); };
    actions.focusEditor = [this] { focusEditor(); };
    actions.refreshRates = [this] { refreshRates(); };
    actions.importFile = [this] { startImport(); };
    actions.printNotebook = [this] { printNotebook(); };
    actions.toggleChart = [this] { toggleChart(); };
    actions.showExamples = [this] { openExamples(); };
    actions.duplicate = [this] { withSelection(&MainWindow::duplicate); };
    actions.saveAsTemplate = [this] { withSelection(&MainWindow::saveAsTemplate); };
    actions.stepNumber = [this](int steps) { stepNumber(steps); };
    return actions;
}

QList<PaletteCommand> MainWindow::paletteCommands()
{
    return ::paletteCommands(
        makeNotebookActions(), sidebarOrder(), m_selection,
        [this](qint64 id) {
            if (Notebook* notebook = m_store.notebook(id)) {
                setSelection(notebook);
                settleFocus(FocusRules::Change::OpenedFromPalette);
            }
        },
        [this] { m_tour.restart(); });
}

void MainWindow::pushActions()
{
    if (m_commands)
        m_commands->setActions(makeNotebookActions());
}

void MainWindow::withSelection(void (MainWindow::*operation)(Notebook*))
{
    if (Notebook* notebook = selection())
        (this->*operation)(notebook);
}

CommandPalette* MainWindow::commandPalette() const
{
    return m_palette;
}

ExamplesPopover* MainWindow::examplesPopover() const
{
    return m_examples;
}

void MainWindow::showPalette()
{
    if (m_palette)
        return;
    m_palette = new CommandPalette(paletteCommands(), this);
    m_palette->setArea(centralWidget());
    connect(m_palette, &CommandPalette::closed, m_palette, &QObject::deleteLater);
    m_palette->present();
}

void MainWindow::toggleChart()
{
    setShowChart(!m_showChart);
}

void MainWindow::openExamples()
{
    setShowExamples(true);
}

void MainWindow::setExportFormat(ExportFormat format)
{
    if (Notebook* notebook = selection())
        ExportSheet::present(this, notebook, *m_session, m_settings, format);
}

void MainWindow::copyAsMarkdown()
{
    const qint64 id = m_selection;
    if (!id)
        return;
    // The Markdown of the text as it is now, with its answers, so the copy waits for the evaluation to catch up.
    m_session->whenSettled(this, [this, id] {
        Notebook* notebook = m_store.notebook(id);
        if (!notebook || id != m_selection || !m_session->output())
            return;
        const QByteArray markdown
            = ExportFormat(ExportFormat::Markdown).data(*notebook, *m_session->output(), m_settings.formatter());
        QGuiApplication::clipboard()->setText(QString::fromUtf8(markdown));
    });
}

void MainWindow::copyLineResult()
{
    if (CalcTextView* view = m_controller->textView())
        view->copyResult(view->caretLineIndex());
}

void MainWindow::stepNumber(int steps)
{
    if (CalcTextView* view = m_controller->textView())
        view->stepNumber(steps);
}

void MainWindow::focusEditor()
{
    if (selection())
        m_view->settleFocus(FocusRules::Change::EditLines);
}

void MainWindow::refreshRates()
{
    m_rates.refreshNow();
}

void MainWindow::printNotebook()
{
    if (Notebook* notebook = selection())
        NotebookPrint::present(this, notebook, *m_session, m_settings);
}

void MainWindow::selectAdjacent(int step)
{
    const QList<Notebook*> order = sidebarOrder();
    if (order.isEmpty())
        return;
    const qsizetype at = order.indexOf(selection());
    const qsizetype base = at < 0 ? -step : at;
    const qint64 shown = m_selection;
    setSelection(order.at(std::clamp<qsizetype>(base + step, 0, order.size() - 1)));
    if (m_selection != shown)
        settleFocus(FocusRules::Change::NextOrPrevious);
}

void MainWindow::openFindBar()
{
    if (selection())
        m_view->editor()->openFindBar();
}
