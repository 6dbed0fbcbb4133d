/*
 * Draws a framed container with a one-line caption and reserves room for its children. A setter
 * returns early when its value is unchanged, otherwise stores it and asks for a repaint; those
 * that affect the frame call UpdateMargins first. On a paint, paintEvent runs PrepareLook, opens a
 * canvas with the background colour and hands it to Paint. UpdateMargins and Paint add up the same
 * border, bevels and border width, so a change to one needs the same change in the other.
 */
#include "controls/panel.h"

#include <QPainter>

#include "foundation/canvas.h"
#include "foundation/text_drawing.h"

namespace {

// A bevel of `width` one-pixel rings inside rect: top and left edges in
// `topColor`, bottom and right in `bottomColor`. Returns the rectangle
// inside it.
TRect DrawBevel(TCanvas& canvas, TRect rect, TBevelCut bevel, int width) {
    if (bevel == TBevelCut::bvNone) return rect;
    const TColor topColor = bevel == TBevelCut::bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottomColor = bevel == TBevelCut::bvLowered ? clBtnHighlight : clBtnShadow;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    for (int i = 0; i < width; ++i) {
        const int right = rect.Right - 1;
        const int bottom = rect.Bottom - 1;
        canvas.Pen.Color = topColor;
        canvas.MoveTo(rect.Left, bottom);
        canvas.LineTo(rect.Left, rect.Top);
        canvas.LineTo(right, rect.Top);
        canvas.Pen.Color = bottomColor;
        canvas.LineTo(right, bottom);
        // Running on to Left - 1 recolours the bottom-left corner, where the first stroke began,
        // in bottomColor.
        canvas.LineTo(rect.Left - 1, bottom);
        // Each ring takes one pixel per side: a 100 by 50 rectangle with width 2 comes back as (2,
        // 2, 98, 48).
        rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
    }
    return rect;
}

}  // namespace

// The default raised bevel already needs a margin of 1 before any setter has run.
TPanel::TPanel(QWidget* parent) : QWidget(parent) { UpdateMargins(); }

void TPanel::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    update();
}

void TPanel::SetParentBackground(bool parentBackground) {
    if (parentBackground_ == parentBackground) return;
    parentBackground_ = parentBackground;
    update();
}

void TPanel::SetBorderWidth(int borderWidth) {
    if (borderWidth < 0) borderWidth = 0;
    if (borderWidth_ == borderWidth) return;
    borderWidth_ = borderWidth;
    UpdateMargins();
    update();
}

void TPanel::SetBorderStyle(TBorderStyle style) {
    if (borderStyle_ == style) return;
    borderStyle_ = style;
    UpdateMargins();
    update();
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
    if (bevelOuter_ == bevel) return;
    bevelOuter_ = bevel;
    UpdateMargins();
    update();
}

void TPanel::SetBevelInner(TBevelCut bevel) {
    if (bevelInner_ == bevel) return;
    bevelInner_ = bevel;
    UpdateMargins();
    update();
}

void TPanel::SetBevelWidth(int width) {
    // Clamped before the comparison, so asking for 0 at width 1 changes nothing; a bevel is
    // removed with bvNone.
    if (width < 1) width = 1;
    if (bevelWidth_ == width) return;
    bevelWidth_ = width;
    UpdateMargins();
    update();
}

void TPanel::SetCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

void TPanel::SetAlignment(TAlignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    update();
}

void TPanel::SetFontColor(TColor color) {
    if (fontColor_ == color) return;
    fontColor_ = color;
    update();
}

void TPanel::UpdateMargins() {
    // The aligned children share what the border and the bevels leave.
    int m = borderWidth_;
    if (borderStyle_ == TBorderStyle::bsSingle) m += 1;
    if (bevelOuter_ != TBevelCut::bvNone) m += bevelWidth_;
    if (bevelInner_ != TBevelCut::bvNone) m += bevelWidth_;
    // With bsSingle, border width 10 and two bevels of 2, m is 10 + 1 + 2 + 2 = 15. Swapping
    // bvRaised for bvLowered keeps m and leaves the layout alone.
    if (contentsMargins() != QMargins(m, m, m, m)) setContentsMargins(m, m, m, m);
}

void TPanel::paintEvent(QPaintEvent* /*event*/) {
    PrepareLook();
    QPainter painter(this);
    // Built after PrepareLook because it reads color_, which that hook may change through
    // StoreColor.
    TCanvas canvas(&painter, rect(), parentBackground_ ? clNone : (color_ == clDefault ? clBtnFace : color_));
    canvas.Font = FromQFont(font());
    Paint(canvas);
}

void TPanel::Paint(TCanvas& canvas) {
    TRect r = Rect(0, 0, width(), height());
    if (borderStyle_ == TBorderStyle::bsSingle) {
        DrawRectOutline(canvas, Rect(0, 0, width() - 1, height() - 1), clWindowFrame);
        r = Rect(1, 1, width() - 1, height() - 1);
    }
    r = DrawBevel(canvas, r, bevelOuter_, bevelWidth_);
    r = Rect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_, r.Bottom - borderWidth_);
    r = DrawBevel(canvas, r, bevelInner_, bevelWidth_);
    // r is now inset by the same amount as the margins, so the caption is drawn in the children's
    // area.
    if (caption_.isEmpty()) return;
    unsigned flags = DT_SINGLELINE | DT_VCENTER;
    if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
    if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Color = !isEnabled() ? clGrayText : (fontColor_ == clDefault ? clBtnText : fontColor_);
    DrawTextOnCanvas(canvas, caption_.toStdString(), r, flags);
}
