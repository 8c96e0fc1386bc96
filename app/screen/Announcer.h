#pragma once

#include <QString>

class QWidget;

// Has screen readers say a short text at once, as a status that changed. Qt 6.4 offers no announcement of its own,
// so the text becomes the accessible name of `source` (a status line) and the change is reported, which is what
// screen readers here read out for a live status.
namespace Announcer {

void announce(QWidget* source, const QString& text);

} // namespace Announcer
