#include "screen/TemplateTint.h"

const std::array<TemplateTint, 8>& TemplateTint::palette()
{
    static const std::array<TemplateTint, 8> tints {{
        {QColor(249, 178, 124), QColor(231, 106, 60)},
        {QColor(154, 74, 115), QColor(75, 33, 69)},
        {QColor(255, 207, 135), QColor(240, 148, 63)},
        {QColor(231, 154, 154), QColor(192, 80, 106)},
        {QColor(201, 143, 171), QColor(138, 68, 104)},
        {QColor(246, 160, 122), QColor(201, 79, 69)},
        {QColor(247, 197, 154), QColor(192, 128, 155)},
        {QColor(123, 74, 134), QColor(58, 24, 54)},
    }};
    return tints;
}

const TemplateTint& TemplateTint::saved()
{
    static const TemplateTint tint {QColor(217, 195, 180), QColor(169, 138, 128)};
    return tint;
}
