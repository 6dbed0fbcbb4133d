// The gauge: its 3 x 3 cells sit bottom-right inside a rectangle S(2) in
// from the edges, S(1) apart; one lit cell walks clockwise around the
// border, stops while the gauge is disabled and goes on from there.

#include "controls/gauge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <utility>
#include <vector>

#include "foundation/dpi_scaling.h"
#include "gauge_cells.h"
#include "support/offscreen_screens.h"

namespace {

using bvtest::LitCell;
using bvtest::Runs;

// The clockwise walk on the screen from the top-left cell.
const std::pair<int, int> kWalk[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};

std::pair<int, int> After(std::pair<int, int> cell) {
    for (size_t i = 0; i < std::size(kWalk); ++i)
        if (kWalk[i] == cell) return kWalk[(i + 1) % std::size(kWalk)];
    return {-1, -1};
}

// Runs events until the lit cell differs from `from` (at most 2 s).
std::pair<int, int> WaitForStep(TQVGauge& gauge, std::pair<int, int> from) {
    QElapsedTimer clock;
    clock.start();
    std::pair<int, int> now = LitCell(gauge);
    while (now == from && clock.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        now = LitCell(gauge);
    }
    return now;
}

using Gauge = ::testing::Test;

// 22 inner pixels hold 3 cells of 6 and 2 gaps: 2 spare at left and top.
TEST_F(Gauge, CellsSitBottomRightInsideTheInset) {
    ASSERT_EQ(GetScreenPpi(), 96);
    bvtest::CheckCells(26, {{4, 10}, {11, 17}, {18, 24}}, "gauge-96-26");
    bvtest::CheckCells(44, {{4, 16}, {17, 29}, {30, 42}}, "gauge-96-44");
}

TEST_F(Gauge, StepsWalkClockwiseAroundTheBorder) {
    TQVGauge gauge;
    gauge.setEnabled(false);
    gauge.Loaded();
    for (int step = 0; step <= 8; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(LitCell(gauge), kWalk[step % 8]);
        if (step == 3) bvtest::SaveScreenshot(&gauge, "centre-right");
        gauge.Step();
    }
}

TEST_F(Gauge, ResizeKeepsTheLitCellInTheGrid) {
    TQVGauge gauge;
    gauge.setEnabled(false);
    gauge.Loaded();
    gauge.Step();
    gauge.Step();
    gauge.resize(44, 44);
    EXPECT_EQ(LitCell(gauge), (std::pair{2, 0}));
    EXPECT_EQ(Runs(gauge.grab().toImage(), true, 4), (std::vector<std::pair<int, int>>{{4, 16}, {17, 29}, {30, 42}}));
    bvtest::SaveScreenshot(&gauge, "resized");
}

TEST_F(Gauge, DisabledKeepsItsCellAndGoesOnFromIt) {
    TQVGauge gauge;
    gauge.SetInterval(30);
    EXPECT_EQ(gauge.Interval(), 30u);
    gauge.Loaded();
    gauge.show();
    const auto first = WaitForStep(gauge, {0, 0});
    EXPECT_EQ(first, (std::pair{1, 0}));
    gauge.setEnabled(false);
    const auto kept = LitCell(gauge);
    // Several intervals pass without a step.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(LitCell(gauge), kept);
    gauge.setEnabled(true);
    EXPECT_EQ(WaitForStep(gauge, kept), After(kept));
}

TEST_F(Gauge, OnlyLoadedReturnsToTheTopLeft) {
    TQVGauge gauge;
    gauge.setEnabled(false);
    gauge.Loaded();
    gauge.Step();
    gauge.Step();
    gauge.setEnabled(true);
    gauge.setEnabled(false);
    gauge.resize(30, 30);
    EXPECT_EQ(LitCell(gauge), (std::pair{2, 0}));
    gauge.Loaded();
    EXPECT_EQ(LitCell(gauge), (std::pair{0, 0}));
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1280, 1024, 96}});
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
