// Every button look and state on a screen of 96 pixels per inch, saved as
// pictures and measured on them.

#include "buttons_gallery.h"

#include "support/offscreen_screens.h"

namespace {

TEST(ButtonsGallery, ToolButtonLooks) {
    ASSERT_EQ(GetScreenPpi(), 96);
    bvtest::RunToolButtonLooks();
}

TEST(ButtonsGallery, SpeedBitAndColourButtons) {
    ASSERT_EQ(GetScreenPpi(), 96);
    bvtest::RunSpeedBitAndColourButtons();
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1280, 1024, 96}});
    QApplication app(argc, argv);
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
