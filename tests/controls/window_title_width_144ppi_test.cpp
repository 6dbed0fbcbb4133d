// Boxes fit their title at 144 pixels per inch: the screen and the density
// source both answer 144.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "diagnostics/trace_desktop.h"
#include "support/density_main.h"
#include "title_width_checks.h"

TEST(TitleWidth144, TaskDialogWithShortTextAndLongTitle) {
    bvtest::CheckTaskDialogFitsItsTitle("task_dialog_title_144");
}
TEST(TitleWidth144, MessageBoxWithShortTextAndLongTitle) {
    bvtest::CheckMessageBoxFitsItsTitle("message_box_title_144");
}

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144, true); }
