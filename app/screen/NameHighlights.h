#pragma once

#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextEdit>

#include "screen/EditorPatterns.h"

// The notebook's names as the editor shows them over its text: every use in the accent (but in comments and
// headings, whose colours win), and every use of the name under the caret tinted when the name is used more than
// once. Both are drawn by the view over the text rather than kept as formats of it: a change of the names then
// costs a repaint, never a new layout of the notebook, and only the lines in view are looked at for the colour.
class NameHighlights {
public:
    const QStringList& names() const { return m_names; }
    const EditorPatterns::NameFinder& finder() const { return m_finder; }
    // Answers whether the names changed.
    bool setNames(const QStringList& names);
    // The names with their finder, made beforehand (on another thread) from the same names.
    void setNames(const QStringList& names, EditorPatterns::NameFinder finder);

    // Finds the uses of the name that the caret touches in `text`, the whole text; none while text is selected.
    // Answers whether the tinted uses changed.
    bool updateCaret(const QTextCursor& caret, const QString& text);
    // Finds the names in the lines from `first` to `last`. Answers whether they changed.
    bool updateInView(const QTextBlock& first, const QTextBlock& last);
    // The names found in one line, as positions within it.
    QList<EditorPatterns::Span> namesIn(const QTextBlock& block) const;

    // Forgets what was found, as when the text is replaced.
    void forget();
    // Forgets the names found in view, as when the text changes: they are found again before the next paint.
    void forgetInView() { m_inView.clear(); }

    // The tints first, so that the names drawn over them keep their colour.
    QList<QTextEdit::ExtraSelection> selections(QTextDocument* document, const QColor& accent) const;

private:
    QStringList m_names;
    EditorPatterns::NameFinder m_finder;
    // Positions in the document.
    QList<EditorPatterns::Span> m_uses;
    QList<EditorPatterns::Span> m_inView;
};
