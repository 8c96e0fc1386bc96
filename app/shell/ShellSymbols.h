#pragma once

#include <QIcon>
#include <QString>

class QPainter;
class QPalette;

// The window's own small pictures (toolbar, empty view, banner): single-colour SVGs of ours, tinted to the palette.
namespace ShellSymbols {

// The symbol in the palette's button-text colour, sharp at any device pixel ratio; null for an unknown name.
QIcon icon(const QString& name, const QPalette& palette);

// Draws the symbol filling `square` in `color`; an unknown name draws nothing.
void paint(QPainter& painter, const QString& name, const QRectF& square, const QColor& color);

// The application's own icon.
QIcon applicationIcon();

} // namespace ShellSymbols
