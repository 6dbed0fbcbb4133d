#include "views/next_grid_drawing.h"

#include <algorithm>
#include <cmath>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"

namespace {

int AdjustChannel(int c, int n) {
    const int adjusted = n > 0 ? c + ((255 - c) * n + 99) / 100  // rounded up
                               : c + (c * n) / 100;              // toward zero
    return std::clamp(adjusted, 0, 255);
}

TColor MixColor(TColor from, TColor to, double x) {
    const TColor a = ColorToRGB(from);
    const TColor b = ColorToRGB(to);
    const auto mix = [x](int ca, int cb) { return static_cast<int>(std::lround(ca * (1 - x) + cb * x)); };
    return RGBToColor(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

// One line per pixel row from the top row to the row above the bottom.
void DrawVerticalGradient(TCanvas& canvas, const TRect& rect, TColor top, TColor bottom) {
    const int h = rect.Height();
    if (h <= 0 || rect.Width() <= 0) return;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        canvas.Pen.Color = MixColor(top, bottom, static_cast<double>(y - rect.Top) / h);
        canvas.MoveTo(rect.Left, y);
        canvas.LineTo(rect.Right, y);
    }
}

}  // namespace

TColor AdjustColorPercent(TColor color, std::int8_t n) {
    if (n == 0) return color;
    const TColor rgb = ColorToRGB(color);
    return RGBToColor(AdjustChannel(Red(rgb), n), AdjustChannel(Green(rgb), n), AdjustChannel(Blue(rgb), n));
}

void DrawGridHeaderCell(TCanvas& canvas, const TRect& rect, bool pressed) {
    const TColor fill = AdjustColorPercent(clBtnFace, -7);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = fill;
    canvas.FillRect(rect);
    TRect r = rect;
    r.Bottom -= ScaleForDpi(1);
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    if (pressed) {
        // A raised outer edge, left side only.
        canvas.Pen.Color = cl3DLight;
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Left, r.Bottom);
        return;
    }
    DrawVerticalGradient(canvas, r, AdjustColorPercent(clBtnFace, 70), clBtnFace);
    r.Bottom -= ScaleForDpi(1);
    canvas.Pen.Color = fill;
    canvas.MoveTo(r.Right - 1, 0);
    canvas.LineTo(r.Right - 1, r.Bottom);
}
