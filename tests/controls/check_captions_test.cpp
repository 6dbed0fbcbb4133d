// Check box and radio button captions at 96 pixels per inch: the screen
// and the density source both answer 96.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "check_captions.h"
#include "diagnostics/trace_desktop.h"
#include "support/density_main.h"

TEST(CheckCaptions96, HtmlCaptionsSitWherePlainOnesDo) { bvtest::CheckCaptionsBesideTheBox("check_captions_96"); }

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 96, true); }
