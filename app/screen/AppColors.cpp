#include "screen/AppColors.h"

namespace AppColors {

const DynamicColor& appAccent()
{
    // The app ships no themed accent of its own, so the orange always applies; the light variant is darker so it
    // keeps its contrast on white.
    static const DynamicColor accent(QColor::fromRgbF(1.0f, 0.643f, 0.361f), QColor::fromRgbF(0.761f, 0.306f, 0.078f));
    return accent;
}

const DynamicColor& errorRed()
{
    static const DynamicColor red(QColor::fromRgbF(1.0f, 0.271f, 0.227f), QColor::fromRgbF(1.0f, 0.231f, 0.188f));
    return red;
}

const DynamicColor& commentGrey()
{
    static const DynamicColor grey = editorGrey(0.64, 0.38);
    return grey;
}

const DynamicColor& labelGrey()
{
    static const DynamicColor grey = editorGrey(0.71, 0.32);
    return grey;
}

DynamicColor editorGrey(qreal darkWhite, qreal lightWhite)
{
    return DynamicColor(QColor::fromRgbF(float(darkWhite), float(darkWhite), float(darkWhite)),
        QColor::fromRgbF(float(lightWhite), float(lightWhite), float(lightWhite)));
}

} // namespace AppColors
