#pragma once

#include <QString>

// Whether the user asked the desktop for less motion. Qt passes on no such setting, so it is read where desktops
// keep it for every toolkit: GTK's settings file ("gtk-enable-animations", which GNOME's and KDE's settings write
// too) and KDE's own animation speed (a factor of 0 means no animation).
namespace ReducedMotion {

// Read from the user's configuration folder each time it is asked.
bool isOn();
// The same from a given configuration folder.
bool isOnIn(const QString& configFolder);

} // namespace ReducedMotion
