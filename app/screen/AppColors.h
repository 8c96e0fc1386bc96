#pragma once

#include "screen/DynamicColor.h"

// The accent and the two greys that the editor and the views around it share. Each is made once, on first use.
namespace AppColors {

// Names, assignments, the result band and chips, the name highlight, the drag handle, charts, cards and banners.
const DynamicColor& appAccent();

// Error messages: in the result column and where the quick calculator could not keep its text.
const DynamicColor& errorRed();

// Comments, the ghost completion and the empty-editor hints.
const DynamicColor& commentGrey();

// Label prefixes in the editor.
const DynamicColor& labelGrey();

// An opaque sRGB grey from two white levels (0 to 1).
DynamicColor editorGrey(qreal darkWhite, qreal lightWhite);

} // namespace AppColors
