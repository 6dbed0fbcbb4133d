// Caption HTML on a screen of 144 pixels per inch draws every pixel as it
// did before layouts were kept between calls.

#include "caption_pictures.h"
#include "support/density_main.h"

TEST(CaptionPictures, EveryPixelAsBeforeAt144) { bvtest::ExpectCaptionPicturesAsBefore(144); }

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144); }
