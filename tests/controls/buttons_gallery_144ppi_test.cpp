// Every button look and state on a screen of 144 pixels per inch: the
// sizes, the images and the text grow by half.

#include "buttons_gallery.h"

#include "support/offscreen_screens.h"

namespace {

TEST(ButtonsGallery144, ToolButtonLooks) {
    ASSERT_EQ(GetScreenPpi(), 144);
    bvtest::RunToolButtonLooks();
}

TEST(ButtonsGallery144, SpeedBitAndColourButtons) {
    ASSERT_EQ(GetScreenPpi(), 144);
    bvtest::RunSpeedBitAndColourButtons();
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1440, 144}});
    QApplication app(argc, argv);
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
