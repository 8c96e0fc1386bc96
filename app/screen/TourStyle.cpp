#include "screen/TourStyle.h"

#include "screen/AppColors.h"

namespace TourStyle {

namespace {

QColor accent(const QPalette& palette, qreal alpha)
{
    QColor color = AppColors::appAccent().resolved(palette);
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QColor background(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor tint(const QPalette& palette)
{
    return accent(palette, 0.08);
}

QColor border(const QPalette& palette)
{
    return accent(palette, 0.5);
}

} // namespace TourStyle
