// Check box and radio button captions at 192 pixels per inch: the screen
// and the density source both answer 192.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include "check_captions.h"
#include "diagnostics/trace_desktop.h"
#include "support/density_main.h"

// At this density Qt's own plain caption sits up to 1.5 pixels above the
// box's middle (it centres the line, whose ascent is taller than the
// letters): the HTML caption keeps to the plain one.
TEST(CheckCaptions192, HtmlCaptionsSitWherePlainOnesDo) { bvtest::CheckCaptionsBesideTheBox("check_captions_192", 2); }

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 192, true); }
