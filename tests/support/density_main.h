#pragma once
// The start of a GUI test program whose pictures are drawn at one density:
// a single offscreen screen of 1920 x 1080 at `ppi`, made before the
// application object, with the program's scaling following it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "diagnostics/trace_desktop.h"
#include "support/offscreen_screens.h"

namespace bvtest {

// Runs the registered tests; main's exit code. With fusion, the widgets use
// the Fusion style, so that Qt's own parts look the same on every machine.
inline int RunGuiTestsAtPpi(int argc, char** argv, int ppi, bool fusion = false) {
    TOffscreenScreens screens({{0, 0, 1920, 1080, ppi}});
    QApplication app(argc, argv);
    if (fusion) QApplication::setStyle(QStyleFactory::create("Fusion"));
    SetScreenPixelsPerInchOverride(ppi);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace bvtest
