// The labels' gallery on a screen of 96 pixels per inch.

#include "labels_gallery.h"

#include "support/offscreen_screens.h"

namespace {

TEST(LabelsGallery, At96Ppi) {
    ASSERT_EQ(GetScreenPpi(), 96);
    bvtest::RunLabelsGallery();
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1280, 1024, 96}});
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
