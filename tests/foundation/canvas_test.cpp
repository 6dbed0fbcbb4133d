// The canvas keeps the pixel rules the controls' geometry is designed for,
// and measures text exactly as it draws it on the target device.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include "foundation/canvas.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace {

using bvtest::InkBounds;
using bvtest::WhiteImage;

// Right and bottom are exclusive: Rectangle(5, 5, 15, 12) covers columns 5 to 14 and rows 5 to 11,
// which is 10 by 7 pixels. The outline takes the outermost of these pixels and the brush the rest.
TEST(Canvas, RectangleCoversLeftToRightMinusOne) {
    QImage image = WhiteImage(40, 30);
    {
        // The canvas lives in an inner block so that it is gone before the image is saved and
        // examined; the other tests do the same.
        TCanvas canvas(&image);
        canvas.Pen.Color = clRed;
        canvas.Brush.Color = clBlue;
        canvas.Rectangle(5, 5, 15, 12);
        // Without an outline the brush fills the same pixels.
        canvas.Pen.Style = TPenStyle::psClear;
        canvas.Rectangle(20, 5, 30, 12);
        // Without a fill only the outline is drawn.
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Rectangle(5, 15, 15, 25);
        EXPECT_EQ(canvas.Pixels(5, 5), clRed);
        EXPECT_EQ(canvas.Pixels(14, 5), clRed);
        EXPECT_EQ(canvas.Pixels(14, 11), clRed);
        EXPECT_EQ(canvas.Pixels(5, 11), clRed);
        EXPECT_EQ(canvas.Pixels(6, 6), clBlue);
        EXPECT_EQ(canvas.Pixels(13, 10), clBlue);
        EXPECT_EQ(canvas.Pixels(15, 5), clWhite);
        EXPECT_EQ(canvas.Pixels(14, 12), clWhite);
        // A place outside the image reads as clNone, not as a colour.
        EXPECT_EQ(canvas.Pixels(-1, 0), clNone);
    }
    bvtest::SaveScreenshot(image, "rectangles");
    EXPECT_EQ(InkBounds(image.copy(0, 0, 18, 14)), QRect(5, 5, 10, 7));
    // The bounds are relative to the cut-out, which starts at column 18, so the rectangle drawn at
    // column 20 is found at 2. Its size is still 10 by 7: without an outline the fill does not
    // shrink.
    EXPECT_EQ(InkBounds(image.copy(18, 0, 22, 14)), QRect(2, 5, 10, 7));
    // The last corner pixel is blue, where an outline would have been red.
    EXPECT_EQ(image.pixel(29, 11), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(10, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(14, 24), qRgb(255, 0, 0));
}

TEST(Canvas, FillRectStopsBeforeTheRightAndBottomEdges) {
    QImage image = WhiteImage(20, 20);
    {
        TCanvas canvas(&image);
        canvas.Brush.Color = clLime;
        // Fills columns 3 to 7 and rows 4 to 8, hence the 5 by 5 bounds below.
        canvas.FillRect(Rect(3, 4, 8, 9));
        canvas.Brush.Style = TBrushStyle::bsClear;
        // With a clear brush this must paint nothing; otherwise the ink would reach to column and
        // row 14.
        canvas.FillRect(Rect(10, 10, 15, 15));
    }
    EXPECT_EQ(InkBounds(image), QRect(3, 4, 5, 5));
}

TEST(Canvas, LineToLeavesItsEndPointUnpainted) {
    struct Case {
        QPoint from, to;
        // The pixel one step before the end point, seen in the direction of the line.
        QPoint lastPainted;
    };
    const Case cases[] = {
        {{2, 2}, {10, 2}, {9, 2}},      // right
        {{10, 5}, {2, 5}, {3, 5}},      // left
        {{4, 8}, {4, 15}, {4, 14}},     // down
        {{6, 15}, {6, 8}, {6, 9}},      // up
        {{10, 8}, {15, 13}, {14, 12}},  // diagonal
    };
    for (const Case& c : cases) {
        QImage image = WhiteImage(20, 20);
        {
            TCanvas canvas(&image);
            canvas.Pen.Color = clBlack;
            canvas.MoveTo(c.from.x(), c.from.y());
            canvas.LineTo(c.to.x(), c.to.y());
            // The pen moves to the end point although that pixel stays unpainted, so a following
            // LineTo starts there and paints it.
            EXPECT_EQ(canvas.PenPos(), c.to);
        }
        EXPECT_EQ(image.pixel(c.from), qRgb(0, 0, 0)) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(image.pixel(c.lastPainted), qRgb(0, 0, 0)) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(image.pixel(c.to), qRgb(255, 255, 255)) << c.to.x() << "," << c.to.y();
    }
}

// Each line paints the corner that the line before it left out, and the last one ends on the pixel
// that the first one started with. The outline therefore has no gaps and spans columns 2 to 12 and
// rows 2 to 9.
TEST(Canvas, ConnectedLinesCloseTheirCorners) {
    QImage image = WhiteImage(20, 20);
    {
        TCanvas canvas(&image);
        canvas.MoveTo(2, 2);
        canvas.LineTo(12, 2);
        canvas.LineTo(12, 9);
        canvas.LineTo(2, 9);
        canvas.LineTo(2, 2);
    }
    bvtest::SaveScreenshot(image, "outline");
    EXPECT_EQ(InkBounds(image), QRect(2, 2, 11, 8));
    EXPECT_EQ(image.pixel(12, 9), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(7, 5), qRgb(255, 255, 255));
}

TEST(Canvas, TextOutFillsItsExtentUnderASolidBrush) {
    QImage image = WhiteImage(120, 40);
    QSize extent;
    {
        TCanvas canvas(&image);
        canvas.Font.Color = clBlack;
        // The coloured background makes the whole filled area count as ink, so the bounds show the
        // fill and not just the glyphs.
        canvas.Brush.Color = clYellow;
        extent = canvas.TextExtent("Hgj Wq");
        canvas.TextOut(6, 4, "Hgj Wq");
        // The pen ends at the right of the text, still at its top edge, ready for more text on the
        // same line.
        EXPECT_EQ(canvas.PenPos(), QPoint(6 + extent.width(), 4));
        EXPECT_EQ(extent.height(), canvas.Metrics().ascent() + canvas.Metrics().descent());
    }
    bvtest::SaveScreenshot(image, "text_out");
    // The fill is exactly the text's extent, with its top-left corner at the
    // given point; the glyphs stay inside it.
    EXPECT_EQ(InkBounds(image), QRect(QPoint(6, 4), extent));
    EXPECT_EQ(image.pixel(6, 4), qRgb(255, 255, 0));
}

// The y given to TextOut is the top of the text, not its baseline. With an ascent of 12, for
// example, text at y 3 has its baseline at 15 and the lowest row of its capitals at 14.
TEST(Canvas, TextOutPutsTheBaselineAtTopPlusAscent) {
    QImage image = WhiteImage(60, 40);
    int ascent = 0;
    {
        TCanvas canvas(&image);
        canvas.Font.Color = clBlack;
        // Without a background fill the ink is that of the glyphs alone, which is what the
        // baseline check needs.
        canvas.Brush.Style = TBrushStyle::bsClear;
        ascent = canvas.Metrics().ascent();
        canvas.TextOut(5, 3, "HHH");
    }
    const QRect ink = InkBounds(image);
    // Stops here if nothing was drawn, as the edges of an empty rectangle would say nothing about
    // the baseline.
    ASSERT_FALSE(ink.isEmpty());
    // Capitals stand on the baseline: their lowest row is just above it.
    EXPECT_EQ(ink.bottom(), 3 + ascent - 1);
    EXPECT_GE(ink.left(), 5);
}

TEST(Canvas, LayerIsCopiedOverTheTargetArea) {
    QImage target = WhiteImage(60, 40);
    {
        QPainter painter(&target);
        // Must be declared after the painter: the canvas is then destroyed first and can still
        // copy its layer through a live painter.
        TCanvas canvas(&painter, QRect(10, 8, 30, 20));
        // Canvas coordinates are the painter's; the layer clips to the area.
        canvas.Brush.Color = clBlue;
        canvas.Pen.Color = clRed;
        canvas.Rectangle(12, 10, 20, 16);
        // The area covers columns 10 to 39 and rows 8 to 27, so of this fill only columns 35 to 39
        // and rows 20 to 27 remain.
        canvas.FillRect(Rect(35, 20, 50, 35));
        EXPECT_EQ(canvas.Pixels(12, 10), clRed);
        // This place lies inside the target image but outside the layer, so it has no pixel to
        // read.
        EXPECT_EQ(canvas.Pixels(45, 30), clNone);
        // Nothing reaches the target before the paint ends.
        EXPECT_EQ(target.pixel(12, 10), qRgb(255, 255, 255));
    }
    bvtest::SaveScreenshot(target, "layer");
    EXPECT_EQ(target.pixel(12, 10), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(13, 11), qRgb(0, 0, 255));
    // Unpainted parts of the layer let the target show through.
    EXPECT_EQ(target.pixel(25, 12), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(39, 27), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(40, 27), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(39, 28), qRgb(255, 255, 255));
}

TEST(Canvas, LayerCanStartWithABackground) {
    QImage target = WhiteImage(30, 30);
    {
        QPainter painter(&target);
        TCanvas canvas(&painter, QRect(5, 5, 10, 10), clBtnFace);
        // clBtnFace is translated first because Pixels gives back the plain colour value. Nothing
        // has been drawn yet, so the background is there from the start.
        EXPECT_EQ(canvas.Pixels(5, 5), ColorToRGB(clBtnFace));
    }
    EXPECT_EQ(target.pixel(14, 14), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(target.pixel(15, 15), qRgb(255, 255, 255));
}

TEST(Canvas, MeasuresInTheMetricsOfTheDeviceItDrawsOn) {
    // A device of another density than the screen: fonts in points grow.
    QImage device = WhiteImage(400, 80);
    // Qt keeps the density in dots per metre, and an inch is 0.0254 m: 144 dots per inch become
    // 5669. A point is 1/72 inch, so it takes two pixels on this device.
    device.setDotsPerMeterX(qRound(144 / 0.0254));
    device.setDotsPerMeterY(qRound(144 / 0.0254));
    const std::string text = "Wide measured text";

    const TCanvas onScreen = TCanvas::Measuring();
    const TCanvas onDevice = TCanvas::Measuring(&device);
    const int width = onDevice.TextWidth(text);
    // If both widths were equal, the checks below could not tell whether the device's metrics or
    // the screen's were used.
    ASSERT_GT(width, onScreen.TextWidth(text));
    {
        QPainter painter(&device);
        TCanvas canvas(&painter, QRect(0, 0, 400, 80));
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = clYellow;
        EXPECT_EQ(canvas.TextWidth(text), width);
        canvas.TextOut(10, 10, text);
    }
    bvtest::SaveScreenshot(device, "device_text");
    // Ties the separate measuring canvas to the pixels really painted: the yellow fill has exactly
    // the size measured in advance.
    EXPECT_EQ(InkBounds(device), QRect(10, 10, width, onDevice.TextHeight(text)));
}

TEST(Canvas, DrawBlendsAnImageAndCopyRectReplacesPixels) {
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // qRgb gives full opacity, so this is the only pixel of the picture that Draw makes visible.
    // Drawn at (3, 3), it lands on (4, 4), while the transparent one at (3, 3) leaves the white as
    // it was.
    picture.setPixel(1, 1, qRgb(0, 128, 0));
    QImage image = WhiteImage(20, 20);
    {
        TCanvas canvas(&image);
        canvas.Draw(3, 3, picture);
        EXPECT_EQ(canvas.Pixels(4, 4), RGBToColor(0, 128, 0));
        EXPECT_EQ(canvas.Pixels(3, 3), clWhite);

        QImage other(4, 4, QImage::Format_ARGB32);
        other.fill(Qt::transparent);
        TCanvas source(&other);
        canvas.CopyRect(Bounds(10, 10, 4, 4), source, Bounds(0, 0, 4, 4));
    }
    // The copy takes over the transparency as well. Blending the transparent source would have
    // left this pixel white and opaque.
    EXPECT_EQ(qAlpha(image.pixel(11, 11)), 0);
}

// A polygon is filled inside its edges and outlined through every corner,
// the closing edge included; a clear pen or brush leaves that part out.
TEST(Canvas, PolygonFillsInsideAndOutlinesEveryEdge) {
    QImage image = WhiteImage(40, 20);
    // A slanted tab: vertical left side, slanted right side.
    const QPolygon tab({QPoint(2, 15), QPoint(2, 4), QPoint(4, 2), QPoint(12, 2), QPoint(25, 15)});
    {
        TCanvas canvas(&image);
        canvas.Pen.Color = clRed;
        canvas.Brush.Color = clBlue;
        // Puts the pen away from the tab, to show that Polygon leaves its position alone.
        canvas.MoveTo(30, 3);
        canvas.Polygon(tab);
        EXPECT_EQ(canvas.PenPos(), QPoint(30, 3));
    }
    bvtest::SaveScreenshot(image, "polygon");
    // Unlike Rectangle, the corner points themselves are painted: columns 2 to 25 and rows 2 to 15
    // make 24 by 14.
    EXPECT_EQ(InkBounds(image), QRect(2, 2, 24, 14));
    for (const QPoint& corner : tab) EXPECT_EQ(image.pixel(corner), qRgb(255, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(image.pixel(10, 15), qRgb(255, 0, 0));  // the closing edge
    // The slant runs from (12, 2) to (25, 15), one column per row, so in row 8 it is at 12 + 6 =
    // 18. Column 17 is then inside and column 19 outside.
    EXPECT_EQ(image.pixel(18, 8), qRgb(255, 0, 0));   // on the slant
    EXPECT_EQ(image.pixel(10, 8), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(17, 8), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(19, 8), qRgb(255, 255, 255));

    QImage parts = WhiteImage(40, 20);
    {
        TCanvas canvas(&parts);
        canvas.Brush.Color = clBlue;
        canvas.Pen.Style = TPenStyle::psClear;
        canvas.Polygon(tab);
    }
    EXPECT_EQ(parts.pixel(10, 8), qRgb(0, 0, 255));
    EXPECT_EQ(InkBounds(parts).top(), 2);
    // Row 15 belongs to the outline alone; the fill by itself ends above it.
    EXPECT_LE(InkBounds(parts).bottom(), 14);
    parts = WhiteImage(40, 20);
    {
        TCanvas canvas(&parts);
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Polygon(tab);
    }
    EXPECT_EQ(parts.pixel(10, 8), qRgb(255, 255, 255));
    // The pen was not set here, so this also shows that a new canvas draws solid black lines.
    EXPECT_EQ(parts.pixel(10, 15), qRgb(0, 0, 0));
}

TEST(Canvas, FromQFontKeepsFamilySizeAndStyles) {
    QFont font(QGuiApplication::font().family(), 11);
    font.setBold(true);
    font.setUnderline(true);
    const TFont f = FromQFont(font);
    EXPECT_EQ(f.Name, font.family().toStdString());
    EXPECT_EQ(f.Size, 11);
    EXPECT_EQ(f.Style, fsBold | fsUnderline);
    // Converting back must give an equal QFont, so no attribute that QFont compares may be lost or
    // changed on the way.
    EXPECT_EQ(ToQFont(f), font);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before fonts can be used, so it is created before any test
    // runs.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
