// The task dialog at 144 pixels per inch: the screen and the density source
// both answer 144, so every design size is half as large again and the
// icons come from the 24 and 48 pixel lists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "diagnostics/trace_desktop.h"
#include "support/density_main.h"
#include "task_dialog_checks.h"

namespace {

TEST(TaskDialogGeometry144, HeaderAndShortText) { bvtest::CheckHeaderAndShortText(); }
TEST(TaskDialogGeometry144, HeaderFont) { bvtest::CheckHeaderFont(); }
TEST(TaskDialogGeometry144, LongButtonCaptions) { bvtest::CheckLongButtonCaptions("long_captions"); }
TEST(TaskDialogGeometry144, OptionsCheckBoxAndInput) { bvtest::CheckOptionsCheckBoxAndInput(); }

TEST(TaskDialogGeometry144, IconsComeFromTheLargerLists) {
    bvtest::TShownDialog d(kTaskDialogMessage, "Icons", "Text", {kTaskDialogOk});
    d.Show();
    EXPECT_EQ(d->ImageList16->Width(), 24);
    EXPECT_EQ(d->ImageList32->Width(), 48);
    EXPECT_EQ(d->Panel3->width(), bvtest::S(20) + 48);
    EXPECT_EQ(d->QVIconImage1->size(), QSize(48, 48));
}

TEST(TaskDialogGeometry144, OptionAndCheckBoxCaptions) { bvtest::CheckOptionAndCheckBoxCaptions("captions"); }

TEST(TaskDialogGallery144, EveryMode) { bvtest::SaveEveryMode(); }

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144, true); }
