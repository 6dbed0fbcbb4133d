/*
 * Draws shapes, text and images through a QPainter that paints into a QImage, either the caller's
 * bitmap or the canvas's own layer. Pen, Brush and Font are plain fields that the drawing methods
 * read at each call and turn into Qt objects just before painting. The layer's painter is shifted
 * by origin_, so drawing uses the target's coordinates, while code that reads the image directly
 * subtracts origin_ itself. EndPaint closes the painter and puts the layer on the target; without
 * a painter the drawing calls paint nothing, but measuring still works.
 */
#include "foundation/canvas.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QPolygon>
#include <QPainter>
#include <QPen>

#include "foundation/default_font.h"

namespace {

Qt::PenStyle ToQtPenStyle(TPenStyle style) {
    switch (style) {
        case TPenStyle::psSolid:
            return Qt::SolidLine;
        case TPenStyle::psDash:
            return Qt::DashLine;
        case TPenStyle::psDot:
            return Qt::DotLine;
        case TPenStyle::psDashDot:
            return Qt::DashDotLine;
        case TPenStyle::psDashDotDot:
            return Qt::DashDotDotLine;
        case TPenStyle::psClear:
            return Qt::NoPen;
    }
    // Reached only by a value outside the enumerators, which then draws as solid.
    return Qt::SolidLine;
}

// Dots per metre that give a QImage the device's logical dots per inch, so
// fonts in points get the same pixel size on the layer as on the device.
int DotsPerMeter(int dpi) { return qRound(dpi / 0.0254); }

// The pixels of a one-pixel line from `from` towards `to`, without `to`.
QPolygon LinePixels(QPoint from, QPoint to) {
    QPolygon pixels;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    // Bresenham's error term, with dy held negative so that one sum serves all directions. From
    // (0,0) to (3,1) it starts at 3 - 1 = 2, and the loop yields (0,0), (1,0), (2,1), stopping at
    // (3,1).
    int error = dx + dy;
    QPoint p = from;
    while (p != to) {
        pixels << p;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            p.rx() += sx;
        }
        if (e2 <= dx) {
            error += dx;
            p.ry() += sy;
        }
    }
    return pixels;
}

}  // namespace

TFont DefaultCanvasFont() {
    // The one place that decides the starting font of every canvas.
    TFont font;
    font.Name = GetDefaultFontName();
    font.Size = GetDefaultFontSize();
    if (font.Name.empty()) font.Name = QGuiApplication::font().family().toStdString();
    return font;
}

QFont ToQFont(const TFont& font) {
    QFont f(QString::fromStdString(font.Name));
    // setPointSize needs a positive size, so a size of 0 leaves Qt's default size in place.
    if (font.Size > 0) f.setPointSize(font.Size);
    f.setBold((font.Style & fsBold) != 0);
    f.setItalic((font.Style & fsItalic) != 0);
    f.setUnderline((font.Style & fsUnderline) != 0);
    f.setStrikeOut((font.Style & fsStrikeOut) != 0);
    return f;
}

TFont FromQFont(const QFont& font) {
    TFont result;
    result.Name = font.family().toStdString();
    // pointSize() is -1 for a font sized in pixels. That becomes 0, so such a size does not
    // survive a trip back through ToQFont.
    result.Size = font.pointSize() > 0 ? font.pointSize() : 0;
    result.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
                   (font.strikeOut() ? fsStrikeOut : 0);
    return result;
}

// The returned temporary is built directly in the caller's object, so the deleted copy constructor
// is not needed. The device is kept as a bare pointer and must outlive the canvas.
TCanvas TCanvas::Measuring(const QPaintDevice* device) { return TCanvas(MeasureOnly{}, device); }

TCanvas::TCanvas(MeasureOnly, const QPaintDevice* device) : Font(DefaultCanvasFont()), metricsDevice_(device) {}

