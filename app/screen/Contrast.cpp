/*
 * Measures contrast between two colours and moves a text colour's lightness until it is legible.
 * Each colour is reduced to a relative luminance, two luminances give a ratio, and the search for
 * a readable colour tests candidate lightnesses against that ratio.
 */
#include "screen/Contrast.h"

#include <cmath>

namespace Contrast {

namespace {

qreal linear(float channel)
{
    // Undoes the sRGB curve, since luminance weights apply to linear light.
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor withLightness(const QColor& colour, qreal lightness)
{
    const QColor hsl = colour.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness));
}

} // namespace

qreal ratio(const QColor& a, const QColor& b)
{
    const qreal first = luminance(a);
    const qreal second = luminance(b);
    // The order of the colours does not matter; black and white give 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor composited(const QColor& top, const QColor& bottom)
{
    const QColor over = top.toRgb();
    const QColor under = bottom.toRgb();
    const float alpha = over.alphaF();
    return QColor::fromRgbF(over.redF() * alpha + under.redF() * (1 - alpha),
        over.greenF() * alpha + under.greenF() * (1 - alpha), over.blueF() * alpha + under.blueF() * (1 - alpha));
}

QColor readable(const QColor& text, const QColor& background, qreal minimumRatio)
{
    QColor opaque = text.toRgb();
    opaque.setAlphaF(1);
    if (ratio(opaque, background) >= minimumRatio)
        return opaque;
    // Towards black on a light background, towards white on a dark one; the ratio grows steadily on the way, so
    // halving finds the lightness nearest to the colour's own that is enough.
    const bool darken = luminance(background) > 0.18;
    qreal near = opaque.toHsl().lightnessF();
    qreal far = darken ? 0 : 1;
    // At the 0.18 split black gives 0.23 / 0.05 = 4.6 and white 1.05 / 0.23, about 4.57, so the
    // default 4.5 is reachable either way; for a higher minimum the end itself may be the best
    // there is.
    if (ratio(withLightness(opaque, far), background) < minimumRatio)
        return withLightness(opaque, far);
    // Throughout, `far` is enough and `near` is not, so `far` is the one to return.
    for (int step = 0; step < 16; ++step) {
        const qreal middle = (near + far) / 2;
        if (ratio(withLightness(opaque, middle), background) >= minimumRatio)
            far = middle;
        else
            near = middle;
    }
    return withLightness(opaque, far);
}

} // namespace Contrast
