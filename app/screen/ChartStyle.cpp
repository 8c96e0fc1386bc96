#include "screen/ChartStyle.h"

#include <QPalette>

#include "screen/AppColors.h"
#include "screen/EditorFonts.h"

namespace ChartStyle {

QFont headline()
{
    return EditorFonts::proportional(14, QFont::DemiBold);
}

QFont callout()
{
    return EditorFonts::proportional(13);
}

QFont caption()
{
    return EditorFonts::proportional(11);
}

QColor secondary(const QPalette& palette)
{
    return palette.color(secondaryRole);
}

QColor accent(const QPalette& palette)
{
    return AppColors::appAccent().resolved(palette);
}

} // namespace ChartStyle
