#pragma once
// Colours of the own controls: 32-bit values 0x00BBGGRR (red in the low
// byte) or system colours (the high bit set, the low byte an index into the
// one fixed light table below). Every colour is resolved to RGB only where it
// is drawn, so the logic compares and stores the values as they are.

#include <cstdint>

#include <QColor>

using TColor = std::uint32_t;

// Plain colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
// No colour, and the control's own default colour.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: the high bit and the index of the colour in the table.
inline constexpr TColor kSystemColorBase = 0x80000000;
inline constexpr TColor clScrollBar = kSystemColorBase | 0;
inline constexpr TColor clBackground = kSystemColorBase | 1;
inline constexpr TColor clActiveCaption = kSystemColorBase | 2;
inline constexpr TColor clInactiveCaption = kSystemColorBase | 3;
inline constexpr TColor clMenu = kSystemColorBase | 4;
inline constexpr TColor clWindow = kSystemColorBase | 5;
inline constexpr TColor clWindowFrame = kSystemColorBase | 6;
inline constexpr TColor clMenuText = kSystemColorBase | 7;
inline constexpr TColor clWindowText = kSystemColorBase | 8;
inline constexpr TColor clCaptionText = kSystemColorBase | 9;
inline constexpr TColor clActiveBorder = kSystemColorBase | 10;
inline constexpr TColor clInactiveBorder = kSystemColorBase | 11;
inline constexpr TColor clAppWorkspace = kSystemColorBase | 12;
inline constexpr TColor clHighlight = kSystemColorBase | 13;
inline constexpr TColor clHighlightText = kSystemColorBase | 14;
inline constexpr TColor clBtnFace = kSystemColorBase | 15;
inline constexpr TColor clBtnShadow = kSystemColorBase | 16;
inline constexpr TColor clGrayText = kSystemColorBase | 17;
inline constexpr TColor clBtnText = kSystemColorBase | 18;
inline constexpr TColor clInactiveCaptionText = kSystemColorBase | 19;
inline constexpr TColor clBtnHighlight = kSystemColorBase | 20;
inline constexpr TColor cl3DDkShadow = kSystemColorBase | 21;
inline constexpr TColor cl3DLight = kSystemColorBase | 22;
inline constexpr TColor clInfoText = kSystemColorBase | 23;
inline constexpr TColor clInfoBk = kSystemColorBase | 24;
inline constexpr TColor clHotLight = kSystemColorBase | 26;
inline constexpr TColor clGradientActiveCaption = kSystemColorBase | 27;
inline constexpr TColor clGradientInactiveCaption = kSystemColorBase | 28;
inline constexpr TColor clMenuHighlight = kSystemColorBase | 29;
inline constexpr TColor clMenuBar = kSystemColorBase | 30;

// The colour of the channels (each 0..255).
constexpr TColor RGBToColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int Red(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int Green(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// The RGB value 0x00BBGGRR that the colour draws: a system colour's value
// from the light table, of any other value its low 24 bits.
TColor ColorToRGB(TColor color);
// The colour as Qt draws it (opaque), and an opaque Qt colour as a TColor.
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

// Sets the application palette from the light table (a GUI application must
// exist), so Qt's own widgets show the same colours as the own controls.
void ApplyLightPalette();

// Hue, saturation and lightness on a 0..240 scale, each rounded to the
// nearest integer, halves to even.
void ColorToHLS(TColor color, std::uint8_t& hue, std::uint8_t& saturation, std::uint8_t& lightness);
// The RGB colour of an HLS triple; the hue is divided by 239. Lightness may
// exceed 240 (up to 255); channels are capped at 255.
TColor HLSToColor(int hue, int saturation, int lightness);
// The colour with its lightness lowered by amount (not below 0).
TColor DarkerColor(TColor color, int amount);
// The colour with its lightness raised by amount (at most 255).
TColor LighterColor(TColor color, int amount);
// Per channel weight/255 of color1 and the rest of color2, rounded.
TColor BlendColors(TColor color1, TColor color2, int weight);
// Per channel a × (1 − x) + b × x, rounded to the nearest integer (halves to
// even), system colours resolved first: the colour mix of the gradients.
TColor MixColors(TColor a, TColor b, double x);
