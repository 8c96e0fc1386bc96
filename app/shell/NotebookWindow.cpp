/*
 * Shows one notebook in a window of its own, chosen or created when the window is built. Typed
 * text goes to the notebook and on to the session, and the session's output returns to the editor
 * as formatted rows. The rows and the output they were made from are kept as a pair, so the next
 * output can be turned into rows with the previous ones at hand.
 */
#include "shell/NotebookWindow.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/EditorController.h"
#include "store/AppSettings.h"
#include "store/CachedRates.h"
#include "store/CalculateIntent.h"
#include "store/LineDisplay.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"
#include "store/NotebookStore.h"

NotebookWindow::NotebookWindow(
    NotebookStore& store, AppSettings& settings, const QString& dataDirectory, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_notebook(firstNotebook(store))
    , m_session(new NotebookSession(this))
    , m_controller(new EditorController(this))
    , m_editor(new CalcEditor(this))
{
    resize(defaultSize);
    setMinimumSize(minimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);

    m_editor->setController(m_controller);
    m_editor->setFontSize(settings.fontSize());
    m_editor->setText(m_notebook->text());
    setWindowTitle(m_notebook->displayTitle());

    connect(m_editor, &CalcEditor::textEdited, this, &NotebookWindow::textEdited);
    // Connected before the reload at the end, so that its output can't be missed.
    connect(m_session, &NotebookSession::outputChanged, this, &NotebookWindow::showOutput);
    connect(&settings, &AppSettings::fontSizeChanged, this, [this] { m_editor->setFontSize(m_settings.fontSize()); });
    connect(&settings, &AppSettings::groupingChanged, this, &NotebookWindow::showOutputAfresh);
    connect(&settings, &AppSettings::decimalsChanged, this, &NotebookWindow::showOutputAfresh);
    connect(m_notebook, &Notebook::textChanged, this, &NotebookWindow::notebookChanged);
    connect(m_notebook, &Notebook::titleChanged, this, &NotebookWindow::notebookChanged);

    // Loading is not typing: evaluated from scratch at once, with the rates this computer already has.
    m_session->reload(m_notebook->text(), CachedRates::load(dataDirectory));
}

NotebookWindow::~NotebookWindow() = default;

// Picks the notebook updated last, leaving out deleted ones and templates: of 9:00, 11:00 and
// 10:00 it takes the 11:00 one, and on a tie the first in the list. If none is left, it adds an
// empty one, which the store owns, and saves.
Notebook* NotebookWindow::firstNotebook(NotebookStore& store)
{
    QList<Notebook*> live
        = store.notebooks([](const Notebook& notebook) { return !notebook.isDeleted() && !notebook.isTemplate(); });
    if (!live.isEmpty()) {
        return *std::max_element(live.begin(), live.end(),
            [](const Notebook* a, const Notebook* b) { return a->updatedAt() < b->updatedAt(); });
    }
    Notebook* created = store.insert(std::make_unique<Notebook>(QString(), QString(), QDateTime::currentDateTimeUtc()));
    store.save();
    return created;
}

void NotebookWindow::bringForward()
{
    // Clears just the minimized bit, so a maximized window comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void NotebookWindow::textEdited(const QString& text)
{
    if (!m_notebook)
        return;
    m_notebook->setText(text);
    m_notebook->setUpdatedAt(QDateTime::currentDateTimeUtc());
    m_session->textChanged(text);
}

void NotebookWindow::notebookChanged()
{
    if (!m_notebook)
        return;
    setWindowTitle(m_notebook->displayTitle());
    // An edit of this editor comes back equal and changes nothing; a change made elsewhere replaces the text.
    if (m_notebook->text() != m_editor->text()) {
        m_editor->setText(m_notebook->text());
        m_session->reload(m_notebook->text());
    }
}

// Takes locale and time zone from the current formatter but grouping and decimals from this
// window's settings. It is built on each call, so a changed setting counts from the next output.
ResultFormatter NotebookWindow::formatter() const
{
    const ResultFormatter current = CalculateIntent::currentFormatter();
    return ResultFormatter(current.locale(), current.timeZone(), m_settings.grouping(), m_settings.decimals());
}

void NotebookWindow::showOutput()
{
    const auto& output = m_session->output();
    m_editor->setNames(m_session->names());
    // A view into the old output's lines, not a copy, so m_shownOutput must stay untouched until
    // rebuild has returned.
    const std::span<const LineOutput> before
        = m_shownOutput ? std::span(m_shownOutput->lines) : std::span<const LineOutput>();
    m_rows
        = output ? LineDisplay::rebuild(std::move(m_rows), before, output->lines, formatter()) : QList<LineDisplay>();
    // Recorded last, so that the next call gets the lines that m_rows was built from.
    m_shownOutput = output;
    m_editor->setResults(m_rows);
}

// For a change of format, where the lines are the same but their rows are out of date. Rows and
// output are dropped together, so rebuild has nothing old to go by and formats each line again.
void NotebookWindow::showOutputAfresh()
{
    m_rows.clear();
    m_shownOutput.reset();
    showOutput();
}
