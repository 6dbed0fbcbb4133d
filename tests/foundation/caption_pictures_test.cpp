// Caption HTML at 96 pixels per inch draws every pixel as it did before
// layouts were kept between calls.

#include "caption_pictures.h"
#include "support/density_main.h"

TEST(CaptionPictures, EveryPixelAsBeforeAt96) { bvtest::ExpectCaptionPicturesAsBefore(96); }

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 96); }
