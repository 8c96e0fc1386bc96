/*
 * Lays a text document out as one vertical stack of blocks and draws it, breaking a block into
 * rows when it changes, when it is shown or when a timed slice reaches it. Parallel arrays,
 * indexed by block number, hold heights, widths and waiting flags; a waiting block counts with a
 * guessed or former height. documentChanged brings the arrays in step with the document and marks
 * blocks as waiting, and layOut clears the mark and records real figures. Running sums over the
 * heights turn a block into its top and a y into a block, which drawing, hit tests and block
 * rectangles rely on.
 */
#include "screen/NotebookTextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QDeadlineTimer>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace {

// Qt's text layout adds up heights in 26.6 fixed point, truncating each real it takes in; so does this layout, so
// that every line lands on the very pixel Qt's own layout puts it on.
int fixed(qreal value)
{
    // Cuts toward zero: 10.51 becomes 672, which reads back as 10.5. Rounding instead would let
    // rows drift from Qt's by a sixty-fourth here and there.
    return int(value * 64);
}

qreal real(qint64 value)
{
    return qreal(value) / 64;
}

// Gaps between blocks, indents and line heights are scaled by the paint device's dpi over this
// one; without a paint device they are taken as they stand.
constexpr int defaultDpi = 96;
// Blocks laid out between two looks at the clock.
constexpr int blocksPerClockCheck = 16;
// Blocks of one change laid out at once; a longer change (a long paste, colours dropped far and wide) lays out the
// rest in slices.
constexpr int blocksAtOnce = 256;

// Where a point stands against a block, as Qt's layout tells it.
enum class Hit { Before, After, Inside, Exact };

} // namespace

// Adds entries with an equal share and no gap. The total is kept up at once, but the tree is only
// marked stale: the entries behind the new ones now belong to other nodes, so the next lookup
// builds it again. Many inserts in a row thus cost one rebuild.
void NotebookTextLayout::Heights::insert(int at, int count, Fixed share)
{
    m_gaps.insert(m_gaps.begin() + at, size_t(count), 0);
    m_shares.insert(m_shares.begin() + at, size_t(count), share);
    m_total += qint64(count) * share;
    m_stale = true;
}

void NotebookTextLayout::Heights::erase(int at, int count)
{
    // Has to run before the erasing below, which takes away the shares it subtracts.
    for (int i = at; i < at + count; ++i)
        m_total -= m_shares[size_t(i)];
    m_gaps.erase(m_gaps.begin() + at, m_gaps.begin() + at + count);
    m_shares.erase(m_shares.begin() + at, m_shares.begin() + at + count);
    m_stale = true;
}

// Replaces one block's figures. A share covers the gap above the block as well as its rows, so the
// shares alone add up to the full height.
void NotebookTextLayout::Heights::set(int index, Fixed gap, Fixed share)
{
    const qint64 change = qint64(share) - m_shares[size_t(index)];
    m_gaps[size_t(index)] = gap;
    m_shares[size_t(index)] = share;
    m_total += change;
    // A stale tree is rebuilt from the shares anyway, and a gap that changes inside an equal share
    // does not touch the sums.
    if (m_stale || change == 0)
        return;
    const size_t n = m_shares.size();
    // The expression k & (~k + 1) is the lowest set bit of k. With 8 entries and index 2, k runs
    // through 3, 4 and 8, the nodes whose sums take in that entry.
    for (size_t k = size_t(index) + 1; k <= n; k += k & (~k + 1))
        m_tree[k] += change;
}

