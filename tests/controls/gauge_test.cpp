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

#include "diagnostics/trace_desktop.h"
#include "foundation/colors.h"
#include "support/screenshots.h"

namespace {

constexpr TColor kLit = 0xC7A383;
constexpr TColor kUnlit = 0xDDC7B3;

TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

bool IsCell(TColor c) { return c == kLit || c == kUnlit; }

// The runs [first, end) of cell pixels along row y (or column x).
std::vector<std::pair<int, int>> Runs(const QImage& image, bool alongRow, int at) {
    std::vector<std::pair<int, int>> runs;
    const int n = alongRow ? image.width() : image.height();
    for (int i = 0; i < n; ++i) {
        if (!IsCell(alongRow ? At(image, i, at) : At(image, at, i))) continue;
        if (runs.empty() || runs.back().second != i)
            runs.emplace_back(i, i + 1);
        else
            runs.back().second = i + 1;
    }
    return runs;
}

// The lit cell on the screen: (column from the left, row from the top);
// (-1, -1) when no cell is lit or more than one is.
std::pair<int, int> LitCell(QWidget& gauge) {
    const QImage image = gauge.grab().toImage();
    const auto columns = Runs(image, true, image.height() / 2);
    const auto rows = Runs(image, false, image.width() / 2);
    std::pair<int, int> lit{-1, -1};
    int count = 0;
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t r = 0; r < rows.size(); ++r)
            if (At(image, columns[c].first, rows[r].first) == kLit) {
                lit = {int(c), int(r)};
                ++count;
            }
    return count == 1 ? lit : std::pair{-1, -1};
}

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

class Gauge : public ::testing::Test {
protected:
    void TearDown() override { SetScreenPixelsPerInchOverride(0); }
};

TEST_F(Gauge, CellsSitBottomRightInsideTheInset) {
    struct Case {
        int ppi;
        int size;
        std::vector<std::pair<int, int>> spans;  // the same across and down
    };
    const Case cases[] = {
        // 22 inner pixels hold 3 cells of 6 and 2 gaps: 2 spare at left/top.
        {96, 26, {{4, 10}, {11, 17}, {18, 24}}},
        {96, 44, {{4, 16}, {17, 29}, {30, 42}}},
        // S(2) = 3, S(1) = 1: 33 inner pixels, cells of 10, 1 spare.
        {144, 39, {{4, 14}, {15, 25}, {26, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ppi << " ppi, " << c.size);
        SetScreenPixelsPerInchOverride(c.ppi);
        TQVGauge gauge;
        gauge.resize(c.size, c.size);
        gauge.setEnabled(false);
        gauge.Loaded();
        const QImage image = gauge.grab().toImage();
        bvtest::SaveScreenshot(&gauge, "gauge-" + std::to_string(c.ppi) + "-" + std::to_string(c.size));
        for (int i = 0; i < c.size; ++i) {
            EXPECT_EQ(Runs(image, true, i).empty(), Runs(image, false, i).empty()) << i;
        }
        for (const auto& span : c.spans) {
            EXPECT_EQ(Runs(image, true, span.first), c.spans);
            EXPECT_EQ(Runs(image, false, span.first), c.spans);
        }
        EXPECT_EQ(LitCell(gauge), (std::pair{0, 0}));
    }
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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
