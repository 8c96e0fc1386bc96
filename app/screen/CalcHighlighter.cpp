#include "screen/CalcHighlighter.h"

#include <QTextDocument>
#include <QVarLengthArray>

#include "screen/AppColors.h"
#include "screen/EditorFonts.h"
#include "screen/EditorPatterns.h"

namespace {

constexpr qreal headingSizeIncrease = 4;
// Lines looked at between two looks at the clock.
constexpr int linesPerClockCheck = 16;

// The generation of the formats a line was coloured with.
struct ColourMark : QTextBlockUserData {
    quint64 generation = 0;
};

} // namespace

CalcHighlighter::CalcHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(static_cast<QObject*>(document))
{
    updateFormats();
    m_sweep.setSingleShot(true);
    m_sweep.setInterval(0);
    connect(&m_sweep, &QTimer::timeout, this, &CalcHighlighter::sweepSlice);
    m_drop.setSingleShot(true);
    m_drop.setInterval(0);
    connect(&m_drop, &QTimer::timeout, this, &CalcHighlighter::dropFarColours);

    // Connected before the base class connects its own handler, so that each change starts its count first.
    connect(document, &QTextDocument::contentsChange, this, &CalcHighlighter::contentsChanging);
    setDocument(document);
    // Colours the text already there now rather than all of it at once on the next turn of the event loop.
    rehighlight();
}

void CalcHighlighter::setFontSize(qreal fontSize)
{
    if (fontSize == m_fontSize)
        return;
    m_fontSize = fontSize;
    updateFormats();
    invalidateAll();
}

void CalcHighlighter::setPalette(const QPalette& palette)
{
    m_palette = palette;
    updateFormats();
    invalidateAll();
}

void CalcHighlighter::invalidateAll()
{
    ++m_generation;
    startSweep();
}

void CalcHighlighter::updateFormats()
{
    m_label = {};
    m_label.setForeground(AppColors::labelGrey().resolved(m_palette));

    m_assignedName = {};
    m_assignedName.setForeground(AppColors::appAccent().resolved(m_palette));
    m_assignedName.setFont(EditorFonts::monospaced(m_fontSize, QFont::DemiBold), QTextCharFormat::FontPropertiesAll);

    m_comment = {};
    m_comment.setForeground(AppColors::commentGrey().resolved(m_palette));

    m_heading = {};
    m_heading.setForeground(m_palette.color(QPalette::Text));
    m_heading.setFont(EditorFonts::proportional(m_fontSize + headingSizeIncrease, QFont::DemiBold),
        QTextCharFormat::FontPropertiesAll);
}

QList<QTextLayout::FormatRange> CalcHighlighter::formatsFor(const QString& text, bool hasBreak) const
{
    // The line break that follows a line is part of what the patterns may look at ("Total:" at the end of a line
    // is still a label), but never of what they colour.
    const QString line = hasBreak ? text + u'\n' : text;
    QList<const QTextCharFormat*> characters(text.size(), nullptr);
    auto apply = [&](const QList<EditorPatterns::Span>& spans, const QTextCharFormat& format) {
        for (const EditorPatterns::Span& span : spans) {
            const qsizetype end = std::min(span.start + span.length, text.size());
            for (qsizetype i = span.start; i < end; ++i)
                characters[i] = &format;
        }
    };
    // Later kinds win where they overlap: a heading is a heading throughout.
    apply(EditorPatterns::matches(EditorPatterns::label(), line), m_label);
    apply(EditorPatterns::matches(EditorPatterns::assignment(), line, 1), m_assignedName);
    apply(EditorPatterns::matches(EditorPatterns::comment(), line), m_comment);
    apply(EditorPatterns::matches(EditorPatterns::heading(), line), m_heading);

    // One range per run of a format, as the layout keeps them.
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype i = 0; i < characters.size();) {
        const QTextCharFormat* format = characters[i];
        qsizetype end = i + 1;
        while (end < characters.size()
            && (characters[end] == format || (characters[end] && format && *characters[end] == *format)))
            ++end;
        if (format)
            ranges.append({int(i), int(end - i), *format});
        i = end;
    }
    return ranges;
}

void CalcHighlighter::contentsChanging(int from, int, int added)
{
    if (m_recolouring)
        return;
    m_changeLines = 0;
    m_sweepAt = std::min(m_sweepAt, from);
    // The changed lines may have become headings or stopped being ones. Set before the base class colours the edit,
    // which would otherwise colour the next line too on seeing a line's state change.
    const QTextBlock last = document()->findBlock(from + added);
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        block.setUserState(-1);
        if (block == last)
            break;
    }
}

void CalcHighlighter::startSweep()
{
    m_sweepAt = 0;
    m_sweep.start(0);
}

bool CalcHighlighter::isWaiting(const QTextBlock& block) const
{
    const auto* mark = static_cast<const ColourMark*>(block.userData());
    return !mark || mark->generation != m_generation;
}

void CalcHighlighter::markColoured(QTextBlock block)
{
    auto* mark = static_cast<ColourMark*>(block.userData());
    if (!mark) {
        mark = new ColourMark;
        block.setUserData(mark);
    }
    mark->generation = m_generation;
    ++m_colouredSinceDrop;
}

namespace {

bool hasFormat(const QList<QTextLayout::FormatRange>& ranges, const QTextCharFormat& format)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) { return range.format == format; });
}