// Builds the tree in one pass. Node k, counted from 1, sums as many shares as its lowest set bit
// says, ending with entry k - 1. The nodes that feed k have lower numbers, so its sum is complete
// when it is handed on to its parent.
void NotebookTextLayout::Heights::rebuild() const
{
    const size_t n = m_shares.size();
    m_tree.assign(n + 1, 0);
    for (size_t k = 1; k <= n; ++k) {
        m_tree[k] += m_shares[k - 1];
        const size_t parent = k + (k & (~k + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[k];
    }
    m_stale = false;
}

// Sums the shares of the blocks above `index`; an index equal to the size gives the full height.
// For index 6 it adds node 6 (entries 4 and 5) and node 4 (entries 0 to 3).
qint64 NotebookTextLayout::Heights::before(int index) const
{
    if (m_stale)
        rebuild();
    qint64 sum = 0;
    for (size_t k = size_t(index); k > 0; k -= k & (~k + 1))
        sum += m_tree[k];
    return sum;
}

// Finds the block whose share holds `offset`, by walking down the tree from the largest power of
// two that fits and taking a node when its sum does not exceed what is left. With shares 10, 20,
// 30 and offset 15, the step of 2 sums to 30 and is passed over, the step of 1 takes 10, and the
// answer is index 1. Relies on shares not being negative.
int NotebookTextLayout::Heights::indexAt(qint64 offset) const
{
    if (m_stale)
        rebuild();
    const size_t n = m_shares.size();
    if (n == 0)
        return -1;
    size_t found = 0;
    size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (found + step <= n && m_tree[found + step] <= offset) {
            found += step;
            offset -= m_tree[found];
        }
    }
    // An offset at or past the end takes all entries and would give n, so it is held to the last
    // block. An offset above the start takes none and gives the first.
    return int(std::min(found, n - 1));
}

NotebookTextLayout::NotebookTextLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
{
    // With an interval of zero the timer fires from the event loop, so other events get a turn
    // between slices. It fires once, and has to be started again for the next slice.
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &NotebookTextLayout::layOutSlice);
    m_laterReport.setSingleShot(true);
    m_laterReport.setInterval(0);
    connect(&m_laterReport, &QTimer::timeout, this, [this] {
        // Taken and reset before the report, so that a change noted by whoever hears its signals
        // is kept for the next round instead of being wiped.
        const Fixed from = m_laterFrom;
        m_laterFrom = -1;
        if (from >= 0)
            reportChanges(from, true);
    });
}

void NotebookTextLayout::setCursorWidth(int width)
{
    m_cursorWidth = width;
}

void NotebookTextLayout::readFrame()
{
    const QTextDocument* doc = document();
    const QTextFrameFormat format = doc->rootFrame()->frameFormat();
    const Fixed edge = fixed(format.border()) + fixed(format.padding());
    m_frame.left = fixed(format.leftMargin()) + edge;
    m_frame.right = fixed(format.rightMargin()) + edge;
    m_frame.top = fixed(format.topMargin()) + edge;
    m_frame.bottom = fixed(format.bottomMargin()) + edge;
    const QSizeF page = doc->pageSize();
    // A page size of 0 by 0 counts as none, and layout, drawing and lookups then return early. A
    // negative width means a page without wrapping; its width counts as 0 unless the frame's
    // format sets a fixed one.
    m_frame.hasPage = !page.isNull();
    m_frame.wraps = page.width() >= 0;
    m_frame.pageWidth = fixed(format.width().value(std::max<qreal>(0, page.width())));
}

NotebookTextLayout::Fixed NotebookTextLayout::guessedHeight() const
{
    // One row of the default font, with the first block's spacing: what most lines of a notebook take.
    const QTextBlockFormat format = document()->firstBlock().blockFormat();
    const qreal row = std::ceil(QFontMetricsF(document()->defaultFont()).height());
    return fixed(format.lineHeight(row, 1)) + fixed(format.bottomMargin());
}

NotebookTextLayout::Fixed NotebookTextLayout::gapAbove(const QTextBlock& block) const
{
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return 0;
    // Margins that meet overlap instead of adding up: 8 below one block and 12 above the next
    // leave a gap of 12.
    qreal margin = std::max(block.blockFormat().topMargin(), previous.blockFormat().bottomMargin());
    if (margin > 0 && paintDevice())
        margin *= qreal(paintDevice()->logicalDpiY()) / defaultDpi;
    return fixed(margin);
}

// Where the block's rows begin. Its share starts with the gap, so the gap is added to what stands
// above.
NotebookTextLayout::Fixed NotebookTextLayout::topOf(int index) const
{
    return Fixed(m_frame.top + m_heights.before(index) + m_heights.gap(index));
}

