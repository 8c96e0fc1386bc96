#pragma once

#include <QIcon>
#include <QString>

class QPalette;

// The window's pictures as icons: the app's own symbols (see Symbols) for toolbar buttons, and the app's icon.
namespace ShellSymbols {

// The symbol in the palette's button-text colour (greyed when disabled), sharp at any size and pixel ratio.
QIcon icon(const QString& name, const QPalette& palette);

// The application's own icon.
QIcon applicationIcon();

} // namespace ShellSymbols
