// The page control as drawn on a screen of 144 pixels per inch, where its
// fonts grow with the screen: every caption inside its tab, clear of the
// close button, and the gallery of every look. CTest also runs it at 192
// (--ppi).

#include <gtest/gtest.h>

#include <QApplication>

#include "diagnostics/trace_desktop.h"
#include "page_control_pictures.h"
#include "support/density_main.h"
#include "support/offscreen_screens.h"

namespace {

TEST(PageControlPaint144, TheFontFollowsTheScreen) {
    pagetest::PageForm f({"One", "Two"});
    // A caption's height grows with the screen, as the tab height does.
    TCanvas measuring = TCanvas::Measuring(f.pc);
    measuring.Font = FromQFont(f.pc->font());
    EXPECT_GT(measuring.TextHeight("Xp"), ScaleForDpi(12));
    EXPECT_EQ(f.pc->ScaledTabHeight(), ScaleForDpi(25));
}

TEST(PageControlPaint144, CaptionsLeaveTheCloseButtonFree) { pagetest::CheckCaptionsBesideTheCloseButton(); }

TEST(PageControlPaint144, Gallery) { pagetest::SaveGallery(); }

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144, false, ApplyLightPalette); }
