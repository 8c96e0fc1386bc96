#include "screen/CalcTextView.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QThreadPool>

#include "screen/AppColors.h"
#include "screen/CalcHighlighter.h"
#include "screen/EditorFonts.h"
#include "screen/EditorPatterns.h"
#include "screen/InlineCompletion.h"
#include "screen/NotebookTextLayout.h"
#include "screen/ResultColumn.h"
#include "screen/ScrubHandle.h"
#include "store/LineBreaks.h"

namespace {

// Pieces of a long text put in place are never smaller than this: each turn has costs of its own.
constexpr qsizetype loadPieceLeast = 1024;

// Ghost text needs at least this much room before the end of the text column.
constexpr qreal minimumGhostWidth = 20;
constexpr float ghostAlpha = 0.75f;

QString withLineFeeds(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Whether the document reads `text` back unchanged: a cursor turns a carriage return, a paragraph separator and the
// frame marks into line breaks of its own.
bool readsBackAsGiven(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1);
    });
}

} // namespace

qreal CalcTextView::resultColumnWidth(qreal width)
{
    return std::clamp(0.34 * width, 128.0, 320.0);
}

qreal CalcTextView::textColumnWidth(qreal width)
{
    return std::max(120.0, width - resultColumnWidth(width) - 64);
}

CalcTextView::CalcTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("notebook-editor"));
    setAccessibleName(tr("Notebook lines"));
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    viewport()->setMouseTracking(true);

    // Before anything connects to the document's layout; the platform's text control follows the change itself.
    m_layout = new NotebookTextLayout(document());
    m_layout->setCursorWidth(document()->documentLayout()->property("cursorWidth").toInt());
    document()->setDocumentLayout(m_layout);
    applyBaseFormats();
    // Ahead of the highlighter, whose colouring of an edit may already ask for the text.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (!m_highlighter || !m_highlighter->isRecolouring()) {
            m_rawText = QString();
            if (!m_loadingSlice)
                m_givenText = QString();
            // The names drawn over the text are found again before the next paint.
            m_nameHighlights.forgetInView();
            m_nameSelectionsStale = true;
            m_editedFrom = m_editedFrom <= m_editedTo ? std::min(m_editedFrom, position) : position;
            m_editedTo = std::max(m_editedTo, position + added);
        }
    });
    m_highlighter = new CalcHighlighter(document());
    m_highlighter->setPalette(palette());
    connect(m_highlighter, &CalcHighlighter::recoloured, this, &CalcTextView::scheduleChipLayout);
    // Lines laid out again in place are not repainted by the layout, which did not see them change.
    connect(m_highlighter, &CalcHighlighter::recoloured, viewport(), qOverload<>(&QWidget::update));
    m_column = new ResultColumn(this);
    connect(m_column, &ResultColumn::laidOut, this, &CalcTextView::chipsLaidOut);

    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(0);
    connect(m_loadTimer, &QTimer::timeout, this, &CalcTextView::loadSlices);

    m_handle = new ScrubHandle(viewport());
    connect(m_handle, &ScrubHandle::dragBegan, this, &CalcTextView::scrubBegan);
    connect(m_handle, &ScrubHandle::dragMoved, this, &CalcTextView::scrubMoved);
    connect(m_handle, &ScrubHandle::dragEnded, this, &CalcTextView::scrubEnded);

    connect(this, &QTextEdit::textChanged, this, &CalcTextView::textDidChange);
    // Lines change height after the fact too (a heading coloured, a long document laid out in steps).
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &CalcTextView::scheduleChipLayout);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        m_followCaret = false;
        m_heldLine = QTextCursor();
    });
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_heldLine = QTextCursor(); });
    connect(m_layout, &NotebookTextLayout::settled, this, &CalcTextView::keepTopLine, Qt::QueuedConnection);
    // Queued, so that the scroll range has grown first.
    connect(
        document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] {
            keepTopLine();
            if (m_followCaret)
                ensureCursorVisible();
        },
        Qt::QueuedConnection);
    updateTextWidth();
}

