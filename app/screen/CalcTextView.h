#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "screen/InlineCompletion.h"
#include "screen/NameHighlights.h"
#include "screen/NumberScrub.h"
#include "store/LineDisplay.h"

class CalcHighlighter;
class NotebookTextLayout;
class ResultChip;
class ResultColumn;
class ScrubHandle;

// The notebook editor's text view: plain text in the fixed-pitch font, coloured as it is typed, with a result
// column on its right (one chip per line), grey ghost text after the caret that Tab accepts, and a drag handle
// under the number beneath the mouse that changes it as it is dragged sideways.
//
// Positions are UTF-16 offsets into rawText(), which equal the document's own positions: every line break of the
// document is one "\n".
class CalcTextView : public QTextEdit {
    Q_OBJECT

public:
    enum class PreferPrevious { No, Yes };

    // The text's inset from the view's left and top edges.
    static constexpr qreal insetX = 24;
    static constexpr qreal insetY = 14;
    static constexpr qreal lineSpacing = 5;
    static constexpr qreal paragraphSpacing = 2;
    static constexpr qreal defaultFontSize = 14;
    // Lines longer than this are laid out on one row, unwrapped: wrapping a line that has no spaces costs time that
    // grows with the square of its length (seconds at a hundred thousand characters), laying it out on one row
    // only with its length.
    static constexpr int longLineCharacters = 10000;
    // A text longer than this is put in place in slices: the first at once, so that a notebook opens on its first
    // screen, the rest at the end of the document a few milliseconds at a time on the event loop (each turn, its
    // layout and colours included, about sliceMs), so that the window keeps answering while a large notebook comes
    // in.
    static constexpr qsizetype sliceCharacters = 65536;
    static constexpr int sliceMs = 32;

    // The two columns for a view `width` wide: the results take a third (128 to 320), the text the rest but a
    // margin (at least 120).
    static qreal resultColumnWidth(qreal width);
    static qreal textColumnWidth(qreal width);

    explicit CalcTextView(QWidget* parent = nullptr);
    ~CalcTextView() override;

    // The text exactly as typed: no-break spaces and U+2028 stay, each line break is "\n". While a long text is
    // still being put in place, only the part in the document.
    QString rawText() const;
    // The whole text: rawText() and what is still to come of a long text being put in place, which follows the
    // document's last line (edits made meanwhile included).
    QString fullText() const;
    // True while a long text is still being put in place.
    bool isLoading() const { return m_loadAt < m_loadingText.size(); }
    // Puts the rest of a long text in place at once.
    void finishLoading();
    // True while a slice of it goes in: the document reports a change, the whole text is the same.
    bool isLoadingSlice() const { return m_loadingSlice; }
    // Replaces the whole text from outside (another notebook, an import): ends a drag in progress, puts the caret
    // at the start, scrolls to the top and forgets the undo history. Emits the document's change signals.
    void replaceText(const QString& text);

    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal fontSize);

    // The names last set, also while they are still being indexed.
    const QStringList& names() const;
    // The names are drawn over the lines in view: a change of them costs a repaint. Of a list of
    // namesIndexedAside or more, the index that finds and completes them is made on a worker thread, as it takes
    // seconds for hundreds of thousands of names; meanwhile no name is drawn or completed.
    void setNames(const QStringList& names);
    static constexpr qsizetype namesIndexedAside = 20000;
    // Whether the names last set are in use.
    bool namesIndexed() const { return m_namesIndexed; }
    // True while the view colours lines on its own account: the document reports a change, the text is the same.
    bool isRecolouring() const;
    // Whether every line is in place and has its colours; lines out of view are coloured in the background.
    bool isSettled() const;

    // The completion shown after the caret, if any.
    const std::optional<QString>& suggestion() const { return m_suggestion; }
    // Offers a completion only at the end of a line, with nothing selected, in an editable view.
    void updateSuggestion();
    // Tints every use of the name under the caret when it is used at least twice.
    void highlightNameUnderCaret();

    // The caret's line: the number of "\n" before the selection's start, as the evaluator splits lines. Each
    // line is one block of the document.
    int caretLineIndex() const;
    static int lineIndexAt(QStringView text, qsizetype position);
    // Where each line begins: 0 and every position right after a "\n".
    QList<qsizetype> lineStarts() const;

    // A changeable number on the line of `position`: the one that holds it (its end included), else with
    // PreferPrevious the last one starting at or before it, or the line's first.
    std::optional<NumberScrub::Range> numberRange(qsizetype position, PreferPrevious prefer) const;
    // Moves the number at the caret by `steps`; beeps and answers false when there is none or the view is read-only.
    bool stepNumber(int steps);

    ScrubHandle* scrubHandle() const { return m_handle; }
    // Where the handle stands under the number `range`, in viewport coordinates.
    QRect handleRect(NumberScrub::Range range) const;
    std::optional<NumberScrub::Range> scrubRange() const { return m_scrubRange; }

    const QList<LineDisplay>& results() const;
    // One row per line; the chips follow when they differ from the rows shown.
    void setResults(const QList<LineDisplay>& results);
    // The rows, taken from the view until the next setResults in the same turn: changed while no one else holds
    // them, a long list is changed in place rather than copied whole.
    QList<LineDisplay> takeResults();
    // Puts line `line`'s copy text on the clipboard as plain text; beeps and answers false when it has none.
    bool copyResult(int line);
    // Lays out the chips of the lines in view.
    void layoutChips();
    // The chip beside `line` while that line is in view and has something to show.
    ResultChip* chipForLine(int line) const;
    // The chips beside the lines in view, in line order.
    QList<ResultChip*> shownChips() const;
    // Every chip made so far, shown or not; chips are reused as lines scroll in and out of view.
    QList<ResultChip*> chips() const;

    // The first visual row of the line that `block` holds, in viewport coordinates.
    QRectF firstRowRect(const QTextBlock& block) const;
    // Distance from the top of that row to its baseline.
    qreal firstRowBaseline(const QTextBlock& block) const;
    // The first line whose block reaches below `documentY`, in document coordinates.
    QTextBlock firstBlockBelow(qreal documentY) const;
    // Viewport position of document position `point`.
    QPointF toViewport(QPointF documentPoint) const;

