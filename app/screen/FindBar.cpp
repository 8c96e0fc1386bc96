/*
 * Searches the editor's text for the field's query and shows the result as the editor's own
 * selection, so the next and previous searches start from wherever the cursor stands. A changed
 * query or case setting searches at once, while an edit to the document only marks the cached
 * match list stale. matches() rebuilds that list when it is next asked for, and the searches pass
 * an index into it to selectMatch(), which moves the cursor, the anchor and the count together.
 */
#include "screen/FindBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>

#include "screen/CalcTextView.h"
#include "screen/ChartStyle.h"
#include "screen/FieldKeys.h"

namespace {

constexpr int barInsetX = 12;
constexpr int barInsetY = 6;
constexpr int fieldWidth = 220;

QToolButton* barButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // A click on a button leaves the focus in the field, so typing can go on without another
    // click.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FindBar::FindBar(CalcTextView* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_previous(barButton(QStringLiteral("▲"), tr("Previous Match"), this))
    , m_next(barButton(QStringLiteral("▼"), tr("Next Match"), this))
    , m_matchCase(barButton(tr("Aa"), tr("Match Case"), this))
    , m_done(barButton(tr("Done"), tr("Close the find bar"), this))
{
    setObjectName(QStringLiteral("find-bar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    hide();

    m_field->setObjectName(QStringLiteral("find-field"));
    m_field->setPlaceholderText(tr(qUtf8Printable(promptText)));
    m_field->setClearButtonEnabled(true);
    m_field->setFixedWidth(fieldWidth);
    // The filter is a child of the field and is deleted with it, so no pointer is kept.
    new FieldKeys(m_field, {Qt::Key_Escape}, [this](const QKeyEvent& key) { return fieldKey(key); });
    m_count->setForegroundRole(ChartStyle::secondaryRole);
    m_matchCase->setCheckable(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(barInsetX, barInsetY, barInsetX, barInsetY);
    layout->addWidget(m_field);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_count);
    layout->addStretch(1);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_done);

    connect(m_field, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    connect(m_matchCase, &QToolButton::toggled, this, &FindBar::queryChanged);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_done, &QToolButton::clicked, this, &FindBar::close);
    if (m_editor) {
        // An edit costs no search here; the flag makes the next matches() call read the text
        // again.
        connect(m_editor->document(), &QTextDocument::contentsChanged, this, [this] { m_matchesValid = false; });
        // The desktop's keys for the next and previous match work in the editor too while the bar is open.
        auto* next = new QAction(this);
        next->setShortcuts(QKeySequence::FindNext);
        // This context fires only while the focus is in a widget that holds the action or in one
        // of its children, which is why both actions are added to the bar and to the editor below.
        next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(next, &QAction::triggered, this, [this] {
            // The actions stay on the editor while the bar is hidden, so the handler has to check.
            if (isVisible())
                findNext();
        });
        auto* previous = new QAction(this);
        previous->setShortcuts(QKeySequence::FindPrevious);
        previous->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(previous, &QAction::triggered, this, [this] {
            if (isVisible())
                findPrevious();
        });
        for (QWidget* target : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_editor)})
            target->addActions({next, previous});
    }
}

QList<qsizetype> FindBar::matchesIn(const QString& text, const QString& needle, Qt::CaseSensitivity sensitivity)
{
    QList<qsizetype> found;
    // An empty needle would be found at every position, and a step of zero characters would never
    // end the loop.
    if (needle.isEmpty())
        return found;
    // Each search resumes behind the whole match: "aa" in "aaaa" gives 0 and 2, not 0, 1 and 2.
    for (qsizetype at = text.indexOf(needle, 0, sensitivity); at >= 0;
         at = text.indexOf(needle, at + needle.size(), sensitivity))
        found.append(at);
    return found;
}

