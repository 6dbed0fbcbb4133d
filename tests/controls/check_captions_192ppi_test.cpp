// Check box and radio button captions at 192 pixels per inch: the screen
// and the density source both answer 192.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "check_captions.h"
#include "diagnostics/trace_desktop.h"
#include "support/offscreen_screens.h"

// At this density Qt's own plain caption sits up to 1.5 pixels above the
// box's middle (it centres the line, whose ascent is taller than the
// letters): the HTML caption keeps to the plain one.
TEST(CheckCaptions192, HtmlCaptionsSitWherePlainOnesDo) { bvtest::CheckCaptionsBesideTheBox("check_captions_192", 2); }

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1080, 192}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    SetScreenPixelsPerInchOverride(192);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
