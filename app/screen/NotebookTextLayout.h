#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QTextBlock>
#include <QTimer>

// The notebook editor's document layout. It places a document of plain paragraphs (the root frame alone, no tables,
// lists or floats) exactly where Qt's own document layout places it: the root frame's margins, the margins between
// blocks collapsed to the larger one, each block's line height, wrapping at the page width and blocks that do not
// break laid out on one row, widening the document.
//
// Qt's layout moves every block below an edit, one by one. Here each block's height is kept in running sums indexed
// by block number, so an edit costs the layout of the blocks it changed and a search, whatever the length of the
// text. The price: a block's QTextLayout::position() is only set when the block is laid out, drawn, hit or asked for
// with blockBoundingRect(), so whoever reads a position goes through blockBoundingRect() first.
//
// A change of the whole document (a new width or font, a new text) lays out nothing at once: what is drawn or asked
// for is laid out when it is, the rest a few milliseconds at a time on the event loop, each block keeping its old
// height meanwhile (a guess of one row for a new block).
class NotebookTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // QTextEdit sets this property of Qt's own layout by name.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    // How long a turn of the event loop lays out blocks that wait.
    static constexpr int sliceMs = 4;

    explicit NotebookTextLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width);

    // Whether every block is laid out for the current text, width and font.
    bool isSettled() const { return m_waiting == 0; }
    // Lays out every block that waits, at once.
    void finishLayout();
    // The first block reaching below `y`, laid out (the first block while the document has no page).
    QTextBlock blockAt(qreal y) const;

signals:
    // The last waiting block has been laid out.
    void settled();

protected:
    void documentChanged(int from, int oldLength, int length) override;

private:
    // Heights and positions in Qt's text units: 1/64 of a pixel.
    using Fixed = int;

    // Each block's share of the document's height (the margin above it and its own height), with running sums.
    class Heights {
    public:
        int size() const { return int(m_gaps.size()); }
        void insert(int at, int count, Fixed share);
        void erase(int at, int count);
        void set(int index, Fixed gap, Fixed share);
        Fixed gap(int index) const { return m_gaps[size_t(index)]; }
        Fixed share(int index) const { return m_shares[size_t(index)]; }
        // The sum of the shares of the blocks before `index`.
        qint64 before(int index) const;
        qint64 total() const { return m_total; }
        // The block whose share holds `offset`: the last one starting at or above it.
        int indexAt(qint64 offset) const;

    private:
        void rebuild() const;
        std::vector<Fixed> m_gaps;
        std::vector<Fixed> m_shares;
        qint64 m_total = 0;
        // A Fenwick tree over m_shares, made again after blocks come or go.
        mutable std::vector<qint64> m_tree;
        mutable bool m_stale = true;
    };

    struct Frame {
        Fixed left = 0;
        Fixed right = 0;
        Fixed top = 0;
        Fixed bottom = 0;
        Fixed pageWidth = 0;
        bool hasPage = false;
        bool wraps = true;
    };

    NotebookTextLayout* self() const { return const_cast<NotebookTextLayout*>(this); }
    void readFrame();
    Fixed guessedHeight() const;
    Fixed gapAbove(const QTextBlock& block) const;
    Fixed topOf(int index) const;
    // Lays out `block` (number `index`) where it stands; answers whether its share of the height changed.
    bool layOut(const QTextBlock& block, int index);
    // Lays the block out if it waits, else moves its layout to where it stands now.
    void place(const QTextBlock& block, int index) const;
    void setWaiting(int index, bool waiting);
    void setWidth(int index, Fixed width);
    Fixed widest() const;
    // The block standing at `y`, laid out; -1 without a page.
    int placedBlockAt(qreal y) const;
    void layOutSlice();
    // Lays out waiting blocks, from the first that may wait, until none waits or `deadline` has passed.
    void layOutWaiting(const QDeadlineTimer& deadline);
    void reportChanges(Fixed changedFrom, bool heightChanged);
    // For blocks laid out when asked for (drawn, hit, measured): reported on the next turn of the event loop, as
    // the asker may be painting or laying out what the report would change.
    void reportLater(Fixed changedFrom);
    void drawBlock(
        QPainter* painter, const PaintContext& context, const QTextBlock& block, const QRectF& frameClip) const;

    Heights m_heights;
    std::vector<Fixed> m_widths;
    mutable Fixed m_widest = 0;
    mutable bool m_widestStale = false;
    std::vector<std::uint8_t> m_waitingFlags;
    int m_waiting = 0;
    // No block above this one waits.
    int m_waitingFrom = 0;
    Frame m_frame;
    int m_cursorWidth = 1;
    QSizeF m_reportedSize;
    QTimer m_slices;
    QTimer m_laterReport;
    Fixed m_laterFrom = -1;
};
