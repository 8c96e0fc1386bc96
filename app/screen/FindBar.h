#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class CalcTextView;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

// The editor's find bar: as the user types, the first match at or after where the search began is selected;
// Return and the arrows go to the next and previous matches, round the ends of the text; Escape closes the bar
// and leaves the match selected in the editor. Letter case is ignored unless "Match Case" is on.
class FindBar : public QWidget {
    Q_OBJECT

public:
    inline static const QString promptText = QStringLiteral(QT_TRANSLATE_NOOP("FindBar", "Find"));
    inline static const QString notFoundText = QStringLiteral(QT_TRANSLATE_NOOP("FindBar", "Not found"));

    explicit FindBar(CalcTextView* editor, QWidget* parent = nullptr);

    // Where `needle` starts in `text`, left to right, matches not overlapping; none for an empty needle.
    static QList<qsizetype> matchesIn(const QString& text, const QString& needle, Qt::CaseSensitivity sensitivity);

    // Shows the bar with its field focused and its text selected; a search starts from the editor's selection.
    void open();
    // Hides the bar and gives the editor the focus back.
    void close();
    // Selects the next or the previous match, wrapping round; false when there is none.
    bool findNext();
    bool findPrevious();

    QLineEdit* field() const { return m_field; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* matchCaseButton() const { return m_matchCase; }
    // Match positions for the current text and query.
    const QList<qsizetype>& matches();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void queryChanged();
    void selectMatch(qsizetype index);
    void showCount(qsizetype index);
    bool fieldKey(const QKeyEvent& key);

    QPointer<CalcTextView> m_editor;
    QLineEdit* m_field;
    QLabel* m_count;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_matchCase;
    QToolButton* m_done;
    // Where typing searches from: the editor's selection when the bar opened or the last match moved to.
    qsizetype m_anchor = 0;
    QList<qsizetype> m_matches;
    // The matches hold for this query until the text changes.
    bool m_matchesValid = false;
};
