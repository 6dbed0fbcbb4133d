// The gallery of the panels and chain controls at 96 pixels per inch.

#include <gtest/gtest.h>

#include <QApplication>

#include "diagnostics/trace_desktop.h"
#include "panels_gallery.h"

TEST(PanelsGallery96, PanelLooks) { bvtest::SavePanelLooks(); }
TEST(PanelsGallery96, PlainPanelsAndAlign) { bvtest::SavePlainPanels(); }
TEST(PanelsGallery96, ChainControls) { bvtest::SaveChainControls(); }

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetScreenPixelsPerInchOverride(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