const QList<qsizetype>& FindBar::matches()
{
    if (!m_matchesValid) {
        // A search covers the whole notebook, not only the part of a long one in place so far.
        if (m_editor && !m_field->text().isEmpty())
            m_editor->finishLoading();
        m_matches = matchesIn(m_editor ? m_editor->rawText() : QString(), m_field->text(),
            m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
        // Set after loading and searching, because a contentsChanged during finishLoading() clears
        // the flag.
        m_matchesValid = true;
    }
    return m_matches;
}

void FindBar::open()
{
    if (!m_editor)
        return;
    // The selection's start, not the caret: reopening the bar with a match still selected finds
    // that same match again rather than the one after it.
    m_anchor = m_editor->textCursor().selectionStart();
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // The field keeps its last query, and showing the bar emits no textChanged, so the search is
    // started by hand.
    if (!m_field->text().isEmpty())
        queryChanged();
}

void FindBar::close()
{
    hide();
    if (m_editor)
        m_editor->setFocus(Qt::OtherFocusReason);
}

void FindBar::queryChanged()
{
    m_matchesValid = false;
    const QList<qsizetype>& found = matches();
    // Without an editor the searched text is empty, so this return also keeps selectMatch() from
    // using a null editor.
    if (found.isEmpty()) {
        showCount(-1);
        return;
    }
    // Typing narrows the search from where it began, so each letter keeps the first match at or after it.
    const auto next = std::lower_bound(found.begin(), found.end(), m_anchor);
    // With matches at 4, 10 and 20, an anchor of 10 gives index 1; an anchor of 21 is past them
    // all and wraps to index 0.
    selectMatch(next == found.end() ? 0 : next - found.begin());
}

bool FindBar::findNext()
{
    const QList<qsizetype>& found = matches();
    if (found.isEmpty() || !m_editor) {
        showCount(-1);
        return false;
    }
    // Searching from the selection's end skips the selected match but keeps one that touches it:
    // with 0 to 2 selected, a match at 2 is next.
    const qsizetype from = m_editor->textCursor().selectionEnd();
    const auto next = std::lower_bound(found.begin(), found.end(), from);
    selectMatch(next == found.end() ? 0 : next - found.begin());
    return true;
}

bool FindBar::findPrevious()
{
    const QList<qsizetype>& found = matches();
    if (found.isEmpty() || !m_editor) {
        showCount(-1);
        return false;
    }
    const qsizetype before = m_editor->textCursor().selectionStart();
    const auto previous = std::lower_bound(found.begin(), found.end(), before);
    // lower_bound gives the first match at or after the selection's start, so the one before it is
    // wanted. With matches at 4, 10 and 20, a selection at 10 goes back to index 0, and one at 4
    // wraps to index 2.
    selectMatch(previous == found.begin() ? found.size() - 1 : previous - found.begin() - 1);
    return true;
}

// Needs a live editor and an index inside m_matches, so callers run matches() and rule out an
// empty result first.
void FindBar::selectMatch(qsizetype index)
{
    const qsizetype start = m_matches[index];
    // Further typing now refines the search from this match, not from where the bar was opened.
    m_anchor = start;
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(start));
    // The query's length serves as the match's length; keeping the anchor puts the caret at the
    // match's end.
    cursor.setPosition(int(start + m_field->text().size()), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    showCount(index);
}

// Takes a zero-based index, or -1 for no match: index 0 of three matches reads "1 of 3". An empty
// query clears the label whatever the index.
void FindBar::showCount(qsizetype index)
{
    if (m_field->text().isEmpty())
        m_count->clear();
    else if (index < 0)
        m_count->setText(tr(qUtf8Printable(notFoundText)));
    else
        m_count->setText(tr("%1 of %2").arg(index + 1).arg(m_matches.size()));
}

// Returning true keeps the key from the line edit, even when the search it started found nothing.
bool FindBar::fieldKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key.modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return true;
    case Qt::Key_Down:
        findNext();
        return true;
    case Qt::Key_Up:
        findPrevious();
        return true;
    default:
        return false;
    }
}

void FindBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A hairline between the bar and the text under it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // Rows count from 0, so height() - 1 is the last one inside the widget.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
