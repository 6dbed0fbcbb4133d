/*
 * Paints a bar that fills from the left with a position held between 0 and 100, and repaints only
 * when the clamped value changes.
 */
#include "controls/qv_progress_bar.h"

#include <algorithm>

#include "foundation/canvas.h"

namespace {

constexpr TColor kFillColor = 0xD77800;

}  // namespace

TQVProgressBar::TQVProgressBar(QWidget* parent) : TPanel(parent) { setGeometry(0, 0, 120, 20); }

void TQVProgressBar::SetPosition(int position) {
    position = std::clamp(position, 0, 100);
    if (position_ == position) return;
    position_ = position;
    update();
}

void TQVProgressBar::Paint(TCanvas& canvas) {
    // The trough replaces the panel's bevels and caption.
    const int w = width();
    const int h = height();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBtnShadow;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = DarkerColor(clBtnFace, 10);
    canvas.Rectangle(Rect(0, 0, w, h));
    const int inner = std::max(0, w - 2);
    // Multiplies before dividing, since position_ / 100 alone would be 0 up to 99. The starting
    // width of 120 leaves 118 inside the frame, so 50 fills 59.
    const int filled = std::min(inner * position_ / 100, inner);
    canvas.Pen.Color = kFillColor;
    canvas.Brush.Color = kFillColor;
    canvas.Rectangle(Rect(1, 1, 1 + filled, h - 1));
}
