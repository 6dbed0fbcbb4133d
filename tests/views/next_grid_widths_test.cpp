/*
 * Checks how a grid's column widths pass through clamping, pixel density scaling and a settings
 * file. Each test body runs under a density override set before it starts, so most expected pixel
 * widths go through ScaleForDpi, and a bare number stands for raw pixels. The save and load tests
 * first give columns their settings names, then exchange name_width keys with one section of a
 * file, where the numbers are in 96 dpi units. The tests that show the window also compare the
 * grid's own width with the Qt header's section size, and the two differ while a column is hidden.
 */
#include "views/next_grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QTest>

#include "diagnostics/trace_desktop.h"
#include "foundation/dpi_scaling.h"
#include "foundation/ini_file.h"
#include "grid_fixture.h"
#include "support/screenshots.h"
#include "support/test_support.h"

using bvtest::GridWindow;

namespace {

// Each test runs at 96 and at 144 pixels per inch.
class NextGridWidths : public ::testing::TestWithParam<int> {
protected:
    // Set before the test body builds its GridWindow, because new columns are scaled as they are
    // created.
    void SetUp() override { SetScreenPixelsPerInchOverride(GetParam()); }
    void TearDown() override { SetScreenPixelsPerInchOverride(0); }

    // Columns a, b and c with settings names, and an unnamed one.
    static void Name(GridWindow& w) {
        // The blanks around the name are trimmed: the save test expects the key colA_width.
        w.grid->SetIniFileColumnName(0, "  colA ");
        w.grid->SetIniFileColumnName(1, "colB");
        // In a window with two columns this index is out of range and the name is dropped.
        w.grid->SetIniFileColumnName(2, "colC");
    }

