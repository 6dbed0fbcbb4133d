#pragma once
// The drawing surface of the own controls: a QPainter with the pixel rules
// that the controls' geometry is designed for. Shapes are not antialiased;
// rectangles cover left..right-1 and top..bottom-1; a line leaves its end
// point unpainted; text is placed by its top-left corner; font sizes are in
// points; colours are TColor values.
//
// A canvas paints into a bitmap (a QImage), or into an ARGB32 layer over an
// area of a painter's device (a widget, a style-drawn menu item) that is
// copied out when the paint ends, so every pixel drawn can be read back. A
// measuring canvas has no surface: it measures in the metrics of the device
// it will draw on, so measured and drawn widths agree.

#include <cstdint>
#include <memory>
#include <string>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPolygon>
#include <QRect>

#include "foundation/colors.h"

class QPainter;
class QPaintDevice;

// A rectangle whose right and bottom edges lie just outside it.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};
inline TRect Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    return {left, top, right, bottom};
}
inline TRect Bounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return {left, top, left + width, top + height};
}
inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect FromQRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };

using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;  // pixels
    TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TFont {
    std::string Name;  // family
    int Size = 0;      // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;
    bool operator==(const TFont&) const = default;
};

// The font a new canvas starts with: the user-interface font of the forms.
TFont DefaultCanvasFont();
// The Qt font of a canvas font (its colour is the canvas's business).
QFont ToQFont(const TFont& font);
// The canvas font of a Qt font (a control's font), in clWindowText.
TFont FromQFont(const QFont& font);

class TCanvas {
public:
    // A canvas that only measures, in the metrics of the device it will
    // draw on (a widget, an image); the screen's without one.
    static TCanvas Measuring(const QPaintDevice* device = nullptr);
    // A canvas over a bitmap: paints straight into the image, which must
    // outlive the canvas.
    explicit TCanvas(QImage* image);
    // A canvas over `area` (in the painter's coordinates, which the canvas
    // keeps) of the painter's device. It paints into a layer that starts
    // transparent, or filled with `background` unless that is clNone, and is
    // drawn over the area by EndPaint or the destructor.
    TCanvas(QPainter* target, const QRect& area, TColor background = clNone);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Copies a layer out to its target; later drawing does nothing.
    void EndPaint();
    // True while the canvas has a surface to draw on.
    bool CanDraw() const;

    // Outline with the pen over left..right-1 and top..bottom-1, filled with
    // the brush inside.
    void Rectangle(const TRect& r);
    void Rectangle(int left, int top, int right, int bottom) { Rectangle(Rect(left, top, right, bottom)); }
    // Fills left..right-1 and top..bottom-1 with the brush.
    void FillRect(const TRect& r);
    // The closed shape through the points filled with the brush (pixels
    // whose centres lie inside), then outlined with the pen through every
    // point and back to the first, so every edge and corner is painted. The
    // pen position stays.
    void Polygon(const QPolygon& points);
    void MoveTo(int x, int y);
    // A line with the pen from the pen position to (x, y), which is left
    // unpainted and becomes the pen position.
    void LineTo(int x, int y);
    QPoint PenPos() const { return penPos_; }
    // The text with its top-left corner at (x, y) in the font's colour; under
    // a solid brush its extent is filled first. The pen moves to the text's
    // right end.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    QSize TextExtent(const std::string& text) const;
    // Draws the image with its top-left corner at (x, y), blending its alpha.
    void Draw(int x, int y, const QImage& image);
    // Copies the source canvas's pixels in `source` onto `dest` of this one,
    // replacing what was there (stretched when the sizes differ).
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // The colour at (x, y); clNone outside the surface or without one.
    TColor Pixels(int x, int y) const;

    // For the text routines: the painter (null without a surface) with the
    // canvas's font set, the Qt font and its metrics on the device.
    QPainter* Painter();
    QFont QtFont() const;
    QFontMetrics Metrics() const;

private:
    struct MeasureOnly {};
    TCanvas(MeasureOnly, const QPaintDevice* device);
    void ApplyPen();
    void ApplyBrush();
    const QImage* Surface() const;

    const QPaintDevice* metricsDevice_ = nullptr;
    QImage* image_ = nullptr;  // a bitmap, or the layer
    QImage layer_;
    QPoint origin_;  // canvas coordinates of the surface's (0, 0)
    QPainter* target_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    QPoint penPos_;
    mutable TFont fontBuilt_;
    mutable QFont qfont_;
    mutable bool fontValid_ = false;
};
