/*
 * Takes the chart's fonts from the shared text styles and its colours from the palette passed in,
 * so nothing is stored between calls.
 */
#include "screen/ChartStyle.h"

#include <QPalette>

#include "screen/AppColors.h"
#include "screen/TextStyle.h"

namespace ChartStyle {

QFont headline()
{
    return TextStyle::headline();
}

QFont callout()
{
    return TextStyle::callout();
}

QFont caption()
{
    return TextStyle::caption();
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
