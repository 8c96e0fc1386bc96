/*
 * Shortens text by trying ever longer runs of whole words until one no longer fits with the
 * ellipsis. isCutAtWord() checks such a result against the same word boundaries.
 */
#include "screen/WordElide.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

namespace {

// The text before `end` without the spaces and punctuation that would hang before the "…".
QString headBefore(const QString& text, qsizetype end)
{
    // Cutting "Rent, food" before "food" leaves "Rent". A stretch of nothing but spaces and
    // punctuation leaves an empty string, which elided() skips.
    while (end > 0 && (text[end - 1].isSpace() || text[end - 1].isPunct()))
        --end;
    return text.left(end);
}

} // namespace

namespace WordElide {

QString elided(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString best;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    for (qsizetype at = words.toNextBoundary(); at > 0 && at < text.size(); at = words.toNextBoundary()) {
        // Boundaries also fall where a word starts; only those that end one are places to cut.
        if (!(words.boundaryReasons() & QTextBoundaryFinder::EndOfItem))
            continue;
        const QString head = headBefore(text, at);
        if (head.isEmpty())
            continue;
        const QString candidate = head + ellipsis;
        // Heads only get longer, so the first one too wide ends the search.
        if (metrics.horizontalAdvance(candidate) > width)
            break;
        best = candidate;
    }
    return best.isEmpty() ? metrics.elidedText(text, Qt::ElideRight, width) : best;
}

bool isCutAtWord(const QString& text, const QString& shown)
{
    if (shown == text)
        return true;
    if (!shown.endsWith(ellipsis))
        return false;
    const QString head = shown.chopped(ellipsis.size());
    if (head.isEmpty() || !text.startsWith(head))
        return false;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    // For "Monthly rent", "Monthly…" gives position 7, a boundary, while "Mont…" gives 4, inside
    // the word.
    words.setPosition(head.size());
    return words.isAtBoundary();
}

} // namespace WordElide
