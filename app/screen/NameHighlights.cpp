/*
 * Keeps two sets of spans in document positions, the uses of the name at the caret and the names
 * in view, and turns them into extra selections for a text edit. setNames() supplies the finder
 * that both updates search with; each update recomputes its own set and returns whether it
 * changed, so a caller can skip redrawing. selections() only reads what the updates stored, so it
 * shows the state of their last run.
 */
#include "screen/NameHighlights.h"

#include <QTextDocument>

namespace {

constexpr float tintAlpha = 0.16f;

QTextEdit::ExtraSelection selection(QTextDocument* document, const EditorPatterns::Span& span)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document);
    selection.cursor.setPosition(int(span.start));
    selection.cursor.setPosition(int(span.start + span.length), QTextCursor::KeepAnchor);
    // Text typed right after a name does not join its highlight, which would then reach into the next line when
    // the typing is a line break.
    selection.cursor.setKeepPositionOnInsert(true);
    return selection;
}

} // namespace

bool NameHighlights::setNames(const QStringList& names)
{
    // Comparing the lists first saves building a finder for names that have not changed.
    if (names == m_names)
        return false;
    setNames(names, EditorPatterns::NameFinder(names));
    return true;
}

// The finder has to be built from these same names, since the other overload later compares only
// the list to decide whether it is still current. The stored spans stay as they are until the next
// updates.
void NameHighlights::setNames(const QStringList& names, EditorPatterns::NameFinder finder)
{
    m_names = names;
    m_finder = std::move(finder);
}

bool NameHighlights::updateCaret(const QTextCursor& caret, const QString& text)
{
    QList<EditorPatterns::Span> uses;
    // While text is selected no use is highlighted, and the empty list replaces the earlier uses
    // below.
    if (!caret.hasSelection() && !m_finder.isEmpty()) {
        const QString line = caret.block().text();
        const qsizetype at = caret.positionInBlock();
        QString name;
        for (const EditorPatterns::Span& span : m_finder.matches(line)) {
            // Both ends count, so a caret just before or just after a name is on it: a span at 4
            // of length 3 takes positions 4 to 7.
            if (span.start <= at && at <= span.start + span.length) {
                name = line.mid(span.start, span.length);
                break;
            }
        }
        // The name as written here, so that a name of several words is found in any case and spacing.
        if (!name.isEmpty())
            uses = EditorPatterns::usesOf(name, text);
        if (uses.size() < 2)
            uses.clear(); // a name used once is not highlighted
    }
    if (uses == m_uses)
        return false;
    m_uses = std::move(uses);
    return true;
}

// Returns positions relative to the block; updateInView() shifts them to document positions.
QList<EditorPatterns::Span> NameHighlights::namesIn(const QTextBlock& block) const
{
    QList<EditorPatterns::Span> names;
    const QString text = block.text();
    const QList<EditorPatterns::Span> found = m_finder.matches(text);
    if (found.isEmpty())
        return names;
    // Comments and headings keep their own colours over any name in them.
    const QString line = block.next().isValid() ? text + u'\n' : text;
    // Has one flag per character of the block's own text, so a span that takes in the added line
    // break is clipped to this size below.
    QList<bool> covered(text.size(), false);
    for (const auto* pattern : {&EditorPatterns::comment(), &EditorPatterns::heading()}) {
        for (const EditorPatterns::Span& span : EditorPatterns::matches(*pattern, line)) {
            for (qsizetype i = span.start; i < std::min(span.start + span.length, text.size()); ++i)
                covered[i] = true;
        }
    }
    for (const EditorPatterns::Span& span : found) {
        // Cuts a name into its uncovered runs: a span at 2 of length 6 with only character 4
        // covered gives 2 to 3 and 5 to 7.
        for (qsizetype i = span.start; i < span.start + span.length;) {
            qsizetype end = i;
            while (end < span.start + span.length && !covered[end])
                ++end;
            if (end > i)
                names.append({i, end - i});
            // The character at `end` is covered or lies past the span, so the next run can start
            // only after it.
            i = end + 1;
        }
    }
    return names;
}

bool NameHighlights::updateInView(const QTextBlock& first, const QTextBlock& last)
{
    QList<EditorPatterns::Span> inView;
    if (!m_finder.isEmpty()) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            for (EditorPatterns::Span span : namesIn(block)) {
                span.start += block.position();
                inView.append(span);
            }
            // Tested after the block is handled, so `last` is included; if it never comes up, the
            // walk ends with the document.
            if (block == last)
                break;
        }
    }
    if (inView == m_inView)
        return false;
    m_inView = std::move(inView);
    return true;
}

// Keeps the names and their finder. The next updates compare with empty lists, so they report a
// change only if they find something.
void NameHighlights::forget()
{
    m_uses.clear();
    m_inView.clear();
}

QList<QTextEdit::ExtraSelection> NameHighlights::selections(QTextDocument* document, const QColor& accent) const
{
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(m_uses.size() + m_inView.size());
    // characterCount() includes the closing paragraph separator: "abc" counts 4, and 3 is the last
    // position a cursor can take.
    const int end = document->characterCount() - 1;
    QColor tint = accent;
    tint.setAlphaF(tintAlpha);
    for (const EditorPatterns::Span& use : m_uses) {
        // The spans may be older than the document's text, and one that now reaches past its end
        // cannot be selected.
        if (use.start + use.length > end)
            continue;
        selections.append(selection(document, use));
        selections.last().format.setBackground(tint);
    }
    for (const EditorPatterns::Span& name : m_inView) {
        if (name.start + name.length > end)
            continue;
        selections.append(selection(document, name));
        selections.last().format.setForeground(accent);
    }
    return selections;
}
