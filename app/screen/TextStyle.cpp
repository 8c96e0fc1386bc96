#include "screen/TextStyle.h"

#include "screen/EditorFonts.h"

namespace TextStyle {

QFont title()
{
    return EditorFonts::proportional(22, QFont::DemiBold);
}

QFont headline()
{
    return EditorFonts::proportional(14, QFont::DemiBold);
}

QFont body()
{
    return EditorFonts::proportional(14);
}

QFont callout()
{
    return EditorFonts::proportional(13);
}

QFont subheadline()
{
    return EditorFonts::proportional(12);
}

QFont caption()
{
    return EditorFonts::proportional(11);
}

} // namespace TextStyle
