#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The small pictures the notebook screen draws: our own single-colour SVGs, named after what they show
// ("clock.fill", "wifi.slash"), tinted in whatever colour they are drawn in.
namespace Symbols {

// Whether a symbol of that name is built in.
bool exists(const QString& name);

// Draws the symbol filling `square` in `color`, through the painter's transform (so it can be rotated). An unknown
// name draws nothing.
void paint(QPainter& painter, const QString& name, const QRectF& square, const QColor& color);

} // namespace Symbols
