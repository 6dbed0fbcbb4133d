/*
 * Paints button faces straight onto a canvas and turns image-list entries into icons. Both faces
 * fill the whole rectangle in the border colour and then cover all but a one-pixel rim. The
 * drawing functions change the canvas's pen or brush and do not restore it, so callers set their
 * own before drawing on.
 */
#include "controls/button_faces.h"

#include <QIcon>
#include <QPixmap>

#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"

void DrawFlatFace(TCanvas& canvas, const TRect& rect, const TFaceColors& colors) {
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = colors.Border;
    canvas.FillRect(rect);
    canvas.Brush.Color = colors.Top;
    canvas.FillRect(Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1));
}

void DrawGradientFace(TCanvas& canvas, const TRect& rect, const TFaceColors& colors) {
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = colors.Border;
    canvas.FillRect(rect);
    const TRect inner = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
    const int half = inner.Height() / 2;
    const TColor c1 = MixColors(colors.Top, colors.Bottom, 0.8);
    const TColor c2 = MixColors(colors.Top, colors.Bottom, 0.4);
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    for (int y = inner.Top; y < inner.Bottom; ++y) {
        // With an inner height of 20, half is 10 and row 5 gets 5 / 20 = 0.25. An inner height
        // below 2 makes half 0, and the fixed factor avoids dividing by it.
        const double factor = half > 0 ? static_cast<double>(y) / (2.0 * half) : 0.0;
        TColor color = MixColors(c1, c2, factor);
        if (y < half) color = MixColors(color, clWhite, factor);
        canvas.Pen.Color = color;
        canvas.MoveTo(inner.Left, y);
        canvas.LineTo(inner.Right, y);
    }
}

void DrawDropDownArrow(TCanvas& canvas, const TRect& client, bool enabled, bool hasContent) {
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = enabled ? clWindowText : clBtnShadow;
    const int c = ScaleForDpi(3);
    // The tip's row; the loop goes upwards from it, each row two pixels wider. With c = 3 and a
    // height of 20, the tip is at 12 and the widest row at 9.
    const int middle = client.Height() / 2 + c - c / 2;
    const int cx = hasContent ? client.Right - ScaleForDpi(10) : client.Width() / 2;
    for (int i = 0; i <= c; ++i) {
        canvas.MoveTo(cx - i, middle - i);
        canvas.LineTo(cx + i + 1, middle - i);
    }
}

QIcon ImageListIcon(const TImageList* images, int index) {
    if (images == nullptr || index < 0) return QIcon();
    const QImage image = images->GetBitmap(index, images->Width(), images->Height());
    if (image.isNull()) return QIcon();
    return QIcon(QPixmap::fromImage(image));
}
