#include "screen/CalcHighlighter.h"

#include <QTextDocument>

#include "screen/AppColors.h"
#include "screen/EditorFonts.h"
#include "screen/EditorPatterns.h"

namespace {

constexpr qreal headingSizeIncrease = 4;

} // namespace

CalcHighlighter::CalcHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
    updateFormats();
}

void CalcHighlighter::setNames(const QStringList& names)
{
    m_names = names;
    m_namesRegex = EditorPatterns::namesRegex(names);
    rehighlight();
}

void CalcHighlighter::setFontSize(qreal fontSize)
{
    m_fontSize = fontSize;
    updateFormats();
    rehighlight();
}

void CalcHighlighter::setPalette(const QPalette& palette)
{
    m_palette = palette;
    updateFormats();
    rehighlight();
}

void CalcHighlighter::updateFormats()
{
    m_label = {};
    m_label.setForeground(AppColors::labelGrey().resolved(m_palette));

    const QColor accent = AppColors::appAccent().resolved(m_palette);
    m_name = {};
    m_name.setForeground(accent);

    m_assignedName = {};
    m_assignedName.setForeground(accent);
    m_assignedName.setFont(EditorFonts::monospaced(m_fontSize, QFont::DemiBold), QTextCharFormat::FontPropertiesAll);

    m_comment = {};
    m_comment.setForeground(AppColors::commentGrey().resolved(m_palette));

    m_heading = {};
    m_heading.setForeground(m_palette.color(QPalette::Text));
    m_heading.setFont(EditorFonts::proportional(m_fontSize + headingSizeIncrease, QFont::DemiBold),
        QTextCharFormat::FontPropertiesAll);
}

void CalcHighlighter::highlightBlock(const QString& text)
{
    // The line break that follows a line is part of what the patterns may look at ("Total:" at the end of a line
    // is still a label), but never of what they colour.
    const bool hasBreak = currentBlock().next().isValid();
    const QString line = hasBreak ? text + u'\n' : text;
    auto apply = [&](const QList<EditorPatterns::Span>& spans, const QTextCharFormat& format) {
        for (const EditorPatterns::Span& span : spans) {
            const qsizetype end = std::min(span.start + span.length, text.size());
            if (end > span.start)
                setFormat(int(span.start), int(end - span.start), format);
        }
    };

    // Later kinds win where they overlap: a name in a comment is grey, a heading is a heading throughout.
    apply(EditorPatterns::matches(EditorPatterns::label(), line), m_label);
    if (m_namesRegex)
        apply(EditorPatterns::matches(*m_namesRegex, line), m_name);
    apply(EditorPatterns::matches(EditorPatterns::assignment(), line, 1), m_assignedName);
    apply(EditorPatterns::matches(EditorPatterns::comment(), line), m_comment);
    apply(EditorPatterns::matches(EditorPatterns::heading(), line), m_heading);
}
