/*
 * Holds the editor state that other views follow and carries out requests on the text view. Caret
 * line, suggestion flag and layout counter are stored first and then signalled, so a slot reads
 * the new value. The text view is held by a guarded pointer, and the methods that use it do
 * nothing or return none once it is gone.
 */
#include "screen/EditorController.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "screen/CalcTextView.h"

namespace {

QStringView trimmedSpacesAndTabs(QStringView text)
{
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

EditorController::EditorController(QObject* parent)
    : QObject(parent)
{
}

void EditorController::publishCaret(int line, bool hasSuggestion)
{
    // The line is settled and signalled before the suggestion flag is stored, so a directly
    // connected slot of the first signal still reads the previous flag.
    if (line != m_caretLine) {
        m_caretLine = line;
        emit caretLineChanged();
    }
    if (hasSuggestion != m_hasSuggestion) {
        m_hasSuggestion = hasSuggestion;
        emit hasSuggestionChanged();
    }
}

void EditorController::bumpLayoutTick()
{
    ++m_layoutTick;
    emit layoutTickChanged();
}

void EditorController::insertLine(const QString& text)
{
    if (!m_textView || m_textView->isReadOnly())
        return;
    m_textView->setFocus();
    QTextCursor cursor = m_textView->textCursor();
    // With a selection, the line where the selection begins counts as the caret's line.
    const QTextBlock line = m_textView->document()->findBlock(cursor.selectionStart());
    const int start = line.position();
    // A block's length counts its separator: "ab" at position 10 has length 3, so its end is 12.
    const int end = start + line.length() - 1; // before the line break
    if (!trimmedSpacesAndTabs(line.text()).isEmpty()) {
        // Moving without keeping the anchor drops the selection, so selected text is not
        // overwritten.
        cursor.setPosition(end);
        cursor.insertText(u'\n' + text);
    } else {
        // Selecting the blank line's spaces and tabs lets the insertion replace them.
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    m_textView->setTextCursor(cursor);
}

// The first line with the prefix decides: if it cannot be pointed at, later ones are not tried.
std::optional<QRectF> EditorController::anchorRects(const QString& prefix) const
{
    if (!m_textView)
        return std::nullopt;
    // Only a first such line in view is pointed at, so the walk ends below the view: a long notebook costs no more.
    const QTextBlock belowView
        = m_textView->firstBlockBelow(m_textView->verticalScrollBar()->value() + m_textView->viewport()->height());
    for (QTextBlock block = m_textView->document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block.blockNumber() > belowView.blockNumber())
            return std::nullopt;
        if (!trimmedSpacesAndTabs(block.text()).startsWith(prefix))
            continue;
        // The empty last line has no glyph to point at, and a line whose answer has not come yet has nothing beside
        // it to show.
        if (block.position() >= m_textView->document()->characterCount() - 1
            || !m_textView->chipForLine(block.blockNumber()))
            return std::nullopt;
        const QRectF row = m_textView->firstRowRect(block);
        if (!row.intersects(QRectF(m_textView->viewport()->rect())))
            return std::nullopt;
        return QRectF(m_textView->viewport()->mapTo(m_textView->window(), row.topLeft()), row.size());
    }
    return std::nullopt;
}

std::optional<int> EditorController::contentWidth() const
{
    // A widget without a parent is its own window, which is how a text view not yet placed in one
    // is told apart.
    if (!m_textView || m_textView->window() == m_textView)
        return std::nullopt;
    return m_textView->window()->width();
}
