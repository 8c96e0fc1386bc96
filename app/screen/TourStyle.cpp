#include "screen/TourStyle.h"

#include "screen/AppColors.h"

namespace TourStyle {

QColor background(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor tint(const QPalette& palette)
{
    return AppColors::appAccent().resolved(palette, 0.08);
}

QColor border(const QPalette& palette)
{
    return AppColors::appAccent().resolved(palette, 0.5);
}

} // namespace TourStyle
