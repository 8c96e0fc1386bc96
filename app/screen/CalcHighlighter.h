#pragma once

#include <QDeadlineTimer>
#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimer>

// Colours the notebook's text line by line: label prefixes grey, the name of an assignment in the accent and
// semibold, comments grey, headings large and semibold. The colours are layout formats, not part of the text, so
// they never reach the undo history or the saved notebook. (The names used in the lines are drawn by the view,
// see NameHighlights.) A line's colours depend on its own text alone.
//
// The cost follows what changed and what is shown, not the notebook's length. An edit colours the lines it touched,
// within the edit's own layout pass; of a large change (a notebook opened, a long paste) only the first lines are
// coloured at once, and a new font or palette leaves every line waiting. Waiting lines are coloured when they are
// about to be painted (colourNow). Only a heading's colours change the height of its line, so only headings are
// coloured everywhere, ahead of being shown (shapeNow, and in short slices on the event loop): a long notebook's
// other lines carry colours only once shown, which spares each of them the memory of its formats. A line whose rows
// keep their breaks and heights is laid out again in place; the others go to the document's layout a stretch at a
// time.
class CalcHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Lines of one change coloured at once: more than a screenful, so a notebook opens coloured.
    static constexpr int immediateLines = 80;
    // About how long the event loop is kept waiting by the colouring of lines in the background.
    static constexpr int sliceMs = 4;
    // Once this many lines have been coloured since the colours were last dropped, the lines more than keptAround
    // lines from those last shown give theirs up (headings keep them): a long notebook scrolled through holds the
    // colours of about as many lines as it shows.
    static constexpr int colouredBeforeDrop = 2000;
    static constexpr int keptAround = 200;

    explicit CalcHighlighter(QTextDocument* document);

    void setFontSize(qreal fontSize);
    void setPalette(const QPalette& palette);

    // The formats of one line, as the highlighter leaves them in its layout.
    QList<QTextLayout::FormatRange> formatsFor(const QString& text, bool hasBreak) const;

    // Colours the waiting lines among those from `first` to `last`, the lines shown; answers whether any line
    // changed.
    bool colourNow(const QTextBlock& first, const QTextBlock& last);
    // Colours the waiting headings among the lines from `first` to `last` (or to the end).
    void shapeNow(const QTextBlock& first, const QTextBlock& last);
    // While set, the lines an edit changes wait to be painted, and their headings for shapeNow, rather than some
    // being coloured at once: for a long text coming in below what is shown.
    void setDeferring(bool deferring) { m_deferring = deferring; }
    // Whether the line holds its current colours.
    bool isColoured(const QTextBlock& block) const { return !isWaiting(block); }
    // Whether every line has its current height: each heading is coloured, other lines wait to be shown.
    bool isSettled() const { return !m_sweep.isActive(); }
    // True while a line is coloured on the highlighter's own account (not as part of an edit): the document
    // reports a change of its contents, but the text is the same.
    bool isRecolouring() const { return m_recolouring; }

signals:
    // Lines that were waiting have their colours; what is drawn over the text may have to move.
    void recoloured();

protected:
    void highlightBlock(const QString& text) override;

private:
    void updateFormats();
    void contentsChanging(int from, int removed, int added);
    void invalidateAll();
    void startSweep();
    void sweepSlice();
    bool isWaiting(const QTextBlock& block) const;
    // The state of a line whose height is that of its current colours (the block's own state, which costs nothing).
    int shapedState() const { return int(m_generation & 0x7fffffff); }
    void markColoured(QTextBlock block);
    // What a stretch does to its lines: every waiting line coloured, or only headings, the formats of other lines
    // dropped until they are shown.
    enum class Reach { AllLines, Headings };
    // Colours the waiting lines from `block` to `last` (or to the end) as `reach` says, stopping early once
    // `deadline` has passed; answers the first line it did not reach.
    QTextBlock colourStretch(QTextBlock block, const QTextBlock& last, const QDeadlineTimer& deadline, Reach reach);
    // Drops the colours of the lines far from those last shown.
    void dropFarColours();

    qreal m_fontSize = 14;
    QPalette m_palette;

    QTextCharFormat m_label;
    QTextCharFormat m_assignedName;
    QTextCharFormat m_comment;
    QTextCharFormat m_heading;

    // Each line remembers the generation of the formats it was coloured with; a new font or palette starts a new
    // one, and lines of an older one wait.
    quint64 m_generation = 1;
    // Lines of the current change coloured so far; beyond immediateLines they wait.
    int m_changeLines = 0;
    bool m_recolouring = false;
    bool m_deferring = false;
    // The background pass, which colours the headings, goes from the top; a change above where it stands sends it
    // back to the change.
    QTimer m_sweep;
    int m_sweepAt = 0;
    // Lines coloured since colours were last dropped, and the lines last shown (by number).
    int m_colouredSinceDrop = 0;
    int m_shownFirst = 0;
    int m_shownLast = 0;
    QTimer m_drop;
};