CalcTextView::~CalcTextView()
{
    // The handle's hide event would call back into a half-destroyed view.
    disconnect(m_handle, nullptr, this, nullptr);
}

void CalcTextView::applyBaseFormats()
{
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(EditorFonts::monospaced(m_fontSize));

    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setLeftMargin(insetX);
    frame.setRightMargin(0);
    frame.setTopMargin(insetY);
    frame.setBottomMargin(insetY);
    doc->rootFrame()->setFrameFormat(frame);

    // New lines take the format of the line they are split from, so the whole text keeps this spacing.
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    block.setBottomMargin(paragraphSpacing);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    all.setBlockFormat(block);
    doc->setUndoRedoEnabled(undo);
}

bool CalcTextView::fitLongLines(QTextCursor& cursor, int from, int to)
{
    // The cursor goes from line to line to set their formats and then back to where it was: it may be the caret.
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    bool changed = false;
    const QTextBlock last = document()->findBlock(to);
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        const bool isLong = block.length() - 1 > longLineCharacters;
        if (block.blockFormat().nonBreakableLines() != isLong) {
            QTextBlockFormat format = block.blockFormat();
            format.setNonBreakableLines(isLong);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
            changed = true;
        }
        if (block == last)
            break;
    }
    if (changed) {
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    }
    return changed;
}

void CalcTextView::fitEditedLines()
{
    if (m_editedFrom > m_editedTo)
        return;
    const int from = m_editedFrom;
    const int to = m_editedTo;
    m_editedFrom = 0;
    m_editedTo = -1;
    // Looked at before any edit is opened: most edits change no line's wrapping, and an edit opened for nothing
    // would still be a step of its own in the undo history.
    const QTextBlock last = document()->findBlock(to);
    bool needed = false;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && !needed; block = block.next()) {
        needed = block.blockFormat().nonBreakableLines() != (block.length() - 1 > longLineCharacters);
        if (block == last)
            break;
    }
    if (!needed)
        return;
    // Part of the edit that made the line long or short, so that one undo takes back both.
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    fitLongLines(cursor, from, to);
    cursor.endEditBlock();
    m_editedFrom = 0;
    m_editedTo = -1;
}

QString CalcTextView::rawText() const
{
    if (!m_givenText.isNull() && !isLoading())
        return m_givenText;
    // toPlainText() would also turn no-break spaces into spaces and U+2028 into line breaks.
    if (m_rawText.isNull())
        m_rawText = withLineFeeds(document()->toRawText());
    return m_rawText;
}

void CalcTextView::replaceText(const QString& text)
{
    // Ends a drag first, so that its edits are closed before the text they belong to goes.
    hideHandle();
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false); // also forgets the old text's history
    QTextCursor cursor(doc);
    // Emptied and filled in one edit, the document is new to its layout, which then lays out what is in view at
    // once and the rest in steps on the event loop; the highlighter likewise colours the first lines at once.
    cursor.beginEditBlock();
    doc->clear();
    applyBaseFormats();
    // Dropped while the document is empty: carried along to the end of the new text, the old ones would have all
    // of it laid out at once to repaint where they were.
    m_nameHighlights.forget();
    setExtraSelections({});
    // Of a long text, the first slice now and the rest later, from a line break on.
    m_loadTimer->stop();
    m_followCaret = false;
    m_loadingText.clear();
    m_loadAt = 0;
    m_loadPiece = sliceCharacters / 8;
    qsizetype firstSlice = text.size();
    if (text.size() > sliceCharacters) {
        if (const qsizetype lineEnd = text.indexOf(u'\n', sliceCharacters); lineEnd >= 0) {
            firstSlice = lineEnd;
            m_loadingText = text;
            m_loadAt = lineEnd;
        }
    }
    // The text goes in after a placeholder that then goes again, with the caret put before it: a caret carried
    // along to the end of a long text would have all of it laid out at once to repaint where it was.
    cursor.insertText(QStringLiteral("_"));
    setTextCursor(QTextCursor(doc));
    cursor.insertText(firstSlice == text.size() ? text : text.first(firstSlice));
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Before the edit ends, when the layout first sees the new lines.
    fitLongLines(cursor, 0, doc->characterCount() - 1);
    cursor.endEditBlock();
    m_editedFrom = 0;
    m_editedTo = -1;
    // Set once the text is in, which the document reports as a change.
    m_givenText = readsBackAsGiven(text) ? text : QString();
    // The history starts once the whole text is in place.
    if (isLoading())
        m_loadTimer->start();
    else
        doc->setUndoRedoEnabled(true);
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    layoutChips();
}

