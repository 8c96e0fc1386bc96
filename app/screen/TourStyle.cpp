#include "screen/TourStyle.h"

#include <QGraphicsDropShadowEffect>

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

QGraphicsEffect* shadow(QObject* parent)
{
    auto* shadow = new QGraphicsDropShadowEffect(parent);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.25f));
    // A shadow of radius r spreads about twice as far under Qt's blur.
    shadow->setBlurRadius(36);
    shadow->setOffset(0, 8);
    return shadow;
}

} // namespace TourStyle
