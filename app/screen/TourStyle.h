#pragma once

#include <QColor>
#include <QPalette>

class QGraphicsEffect;
class QObject;

// The colours the tour's card and arrow share, so the arrow reads as part of the card.
namespace TourStyle {

// The card's own ground, under the tint.
QColor background(const QPalette& palette);
// The accent wash over the ground.
QColor tint(const QPalette& palette);
QColor border(const QPalette& palette);
// The card's shadow, for the card and for pictures of it in motion.
QGraphicsEffect* shadow(QObject* parent);

} // namespace TourStyle