void CalcTextView::setFontSize(qreal fontSize)
{
    if (fontSize == m_fontSize)
        return;
    m_fontSize = fontSize;
    holdTopLine();
    document()->setDefaultFont(EditorFonts::monospaced(fontSize));
    m_highlighter->setFontSize(fontSize);
    hideHandle();
    layoutChips();
}

const QStringList& CalcTextView::names() const
{
    return m_names;
}

void CalcTextView::setNames(const QStringList& names)
{
    if (names == m_names)
        return;
    m_names = names;
    if (names.size() < namesIndexedAside) {
        useNames(names, EditorPatterns::NameFinder(names), InlineCompletion::Names(names));
        return;
    }
    // None of the old names meanwhile: they are another text's.
    m_namesIndexed = false;
    m_nameHighlights.setNames({}, {});
    m_completionNames = {};
    viewport()->update();
    // Answered through the application object, which outlives the view.
    QPointer<CalcTextView> view(this);
    QThreadPool::globalInstance()->start([view, names, receiver = QCoreApplication::instance()] {
        auto finder = std::make_shared<EditorPatterns::NameFinder>(names);
        auto completion = std::make_shared<InlineCompletion::Names>(names);
        QMetaObject::invokeMethod(
            receiver,
            [view, names, finder, completion] {
                // Only for the names last set: a later list has its own index coming, or is in use already.
                if (view && names == view->m_names && !view->m_namesIndexed) {
                    view->useNames(names, std::move(*finder), std::move(*completion));
                    emit view->namesIndexedAsideReady();
                }
            },
            Qt::QueuedConnection);
    });
}

void CalcTextView::useNames(
    const QStringList& names, EditorPatterns::NameFinder finder, InlineCompletion::Names completion)
{
    m_nameHighlights.setNames(names, std::move(finder));
    m_completionNames = std::move(completion);
    m_namesIndexed = true;
    viewport()->update(); // the names in view are found again before they are painted
}

bool CalcTextView::isRecolouring() const
{
    return m_highlighter->isRecolouring();
}

QString CalcTextView::fullText() const
{
    if (!m_givenText.isNull())
        return m_givenText;
    return isLoading() ? rawText().append(QStringView(m_loadingText).sliced(m_loadAt)) : rawText();
}

void CalcTextView::loadSlices()
{
    QElapsedTimer turn;
    turn.start();
    QTextDocument* doc = document();
    QTextCursor cursor(doc);
    const int from = doc->characterCount() - 1;
    m_loadingSlice = true;
    // One edit, so that the layout and the highlighter look at the new lines once.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The piece starts with the line break that ends the document's last line.
    const qsizetype lineEnd = m_loadingText.indexOf(u'\n', m_loadAt + m_loadPiece);
    const qsizetype end = lineEnd < 0 ? m_loadingText.size() : lineEnd;
    cursor.insertText(m_loadingText.sliced(m_loadAt, end - m_loadAt));
    m_loadAt = end;
    fitLongLines(cursor, from, doc->characterCount() - 1);
    m_highlighter->setDeferring(true);
    cursor.endEditBlock();
    m_highlighter->setDeferring(false);
    // Headings are coloured now, with the piece they came in: the lines have their height from the start, and the
    // scroll range does not move again under the person once the background pass reaches them.
    m_highlighter->shapeNow(doc->findBlock(from), doc->lastBlock());
    // Laying out and colouring the lines costs far more than putting them in, and more on a busy machine: the next
    // piece follows from how long this whole turn took, growing at most twofold.
    const qint64 took = std::max<qint64>(1, turn.elapsed());
    m_loadPiece = std::clamp<qsizetype>(
        m_loadPiece * sliceMs / took, loadPieceLeast, std::min(2 * m_loadPiece, sliceCharacters));
    m_editedFrom = 0;
    m_editedTo = -1;
    m_loadingSlice = false;
    if (isLoading()) {
        m_loadTimer->start();
        return;
    }
    m_loadingText.clear();
    m_loadAt = 0;
    doc->setUndoRedoEnabled(true);
    emit loaded();
}

