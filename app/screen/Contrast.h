#pragma once

#include <QColor>

// Legibility of text colours on their background, by the relative-luminance contrast that accessibility
// guidelines measure (1:1 to 21:1).
namespace Contrast {

// Small text needs at least this ratio to its background.
constexpr qreal minimumTextRatio = 4.5;

qreal ratio(const QColor& a, const QColor& b);

// `top` drawn over the opaque `bottom`, as one opaque colour.
QColor composited(const QColor& top, const QColor& bottom);

// `text` as it is, or with its lightness moved away from the background's just far enough to reach `minimumRatio`;
// its hue and saturation stay. Opaque.
QColor readable(const QColor& text, const QColor& background, qreal minimumRatio = minimumTextRatio);

} // namespace Contrast