// Breaks the block into rows and records its width, gap and share. Answers whether the share
// changed, in which case what stands below has moved. The frame must have been read and the arrays
// must match the document before this is called.
bool NotebookTextLayout::layOut(const QTextBlock& block, int index)
{
    setWaiting(index, false);
    const QTextDocument* doc = document();
    QTextLayout* layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();
    const Fixed gap = gapAbove(block);
    // Heights above may still be guesses, so this top can be provisional; place() sets the
    // position again from the current sums.
    const Fixed top = Fixed(m_frame.top + m_heights.before(index) + gap);

    Fixed extraMargin = 0;
    if (doc->defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    qreal indentWidth = format.indent() * doc->indentWidth();
    if (paintDevice())
        indentWidth = indentWidth * paintDevice()->logicalDpiY() / defaultDpi;
    const Fixed indent = fixed(indentWidth);
    const bool rightToLeft = direction == Qt::RightToLeft;
    // The indent goes on the side where lines start and the room for the line-end mark on the side
    // where they end, so the two swap in right-to-left text.
    const Fixed totalLeft = fixed(format.leftMargin()) + (rightToLeft ? extraMargin : indent);
    const Fixed totalRight = fixed(format.rightMargin()) + (rightToLeft ? indent : extraMargin);

    const Fixed frameLeft = m_frame.left;
    const Fixed frameRight = m_frame.left + (m_frame.pageWidth - m_frame.left - m_frame.right);
    layout->setPosition(QPointF(real(frameLeft), real(top)));

    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = option.alignment();
    // The block's own alignment wins over the document's default. Left and right are then mirrored
    // for right-to-left text, unless the alignment is absolute.
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || !m_frame.wraps)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    // Read once before the loop, because the loop changes the option's wrap mode and a later look
    // would miss the original setting.
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    qreal scaling = 1;
    if (paintDevice() && paintDevice()->logicalDpiY() != defaultDpi)
        scaling = qreal(paintDevice()->logicalDpiY()) / defaultDpi;
    const Fixed textLeft = frameLeft + totalLeft;
    const Fixed textRight = frameRight - totalRight;
    Fixed y = top;
    Fixed bottom = 0;
    Fixed width = 0;
    bool firstLine = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        Fixed left = textLeft;
        Fixed right = textRight;
        if (firstLine) {
            const Fixed textIndent = fixed(format.textIndent());
            if (rightToLeft)
                right -= textIndent;
            else
                left += textIndent;
            firstLine = false;
        }
        line.setLineWidth(real(right - left));
        if (fixed(line.naturalTextWidth()) > right - left) {
            // A word wider than the line: broken anywhere, or on one row wider than the page when nothing breaks.
            line.setLineWidth(real(right - left));
            if (fixed(line.naturalTextWidth()) > right - left) {
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout->setTextOption(option);
                }
                line.setLineWidth(std::max(line.naturalTextWidth(), real(right - left)));
                // The option belongs to the whole layout, so word wrap is put back before the next
                // line is made.
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout->setTextOption(option);
                }
            }
        }

        const qreal rawHeight = std::ceil(line.ascent() + line.descent() + line.leading());
        const Fixed lineHeight = fixed(format.lineHeight(rawHeight, scaling));
        const Fixed lineBottom = fixed(format.lineHeight(line.height(), scaling));
        // How far the row is moved up within its line height. A fixed height puts the baseline
        // four fifths down: with height 20, ascent 18 and no leading, the row moves up by 2 and
        // its baseline lands on 16. With a minimum height of 20 and a row of 12 the value is -8,
        // so the spare room ends up above the row.
        Fixed adjustment = 0;
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
            adjustment = fixed(line.ascent() + std::max<qreal>(line.leading(), 0)) - lineHeight * 4 / 5;
        else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
            adjustment = fixed(line.height()) - lineHeight;
        // Row positions are relative to the layout's own position, set above, which is why a block
        // can later be moved without breaking its lines again.
        line.setPosition(QPointF(real(left - frameLeft), real(y - top - adjustment)));
        bottom = y + lineBottom;
        y += lineHeight;
        width = std::max(width, fixed(line.x() + line.naturalTextWidth()) + totalRight);
    }
    // The last row may reach lower than the step to a next one; the block takes the larger of the
    // two.
    y = std::max(y, bottom);
    layout->endLayout();

    setWidth(index, width);
    const Fixed share = gap + (y - top);
    // Compared before the new share is stored. The old one may be a guess, and a guess that proves
    // right answers false, since nothing below has to move.
    const bool changed = share != m_heights.share(index);
    m_heights.set(index, gap, share);
    return changed;
}

