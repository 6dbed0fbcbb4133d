#pragma once
// Where a caption's text lies in a picture of a control, and how large the
// same text is when drawn whole: the measures of the picture tests that a
// caption sits inside its control, not cut off, covered or spilled.

#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QRect>

#include "foundation/canvas.h"

namespace bvtest {

// A text pixel: red and green both low. Black and grey text and the dark
// blue captions count; faces, bands, gradients, border lines, the close
// button's grey cross and the tabs' accent bands are all lighter.
inline bool IsTextInk(QColor c) { return c.red() < 0x70 && c.green() < 0x70; }

// The bounds of the text pixels in the area; empty when there are none.
inline QRect TextInkBounds(const QImage& image, QRect area) {
    QRect bounds;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsTextInk(image.pixelColor(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// How many text pixels the area holds.
inline int TextInkCount(const QImage& image, QRect area) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += IsTextInk(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// The ink of the text drawn whole in that font and its colour over the
// face colour, at the density of `device` (the control it is compared
// with), relative to the point it was drawn at.
inline QRect WholeTextInk(const QPaintDevice* device, const TFont& font, const std::string& text,
                          TColor background = clBtnFace) {
    TCanvas measuring = TCanvas::Measuring(device);
    measuring.Font = font;
    const int margin = 10;
    QImage image(measuring.TextWidth(text) + 2 * margin, measuring.TextHeight(text) + 2 * margin,
                 QImage::Format_ARGB32);
    image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    image.fill(ColorToQColor(background));
    {
        TCanvas canvas(&image);
        canvas.Font = font;
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.TextOut(margin, margin, text);
    }
    return TextInkBounds(image, image.rect()).translated(-margin, -margin);
}

// Expects the text `text` (drawn in `font` and its colour) wholly inside
// `control`, a rectangle of the picture: its pixels clear of the control's
// first row and of its last two, and as high and as wide as the text drawn
// whole, give or take the one pixel that smoothing over another background
// may add or take (nothing cut off).
inline void ExpectTextWhollyInside(const QImage& image, QRect control, const QPaintDevice* device, const TFont& font,
                                   const std::string& text) {
    SCOPED_TRACE("text \"" + text + "\"");
    const QRect ink = TextInkBounds(image, control);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.top(), control.top());
    EXPECT_LT(ink.bottom(), control.bottom() - 1);
    const QRect whole = WholeTextInk(device, font, text);
    EXPECT_GE(ink.height(), whole.height() - 1);
    EXPECT_GE(ink.width(), whole.width() - 1);
}

}  // namespace bvtest
