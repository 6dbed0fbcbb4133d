// The status bar, tab-sheet links, progress bar and scroll box at 144
// pixels per inch: the status line keeps its fixed height, the scroll step
// scales; the gallery at this density.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include "controls/qv_scroll_box.h"
#include "diagnostics/trace_desktop.h"
#include "small_controls_gallery.h"
#include "support/offscreen_screens.h"

namespace {

TEST(SmallControls144, TheStatusLineStaysTwentyThreePixelsHigh) {
    QWidget form;
    form.resize(300, 200);
    auto* line = new TQVStatusBar(&form);
    line->Loaded();
    form.show();
    EXPECT_EQ(line->geometry(), QRect(0, 177, 300, 23));
}

TEST(SmallControls144, TheScrollStepScales) {
    TQVScrollBox box;
    box.Loaded();
    EXPECT_EQ(box.verticalScrollBar()->singleStep(), 150);
}

TEST(SmallControls144, LinkHeightsScale) {
    TqvTabsheetLink plain;
    plain.Loaded();
    EXPECT_EQ(plain.height(), 27);
    TImageList images;
    bvtest::FillImages(images, 36);
    TqvTabsheetLink withImages;
    withImages.SetImages(&images);
    withImages.Loaded();
    EXPECT_EQ(withImages.height(), 39);
}

TEST(SmallControls144, StatusBarGallery) { bvtest::SaveStatusBarGallery(); }
TEST(SmallControls144, TabsheetLinksGallery) { bvtest::SaveTabsheetLinksGallery(); }
TEST(SmallControls144, ProgressBarGallery) { bvtest::SaveProgressBarGallery(); }

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1080, 144}});
    QApplication app(argc, argv);
    SetScreenPixelsPerInchOverride(144);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
