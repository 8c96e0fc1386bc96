#include "screen/ResultColumn.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>

#include "screen/AppColors.h"
#include "screen/CalcTextView.h"
#include "screen/Contrast.h"
#include "screen/ResultChip.h"
#include "screen/ResultColumnAccessible.h"

namespace {

constexpr float bandAlpha = 0.035f;
constexpr float separatorAlpha = 0.5f;

} // namespace

ResultColumn::ResultColumn(CalcTextView* view)
    : QObject(view)
    , m_view(view)
{
    ResultColumnAccessible::install(view->viewport());
}

qreal ResultColumn::chipX(qreal width)
{
    return CalcTextView::insetX + CalcTextView::textColumnWidth(width) + chipGap;
}

qreal ResultColumn::chipWidth(qreal width)
{
    return std::max(minimumChipWidth, width - chipX(width) - rightMargin);
}

qreal ResultColumn::bandX(qreal width)
{
    return CalcTextView::textColumnWidth(width) + CalcTextView::insetX + bandGap;
}

ResultColumn::Place ResultColumn::placeChip(
    const QList<QRectF>& rows, qreal columnX, qreal columnWidth, qreal needed, qreal leftmost, OverText overText)
{
    const auto frameBeside = [](const QRectF& row, qreal left, qreal right) {
        return QRectF(left, row.top(), right - left, std::max(minimumChipHeight, row.height()));
    };
    const qreal right = columnX + columnWidth;
    if (needed <= columnWidth || rows.isEmpty())
        return {frameBeside(rows.value(0), columnX, right), 0};
    // Wider than the column: into the room a row leaves after its text, the first row's if it has the room.
    for (int i = 0; i < rows.size(); ++i) {
        if (right - needed >= rows[i].right() + chipGap)
            return {frameBeside(rows[i], right - needed, right), i};
    }
    // No row has the room: over the end of the first row's text, which the chip's backdrop fades out; or, for
    // what may be cut, in the column (at its least width when the view is narrower than the column's place).
    const qreal reach = overText == OverText::AsLastResort ? needed : minimumChipWidth;
    return {frameBeside(rows[0], std::max(leftmost, std::min(columnX, right - reach)), right), 0};
}

QColor ResultColumn::bandColour(const QPalette& palette)
{
    return Contrast::composited(AppColors::appAccent().resolved(palette, bandAlpha), palette.color(QPalette::Base));
}

bool ResultColumn::setResults(const QList<LineDisplay>& results)
{
    if (results == m_results)
        return false;
    m_results = results;
    return true;
}

ResultChip* ResultColumn::makeChip()
{
    auto* chip = new ResultChip(m_view->viewport());
    QPointer<CalcTextView> view = m_view;
    chip->setOnCopy([view](int line) { return view && view->copyResult(line); });
    m_chips.append(chip);
    return chip;
}

void ResultColumn::layout()
{
    struct Row {
        int line;
        QRect frame;
        qreal baseline;
    };
    const int width = m_view->viewport()->width();
    const int viewTop = m_view->verticalScrollBar()->value();
    const int viewBottom = viewTop + m_view->viewport()->height();
    const qreal x = chipX(width) - m_view->horizontalScrollBar()->value();
    const qreal chipW = chipWidth(width);
    // Read only: the rows are shared with whoever built them, and a write would copy all of them.
    const QList<LineDisplay>& results = m_results;

    // The lines in view that have something to show.
    QList<Row> rows;
    for (QTextBlock block = m_view->firstBlockBelow(viewTop); block.isValid(); block = block.next()) {
        const QRectF row = m_view->firstRowRect(block);
        if (row.top() >= viewBottom - viewTop)
            break;
        const int line = block.blockNumber();
        if (line >= results.size() || results[line].kind == LineDisplay::Kind::None)
            continue;
        // An answer is never the part that is cut. An error message, which can run long, takes the room its line
        // leaves but never covers the line, which the person has to read to mend it; cut, it shows whole in its
        // tooltip.
        const bool isValue = results[line].kind == LineDisplay::Kind::Value;
        const qreal needed = ResultChip::neededWidth(results[line], m_view->fontSize());
        QList<QRectF> lineRows {row};
        const QTextLayout* textLayout = block.layout();
        if (needed > chipW && textLayout) {
            for (int i = 1; i < textLayout->lineCount(); ++i) {
                const QTextLine next = textLayout->lineAt(i);
                lineRows.append(QRectF(m_view->toViewport(textLayout->position() + next.position()),
                    QSizeF(next.naturalTextWidth(), next.height())));
            }
        }
        const qreal leftmost = CalcTextView::insetX - m_view->horizontalScrollBar()->value();
        // In a view narrower than the text column's least width the column lies partly out of view; the chip keeps
        // within it.
        const qreal columnWidth = std::min(chipW, width - minimumRightMargin - x);
        const Place place
            = placeChip(lineRows, x, columnWidth, needed, leftmost, isValue ? OverText::AsLastResort : OverText::Never);
        const qreal baseline
            = place.row == 0 || !textLayout ? m_view->firstRowBaseline(block) : textLayout->lineAt(place.row).ascent();
        rows.append({line, place.frame.toRect(), baseline});
    }

    // Chips keep their lines while those stay in view (a "Copied" flash survives a scroll); the rest are reused.
    QHash<int, ResultChip*> kept;
    for (const Row& row : rows) {
        if (ResultChip* chip = m_byLine.take(row.line))
            kept.insert(row.line, chip);
    }
    QList<ResultChip*> spare;
    for (ResultChip* chip : m_chips) {
        if (!kept.contains(chip->index()) || kept.value(chip->index()) != chip)
            spare.append(chip);
    }
    for (const Row& row : rows) {
        ResultChip* chip = kept.value(row.line);
        if (!chip) {
            chip = spare.isEmpty() ? makeChip() : spare.takeFirst();
            kept.insert(row.line, chip);
        }
        chip->setFontSize(m_view->fontSize());
        chip->configure(row.line, results[row.line], row.baseline);
        chip->setGeometry(row.frame);
        chip->setReachesIntoText(row.frame.left() < bandX(width) - m_view->horizontalScrollBar()->value());
        chip->show();
    }
    for (ResultChip* chip : spare)
        chip->hide();
    m_byLine = std::move(kept);
    emit laidOut();
}

QList<ResultChip*> ResultColumn::shownChips() const
{
    QList<int> lines = m_byLine.keys();
    std::sort(lines.begin(), lines.end());
    QList<ResultChip*> shown;
    shown.reserve(lines.size());
    for (int line : lines)
        shown.append(m_byLine.value(line));
    return shown;
}

bool ResultColumn::copy(int line)
{
    const QList<LineDisplay>& results = m_results;
    if (line < 0 || line >= results.size() || !results[line].copyText) {
        QApplication::beep();
        return false;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(*results[line].copyText);
    if (ResultChip* chip = m_byLine.value(line))
        chip->flashCopied();
    return true;
}

void ResultColumn::paintBand(QPainter& painter, const QRect& exposed) const
{
    if (m_view->document()->isEmpty())
        return;
    const qreal x = bandX(m_view->viewport()->width()) - m_view->horizontalScrollBar()->value();
    painter.fillRect(QRectF(x, exposed.top(), m_view->viewport()->width() - x, exposed.height()),
        AppColors::appAccent().resolved(m_view->palette(), bandAlpha));
    QColor separator = m_view->palette().color(QPalette::Mid);
    separator.setAlphaF(separatorAlpha);
    painter.fillRect(QRectF(x, exposed.top(), 1, exposed.height()), separator);
}
