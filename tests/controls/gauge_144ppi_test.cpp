// The gauge on a screen of 144 pixels per inch: S(2) = 3 and S(1) = 1 leave
// 33 inner pixels of a 39-pixel gauge, cells of 10 and 1 spare.

#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/dpi_scaling.h"
#include "gauge_cells.h"
#include "support/offscreen_screens.h"

namespace {

TEST(Gauge144, CellsSitBottomRightInsideTheInset) {
    ASSERT_EQ(GetScreenPpi(), 144);
    bvtest::CheckCells(39, {{4, 14}, {15, 25}, {26, 36}}, "gauge-144-39");
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1440, 144}});
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
