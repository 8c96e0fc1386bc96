/*
 * Checks the contrast ratio of two colours and the correction that makes a text colour readable on
 * its background. The correction may change lightness but not hue, and should go no further than
 * the minimum ratio asks.
 */
#include "screen/Contrast.h"

#include <gtest/gtest.h>

TEST(Contrast, MeasuresRelativeLuminance)
{
    struct Case {
        QColor a;
        QColor b;
        double expected;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // the lightest grey that small text may use on white
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0xff, 0x3b, 0x30), QColor(0xfe, 0xfb, 0xfa), 3.45},
        {Qt::red, Qt::red, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.name().toStdString() + " on " + c.b.name().toStdString());
        EXPECT_NEAR(Contrast::ratio(c.a, c.b), c.expected, 0.01);
    }
}

TEST(Contrast, ReadableKeepsTheHueAndMovesAwayFromTheBackground)
{
    const QColor red = QColor::fromRgbF(1.0f, 0.231f, 0.188f);
    struct Case {
        const char* name;
        QColor text;
        QColor background;
        bool darker;
    };
    // The last text is slightly lighter than its background and still has to go darker: on 0x80
    // grey, white reaches a ratio of about 3.9 and black about 5.3.
    const Case cases[] = {
        {"red on white", red, Qt::white, true},
        {"red on black", red, Qt::black, false},
        {"red on dark grey", red, QColor(0x3c, 0x3c, 0x3c), false},
        {"grey on mid grey", QColor(0x88, 0x88, 0x88), QColor(0x80, 0x80, 0x80), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor result = Contrast::readable(c.text, c.background);
        EXPECT_GE(Contrast::ratio(result, c.background), Contrast::minimumTextRatio);
        EXPECT_EQ(result.hslHue(), c.text.hslHue());
        // The comparison is strict, so an unchanged colour counts as not darker.
        EXPECT_EQ(result.lightnessF() < c.text.lightnessF(), c.darker);
        // No further than needed: a little closer to the colour's own lightness would no longer do.
        const QColor closer = QColor::fromHslF(
            result.hslHueF(), result.hslSaturationF(), result.lightnessF() + (c.darker ? 0.01f : -0.01f));
        // Red on black starts at about 5.9 and needs no change, so there is no limit to probe.
        if (Contrast::ratio(c.text, c.background) < Contrast::minimumTextRatio) {
            EXPECT_LT(Contrast::ratio(closer, c.background), Contrast::minimumTextRatio);
        }
    }
    // Already readable: unchanged, only made opaque.
    QColor faint = Qt::black;
    faint.setAlphaF(0.5f);
    EXPECT_EQ(Contrast::readable(faint, Qt::white), QColor(Qt::black));
}
