// The plain panel: its fill, bevels and caption.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "controls/panel.h"
#include "foundation/canvas.h"
#include "support/screenshots.h"

namespace {

// Checks a plain panel by rendering it with grab(), without showing it, and comparing single
// pixels and contentsRect() with expected values. At turns a pixel into a TColor, so system
// colours such as clBtnFace must go through ColorToRGB before a comparison. TextColumns builds on
// it to find how far a caption's ink reaches horizontally.
TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

// The leftmost and rightmost columns with a pixel other than `face`.
std::pair<int, int> TextColumns(const QImage& image, TColor face) {
    // Both stay -1 when every scanned pixel equals the face; the outermost two pixels on each side
    // are not scanned.
    int left = -1;
    int right = -1;
    for (int x = 2; x < image.width() - 2; ++x) {
        for (int y = 2; y < image.height() - 2; ++y) {
            if (At(image, x, y) == face) continue;
            if (left < 0) left = x;
            // Columns are visited left to right, so the last write is the rightmost one.
            right = x;
        }
    }
    return {left, right};
}

TEST(Panel, FillsWithColorUnlessParentBackground) {
    TPanel parent;
    parent.SetBevelOuter(TBevelCut::bvNone);
    parent.SetColor(0x2040C0);
    parent.resize(120, 60);
    auto* child = new TPanel(&parent);
    child->SetBevelOuter(TBevelCut::bvNone);
    // The child covers x 10 to 59 and y 10 to 39, so (5, 5) samples the parent and (30, 20) the
    // child.
    child->setGeometry(10, 10, 50, 30);
    EXPECT_EQ(child->Color(), clDefault);
    QImage image = parent.grab().toImage();
    EXPECT_EQ(At(image, 5, 5), 0x2040C0u);
    EXPECT_EQ(At(image, 30, 20), ColorToRGB(clBtnFace));

    child->SetColor(clWhite);
    EXPECT_EQ(At(parent.grab().toImage(), 30, 20), 0xFFFFFFu);
    // The child's colour is still white here, so seeing the parent's colour proves the flag
    // overrides it.
    child->SetParentBackground(true);
    image = parent.grab().toImage();
    bvtest::SaveScreenshot(&parent, "parent_background");
    EXPECT_EQ(At(image, 30, 20), 0x2040C0u);
}

TEST(Panel, RaisedAndLoweredBevelsAndTheirRoom) {
    TPanel panel;
    panel.resize(80, 40);
    panel.SetBevelWidth(2);
    // The outer bevel is raised by default and takes 2 pixels per side: 80 - 4 = 76, 40 - 4 = 36.
    EXPECT_EQ(panel.contentsRect(), QRect(2, 2, 76, 36));
    QImage image = panel.grab().toImage();
    bvtest::SaveScreenshot(&panel, "raised");
    EXPECT_EQ(At(image, 1, 1), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(image, 40, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(image, 78, 38), ColorToRGB(clBtnShadow));
    // The bottom-left corner pixel belongs to the shadow edge, not the highlight.
    EXPECT_EQ(At(image, 0, 39), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, 40, 20), ColorToRGB(clBtnFace));

    panel.SetBevelOuter(TBevelCut::bvLowered);
    panel.SetBevelInner(TBevelCut::bvRaised);
    panel.SetBorderWidth(3);
    // Outer bevel 2, border 3 and inner bevel 2 make 7 per side: 80 - 14 = 66, 40 - 14 = 26.
    EXPECT_EQ(panel.contentsRect(), QRect(7, 7, 66, 26));
    image = panel.grab().toImage();
    bvtest::SaveScreenshot(&panel, "lowered_and_raised");
    EXPECT_EQ(At(image, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, 79, 39), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(image, 3, 20), ColorToRGB(clBtnFace));  // the border
    // From the left, columns 0-1 are the outer bevel, 2-4 the border and 5-6 the inner bevel; on
    // the right the inner bevel is 73-74.
    EXPECT_EQ(At(image, 5, 20), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(image, 74, 20), ColorToRGB(clBtnShadow));
}

TEST(Panel, CaptionCentredOrLeftJustified) {
    TPanel panel;
    panel.SetBevelOuter(TBevelCut::bvNone);
    panel.resize(200, 40);
    panel.SetCaption("Caption");
    const TColor face = ColorToRGB(clBtnFace);
    TCanvas measuring = TCanvas::Measuring(&panel);
    // The width must be measured in the panel's own font, or the expected columns would not match
    // the drawn text.
    measuring.Font = FromQFont(panel.font());
    const int width = measuring.TextWidth("Caption");

    const auto centred = TextColumns(panel.grab().toImage(), face);
    bvtest::SaveScreenshot(&panel, "centred");
    // The tolerance is needed because a glyph's ink need not fill its measured width.
    EXPECT_NEAR(centred.first, (200 - width) / 2, 3);
    EXPECT_NEAR(centred.second, (200 + width) / 2, 3);

    panel.SetAlignment(TAlignment::taLeftJustify);
    panel.SetBorderWidth(6);
    const auto left = TextColumns(panel.grab().toImage(), face);
    bvtest::SaveScreenshot(&panel, "left");
    // With no bevel, the text starts after the 6-pixel border; up to 3 more pixels are allowed
    // before the first ink.
    EXPECT_GE(left.first, 6);
    EXPECT_LE(left.first, 9);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before any widget is created, so it precedes the tests.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