void CalcTextView::finishLoading()
{
    if (!isLoading())
        return;
    m_loadTimer->stop();
    m_loadPiece = m_loadingText.size();
    loadSlices();
}

bool CalcTextView::isAtLoadedEnd() const
{
    const QTextCursor caret = textCursor();
    const int lastLine = document()->lastBlock().position();
    return caret.position() >= lastLine || caret.anchor() >= lastLine;
}

bool CalcTextView::isSettled() const
{
    if (isLoading())
        return false;
    return m_layout->isSettled() && m_highlighter->isSettled();
}

void CalcTextView::updateSuggestion()
{
    std::optional<QString> next;
    const QTextCursor caret = textCursor();
    // Only at the end of a line: ghost text in the middle would cover what follows.
    if (!isReadOnly() && !caret.hasSelection() && caret.atBlockEnd())
        next = InlineCompletion::suggestion(caret.block().text().left(caret.positionInBlock()), m_completionNames);
    if (next == m_suggestion)
        return;
    m_suggestion = next;
    viewport()->update();
}

void CalcTextView::highlightNameUnderCaret()
{
    if (m_nameHighlights.updateCaret(textCursor(), rawText()) || m_nameSelectionsStale)
        applyNameSelections();
}

void CalcTextView::applyNameSelections()
{
    m_nameSelectionsStale = false;
    setExtraSelections(m_nameHighlights.selections(document(), AppColors::appAccent().resolved(palette())));
}

int CalcTextView::lineIndexAt(QStringView text, qsizetype position)
{
    const qsizetype end = std::clamp<qsizetype>(position, 0, text.size());
    return int(std::count(text.begin(), text.begin() + end, u'\n'));
}

int CalcTextView::caretLineIndex() const
{
    return document()->findBlock(textCursor().selectionStart()).blockNumber();
}

QList<qsizetype> CalcTextView::lineStarts() const
{
    const QString text = rawText();
    QList<qsizetype> starts {0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            starts.append(i + 1);
    }
    return starts;
}

const QList<LineDisplay>& CalcTextView::results() const
{
    return m_column->results();
}

void CalcTextView::setResults(const QList<LineDisplay>& results)
{
    if (m_column->setResults(results))
        layoutChips();
}

QList<LineDisplay> CalcTextView::takeResults()
{
    return m_column->takeResults();
}

bool CalcTextView::copyResult(int line)
{
    return m_column->copy(line);
}

void CalcTextView::layoutChips()
{
    m_column->layout();
}

ResultChip* CalcTextView::chipForLine(int line) const
{
    return m_column->chipForLine(line);
}

QList<ResultChip*> CalcTextView::shownChips() const
{
    return m_column->shownChips();
}

QList<ResultChip*> CalcTextView::chips() const
{
    return m_column->chips();
}

QTextBlock CalcTextView::firstBlockBelow(qreal documentY) const
{
    return m_layout->blockAt(documentY);
}

