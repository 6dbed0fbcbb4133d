// The labels' gallery on a screen of 144 pixels per inch.

#include "labels_gallery.h"

#include "support/offscreen_screens.h"

namespace {

TEST(LabelsGallery, At144Ppi) {
    ASSERT_EQ(GetScreenPpi(), 144);
    bvtest::RunLabelsGallery();
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1440, 144}});
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
