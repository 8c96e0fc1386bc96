#pragma once

#include <QString>

class QFontMetricsF;

// Text shortened to a width at a word boundary, never inside a word: a label too narrow for its text shows its
// first whole words and "…". Only a first word wider than the whole width is cut inside, since nothing else fits.
namespace WordElide {

inline const QString ellipsis = QStringLiteral("…");

// `text` whole when it fits in `width`, else its longest run of whole words that fits with "…" after it.
QString elided(const QString& text, const QFontMetricsF& metrics, qreal width);

// Whether `shown` is `text` whole or shortened at a word boundary (what elided() gives).
bool isCutAtWord(const QString& text, const QString& shown);

} // namespace WordElide