// Makes a block ready to be read. A waiting block is laid out; another only has its position set
// again, because height changes above move it without touching its own layout. The const lookups
// call this, hence the way round constness through self().
void NotebookTextLayout::place(const QTextBlock& block, int index) const
{
    // Within an edit the document may hold blocks this layout has not heard of yet.
    if (!block.isValid() || index >= m_heights.size())
        return;
    if (m_waitingFlags[size_t(index)]) {
        // Reported from the event loop and not at once: this runs in the middle of drawing and hit
        // tests, where a slot could call back into the layout.
        if (self()->layOut(block, index))
            self()->reportLater(topOf(index));
        return;
    }
    block.layout()->setPosition(QPointF(real(m_frame.left), real(topOf(index))));
}

// Keeps the flag, the count of waiting blocks and the place to start looking in step. Setting the
// state a block already has changes nothing, so the count cannot run off.
void NotebookTextLayout::setWaiting(int index, bool waiting)
{
    std::uint8_t& flag = m_waitingFlags[size_t(index)];
    if (bool(flag) == waiting)
        return;
    flag = waiting;
    m_waiting += waiting ? 1 : -1;
    if (waiting)
        m_waitingFrom = std::min(m_waitingFrom, index);
}

// Keeps the largest width without a search where it can. With widths 50 and 80, turning the 50
// into 90 gives the new maximum directly, while turning the 80 into 60 only marks it stale, as
// another block may now be the widest.
void NotebookTextLayout::setWidth(int index, Fixed width)
{
    Fixed& current = m_widths[size_t(index)];
    if (width >= m_widest && !m_widestStale)
        m_widest = width;
    else if (current >= m_widest)
        m_widestStale = true;
    current = width;
}

NotebookTextLayout::Fixed NotebookTextLayout::widest() const
{
    // The search waits until the value is asked for, so a run of changes costs one pass over the
    // widths.
    if (m_widestStale) {
        m_widest = m_widths.empty() ? 0 : *std::max_element(m_widths.begin(), m_widths.end());
        m_widestStale = false;
    }
    return m_widest;
}

// Takes in an edit or a change of format, with `from` and `length` as positions in the new text.
// The arrays are brought in step first, then the touched blocks are marked, and only then is
// anything laid out, since layOut looks up its block by number in those arrays. The old length is
// not needed: the block counts tell how many blocks came or went.
void NotebookTextLayout::documentChanged(int from, int oldLength, int length)
{
    Q_UNUSED(oldLength);
    QTextDocument* doc = document();
    readFrame();

    // Blocks that came or went are taken in or out after the first changed block.
    const QTextBlock first = doc->findBlock(from).isValid() ? doc->findBlock(from) : doc->lastBlock();
    QTextBlock last = doc->findBlock(from + length);
    if (!last.isValid())
        last = doc->lastBlock();
    const int firstIndex = first.blockNumber();
    const int lastIndex = std::max(firstIndex, last.blockNumber());
    const int count = doc->blockCount();
    const int had = m_heights.size();
    if (count != had) {
        // Splitting block 3 of 10 in two adds one entry at 4; block 3 keeps its own entry and is
        // marked as changed further down.
        const int at = had == 0 ? 0 : std::min(firstIndex + 1, had);
        if (count > had) {
            const Fixed guess = guessedHeight();
            m_heights.insert(at, count - had, guess);
            m_widths.insert(m_widths.begin() + at, size_t(count - had), 0);
            m_waitingFlags.insert(m_waitingFlags.begin() + at, size_t(count - had), 1);
            // The new flags are inserted already set, without setWaiting, so the count and the
            // starting place are brought up by hand.
            m_waiting += count - had;
            m_waitingFrom = std::min(m_waitingFrom, at);
        } else {
            // Reads the entries before they are erased: waiting ones leave the count, and losing
            // the widest makes the maximum stale.
            for (int i = at; i < at + had - count; ++i) {
                m_waiting -= m_waitingFlags[size_t(i)];
                m_widestStale = m_widestStale || m_widths[size_t(i)] >= m_widest;
            }
            // Blocks below move up: the first one waiting may now stand above where the slices would look.
            m_waitingFrom = std::min(m_waitingFrom, at);
            m_heights.erase(at, had - count);
            m_widths.erase(m_widths.begin() + at, m_widths.begin() + at + (had - count));
            m_waitingFlags.erase(m_waitingFlags.begin() + at, m_waitingFlags.begin() + at + (had - count));
        }
    }
    for (int i = firstIndex; i <= lastIndex; ++i)
        setWaiting(i, true);
    // By now the arrays match the document and the blocks are marked even without a page, so
    // layout can begin once there is one.
    if (!m_frame.hasPage)
        return;

    // The margin above the block after the change follows the last changed block's format.
    if (lastIndex + 1 < count) {
        const QTextBlock next = last.next();
        const Fixed gap = gapAbove(next);
        const int index = lastIndex + 1;
        // Only the gap within the share is exchanged and the rows keep their height: a share of 30
        // with a gap of 4 becomes 36 when the gap grows to 10.
        m_heights.set(index, gap, m_heights.share(index) - m_heights.gap(index) + gap);
    }

    if (firstIndex == 0 && lastIndex == count - 1) {
        // A new width, font or text: what is drawn is laid out when it is, the rest in slices.
        m_slices.start();
        reportChanges(0, true);
        return;
    }
    const qint64 before = m_heights.total();
    bool changed = false;
    QTextBlock block = first;
    // For a change of 300 blocks that starts at block 10, blocks 10 to 265 are laid out now and
    // 266 to 309 wait.
    const int laidOutTo = std::min(lastIndex, firstIndex + blocksAtOnce - 1);
    // The call stands before the ||, so that it runs for the remaining blocks even after one has
    // changed.
    for (int i = firstIndex; i <= laidOutTo && block.isValid(); ++i, block = block.next())
        changed = layOut(block, i) || changed;
    // The rest of a long change waits for the slices, or to be shown. Its rows are dropped: whoever reads a block's
    // rows and finds none asks the layout for the block first.
    for (int i = laidOutTo + 1; i <= lastIndex && block.isValid(); ++i, block = block.next())
        block.clearLayout();
    if (m_waiting > 0)
        m_slices.start();
    // What is below the change moved only when the change's height did.
    const Fixed changedFrom = Fixed(m_frame.top + m_heights.before(firstIndex));
    if (!changed && before == m_heights.total()) {
        const Fixed changedTo = lastIndex + 1 < count ? topOf(lastIndex + 1) : Fixed(m_frame.top + m_heights.total());
        emit update(QRectF(0, real(changedFrom), qreal(INT_MAX), real(changedTo - changedFrom)));
        return;
    }
    reportChanges(changedFrom, true);
}