// Sets `ranges` as the formats of a line the layout has placed, and lays the line out again where it stands, row by
// row; answers whether every row came out as before (colours alone, or a weight that keeps the fixed pitch). When not,
// the document's layout has to place the line again.
bool setFormatsInPlace(QTextLayout* layout, const QList<QTextLayout::FormatRange>& ranges)
{
    struct Row {
        qreal width;
        QPointF position;
        qreal height;
        bool leading;
        int start;
        int length;
    };
    QVarLengthArray<Row, 4> rows;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        rows.append({line.width(), line.position(), line.height(), line.leadingIncluded(), line.textStart(),
            line.textLength()});
    }
    layout->setFormats(ranges);
    if (rows.isEmpty())
        return false;
    bool same = true;
    layout->beginLayout();
    for (const Row& row : rows) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            same = false;
            break;
        }
        line.setLeadingIncluded(row.leading);
        line.setLineWidth(row.width);
        line.setPosition(row.position);
        same = same && line.textStart() == row.start && line.textLength() == row.length && line.height() == row.height;
    }
    same = same && !layout->createLine().isValid();
    layout->endLayout();
    return same;
}

} // namespace

QTextBlock CalcHighlighter::colourStretch(
    QTextBlock block, const QTextBlock& last, const QDeadlineTimer& deadline, Reach reach)
{
    // A line whose rows stay as they were is laid out again in place. The others are handed to the document's layout
    // together at the end, in one change.
    int from = -1;
    int to = -1;
    bool changed = false;
    for (int looked = 1; block.isValid(); ++looked) {
        QTextBlock current = block;
        block = block.next();
        if (isWaiting(current) && (reach == Reach::AllLines || current.userState() != shapedState())) {
            QTextLayout* layout = current.layout();
            if (!layout->preeditAreaText().isEmpty()) {
                // Text being composed is the base class's to place among the formats.
                m_recolouring = true;
                rehighlightBlock(current);
                m_recolouring = false;
                markColoured(current);
            } else {
                auto ranges = formatsFor(current.text(), block.isValid());
                const bool coloured = reach == Reach::AllLines || hasFormat(ranges, m_heading);
                if (!coloured)
                    ranges.clear(); // until it is shown
                if (layout->formats() != ranges) {
                    changed = true;
                    if (!setFormatsInPlace(layout, ranges)) {
                        from = from < 0 ? current.position() : from;
                        to = current.position() + current.length();
                    }
                }
                if (coloured)
                    markColoured(current);
                else if (current.userData())
                    current.setUserData(nullptr); // colours of an older font or palette
            }
            current.setUserState(shapedState());
        }
        if (current == last || (looked % linesPerClockCheck == 0 && deadline.hasExpired()))
            break;
    }
    if (from >= 0)
        document()->markContentsDirty(from, to - from);
    if (changed)
        emit recoloured();
    return block;
}

bool CalcHighlighter::colourNow(const QTextBlock& first, const QTextBlock& last)
{
    bool waiting = false;
    for (QTextBlock block = first; block.isValid() && !waiting; block = block.next()) {
        waiting = isWaiting(block);
        if (block == last)
            break;
    }
    if (waiting)
        colourStretch(first, last, QDeadlineTimer::Forever, Reach::AllLines);
    m_shownFirst = first.blockNumber();
    m_shownLast = last.isValid() ? last.blockNumber() : document()->blockCount() - 1;
    // Not while painting: the lines given up are laid out again.
    if (m_colouredSinceDrop > colouredBeforeDrop && !m_drop.isActive())
        m_drop.start(0);
    return waiting;
}

void CalcHighlighter::dropFarColours()
{
    m_colouredSinceDrop = 0;
    const int keepFrom = m_shownFirst - keptAround;
    const int keepTo = m_shownLast + keptAround;
    // Stretch by stretch, each laid out again once; lines between two that give up their colours are laid out with
    // them when they are few.
    constexpr int joinedGap = 64;
    int from = -1;
    int to = -1;
    int lastDropped = 0;
    const auto layOut = [&] {
        if (from >= 0)
            document()->markContentsDirty(from, to - from);
        from = -1;
    };
    int number = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next(), ++number) {
        if (number >= keepFrom && number <= keepTo) {
            layOut();
            continue;
        }
        if (!block.userData())
            continue;
        QTextLayout* layout = block.layout();
        if (isWaiting(block) || hasFormat(layout->formats(), m_heading) || !layout->preeditAreaText().isEmpty())
            continue;
        block.setUserData(nullptr);
        block.setUserState(shapedState()); // its height is that of its colours
        if (setFormatsInPlace(layout, {}))
            continue;
        if (number - lastDropped > joinedGap)
            layOut();
        lastDropped = number;
        from = from < 0 ? block.position() : from;
        to = block.position() + block.length();
    }
    layOut();
}

void CalcHighlighter::shapeNow(const QTextBlock& first, const QTextBlock& last)
{
    colourStretch(first, last, QDeadlineTimer::Forever, Reach::Headings);
}

void CalcHighlighter::sweepSlice()
{
    const QTextBlock next
        = colourStretch(document()->findBlock(m_sweepAt), QTextBlock(), QDeadlineTimer(sliceMs), Reach::Headings);
    if (next.isValid()) {
        m_sweepAt = next.position();
        m_sweep.start(0);
    }
}

void CalcHighlighter::highlightBlock(const QString& text)
{
    if (!m_recolouring && (m_deferring || ++m_changeLines > immediateLines)) {
        // Part of a large change: its headings coloured by the background pass (or shapeNow), every line before
        // it is painted.
        setCurrentBlockUserData(nullptr);
        if (!m_deferring)
            startSweep();
        return;
    }
    for (const QTextLayout::FormatRange& range : formatsFor(text, currentBlock().next().isValid()))
        setFormat(range.start, range.length, range.format);
    markColoured(currentBlock());
}
