// The tool bars at 144 pixels per inch: metrics scale, the edge lines below
// the buttons stay one pixel; the gallery at this density.

#include <gtest/gtest.h>

#include <QApplication>

#include "diagnostics/trace_desktop.h"
#include "support/density_main.h"
#include "tool_bar_gallery.h"

namespace {

TEST(ToolBarSkin144, MetricsScaleExceptTheLowerLines) {
    TImageList images;
    bvtest::FillImages(images, 36);
    bvtest::TBarForm f(ebTop | ebBottom, &images);
    TToolButton* button = f.Add("", TToolButtonStyle::tbsButton, 0);
    TToolButton* separator = f.Add("", TToolButtonStyle::tbsSeparator);
    TToolButton* drop = f.Add("", TToolButtonStyle::tbsDropDown, 1);
    f.Finish();
    EXPECT_EQ(f.bar->ButtonHeight(), 36 + 12);
    EXPECT_EQ(button->size(), QSize(48, 48));
    EXPECT_EQ(separator->width(), 12);
    EXPECT_EQ(drop->width(), 48 + 21);
    EXPECT_EQ(f.bar->height(), 48 + 3 + 1 + 1);
    EXPECT_EQ(button->pos(), QPoint(6, 3));
    f.bar->UpdateButtons();
    EXPECT_EQ(button->x(), 6);
}

TEST(ToolBarSkin144, Gallery) {
    ASSERT_EQ(GetScreenPpi(), 144);
    bvtest::SaveListBar();
    bvtest::SaveImagesOnlyAndCaptionsOnly();
}

TEST(ToolBarSkin144, ImagesAboveCaptionsGallery) { bvtest::SaveImagesAboveCaptions(); }

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144); }
