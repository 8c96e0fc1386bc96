#pragma once

#include <QString>

namespace LineBreaks {

// `text` with every line break written "\n" (see TextUtil::withPlainLineBreaks), for text that comes in from
// outside the editor: the editor shows a line at each break, the notebook counts them at "\n" alone.
QString plain(const QString& text);

} // namespace LineBreaks
