/*
 * Resolves TColor values to RGB and derives shades and mixtures from them. ColorToRGB is the
 * common first step: it looks system colours up in the fixed table, so the arithmetic after it
 * sees plain channels. Darker and lighter shades go through hue, lightness and saturation and
 * back, while the two mixing functions work on each channel directly. ApplyLightPalette hands the
 * same table colours to Qt's widgets.
 */
#include "foundation/colors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QGuiApplication>
#include <QPalette>

namespace {

// The light system colours as RGB 0xRRGGBB, by index. Both programs draw
// only these, whatever the desktop's theme.
constexpr std::array<std::uint32_t, 31> kLightTable = {
    0xC8C8C8,  //  0 scroll bar
    0x000000,  //  1 desktop background
    0x99B4D1,  //  2 active caption
    0xBFCDDB,  //  3 inactive caption
    0xF0F0F0,  //  4 menu
    0xFFFFFF,  //  5 window
    0x646464,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0x000000,  //  9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0x000000,  // 25 (unused)
    0x0066CC,  // 26 hot-tracked item (links)
    0xB9D1EA,  // 27 gradient of the active caption
    0xD7E4F2,  // 28 gradient of the inactive caption
    0x3399FF,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

TColor ColorToRGB(TColor color) {
    const std::uint32_t index = color & 0xFF;
    // An index past the table is not an error: the value falls through to its low 24 bits, so
    // 0x8000001F gives 0x00001F.
    if ((color & 0xFF000000) == kSystemColorBase && index < kLightTable.size()) {
        const std::uint32_t rgb = kLightTable[index];
        // The table holds red in the high byte and TColor in the low one, so the order is swapped:
        // 0x0078D7 becomes 0xD77800. RGBToColor masks each channel, so the shifts need no masks.
        return RGBToColor(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8), static_cast<int>(rgb));
    }
    return color & 0xFFFFFF;
}

QColor ColorToQColor(TColor color) {
    // clNone has no special meaning here and resolves to white by its low 24 bits, so callers that
    // treat it as "no colour" must test for it first, as the canvas layer does.
    const TColor rgb = ColorToRGB(color);
    return QColor(Red(rgb), Green(rgb), Blue(rgb));
}

// Alpha is discarded.
TColor QColorToColor(const QColor& color) { return RGBToColor(color.red(), color.green(), color.blue()); }

void ApplyLightPalette() {
    QPalette palette;
    // setColor without a group writes the active, inactive and disabled groups alike.
    auto set = [&palette](QPalette::ColorRole role, TColor color) { palette.setColor(role, ColorToQColor(color)); };
    set(QPalette::Window, clBtnFace);
    set(QPalette::WindowText, clWindowText);
    set(QPalette::Base, clWindow);
    set(QPalette::AlternateBase, clBtnFace);
    set(QPalette::Text, clWindowText);
    set(QPalette::PlaceholderText, clGrayText);
    set(QPalette::Button, clBtnFace);
    set(QPalette::ButtonText, clBtnText);
    set(QPalette::BrightText, clHighlightText);
    set(QPalette::Light, clBtnHighlight);
    set(QPalette::Midlight, cl3DLight);
    set(QPalette::Mid, clBtnShadow);
    set(QPalette::Dark, clBtnShadow);
    set(QPalette::Shadow, cl3DDkShadow);
    set(QPalette::Highlight, clHighlight);
    set(QPalette::HighlightedText, clHighlightText);
    set(QPalette::ToolTipBase, clInfoBk);
    set(QPalette::ToolTipText, clInfoText);
    set(QPalette::Link, clHotLight);
    // Must follow the calls above, which would otherwise overwrite the disabled text colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, ColorToQColor(clGrayText));
    QGuiApplication::setPalette(palette);
}

void ColorToHLS(TColor color, std::uint8_t& hue, std::uint8_t& saturation, std::uint8_t& lightness) {
    const TColor rgb = ColorToRGB(color);
    const double r = Red(rgb) / 255.0;
    const double g = Green(rgb) / 255.0;
    const double b = Blue(rgb) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    double h = 0;
    double s = 0;
    // Greys skip this block and keep hue and saturation 0, which also avoids dividing by zero.
    if (max != min) {
        const double d = max - min;
        s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
        // Exact comparison works because max is a copy of one of the three channels. Pure green
        // takes the second branch: h = 2, then 2 / 6, which is stored as hue 80.
        if (r == max)
            h = (g - b) / d;
        else if (g == max)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
        // Reds that lean towards blue come out negative and wrap round: (255, 0, 128) gives about
        // -0.084, then 0.916, stored as 220.
        if (h < 0) h += 1;
    }
    hue = static_cast<std::uint8_t>(RoundHalfEven(h * 240));
    saturation = static_cast<std::uint8_t>(RoundHalfEven(s * 240));
    lightness = static_cast<std::uint8_t>(RoundHalfEven(l * 240));
}

TColor HLSToColor(int hue, int saturation, int lightness) {
    // 239, not 240: the scale's own quirk, kept so that shades match.
    const double h = hue / 239.0;
    const double s = saturation / 240.0;
    const double l = lightness / 240.0;
    // For lightness up to 240, m2 is the strongest channel and m1 the weakest; the third channel
    // lies between them, rising or falling with f inside the sextant.
    const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    if (m2 <= 0) return clBlack;
    const double m1 = 2 * l - m2;
    // Hue 80 with saturation 240 and lightness 120 gives h * 6 = 2.008, so sextant 2 and f =
    // 0.008. The result is (0, 255, 2), so a trip through ColorToHLS and back need not return the
    // exact colour.
    const int sextant = static_cast<int>(h * 6);
    const double f = h * 6 - sextant;
    const double up = m1 + (m2 - m1) * f;
    const double down = m2 - (m2 - m1) * f;
    // Channels (red, green, blue) by sextant; hue 239 and 240 reach a
    // seventh, drawn as the first.
    const std::array<std::array<double, 3>, 6> bySextant = {{
        {m2, up, m1},
        {down, m2, m1},
        {m1, m2, up},
        {m1, down, m2},
        {up, m1, m2},
        {m2, m1, down},
    }};
    const auto& rgb = bySextant[sextant >= 0 && sextant < 6 ? static_cast<std::size_t>(sextant) : 0];
    // Lightness above 240 pushes values past 1, and without the cap RGBToColor's mask would wrap
    // them to dark channels.
    auto channel = [](double v) { return RoundHalfEven(std::min(v, 1.0) * 255); };
    return RGBToColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

TColor DarkerColor(TColor color, int amount) {
    std::uint8_t h, s, l;
    ColorToHLS(color, h, s, l);
    // Computed as int, so it can go below zero: 30 - 50 is -20, which becomes 0 and therefore
    // black.
    const int lightness = l - amount;
    return HLSToColor(h, s, lightness > 0 ? lightness : 0);
}

TColor LighterColor(TColor color, int amount) {
    std::uint8_t h, s, l;
    ColorToHLS(color, h, s, l);
    // From 240 upwards all channels reach the cap, so the result is white.
    return HLSToColor(h, s, std::min(l + amount, 255));
}

TColor BlendColors(TColor color1, TColor color2, int weight) {
    const TColor c1 = ColorToRGB(color1);
    const TColor c2 = ColorToRGB(color2);
    const float x = static_cast<float>(weight) / 255.0f;
    // Weight 0 gives color2 and 255 gives color1, the opposite direction to MixColors. Weight 51
    // is x = 0.2, so white over black gives 51 per channel.
    auto mix = [x](int a, int b) { return RoundHalfEven(b * (1.0 - x) + a * static_cast<double>(x)); };
    return RGBToColor(mix(Red(c1), Red(c2)), mix(Green(c1), Green(c2)), mix(Blue(c1), Blue(c2)));
}

TColor MixColors(TColor a, TColor b, double x) {
    const TColor c1 = ColorToRGB(a);
    const TColor c2 = ColorToRGB(b);
    // x = 0 gives a and x = 1 gives b; halfway between black and white is 127.5, rounded to 128. x
    // is not clamped, and a channel outside 0..255 would wrap in RGBToColor, so x must stay within
    // 0..1.
    auto mix = [x](int u, int v) { return RoundHalfEven(u * (1.0 - x) + v * x); };
    return RGBToColor(mix(Red(c1), Red(c2)), mix(Green(c1), Green(c2)), mix(Blue(c1), Blue(c2)));
}
