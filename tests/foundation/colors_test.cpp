// Colour values, their resolution through the light table and the shade
// arithmetic that the own controls derive their colours from.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <cstdint>

#include "foundation/colors.h"

namespace {

// The parts are kept as int because a stream would print std::uint8_t as a character.
struct Hls {
    int h, s, l;
    bool operator==(const Hls&) const = default;
};

// Collects the three results that ColorToHLS hands back by reference, so a test can compare them
// in one step.
Hls HlsOf(TColor c) {
    std::uint8_t h = 0, s = 0, l = 0;
    ColorToHLS(c, h, s, l);
    return {h, s, l};
}

// GoogleTest finds this through the namespace of Hls and uses it to print a failed comparison.
void PrintTo(const Hls& v, std::ostream* os) { *os << "(" << v.h << ", " << v.s << ", " << v.l << ")"; }

TEST(Colors, SystemColorsResolveThroughTheLightTable) {
    struct Case {
        TColor color;
        TColor rgb;
    };
    const Case cases[] = {
        {clBtnFace, RGBToColor(0xF0, 0xF0, 0xF0)},   {clBtnShadow, RGBToColor(0xA0, 0xA0, 0xA0)},
        {clHighlight, RGBToColor(0x00, 0x78, 0xD7)}, {clHighlightText, RGBToColor(0xFF, 0xFF, 0xFF)},
        {clWindow, RGBToColor(0xFF, 0xFF, 0xFF)},    {clWindowText, RGBToColor(0, 0, 0)},
        {clGrayText, RGBToColor(0x6D, 0x6D, 0x6D)},  {clMenu, RGBToColor(0xF0, 0xF0, 0xF0)},
        {clInfoBk, RGBToColor(0xFF, 0xFF, 0xE1)},    {clMenuBar, RGBToColor(0xF0, 0xF0, 0xF0)},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
    // The raw values are checked as well: a system colour is 0x80000000 plus an index, 15 for the
    // button face and 13 for the highlight.
    EXPECT_EQ(clBtnFace, 0x8000000Fu);
    EXPECT_EQ(clHighlight, 0x8000000Du);
}

TEST(Colors, OtherValuesKeepTheirLow24Bits) {
    EXPECT_EQ(ColorToRGB(0x0EFACBB7), 0xFACBB7u);
    EXPECT_EQ(ColorToRGB(0x00123456), 0x123456u);
    // Red sits in the lowest byte: 0x0EFACBB7 loses its top byte 0E, and B7, CB and FA become red,
    // green and blue.
    EXPECT_EQ(ColorToQColor(0x0EFACBB7), QColor(0xB7, 0xCB, 0xFA));
    EXPECT_EQ(ColorToQColor(clHighlight), QColor(0x00, 0x78, 0xD7));
}

TEST(Colors, HlsOfPrimaries) {
    // The parts run up to 240, with pure colours at half lightness: red has saturation 240 and
    // lightness 120, and blue has a hue of 160.
    EXPECT_EQ(HlsOf(clWhite), (Hls{0, 0, 240}));
    EXPECT_EQ(HlsOf(clRed), (Hls{0, 240, 120}));
    EXPECT_EQ(HlsOf(clBlue), (Hls{160, 240, 120}));
    // System colours are resolved first: the button face is a light grey.
    EXPECT_EQ(HlsOf(clBtnFace), HlsOf(RGBToColor(0xF0, 0xF0, 0xF0)));
}

TEST(Colors, HlsToColorDividesTheHueBy239) {
    // Blue does not survive the round trip. A hue of 160 out of 239 is about 241 degrees, one past
    // pure blue, which gives a red part of 4.
    EXPECT_EQ(HLSToColor(160, 240, 120), RGBToColor(4, 0, 255));
    EXPECT_EQ(HLSToColor(0, 240, 120), clRed);
    EXPECT_EQ(HLSToColor(0, 0, 0), clBlack);
    // The top of the hue scale wraps round to red.
    EXPECT_EQ(HLSToColor(239, 240, 120), clRed);
}

TEST(Colors, DarkerLighterAndBlended) {
    // The amounts fit the scale of 240: white goes from 240 to 220, and 220 / 240 * 255 is rounded
    // to 234.
    EXPECT_EQ(DarkerColor(clWhite, 20), RGBToColor(234, 234, 234));
    EXPECT_EQ(DarkerColor(clRed, 40), RGBToColor(170, 0, 0));
    EXPECT_EQ(LighterColor(clRed, 40), RGBToColor(255, 85, 85));
    // Lightness stops at 0 and 255.
    EXPECT_EQ(DarkerColor(clRed, 200), clBlack);
    EXPECT_EQ(LighterColor(clRed, 200), clWhite);
    // The last argument is the weight of the first colour, so 255 gives that colour alone and 0
    // gives the second alone.
    EXPECT_EQ(BlendColors(clWhite, clBlack, 128), RGBToColor(128, 128, 128));
    EXPECT_EQ(BlendColors(clWhite, clBlack, 255), clWhite);
    EXPECT_EQ(BlendColors(clWhite, clBlack, 0), clBlack);
    // System colours are resolved before mixing; their raw values would give other bytes.
    EXPECT_EQ(BlendColors(clHighlight, clWindow, 255), RGBToColor(0x00, 0x78, 0xD7));
}

TEST(Colors, LightPaletteComesFromTheSameTable) {
    // Sets the palette of the whole application, which the next line reads back.
    ApplyLightPalette();
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), ColorToQColor(clBtnFace));
    EXPECT_EQ(palette.color(QPalette::Base), ColorToQColor(clWindow));
    EXPECT_EQ(palette.color(QPalette::Highlight), QColor(0x00, 0x78, 0xD7));
    EXPECT_EQ(palette.color(QPalette::HighlightedText), QColor(0xFF, 0xFF, 0xFF));
    // Disabled text has the same grey as clGrayText in the table test.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x6D, 0x6D, 0x6D));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