QPointF CalcTextView::toViewport(QPointF documentPoint) const
{
    return documentPoint - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRectF CalcTextView::firstRowRect(const QTextBlock& block) const
{
    const QRectF bounds = document()->documentLayout()->blockBoundingRect(block); // lays the block out
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return QRectF(toViewport(bounds.topLeft()), bounds.size());
    const QTextLine row = layout->lineAt(0);
    return QRectF(toViewport(layout->position() + row.position()), QSizeF(row.naturalTextWidth(), row.height()));
}

qreal CalcTextView::firstRowBaseline(const QTextBlock& block) const
{
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return QFontMetricsF(EditorFonts::monospaced(m_fontSize)).ascent();
    return layout->lineAt(0).ascent();
}

void CalcTextView::resizeEvent(QResizeEvent* event)
{
    if (event->size().width() != event->oldSize().width())
        holdTopLine();
    QTextEdit::resizeEvent(event);
    updateTextWidth();
    layoutChips();
}

void CalcTextView::holdTopLine()
{
    // Through several changes in a row (a window being resized), the line held first. A person working by keys
    // keeps the caret in view instead.
    if (!m_heldLine.isNull() || m_followCaret)
        return;
    const int top = verticalScrollBar()->value();
    const QTextBlock line = firstBlockBelow(top);
    if (!line.isValid())
        return;
    m_heldLine = QTextCursor(line);
    m_heldOffset = int(document()->documentLayout()->blockBoundingRect(line).top()) - top;
}

void CalcTextView::keepTopLine()
{
    if (m_heldLine.isNull())
        return;
    const QRectF line = document()->documentLayout()->blockBoundingRect(m_heldLine.block());
    verticalScrollBar()->setValue(int(line.top()) - m_heldOffset);
    if (m_layout->isSettled())
        m_heldLine = QTextCursor();
}

void CalcTextView::updateTextWidth()
{
    // The text wraps short of the result column; the document's left margin is the inset.
    const int width = int(std::lround(insetX + textColumnWidth(viewport()->width())));
    if (width != lineWrapColumnOrWidth())
        setLineWrapColumnOrWidth(width);
}

void CalcTextView::prepareLinesInView()
{
    // A heading coloured changes height, and with it which lines are in view: a few rounds settle that.
    QTextBlock first;
    QTextBlock last;
    for (int round = 0; round < 3; ++round) {
        const int top = verticalScrollBar()->value();
        first = firstBlockBelow(top);
        last = firstBlockBelow(top + viewport()->height());
        if (!m_highlighter->colourNow(first, last))
            break;
    }
    if (m_nameHighlights.updateInView(first, last) || m_nameSelectionsStale)
        applyNameSelections();
}

void CalcTextView::paintEvent(QPaintEvent* event)
{
    // Lines in view are never painted without their colours and names.
    prepareLinesInView();
    {
        QPainter band(viewport());
        m_column->paintBand(band, event->rect());
    }
    QTextEdit::paintEvent(event);
    paintSuggestion();
}

void CalcTextView::paintSuggestion()
{
    if (!m_suggestion || !(hasFocus() || !window()->isVisible()))
        return;
    const QTextCursor caret = textCursor();
    document()->documentLayout()->blockBoundingRect(caret.block()); // places the block
    const QTextLayout* layout = caret.block().layout();
    if (caret.positionInBlock() == 0 || !layout || layout->lineCount() == 0)
        return;
    const QTextLine row = layout->lineForTextPosition(caret.positionInBlock());
    if (!row.isValid())
        return;
    const QPointF origin = toViewport(layout->position());
    const qreal x = origin.x() + row.cursorToX(caret.positionInBlock()) + 1;
    const qreal available = textColumnWidth(viewport()->width()) + insetX - horizontalScrollBar()->value() - x;
    if (available <= minimumGhostWidth)
        return;

    const QFont font = EditorFonts::monospaced(m_fontSize);
    QColor colour = AppColors::commentGrey().resolved(palette());
    colour.setAlphaF(ghostAlpha);
    QPainter painter(viewport());
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetricsF(font).elidedText(*m_suggestion, Qt::ElideRight, available);
    painter.drawText(QPointF(x, origin.y() + row.y() + row.ascent()), shown);
}

void CalcTextView::keyPressEvent(QKeyEvent* event)
{
    const bool modifierOnly = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control
        || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta || event->key() == Qt::Key_AltGr;
    // A modifier on its way to a window's shortcut (Ctrl++ for bigger text) is not work at the caret.
    if (!modifierOnly) {
        m_followCaret = true;
        m_heldLine = QTextCursor();
    }
    if (isLoading()) {
        const bool toTheEnd = event->matches(QKeySequence::MoveToEndOfDocument)
            || event->matches(QKeySequence::SelectEndOfDocument) || event->matches(QKeySequence::SelectAll);
        if (toTheEnd || (!modifierOnly && isAtLoadedEnd()))
            finishLoading();
    }
    const bool plainTab = event->key() == Qt::Key_Tab
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
    if (plainTab && m_suggestion && !isReadOnly()) {
        // Typed like any other text: undoable, and the change handling then clears the suggestion.
        QTextCursor cursor = textCursor();
        cursor.insertText(*m_suggestion);
        setTextCursor(cursor);
        event->accept();
        return;
    }
    // Return is always a plain line break. The platform's own Return starts a word processor's paragraph instead:
    // on an empty line it only clears the line's format and adds no line, and Shift+Return makes a break inside
    // the line that the evaluator would not see.
    const bool lineBreak = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (lineBreak && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        cursor.insertText(QStringLiteral("\n"));
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
    // The platform scrolls only as far as the caret, which leaves the margin above the first line out of view.
    const QTextCursor caret = textCursor();
    const QTextLayout* layout = caret.block().layout();
    if (caret.blockNumber() == 0 && layout && layout->lineForTextPosition(caret.positionInBlock()).lineNumber() == 0
        && cursorRect().top() >= 0)
        verticalScrollBar()->setValue(0);
}

void CalcTextView::inputMethodEvent(QInputMethodEvent* event)
{
    m_followCaret = true;
    m_heldLine = QTextCursor();
    if (isLoading() && isAtLoadedEnd())
        finishLoading();
    QTextEdit::inputMethodEvent(event);
}

void CalcTextView::mousePressEvent(QMouseEvent* event)
{
    m_followCaret = false;
    m_heldLine = QTextCursor();
    QTextEdit::mousePressEvent(event);
}

void CalcTextView::wheelEvent(QWheelEvent* event)
{
    m_followCaret = false;
    m_heldLine = QTextCursor();
    QTextEdit::wheelEvent(event);
}

void CalcTextView::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    // A move with a button held selects text; the handle follows the bare pointer only.
    if (event->buttons() == Qt::NoButton)
        trackNumberUnder(event->position());
}

bool CalcTextView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave && !m_handle->isDragging())
        hideHandle();
    return QTextEdit::viewportEvent(event);
}