TCanvas::TCanvas(QImage* image) : Font(DefaultCanvasFont()), image_(image) {
    if (image_ == nullptr || image_->isNull()) {
        // A null image is treated like no image: painter_ and metricsDevice_ stay null, and
        // Metrics falls back to the screen.
        image_ = nullptr;
        return;
    }
    metricsDevice_ = image_;
    painter_ = std::make_unique<QPainter>(image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

TCanvas::TCanvas(QPainter* target, const QRect& area, TColor background)
    : Font(DefaultCanvasFont()), origin_(area.topLeft()), target_(target) {
    // A refused target leaves painter_ null, so CanDraw is false and EndPaint has nothing to copy.
    if (target_ == nullptr || !target_->isActive() || area.isEmpty()) {
        target_ = nullptr;
        return;
    }
    layer_ = QImage(area.size(), QImage::Format_ARGB32);
    if (const QPaintDevice* device = target_->device()) {
        // Set before any font is used on the layer, since point sizes are scaled by its
        // resolution. At 96 dpi this is 96 / 0.0254, rounded to 3780.
        layer_.setDotsPerMeterX(DotsPerMeter(device->logicalDpiX()));
        layer_.setDotsPerMeterY(DotsPerMeter(device->logicalDpiY()));
    }
    layer_.fill(background == clNone ? QColor(Qt::transparent) : ColorToQColor(background));
    image_ = &layer_;
    metricsDevice_ = image_;
    painter_ = std::make_unique<QPainter>(image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // With an area starting at (100,50), drawing at (100,50) lands on the layer's pixel (0,0).
    painter_->translate(-origin_);
}

// A canvas over a painter still uses that painter here, so the target must be alive and active
// until then unless EndPaint was called earlier.
TCanvas::~TCanvas() { EndPaint(); }

void TCanvas::EndPaint() {
    if (painter_ == nullptr) return;
    painter_->end();
    // An empty painter_ marks the paint as ended, so a second call, such as the destructor's,
    // returns at once. image_ stays set, so Pixels and CopyRect can still read the result.
    painter_.reset();
    if (target_ != nullptr) {
        target_->save();
        // Source-over lets untouched transparent pixels of the layer leave the target as it was.
        // The save and restore keep the caller's own mode.
        target_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        target_->drawImage(origin_, layer_);
        target_->restore();
        target_ = nullptr;
    }
}

bool TCanvas::CanDraw() const { return painter_ != nullptr; }

const QImage* TCanvas::Surface() const { return image_; }

QFont TCanvas::QtFont() const {
    // Font is a public field that can change without notice, so it is compared with the copy the
    // cached QFont was built from. The flag covers the first call, when there is no cached font
    // yet.
    if (!fontValid_ || !(fontBuilt_ == Font)) {
        fontBuilt_ = Font;
        qfont_ = ToQFont(Font);
        fontValid_ = true;
    }
    return qfont_;
}

QFontMetrics TCanvas::Metrics() const {
    if (metricsDevice_ == nullptr) return QFontMetrics(QtFont());
    return QFontMetrics(QtFont(), metricsDevice_);
}

QPainter* TCanvas::Painter() {
    if (painter_ == nullptr) return nullptr;
    painter_->setFont(QtFont());
    return painter_.get();
}

void TCanvas::ApplyPen() {
    if (Pen.Style == TPenStyle::psClear) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    // Widths below 1 are drawn as 1 pixel.
    QPen pen(ColorToQColor(Pen.Color), Pen.Width < 1 ? 1 : Pen.Width, ToQtPenStyle(Pen.Style));
    // A flat cap leaves a line's end point unpainted.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
}

void TCanvas::ApplyBrush() {
    if (Brush.Style == TBrushStyle::bsClear)
        painter_->setBrush(Qt::NoBrush);
    else
        painter_->setBrush(ColorToQColor(Brush.Color));
}

void TCanvas::Rectangle(const TRect& r) {
    if (painter_ == nullptr || r.Width() <= 0 || r.Height() <= 0) return;
    if (Brush.Style == TBrushStyle::bsSolid) painter_->fillRect(ToQRect(r), ColorToQColor(Brush.Color));
    if (Pen.Style == TPenStyle::psClear) return;
    ApplyPen();
    // The fill is already done, and a brush left set by Polygon would otherwise paint the interior
    // again, even under a clear brush. For a 10×5 rectangle at (0,0), the QRect of 9×4 outlines
    // columns 0 to 9 and rows 0 to 4.
    painter_->setBrush(Qt::NoBrush);
    // An aliased outline of a w×h QRect covers w+1 columns: one less keeps
    // the right and bottom edges inside.
    painter_->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

void TCanvas::FillRect(const TRect& r) {
    if (painter_ == nullptr || Brush.Style == TBrushStyle::bsClear) return;
    painter_->fillRect(ToQRect(r), ColorToQColor(Brush.Color));
}

void TCanvas::Polygon(const QPolygon& points) {
    if (painter_ == nullptr || points.size() < 2) return;
    if (Brush.Style == TBrushStyle::bsSolid) {
        // No pen here, so the fill adds no outline of its own; the edges follow through LineTo.
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(ColorToQColor(Brush.Color));
        painter_->drawPolygon(points, Qt::OddEvenFill);
    }
    if (Pen.Style == TPenStyle::psClear) return;
    // Each edge leaves its end unpainted, but the next edge starts there.
    const QPoint kept = penPos_;
    // Starting at the last point makes the first LineTo draw the closing edge. LineTo moves
    // penPos_, hence the saved copy.
    MoveTo(points.back().x(), points.back().y());
    for (const QPoint& p : points) LineTo(p.x(), p.y());
    penPos_ = kept;
}

void TCanvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
    const QPoint from = penPos_;
    // The pen position moves even when nothing is drawn, so a clear pen or a measuring canvas
    // tracks it the same way.
    penPos_ = QPoint(x, y);
    if (painter_ == nullptr || Pen.Style == TPenStyle::psClear || from == penPos_) return;
    ApplyPen();
    if (Pen.Width > 1) {
        // Wide pens end round and cover the end point.
        QPen pen = painter_->pen();
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter_->setPen(pen);
        painter_->drawLine(from, penPos_);
        return;
    }
    // The pixels from the start up to, not including, the end point (Qt's
    // own caps do not tell the end from the start).
    QPolygon pixels = LinePixels(from, penPos_);
    if (Pen.Style == TPenStyle::psSolid) {
        painter_->drawPoints(pixels);
        return;
    }
    QPen pen = painter_->pen();
    // The dashed line runs to the last pixel before the end point, and the square cap covers that
    // pixel. pixels is not empty here, because equal ends returned earlier.
    pen.setCapStyle(Qt::SquareCap);
    painter_->setPen(pen);
    painter_->drawLine(from, pixels.back());
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const QString s = QString::fromUtf8(text);
    const QFontMetrics fm = Metrics();
    const int width = fm.horizontalAdvance(s);
    if (painter_ != nullptr) {
        if (Brush.Style == TBrushStyle::bsSolid)
            painter_->fillRect(QRect(x, y, width, fm.height()), ColorToQColor(Brush.Color));
        painter_->setFont(QtFont());
        painter_->setPen(ColorToQColor(Font.Color));
        // drawText places the baseline, so the ascent is added to make y the top of the text.
        painter_->drawText(QPoint(x, y + fm.ascent()), s);
    }
    // Also done without a painter, so a measuring canvas advances as a drawing one does: text 40
    // wide at x = 10 leaves the pen at 50.
    MoveTo(x + width, y);
}

int TCanvas::TextWidth(const std::string& text) const { return Metrics().horizontalAdvance(QString::fromUtf8(text)); }

// The height is the font's line height, whatever the text, even an empty one.
int TCanvas::TextHeight(const std::string& /*text*/) const { return Metrics().height(); }

QSize TCanvas::TextExtent(const std::string& text) const { return QSize(TextWidth(text), TextHeight(text)); }

void TCanvas::Draw(int x, int y, const QImage& image) {
    if (painter_ == nullptr || image.isNull()) return;
    painter_->drawImage(QPoint(x, y), image);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    const QImage* from = source.Surface();
    if (painter_ == nullptr || from == nullptr) return;
    // The source image is read without its painter's shift: with a source origin of (100,50), a
    // left edge of 110 is column 10 of the image. dest needs no such step, as this canvas's
    // painter applies its own shift.
    const QRect fromRect = ToQRect(sourceRect).translated(-source.origin_);
    painter_->save();
    // Source mode overwrites alpha as well as colour instead of blending; the restore brings back
    // blending for later calls.
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->drawImage(ToQRect(dest), *from, fromRect);
    painter_->restore();
}

TColor TCanvas::Pixels(int x, int y) const {
    const QImage* surface = Surface();
    if (surface == nullptr) return clNone;
    const QPoint p = QPoint(x, y) - origin_;
    if (!surface->valid(p)) return clNone;
    // Alpha is dropped, so an untouched pixel of a transparent layer reads as clBlack, not clNone.
    return QColorToColor(surface->pixelColor(p));
}
