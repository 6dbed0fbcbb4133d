// The progress window at 144 pixels per inch: the screen and the density
// source both answer 144, so the window is S(160) high and its text label
// S(255) x S(69), and its text still lies inside the labels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "diagnostics/trace_desktop.h"
#include "progress_window_fixture.h"
#include "support/density_main.h"

namespace {

using ProgressWindow144 = bvtest::ProgressWindowTest;

TEST_F(ProgressWindow144, WithoutAnyFormAtTheScreensTopLeft) {
    bvtest::CheckAtTheTopLeftWithoutAnyForm("progress-144");
}

TEST_F(ProgressWindow144, AHiddenReferenceFormGivesWayToTheMainForm) {
    bvtest::CheckHiddenReferenceGivesWayToTheMainForm(mainForm_.get(), "hidden_reference_144");
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144, true); }
