#include "store/LineBreaks.h"

#include "CalcCore/text/TextUtil.h"

#include <algorithm>

namespace LineBreaks {

QString plain(const QString& text)
{
    // Typed text never holds another break, so the common case costs one scan and no copy.
    const bool plainAlready = std::none_of(text.begin(), text.end(), [](QChar c) {
        const auto& others = TextUtil::otherLineBreaks;
        return std::find(others.begin(), others.end(), char32_t(c.unicode())) != others.end();
    });
    if (plainAlready)
        return text;
    return QString::fromStdString(TextUtil::withPlainLineBreaks(text.toStdString()));
}

} // namespace LineBreaks
