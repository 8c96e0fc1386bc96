// The number under the mouse, its drag handle and the step command: the parts of the editor's text view that
// change a number in place.
#include "screen/CalcTextView.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>

#include "screen/EditorFonts.h"
#include "screen/ScrubHandle.h"

namespace {

// The handle stays put while the mouse is this close to it, so that the user can reach it from the number.
constexpr int handleReachPx = 4;
// How far left and right of a number the mouse still counts as over it.
constexpr qreal numberSlackPx = 2;
// Where the rows stand close, the handle is made no shorter than this.
constexpr int minimumHandleHeightPx = 8;

} // namespace

std::optional<NumberScrub::Range> CalcTextView::numberRange(qsizetype position, PreferPrevious prefer) const
{
    if (position < 0 || position > document()->characterCount() - 1)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(int(position));
    if (!block.isValid())
        return std::nullopt;
    const QString line = block.text();
    qsizetype lead = 0;
    while (lead < line.size() && (line[lead] == u'\r' || line[lead] == QChar::LineSeparator))
        ++lead;
    qsizetype end = line.size();
    while (end > lead && (line[end - 1] == u'\r' || line[end - 1] == QChar::LineSeparator))
        --end;
    const qsizetype lineStart = block.position() + lead;
    QList<NumberScrub::Range> ranges = NumberScrub::scrubRanges(line.sliced(lead, end - lead));
    if (ranges.isEmpty())
        return std::nullopt;
    for (NumberScrub::Range& range : ranges)
        range.start += lineStart;

    for (const NumberScrub::Range& range : ranges) {
        if (range.start <= position && position <= range.start + range.length)
            return range;
    }
    if (prefer == PreferPrevious::No)
        return std::nullopt;
    auto previous = std::find_if(
        ranges.rbegin(), ranges.rend(), [&](const NumberScrub::Range& range) { return range.start <= position; });
    return previous != ranges.rend() ? *previous : ranges.first();
}

bool CalcTextView::stepNumber(int steps)
{
    const auto range = isReadOnly() ? std::nullopt : numberRange(textCursor().selectionStart(), PreferPrevious::Yes);
    if (!range) {
        QApplication::beep();
        return false;
    }
    QTextCursor cursor(document());
    cursor.setPosition(int(range->start));
    cursor.setPosition(int(range->start + range->length), QTextCursor::KeepAnchor);
    const QString next = NumberScrub::scrubbed(cursor.selectedText(), steps);
    m_rewritingNumber = true;
    cursor.beginEditBlock(); // its own undo step, never merged into typing
    cursor.insertText(next);
    cursor.endEditBlock();
    m_rewritingNumber = false;
    setTextCursor(cursor);
    // Screen readers say the new number. Qt has no announcement of its own; a change of the editor's value is
    // the nearest event they read out.
    QAccessibleValueChangeEvent changed(this, next);
    QAccessible::updateAccessibility(&changed);
    emit numberStepped(next);
    return true;
}

void CalcTextView::trackNumberUnder(QPointF point)
{
    if (isReadOnly() || m_handle->isDragging())
        return;
    if (m_handle->isVisible()
        && m_handle->geometry()
               .adjusted(-handleReachPx, -handleReachPx, handleReachPx, handleReachPx)
               .contains(point.toPoint()))
        return;
    const auto range = document()->isEmpty()
        ? std::nullopt
        : numberRange(cursorForPosition(point.toPoint()).position(), PreferPrevious::No);
    const QRectF rect = range ? numberPlace(*range).value_or(NumberPlace {}).rect : QRectF();
    if (!range || !rect.adjusted(-numberSlackPx, 0, numberSlackPx, 0).contains(point)) {
        hideHandle();
        return;
    }
    m_scrubRange = range;
    m_handle->setGeometry(handleRect(*range));
    m_handle->show();
    m_handle->raise();
}

