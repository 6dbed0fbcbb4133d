// The gallery of the panels and chain controls at 144 pixels per inch: the
// screen and the density source both answer 144.

#include <gtest/gtest.h>

#include <QApplication>

#include "diagnostics/trace_desktop.h"
#include "panels_gallery.h"
#include "support/offscreen_screens.h"

TEST(PanelsGallery144, PanelLooks) { bvtest::SavePanelLooks(); }
TEST(PanelsGallery144, PlainPanelsAndAlign) { bvtest::SavePlainPanels(); }
TEST(PanelsGallery144, ChainControls) { bvtest::SaveChainControls(); }

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1080, 144}});
    QApplication app(argc, argv);
    SetScreenPixelsPerInchOverride(144);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