void NotebookTextLayout::reportChanges(Fixed changedFrom, bool heightChanged)
{
    if (heightChanged)
        emit update(QRectF(0, real(changedFrom), qreal(INT_MAX), qreal(INT_MAX)));
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        // Stored before the signal goes out, so that a slot leading back here does not announce
        // the same size again.
        m_reportedSize = size;
        emit documentSizeChanged(size);
    }
}

// Merges the changes noted before the timer fires into one report from the highest of them; -1
// stands for none noted.
void NotebookTextLayout::reportLater(Fixed changedFrom)
{
    m_laterFrom = m_laterFrom < 0 ? changedFrom : std::min(m_laterFrom, changedFrom);
    m_laterReport.start();
}

// Lays out waiting blocks for one slice of time, then either books the next slice or tells that no
// block waits.
void NotebookTextLayout::layOutSlice()
{
    if (!m_frame.hasPage)
        return;
    layOutWaiting(QDeadlineTimer(sliceMs));
    if (m_waiting > 0)
        m_slices.start();
    else
        emit settled();
}

void NotebookTextLayout::finishLayout()
{
    if (!m_frame.hasPage || m_waiting == 0)
        return;
    // A slice still booked would find nothing to do and send settled a second time.
    m_slices.stop();
    layOutWaiting(QDeadlineTimer::Forever);
    emit settled();
}

void NotebookTextLayout::layOutWaiting(const QDeadlineTimer& deadline)
{
    const int count = m_heights.size();
    int index = m_waitingFrom;
    while (index < count && !m_waitingFlags[size_t(index)])
        ++index;
    // The pass runs downwards, so the first block whose height changed is the highest, and one
    // report from its top covers the later ones.
    Fixed changedFrom = -1;
    QTextBlock block = document()->findBlockByNumber(index);
    for (int looked = 1; index < count && block.isValid(); ++index, block = block.next(), ++looked) {
        if (m_waitingFlags[size_t(index)] && layOut(block, index) && changedFrom < 0)
            changedFrom = topOf(index);
        // The clock is looked at after every 16 blocks passed, waiting or not, so a pass gets some
        // way even when its time is already up.
        if (m_waiting == 0 || (looked % blocksPerClockCheck == 0 && deadline.hasExpired())) {
            // The break skips the loop's own step, and this block is done, so the next pass starts
            // after it.
            ++index;
            break;
        }
    }
    // Nothing waits from where the pass looked on: what still waits stands above, and the next pass looks from the
    // top.
    m_waitingFrom = m_waiting == 0 ? count : (index < count ? index : 0);
    if (changedFrom >= 0)
        reportChanges(changedFrom, true);
}

