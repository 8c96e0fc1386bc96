#pragma once

#include <QFont>

// The fonts the editor draws in. Sizes are in device-independent pixels, like every other editor measure, so a
// size reads the same on any screen the desktop scales for.
namespace EditorFonts {

// The desktop's fixed-pitch font: the notebook's text and the ghost completion.
QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal);

// The desktop's ordinary font: headings, result chips and error messages.
QFont proportional(qreal size, QFont::Weight weight = QFont::Normal);

} // namespace EditorFonts