std::optional<CalcTextView::NumberPlace> CalcTextView::numberPlace(NumberScrub::Range range) const
{
    const QTextBlock block = document()->findBlock(int(range.start));
    document()->documentLayout()->blockBoundingRect(block); // lays the block out
    const QTextLayout* layout = block.layout();
    if (!layout)
        return std::nullopt;
    const int start = int(range.start - block.position());
    const int end = int(start + range.length);
    const QTextLine row = layout->lineForTextPosition(start);
    if (!row.isValid())
        return std::nullopt;
    const qreal left = row.cursorToX(start);
    const qreal right = end <= row.textStart() + row.textLength() ? row.cursorToX(end) : row.naturalTextWidth();
    const QPointF topLeft = toViewport(layout->position() + QPointF(left, row.y()));

    NumberPlace place {QRectF(topLeft, QSizeF(right - left, row.height())), topLeft.y() + row.ascent(), {}};
    // The row below: the line's own next row, or the first row of the next line.
    QTextLine below;
    QPointF belowOrigin;
    if (row.lineNumber() + 1 < layout->lineCount()) {
        below = layout->lineAt(row.lineNumber() + 1);
        belowOrigin = layout->position();
    } else if (const QTextBlock next = block.next(); next.isValid()) {
        document()->documentLayout()->blockBoundingRect(next);
        if (next.layout() && next.layout()->lineCount() > 0) {
            below = next.layout()->lineAt(0);
            belowOrigin = next.layout()->position();
        }
    }
    if (below.isValid()) {
        // The tallest letters and digits reach this share of a row's ascent above its baseline.
        const QFontMetricsF metrics(EditorFonts::monospaced(m_fontSize));
        const qreal inkShare
            = -metrics.tightBoundingRect(QStringLiteral("0123456789bdfhklABCDEFGHIJKLMNOPQRSTUVWXYZ")).top()
            / metrics.ascent();
        place.inkBelow = toViewport(belowOrigin).y() + below.y() + below.ascent() * (1 - inkShare);
    }
    return place;
}

QRect CalcTextView::handleRect(NumberScrub::Range range) const
{
    const auto place = numberPlace(range);
    if (!place)
        return {};
    // The handle hangs from the number's baseline (digits have no descenders) and ends above the ink of the row
    // below, made shorter where that space is smaller than the handle, so it covers neither line's text.
    const int top = int(std::ceil(place->baseline));
    int height = ScrubHandle::heightPx;
    if (place->inkBelow)
        height = std::clamp(int(std::floor(*place->inkBelow)) - top, minimumHandleHeightPx, ScrubHandle::heightPx);
    const int left = int(std::lround(place->rect.center().x() - ScrubHandle::widthPx / 2.0));
    return QRect(left, top, ScrubHandle::widthPx, height);
}

QString CalcTextView::textIn(NumberScrub::Range range) const
{
    QTextCursor cursor(document());
    cursor.setPosition(int(range.start));
    cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void CalcTextView::hideHandle()
{
    m_handle->hide(); // ends a drag in progress (scrubEnded)
    m_scrubRange.reset();
}

void CalcTextView::scrubBegan()
{
    if (!m_scrubRange)
        return;
    // Every step is taken from this text, so dragging back to the start gives the starting number again.
    m_scrubStart = textIn(*m_scrubRange);
    m_scrubEdited = false;
}

void CalcTextView::scrubMoved(qreal distance)
{
    if (!m_scrubRange || m_scrubRange->start + m_scrubRange->length > document()->characterCount() - 1)
        return;
    const QString next = NumberScrub::scrubbed(m_scrubStart, ScrubHandle::stepsForDistance(distance));
    if (next == textIn(*m_scrubRange))
        return;
    QTextCursor cursor(document());
    cursor.setPosition(int(m_scrubRange->start));
    cursor.setPosition(int(m_scrubRange->start + m_scrubRange->length), QTextCursor::KeepAnchor);
    // Each change closes its edit block at once, so the text, the colours and the results follow while dragging;
    // the later ones join the first, so that the whole drag is one undo step.
    m_rewritingNumber = true;
    if (m_scrubEdited)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(next);
    cursor.endEditBlock();
    m_rewritingNumber = false;
    m_scrubEdited = true;
    m_scrubRange->length = next.size();
    setTextCursor(cursor);
}

void CalcTextView::scrubEnded()
{
    m_scrubEdited = false;
    hideHandle();
}