// The page's width, or more when a row that could not be broken is wider. The height includes the
// guesses for waiting blocks, so it can still shift until the layout has settled.
QSizeF NotebookTextLayout::documentSize() const
{
    if (!m_frame.hasPage)
        return QSizeF(0, 0);
    const Fixed contents = m_frame.pageWidth - m_frame.left - m_frame.right;
    const Fixed width = std::max(contents, widest()) + m_frame.left + m_frame.right;
    return QSizeF(real(width), real(m_frame.top + m_heights.total() + m_frame.bottom));
}

QRectF NotebookTextLayout::frameBoundingRect(QTextFrame* frame) const
{
    if (!m_frame.hasPage || frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF NotebookTextLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!m_frame.hasPage || !block.isValid() || !block.isVisible())
        return QRectF();
    const int index = block.blockNumber();
    if (index < 0 || index >= m_heights.size())
        return QRectF();
    // Comes before the rectangle is read, as a waiting block may have no rows yet. The rectangle
    // leaves out the gap above the block.
    place(block, index);
    const QTextLayout* layout = block.layout();
    QRectF rect = layout->boundingRect();
    rect.moveTopLeft(layout->position());
    return rect;
}

QTextBlock NotebookTextLayout::blockAt(qreal y) const
{
    const int index = placedBlockAt(y);
    return index < 0 ? document()->firstBlock() : document()->findBlockByNumber(index);
}

int NotebookTextLayout::placedBlockAt(qreal y) const
{
    if (!m_frame.hasPage || m_heights.size() == 0)
        return -1;
    // Laying a waiting block out changes its height, and with it which block stands at y: a few rounds settle that.
    int index = -1;
    for (int round = 0; round < 4; ++round) {
        const int found = m_heights.indexAt(qint64(fixed(y)) - m_frame.top);
        // The same block twice means that its real height still holds y. If block 40 was found by
        // a guess and turns out shorter, y may fall into block 41, which the next round finds and
        // places.
        if (found == index)
            break;
        index = found;
        place(document()->findBlockByNumber(index), index);
    }
    return index;
}

