#pragma once
// The start of a GUI test program whose pictures are drawn at one density:
// a single offscreen screen of 1920 x 1080 at `ppi` (or at "--ppi=N" among
// the arguments), made before the application object, with the program's
// scaling following it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include <functional>

#include "diagnostics/trace_desktop.h"
#include "support/density_argument.h"
#include "support/offscreen_screens.h"

namespace bvtest {

// Runs the registered tests; main's exit code. With fusion, the widgets use
// the Fusion style, so that Qt's own parts look the same on every machine;
// prepare runs once the application object exists.
inline int RunGuiTestsAtPpi(int argc, char** argv, int ppi, bool fusion = false,
                            const std::function<void()>& prepare = {}) {
    const int density = PpiArgument(argc, argv, ppi);
    TOffscreenScreens screens({{0, 0, 1920, 1080, density}});
    QApplication app(argc, argv);
    if (fusion) QApplication::setStyle(QStyleFactory::create("Fusion"));
    SetScreenPixelsPerInchOverride(density);
    if (prepare) prepare();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace bvtest
