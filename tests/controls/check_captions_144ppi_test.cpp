// Check box and radio button captions at 144 pixels per inch: the screen
// and the density source both answer 144.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "check_captions.h"
#include "diagnostics/trace_desktop.h"
#include "support/density_main.h"

TEST(CheckCaptions144, HtmlCaptionsSitWherePlainOnesDo) { bvtest::CheckCaptionsBesideTheBox("check_captions_144"); }

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144, true); }
