/*
 * Picks one of two stored colours by the lightness of the palette's window colour.
 */
#include "screen/DynamicColor.h"

#include <QPalette>

DynamicColor::DynamicColor(QColor dark, QColor light)
    : m_dark(dark)
    , m_light(light)
{
}

QColor DynamicColor::resolved(const QPalette& palette, qreal alpha) const
{
    // `alpha` replaces the colour's own alpha; it does not multiply it.
    QColor color = resolved(palette);
    color.setAlphaF(float(alpha));
    return color;
}

Appearance DynamicColor::appearanceOf(const QPalette& palette)
{
    constexpr int darkBelowLightness = 128; // of 255
    return palette.color(QPalette::Window).lightness() < darkBelowLightness ? Appearance::Dark : Appearance::Light;
}
