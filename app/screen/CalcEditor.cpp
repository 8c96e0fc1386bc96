#include "screen/CalcEditor.h"

#include <QVBoxLayout>

#include "screen/CalcTextView.h"
#include "screen/EditorController.h"
#include "screen/FindBar.h"

CalcEditor::CalcEditor(QWidget* parent)
    : QWidget(parent)
    , m_view(new CalcTextView(this))
    , m_findBar(new FindBar(m_view, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_findBar);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    connect(m_view, &QTextEdit::textChanged, this, &CalcEditor::textDidChange);
    // The text as the view now reads it back whole, which may differ from the text given in what the view cannot
    // hold as given; that is no edit.
    connect(m_view, &CalcTextView::loaded, this, [this] { m_shownText = m_view->fullText(); });
    connect(m_view, &QTextEdit::cursorPositionChanged, this, &CalcEditor::selectionDidChange);
    connect(m_view, &QTextEdit::selectionChanged, this, &CalcEditor::selectionDidChange);
    // The completion, the highlight and the caret's line all depend on the names.
    connect(m_view, &CalcTextView::namesIndexedAsideReady, this, &CalcEditor::selectionDidChange);
    connect(m_view, &CalcTextView::chipsLaidOut, this, [this] {
        if (m_controller)
            QMetaObject::invokeMethod(m_controller, &EditorController::bumpLayoutTick, Qt::QueuedConnection);
    });
}

void CalcEditor::openFindBar()
{
    m_findBar->open();
}

void CalcEditor::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_replacing = true;
    m_view->replaceText(text);
    m_replacing = false;
    m_shownText = m_view->fullText();
    selectionDidChange();
}

void CalcEditor::setResults(const QList<LineDisplay>& results)
{
    m_view->setResults(results);
}

QList<LineDisplay> CalcEditor::takeResults()
{
    return m_view->takeResults();
}

void CalcEditor::setEditable(bool editable)
{
    if (editable == !m_view->isReadOnly())
        return;
    m_view->setReadOnly(!editable);
    selectionDidChange();
}

void CalcEditor::setNames(const QStringList& names)
{
    if (names == m_view->names())
        return;
    m_view->setNames(names);
    // The completion, the highlight and the caret's line all depend on the names.
    selectionDidChange();
}

void CalcEditor::setFontSize(int fontSize)
{
    m_view->setFontSize(fontSize);
}

void CalcEditor::setController(EditorController* controller)
{
    m_controller = controller;
    if (controller)
        controller->setTextView(m_view);
}

void CalcEditor::textDidChange()
{
    if (m_replacing || m_view->isRecolouring() || m_view->isLoadingSlice())
        return;
    // Colouring is not a change of the text, nor is a long text coming in; only an edit makes the text differ from
    // what was shown.
    QString text = m_view->fullText();
    if (text == m_shownText)
        return;
    m_shownText = text;
    m_text = text;
    emit textEdited(m_text);
}

void CalcEditor::selectionDidChange()
{
    if (m_replacing)
        return; // once for the new text, when it is in place
    m_view->updateSuggestion();
    m_view->highlightNameUnderCaret();
    if (!m_controller)
        return;
    const int line = m_view->caretLineIndex();
    const bool hasSuggestion = m_view->suggestion().has_value();
    // Observers hear of it one turn of the event loop later, never in the middle of an update of their own.
    QMetaObject::invokeMethod(
        m_controller,
        [controller = m_controller, line, hasSuggestion] {
            if (controller)
                controller->publishCaret(line, hasSuggestion);
        },
        Qt::QueuedConnection);
}
