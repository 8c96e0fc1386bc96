#pragma once

#include <QFont>

// The type of the views around the editor, in device-independent pixels like the editor's own.
namespace TextStyle {

// The notebook's title field.
QFont title();
// Section headers, chart titles, the tour's tip titles.
QFont headline();
// Running text; its size is also the size of the example lines in the fixed-pitch face.
QFont body();
// Chart captions, the update banner.
QFont callout();
// The tour's tip texts.
QFont subheadline();
// The status bar, axis labels, the tour's counter.
QFont caption();

} // namespace TextStyle
