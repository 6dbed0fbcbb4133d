// The status bar, tab-sheet links, progress bar and scroll box at 144
// pixels per inch: the status line grows with the density and holds its
// text whole, the scroll step scales; the gallery at this density. The
// status line's tests also run at 120 and 192 (--ppi).

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include "controls/qv_scroll_box.h"
#include "diagnostics/trace_desktop.h"
#include "small_controls_gallery.h"
#include "support/density_main.h"
#include "support/offscreen_screens.h"
#include "support/text_ink.h"

namespace {

// A status line docked at the bottom of a form, and a status panel outside
// any line with the log window's header height of 23 units: both 23 units
// high, the text whole inside them, nothing else of the form drawn with
// text.
TEST(SmallControls144, TheStatusLineHoldsItsTextWhole) {
    for (bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "panel" : "line");
        QWidget form;
        form.resize(ScaleForDpi(300), ScaleForDpi(200));
        auto* bar = new TQVStatusBar(&form);
        if (panel) {
            bar->Setaaa_IsStatusPanel(true);
            bar->SetMyHeaderHeight(23);
            bar->setGeometry(0, form.height() - ScaleForDpi(23), form.width(), ScaleForDpi(23));
        }
        const std::string text = "https://example.invalid/typing?page=1";
        bar->SetText(QString::fromStdString(text));
        bar->Loaded();
        form.show();
        const QImage picture = form.grab().toImage();
        bvtest::SaveScreenshot(picture, (panel ? "status_panel_" : "status_line_") + std::to_string(GetScreenPpi()));
        EXPECT_EQ(bar->geometry(), QRect(0, form.height() - ScaleForDpi(23), form.width(), ScaleForDpi(23)));
        bvtest::ExpectTextWhollyInside(picture, bar->geometry(), bar, DefaultCanvasFont(), text);
        EXPECT_EQ(bvtest::TextInkCount(picture, picture.rect()), bvtest::TextInkCount(picture, bar->geometry()));
    }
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

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144); }
