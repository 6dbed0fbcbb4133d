// The skinned menus at 144 pixels per inch: the screen and the density
// source both answer 144, so the menu font is half as large again as the
// design sizes are.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "diagnostics/trace_desktop.h"
#include "foundation/colors.h"
#include "menu_gallery.h"
#include "support/offscreen_screens.h"

TEST(MenuGallery144, EveryLook) { bvtest::CheckGallery("144"); }

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1080, 144}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ApplyLightPalette();
    SetScreenPixelsPerInchOverride(144);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