signals:
    // After every chip layout, including those of a scroll.
    void chipsLaidOut();
    // A long text is in place, whole.
    void loaded();
    // Names indexed on a worker thread are in use.
    void namesIndexedAsideReady();
    // The step command changed a number to `number`; screen readers have been told.
    void numberStepped(const QString& number);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void applyBaseFormats();
    // Makes the lines from the one at `from` to the one at `to` wrap, or not when they are long, within `cursor`'s
    // edit, and leaves the cursor where it was; answers whether any line changed.
    bool fitLongLines(QTextCursor& cursor, int from, int to);
    // The same for the lines an edit of the platform's own (typing, undo) changed, as part of that edit.
    void fitEditedLines();
    // Puts the next piece of a long text in place, laid out and coloured, and sizes the piece after it so that a turn
    // takes about sliceMs.
    void loadSlices();
    // Whether the caret or the selection's other end is on the last line in place: an edit there, or a key that
    // moves on from it, must meet the text that follows, not the end of the part in place.
    bool isAtLoadedEnd() const;
    // Colours the lines in view that wait for it and finds the names in them.
    void prepareLinesInView();
    void applyNameSelections();
    // Lays out the chips on the next turn of the event loop, once however many changes ask for it.
    void scheduleChipLayout();
    void updateTextWidth();
    void paintSuggestion();
    void trackNumberUnder(QPointF point);
    struct NumberPlace {
        QRectF rect; // the number's row, as wide as the number
        qreal baseline = 0;
        std::optional<qreal> inkBelow; // the top of the letters on the row below, if there is one
    };
    std::optional<NumberPlace> numberPlace(NumberScrub::Range range) const;
    QString textIn(NumberScrub::Range range) const;
    void hideHandle();
    void scrubBegan();
    void scrubMoved(qreal distance);
    void scrubEnded();
    void textDidChange();

    NotebookTextLayout* m_layout = nullptr;
    CalcHighlighter* m_highlighter = nullptr;
    // Applies an index made for the names last set.
    void useNames(const QStringList& names, EditorPatterns::NameFinder finder, InlineCompletion::Names completion);

    NameHighlights m_nameHighlights;
    InlineCompletion::Names m_completionNames;
    QStringList m_names;
    bool m_namesIndexed = true;
    bool m_nameSelectionsStale = false;
    ResultColumn* m_column = nullptr;
    ScrubHandle* m_handle = nullptr;
    qreal m_fontSize = defaultFontSize;
    // rawText() as of the last change of the text; null once the text has changed since.
    mutable QString m_rawText;
    // The text last put in place, while the document holds it (or will, once it is all in) as it was given: read
    // back as it is rather than copied out of the document. Null once the text has been edited, or when the
    // document could not hold it as given.
    QString m_givenText;
    // The stretch of the document changed since its lines were last fitted, or from > to when none.
    int m_editedFrom = 0;
    int m_editedTo = -1;
    // A long text being put in place: the whole of it, and where what is still to come begins (at a line break).
    QString m_loadingText;
    qsizetype m_loadAt = 0;
    bool m_loadingSlice = false;
    // The person works by keys: the view follows the caret until they scroll or click. In a long text the layout
    // places the lines above the caret again in steps after an edit, or after the rest of the text came in at once,
    // and the caret's line would move out of view.
    bool m_followCaret = false;
    // The line at the top of the view, held there while the layout places the lines above it again after a new font
    // or width (their heights change a slice at a time). Let go once the layout is done, or when the person scrolls,
    // clicks, types or the text changes.
    void holdTopLine();
    void keepTopLine();
    QTextCursor m_heldLine;
    int m_heldOffset = 0;
    QTimer* m_loadTimer = nullptr;
    // The characters the next turn puts in place, from a line break on.
    qsizetype m_loadPiece = sliceCharacters / 8;
    bool m_chipLayoutPending = false;
    std::optional<QString> m_suggestion;
    std::optional<NumberScrub::Range> m_scrubRange;
    QString m_scrubStart;
    // Whether the drag has changed the number yet; later changes join the first one's undo step.
    bool m_scrubEdited = false;
    // Set while the view itself rewrites a number, so that its own edit keeps the handle in place.
    bool m_rewritingNumber = false;
};
