// Check box and radio button captions at 96 pixels per inch: the screen
// and the density source both answer 96.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "check_captions.h"
#include "diagnostics/trace_desktop.h"
#include "support/offscreen_screens.h"

TEST(CheckCaptions96, HtmlCaptionsSitWherePlainOnesDo) { bvtest::CheckCaptionsBesideTheBox("check_captions_96"); }

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1080, 96}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    SetScreenPixelsPerInchOverride(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
