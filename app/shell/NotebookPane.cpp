/*
 * Keeps a title field and a calculation editor in step with one Notebook, in both directions.
 * Typing is written to the notebook and then passed to the session, whose outputChanged signal
 * brings the results back through showOutput. Changes made to the notebook elsewhere arrive in
 * notebookChanged, which compares before it writes, so the pane's own edits don't go round in a
 * circle.
 */
#include "shell/NotebookPane.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/EditorController.h"
#include "store/AppSettings.h"
#include "store/LineDisplay.h"
#include "store/NotebookSession.h"

NotebookPane::NotebookPane(
    NotebookSession* session, EditorController* controller, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_settings(settings)
    , m_title(new QLineEdit(this))
    , m_editor(new CalcEditor(this))
{
    // One surface from the title down, as the editor draws its own.
    setBackgroundRole(QPalette::Base);
    // The background role has no visible effect on a child widget until it fills its own
    // background.
    setAutoFillBackground(true);
    m_title->setObjectName(QStringLiteral("notebook-title"));
    m_title->setPlaceholderText(QStringLiteral("Untitled"));
    m_title->setFrame(false);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleRow = new QVBoxLayout;
    titleRow->setContentsMargins(24, 18, 24, 6);
    titleRow->addWidget(m_title);
    layout->addLayout(titleRow);
    layout->addWidget(m_editor, 1);

    m_editor->setController(controller);
    m_editor->setFontSize(settings.fontSize());
    connect(m_editor, &CalcEditor::textEdited, this, &NotebookPane::textEdited);
    // QLineEdit emits textEdited for the user's typing but not for setText, so loading a title
    // doesn't count as an edit.
    connect(m_title, &QLineEdit::textEdited, this, &NotebookPane::titleEdited);
    connect(m_title, &QLineEdit::returnPressed, this, &NotebookPane::focusEditor);
    connect(m_session, &NotebookSession::outputChanged, this, &NotebookPane::showOutput);
    connect(&settings, &AppSettings::fontSizeChanged, this, [this] { m_editor->setFontSize(m_settings.fontSize()); });
    connect(&settings, &AppSettings::groupingChanged, this, &NotebookPane::showOutput);
    connect(&settings, &AppSettings::decimalsChanged, this, &NotebookPane::showOutput);
}

// The old notebook is disconnected first, or its later changes would still call notebookChanged
// here. With null, the last title and text stay on display, but edits to them are dropped.
void NotebookPane::setNotebook(Notebook* notebook)
{
    disconnect(m_textConnection);
    disconnect(m_titleConnection);
    m_notebook = notebook;
    if (!notebook)
        return;
    m_title->setText(notebook->title());
    m_editor->setText(notebook->text());
    m_textConnection = connect(notebook, &Notebook::textChanged, this, &NotebookPane::notebookChanged);
    m_titleConnection = connect(notebook, &Notebook::titleChanged, this, &NotebookPane::notebookChanged);
}

void NotebookPane::requestRename()
{
    m_title->setFocus(Qt::OtherFocusReason);
    m_title->selectAll();
}

void NotebookPane::focusEditor()
{
    // Does nothing while the window is hidden or the editor has no text view.
    if (m_editor->textView() && m_editor->window()->isVisible())
        m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

// The notebook gets the text before the session, so it already holds what is being evaluated.
void NotebookPane::textEdited(const QString& text)
{
    if (!m_notebook)
        return;
    m_notebook->setText(text);
    m_notebook->setUpdatedAt(QDateTime::currentDateTimeUtc());
    m_session->textChanged(text);
}

void NotebookPane::titleEdited(const QString& title)
{
    if (!m_notebook)
        return;
    m_notebook->setTitle(title);
    m_notebook->setUpdatedAt(QDateTime::currentDateTimeUtc());
}

void NotebookPane::notebookChanged()
{
    if (!m_notebook)
        return;
    // Setting equal text would still move the cursor to the end, in the middle of someone's
    // typing.
    if (m_title->text() != m_notebook->title())
        m_title->setText(m_notebook->title());
    // An edit of this editor comes back equal and changes nothing; a change made elsewhere replaces the text.
    if (m_notebook->text() != m_editor->text()) {
        m_editor->setText(m_notebook->text());
        m_session->reload(m_notebook->text());
    }
}

// Also runs when grouping or decimals change, which formats the existing output anew without
// evaluating again. With no output, the empty list clears the old results.
void NotebookPane::showOutput()
{
    const auto& output = m_session->output();
    m_editor->setNames(m_session->names());
    m_editor->setResults(output ? LineDisplay::build(output->lines, m_settings.formatter()) : QList<LineDisplay>());
}