namespace {

// Tells where the point stands against a block that has been placed, and writes a document
// position even for a miss: the block's start when the point is above it, the start of the next
// block when below.
Hit hitBlock(const QTextBlock& block, QPointF point, int* position, Qt::HitTestAccuracy accuracy)
{
    const QTextLayout* layout = block.layout();
    const QRectF bounds = layout->boundingRect().translated(layout->position());
    *position = block.position();
    if (point.y() < bounds.top() - block.blockFormat().topMargin())
        return Hit::Before;
    if (point.y() > bounds.bottom()) {
        *position += block.length();
        return Hit::After;
    }
    const QPointF inside = point - layout->position();
    Hit hit = Hit::Inside;
    int offset = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF rect = line.naturalTextRect();
        // Rows above the point push the offset to their end and rows below pull it back to their
        // start, so a point between two rows lands where they meet. The row that holds y decides
        // by x and ends the walk.
        if (rect.top() > inside.y()) {
            offset = std::min(offset, line.textStart());
        } else if (rect.bottom() <= inside.y()) {
            offset = std::max(offset, line.textStart() + line.textLength());
        } else {
            // Beside the text of its row a point stays Inside: a cursor position is found, but it
            // is no exact hit.
            if (rect.left() <= inside.x() && rect.right() >= inside.x())
                hit = Hit::Exact;
            offset = line.xToCursor(inside.x(),
                accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    *position += offset;
    return hit;
}

} // namespace

int NotebookTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    const int index = placedBlockAt(point.y());
    if (index < 0)
        return accuracy == Qt::ExactHit ? -1 : 0;
    // As Qt's layout does: the first block the point is inside, else the end of the last block above it.
    int position = 0;
    Hit hit = Hit::Before;
    const QTextLayout* hitLayout = nullptr;
    QTextBlock block = document()->findBlockByNumber(index);
    for (int i = index; i <= index + 1 && block.isValid(); ++i, block = block.next()) {
        if (i > index)
            place(block, i);
        int at = 0;
        const Hit blockHit = hitBlock(block, point, &at, accuracy);
        // Relies on the order of the enum's values: Inside and Exact both count as a hit within
        // the block.
        if (blockHit >= Hit::Inside) {
            hit = blockHit;
            position = at;
            hitLayout = block.layout();
            break;
        }
        if (blockHit == Hit::After && at > position) {
            hit = blockHit;
            position = at;
        }
    }
    if (accuracy == Qt::ExactHit && hit < Hit::Exact)
        return -1;
    int lastPosition = document()->rootFrame()->lastPosition();
    // Text still being composed by an input method is not part of the document, yet its characters
    // take up positions in the layout, so the limit grows by its length.
    if (hitLayout && !hitLayout->preeditAreaText().isEmpty())
        lastPosition += int(hitLayout->preeditAreaText().size());
    // A block's length counts its line break, so the end of the last block comes out one too far:
    // for the text "ab" it is 3, while the last cursor position is 2.
    return std::clamp(position, 0, lastPosition);
}

void NotebookTextLayout::draw(QPainter* painter, const PaintContext& context)
{
    if (!m_frame.hasPage || m_heights.size() == 0)
        return;
    const QSizeF size = documentSize();
    const QRectF frameClip = QRectF(QPointF(0, 0), size).adjusted(real(m_frame.left), 0, -real(m_frame.right), 0);
    int index = 0;
    // Starting one block early is harmless, as drawBlock skips a block that lies wholly outside
    // the clip. Without a valid clip the whole document is drawn.
    if (context.clip.isValid())
        index = std::max(0, placedBlockAt(context.clip.top()) - 1);
    QTextBlock block = document()->findBlockByNumber(index);
    for (; block.isValid() && index < m_heights.size(); block = block.next(), ++index) {
        // Has to come before the bounds are read. If a waiting block gets a new height here, the
        // blocks after it are placed by the corrected sums in this same pass.
        place(block, index);
        const QTextLayout* layout = block.layout();
        const QRectF bounds = layout->boundingRect().translated(layout->position());
        if (context.clip.isValid() && bounds.top() > context.clip.bottom())
            break;
        drawBlock(painter, context, block, frameClip);
    }
}

void NotebookTextLayout::drawBlock(
    QPainter* painter, const PaintContext& context, const QTextBlock& block, const QRectF& frameClip) const
{
    const QTextLayout* layout = block.layout();
    const QRectF bounds = layout->boundingRect().translated(layout->position());
    if (context.clip.isValid() && (bounds.bottom() < context.clip.y() || bounds.top() > context.clip.bottom()))
        return;
    const int start = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection& range : context.selections) {
        // Positions within the block, which may lie outside it when a selection spans several
        // blocks: for a block at 100, a selection from 90 to 110 gives -10 to 10.
        const int from = range.cursor.selectionStart() - start;
        const int to = range.cursor.selectionEnd() - start;
        if (from < length && to > 0 && to > from) {
            selections.append({from, to - from, range.format});
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
            && block.contains(range.cursor.position())) {
            // A whole-width selection needs only a position to name its row.
            const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
            QTextLayout::FormatRange row {line.textStart(), line.textLength(), range.format};
            if (row.start + row.length == length - 1)
                ++row.length; // the line break too
            selections.append(row);
        }
    }
    const QPen pen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    // The offset is zero because the layout already carries its position in the document.
    layout->draw(painter, QPointF(), selections, context.clip.isValid() ? (context.clip & frameClip) : frameClip);
    // A caret at start + length belongs to the next block, so it is not drawn twice.
    const bool caretHere = context.cursorPosition >= start && context.cursorPosition < start + length;
    const bool preeditCaretHere = context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty();
    if (caretHere || preeditCaretHere) {
        // Positions below -1 count within the composed text: -2 is its start, and -5 gives its
        // start plus 3.
        const int caret = context.cursorPosition < -1 ? layout->preeditAreaPosition() - (context.cursorPosition + 2)
                                                      : context.cursorPosition - start;
        layout->drawCursor(painter, QPointF(), caret, m_cursorWidth);
    }
    painter->setPen(pen);
}
