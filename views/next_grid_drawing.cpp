/*
 * Paints a header cell's background in shades of the button face colour, made by moving each
 * channel a percentage towards white or black. A pressed cell stays flat; any other gets a
 * gradient and a divider.
 */
#include "views/next_grid_drawing.h"

#include <algorithm>

#include "controls/qv_panel.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"

namespace {

int AdjustChannel(int c, int n) {
    // For c = 200, n = 50 adds 28 (27.5 rounded up); for c = 240, n = -7 takes off 16 (16.8 cut).
    const int adjusted = n > 0 ? c + ((255 - c) * n + 99) / 100  // rounded up
                               : c + (c * n) / 100;              // toward zero
    // Needed for n beyond 100 either way, which overshoots the range.
    return std::clamp(adjusted, 0, 255);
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
    // Leaves a strip of the fill showing as the bottom line.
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
