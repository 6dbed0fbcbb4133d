#pragma once
// Reading the gauge's cells from its picture, for the gauge tests of each
// screen density.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "controls/gauge.h"
#include "foundation/colors.h"
#include "support/screenshots.h"

namespace bvtest {

inline constexpr TColor kLit = 0xC7A383;
inline constexpr TColor kUnlit = 0xDDC7B3;

inline TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

inline bool IsCell(TColor c) { return c == kLit || c == kUnlit; }

// The runs [first, end) of cell pixels along row y (or column x).
inline std::vector<std::pair<int, int>> Runs(const QImage& image, bool alongRow, int at) {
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
inline std::pair<int, int> LitCell(QWidget& gauge) {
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

// A disabled gauge of size x size after loading: its cells are the spans
// across and down, every row and column with cell pixels holds the same
// runs, and the top-left cell is lit.
inline void CheckCells(int size, const std::vector<std::pair<int, int>>& spans, const std::string& picture) {
    TQVGauge gauge;
    gauge.resize(size, size);
    gauge.setEnabled(false);
    gauge.Loaded();
    const QImage image = gauge.grab().toImage();
    SaveScreenshot(&gauge, picture);
    for (int i = 0; i < size; ++i) {
        EXPECT_EQ(Runs(image, true, i).empty(), Runs(image, false, i).empty()) << i;
    }
    for (const auto& span : spans) {
        EXPECT_EQ(Runs(image, true, span.first), spans);
        EXPECT_EQ(Runs(image, false, span.first), spans);
    }
    EXPECT_EQ(LitCell(gauge), (std::pair{0, 0}));
}

}  // namespace bvtest