void CalcTextView::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy); // moves the chips and the handle along with the text
    layoutChips();
}

void CalcTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        m_highlighter->setPalette(palette());
        m_nameSelectionsStale = true;
        viewport()->update();
    }
}

void CalcTextView::insertFromMimeData(const QMimeData* source)
{
    // Pasted and dropped text is plain, and its new lines take the spacing of the line it lands in.
    if (isReadOnly() || !source || !source->hasText())
        return;
    if (isLoading() && isAtLoadedEnd())
        finishLoading();
    QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    // One edit, so that the layout first sees the pasted lines once they know whether to wrap.
    cursor.beginEditBlock();
    cursor.insertText(LineBreaks::plain(source->text()));
    fitLongLines(cursor, from, cursor.position());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* CalcTextView::createMimeDataFromSelection() const
{
    // Copied text keeps its no-break spaces, which the platform's plain-text copy would turn into spaces.
    auto* data = new QMimeData;
    data->setText(withLineFeeds(textCursor().selectedText()));
    return data;
}

void CalcTextView::scheduleChipLayout()
{
    if (m_chipLayoutPending)
        return;
    m_chipLayoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_chipLayoutPending = false;
            layoutChips();
        },
        Qt::QueuedConnection);
}

void CalcTextView::textDidChange()
{
    if (m_highlighter->isRecolouring())
        return; // only the colours changed
    fitEditedLines();
    // A handle left over a number that an edit has moved would rewrite the wrong characters.
    if (!m_rewritingNumber && !m_handle->isDragging())
        hideHandle();
    layoutChips();
    // The result band appears with the first character and goes with the last.
    if (document()->characterCount() <= 2)
        viewport()->update();
}
