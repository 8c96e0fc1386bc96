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
// The cost follows what changed, not the notebook's length. An edit colours the lines it touched, within the
// edit's own layout pass; of a large change (a notebook opened, a long paste) only the first lines are coloured at
// once, and a new font or palette leaves every line waiting. Waiting lines are coloured in stretches: those in
// view before they are painted (colourNow), the rest in short slices on the event loop. Each stretch is laid out
// once, because the layout repositions every line below a line it lays out again.
class CalcHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Lines of one change coloured at once: more than a screenful, so a notebook opens coloured.
    static constexpr int immediateLines = 80;
    // About how long the event loop is kept waiting by the colouring of lines in the background.
    static constexpr int sliceMs = 4;

    explicit CalcHighlighter(QTextDocument* document);

    void setFontSize(qreal fontSize);
    void setPalette(const QPalette& palette);

    // The formats of one line, as the highlighter leaves them in its layout.
    QList<QTextLayout::FormatRange> formatsFor(const QString& text, bool hasBreak) const;

    // Colours the waiting lines among those from `first` to `last`; answers whether any line changed.
    bool colourNow(const QTextBlock& first, const QTextBlock& last);
    // Whether every line has its current colours.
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
    void contentsChanging(int from);
    void invalidateAll();
    void startSweep();
    void sweepSlice();
    bool isWaiting(const QTextBlock& block) const;
    void markColoured(QTextBlock block);
    // Colours the waiting lines from `block` to `last` (or to the end), stopping early once `deadline` has
    // passed; answers the first line it did not reach.
    QTextBlock colourStretch(QTextBlock block, const QTextBlock& last, const QDeadlineTimer& deadline);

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
    // The background pass goes from the top; a change above where it stands sends it back to the change.
    QTimer m_sweep;
    int m_sweepAt = 0;
};
