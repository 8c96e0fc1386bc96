#pragma once

#include <memory>

#include <QPalette>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <unicode/regex.h>

// Colours the notebook's text line by line: label prefixes grey, names in the accent, the name of an assignment
// in the accent and semibold, comments grey, headings large and semibold. The colours are layout formats, not
// part of the text, so they never reach the undo history or the saved notebook.
class CalcHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit CalcHighlighter(QTextDocument* document);

    // Each of these colours the whole text again.
    void setNames(const QStringList& names);
    void setFontSize(qreal fontSize);
    void setPalette(const QPalette& palette);

protected:
    void highlightBlock(const QString& text) override;

private:
    void updateFormats();

    QStringList m_names;
    std::shared_ptr<const icu::RegexPattern> m_namesRegex;
    qreal m_fontSize = 14;
    QPalette m_palette;

    QTextCharFormat m_label;
    QTextCharFormat m_name;
    QTextCharFormat m_assignedName;
    QTextCharFormat m_comment;
    QTextCharFormat m_heading;
};