    bvtest::TempDir dir;
};

TEST_P(NextGridWidths, NewColumnClampsThenScales) {
    GridWindow w({5, 2000, 300});
    // The limits 10 and 1000 apply before scaling. At 144 the 2000 becomes 1000 and then 1500
    // pixels; clamping after scaling would stop at 1000.
    EXPECT_EQ(w.grid->ColumnWidth(0), ScaleForDpi(10));
    EXPECT_EQ(w.grid->ColumnWidth(1), ScaleForDpi(1000));
    EXPECT_EQ(w.grid->ColumnWidth(2), ScaleForDpi(300));
    EXPECT_EQ(w.Tree()->header()->sectionSize(1), ScaleForDpi(1000));
}

TEST_P(NextGridWidths, SaveErasesTheSectionAndWritesNamedWidthsAt96Dpi) {
    GridWindow w({100, 100, 100, 100});
    Name(w);
    // SetColumnWidth takes screen pixels, so at 144 these 150 pixels are saved as 100, while the
    // 120 pixels of column 1 go back to 80.
    w.grid->SetColumnWidth(0, 150);
    w.grid->SetColumnWidth(1, ScaleForDpi(80));
    const std::string file = dir.File("settings.ini");
    // The stale colA_width and the foreign key other must both vanish with the old section, while
    // [Other] has to survive.
    bvtest::WriteFileBytes(file, "[Other]\r\nkeep=1\r\n\r\n[MainWindow]\r\nother=1\r\ncolA_width=5\r\n");

    w.grid->SaveColumnWidthToIni(file, "MainWindow");
    TMyIniFile ini(file);
    const int section = ini.FindSection("MainWindow");
    // Asserted before the cast below, which would turn a negative index into a huge one.
    ASSERT_GE(section, 0);
    std::vector<std::string> keys;
    // Reads to the end of the file, which works because MainWindow is its last section.
    for (std::size_t i = static_cast<std::size_t>(section) + 1; i < ini.Lines().size(); ++i)
        if (!ini.Lines()[i].empty()) keys.push_back(ini.Lines()[i]);
    // The order is that of the columns, and the unnamed fourth column leaves no key.
    EXPECT_EQ(keys, (std::vector<std::string>{"colA_width=" + std::to_string(UnscaleForDpi(150)), "colB_width=80",
                                              "colC_width=100"}));
    EXPECT_EQ(ini.ReadRaw("Other", "keep"), "1");
    if (GetParam() == 144) {
        EXPECT_EQ(ini.ReadInteger("MainWindow", "colA_width", 0), 100);
    }
}

TEST_P(NextGridWidths, LoadScalesClampsAndKeepsWhatIsNoNumber) {
    GridWindow w({100, 100, 100, 100});
    Name(w);
    w.grid->SetColumnWidth(3, 77);
    const std::string file = dir.File("settings.ini");
    const struct {
        const char* stored;
        // A stored 0 is raised to 10 before scaling, so it gives 15 pixels at 144. The upper limit
        // of 8000 holds after scaling and is the same pixel count at both densities.
        int expected;
    } cases[] = {{"0", ScaleForDpi(10)}, {"abc", ScaleForDpi(100)}, {"99999", 8000}};
    for (const auto& c : cases) {
        // colD_width matches no named column, so its 300 must not reach column 3.
        bvtest::WriteFileBytes(
            file, std::string("[MainWindow]\r\ncolA_width=") + c.stored + "\r\ncolB_width=120\r\ncolD_width=300\r\n");
        w.grid->LoadColumnWidthFromIni(file, "MainWindow");
        EXPECT_EQ(w.grid->ColumnWidth(0), c.expected) << c.stored;
        EXPECT_EQ(w.grid->ColumnWidth(1), ScaleForDpi(120));
        // A missing key and an unnamed column keep their widths.
        EXPECT_EQ(w.grid->ColumnWidth(2), ScaleForDpi(100));
        EXPECT_EQ(w.grid->ColumnWidth(3), 77);
        // Restores the width that the "abc" case expects to be kept; otherwise it would keep the
        // 10 left by the "0" case.
        w.grid->SetColumnWidth(0, ScaleForDpi(100));
    }
}

TEST_P(NextGridWidths, WithoutNamesTheFileIsNeverOpened) {
    GridWindow w({100, 100});
    // Names for invalid columns or blank names are not taken.
    w.grid->SetIniFileColumnName(2, "colX");
    w.grid->SetIniFileColumnName(-1, "colX");
    w.grid->SetIniFileColumnName(0, "   ");
    const std::string file = dir.File("settings.ini");
    bvtest::WriteFileBytes(file, "[MainWindow]\r\nother=1\r\n");
    // The time stamp catches a rewrite with identical bytes, which comparing the contents would
    // miss.
    const auto before = std::filesystem::last_write_time(file);
    w.grid->SaveColumnWidthToIni(file, "MainWindow");
    w.grid->LoadColumnWidthFromIni(file, "MainWindow");
    EXPECT_EQ(bvtest::ReadFileBytes(file), "[MainWindow]\r\nother=1\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(file), before);

    const std::string missing = dir.File("missing.ini");
    w.grid->SaveColumnWidthToIni(missing, "MainWindow");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_P(NextGridWidths, AHiddenColumnKeepsItsWidth) {
    GridWindow w({100, 140});
    Name(w);
    w.Show();
    w.grid->SetColumnWidth(1, ScaleForDpi(140));
    w.grid->SetColumnVisible(1, false);
    QApplication::processEvents();
    // Qt reports size 0 for a hidden section, so the grid's width cannot be read from the header
    // here.
    EXPECT_EQ(w.Tree()->header()->sectionSize(1), 0);
    EXPECT_EQ(w.grid->ColumnWidth(1), ScaleForDpi(140));

    const std::string file = dir.File("settings.ini");
    w.grid->SaveColumnWidthToIni(file, "MainWindow");
    EXPECT_EQ(TMyIniFile(file).ReadInteger("MainWindow", "colB_width", 0), 140);

    w.grid->SetColumnVisible(1, true);
    QApplication::processEvents();
    EXPECT_EQ(w.Tree()->header()->sectionSize(1), ScaleForDpi(140));
    EXPECT_EQ(w.grid->ColumnWidth(1), ScaleForDpi(140));
}

TEST_P(NextGridWidths, TheFixedColumnFollowsTheImagesAndResistsDrags) {
    GridWindow w({20, 100});
    // Without a valid column or an image list nothing changes.
    w.grid->SetFixedColumnWidth(5, &w.images);
    w.grid->SetFixedColumnWidth(0, nullptr);
    EXPECT_EQ(w.grid->ColumnWidth(0), ScaleForDpi(20));
    EXPECT_EQ(w.Tree()->header()->sectionResizeMode(0), QHeaderView::Interactive);

    w.grid->SetFixedColumnWidth(0, &w.images);
    // The 12 is added unscaled: 6 + 12 = 18 pixels at 96, and 9 + 12 = 21 at 144.
    const int fixed = ScaleForDpi(6) + 12;
    EXPECT_EQ(w.grid->ColumnWidth(0), fixed);
    w.Show();
    // A drag on the column's right edge.
    QWidget* header = w.Tree()->header()->viewport();
    // One pixel inside the right edge, where a header section that can be resized takes hold of a
    // drag.
    const QPoint edge(fixed - 1, w.Tree()->header()->height() / 2);
    QTest::mousePress(header, Qt::LeftButton, {}, edge);
    QTest::mouseMove(header, edge + QPoint(60, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, edge + QPoint(60, 0));
    EXPECT_EQ(w.Tree()->header()->sectionSize(0), fixed);
    EXPECT_EQ(w.grid->ColumnWidth(0), fixed);
    bvtest::SaveScreenshot(&w.window, "fixed_column");
}

// At 96 the scale factor is 1 and hides the order of clamping and scaling; 144 gives 1.5 and shows
// it.
INSTANTIATE_TEST_SUITE_P(Ppi, NextGridWidths, ::testing::Values(96, 144));

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
