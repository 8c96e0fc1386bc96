#pragma once

#include <QString>

namespace PlainText {

// A tooltip that shows `text` exactly as written. Qt renders a tooltip as HTML whenever it looks like markup, so
// user text ("<b>", "a & b") is escaped and marked as rich text on purpose; line breaks and runs of spaces stay.
QString toolTip(const QString& text);

} // namespace PlainText
