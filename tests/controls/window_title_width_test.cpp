// Boxes fit their title at 96 pixels per inch: the screen and the density
// source both answer 96.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "diagnostics/trace_desktop.h"
#include "support/density_main.h"
#include "title_width_checks.h"

TEST(TitleWidth96, TaskDialogWithShortTextAndLongTitle) { bvtest::CheckTaskDialogFitsItsTitle("task_dialog_title_96"); }
TEST(TitleWidth96, MessageBoxWithShortTextAndLongTitle) { bvtest::CheckMessageBoxFitsItsTitle("message_box_title_96"); }

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 96, true); }
