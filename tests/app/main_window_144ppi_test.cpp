// The real main window on a screen of 1920 x 1200 at 144 pixels per inch (or
// the density CTest passes): the grid's rows hold their addresses whole,
// and a window whose saved bounds do not fit the screen opens whole on it,
// while bounds that fit are kept exactly.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTreeView>

#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostics/trace_desktop.h"
#include "foundation/dpi_scaling.h"
#include "foundation/ini_file.h"
#include "main_window_fixture.h"
#include "support/density_argument.h"
#include "support/grid_row_ink.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"

namespace {

int g_ppi = 144;

using MainWindowDensity = bvtest::MainWindowTest;

TEST_F(MainWindowDensity, GridRowsHoldTheirAddressesWhole) {
    const std::vector<std::string> urls = {"https://127.0.0.1/_images/", "https://127.0.0.1/gypsy_jpg",
                                           "https://127.0.0.1/q_p_y"};
    std::string page = "<html><body>";
    for (const std::string& url : urls) page += "<a href=\"" + url + "\">link</a>\n";
    const std::string file = env.Dir().File("links.htm");
    bvtest::WriteFileBytes(file, page + "</body></html>");
    bvtest::InjectCommandLine({"File=\"" + file + "\""});
    TfrmMain& w = Open();
    ASSERT_EQ(w.ngBookmarks->GetCount(), 3);
    const std::string ppi = std::to_string(GetScreenPpi());
    bvtest::SaveScreenshot(&w, "main_window_" + ppi);

    // The text of the first row, selected in the focused grid, is white on
    // the selection's band: the picture is taken without the selection.
    w.ngBookmarks->ClearSelection();
    QTreeView* tree = w.ngBookmarks->Tree();
    const QImage picture = tree->viewport()->grab().toImage();
    bvtest::SaveScreenshot(picture, "main_window_grid_" + ppi);
    bvtest::ExpectRowsHoldTheirText(picture, tree, w.colUrl, urls, w.ngBookmarks->DefaultRowHeight());
}

struct TBounds {
    int left, top, width, height;
};

void WriteSavedBounds(const std::string& ini, const TBounds& b) {
    TMyIniFile file(ini);
    file.WriteInteger("Window", "left", b.left);
    file.WriteInteger("Window", "top", b.top);
    file.WriteInteger("Window", "width", b.width);
    file.WriteInteger("Window", "height", b.height);
}

// The picture of the window opened with the n-th saved bounds of a test, at
// this density (each density's run saves into the same folder).
std::string SavedBoundsPicture(int n) {
    return "saved_bounds_" + std::to_string(GetScreenPpi()) + "_" + std::to_string(n);
}

TEST_F(MainWindowDensity, SavedBoundsOffTheScreenBringTheWindowWholeOntoIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area, QRect(0, 0, 1920, 1200));
    const struct {
        const char* what;
        TBounds saved;
    } cases[] = {
        {"past the right and bottom edges", {1500, 900, 800, 600}},
        {"larger than the screen", {-40, -30, 2500, 1600}},
        {"below the bottom edge", {200, 1300, 1000, 500}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSavedBounds(IniFile(), c.saved);
        TfrmMain& w = Open();
        const QRect frame = w.frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Centred in the work area, the caption's room left below.
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
        // A window too large for the screen is made smaller, S(80) in from
        // the work area's size; one that fits keeps its size.
        if (c.saved.width > area.width())
            EXPECT_EQ(frame.width(), area.width() - ScaleForDpi(80));
        else
            EXPECT_EQ(w.width(), c.saved.width);
        bvtest::SaveScreenshot(&w, SavedBoundsPicture(++n));
        window.reset();
    }
}

TEST_F(MainWindowDensity, SavedBoundsOnTheScreenAreKeptExactly) {
    const TBounds cases[] = {{100, 80, 1000, 600}, {0, 0, 1900, 1100}, {900, 650, 1000, 500}};
    int n = 0;
    for (const TBounds& saved : cases) {
        SCOPED_TRACE(std::to_string(saved.left) + "," + std::to_string(saved.top));
        WriteSavedBounds(IniFile(), saved);
        TfrmMain& w = Open();
        bvtest::SaveScreenshot(&w, SavedBoundsPicture(++n));
        EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(saved.left, saved.top));
        EXPECT_EQ(w.size(), QSize(saved.width, saved.height));
        window.reset();
    }
}

void UseTheDensity() { SetScreenPixelsPerInchOverride(g_ppi); }

}  // namespace

int main(int argc, char** argv) {
    g_ppi = bvtest::PpiArgument(argc, argv, 144);
    const bvtest::TOffscreenScreens screens({{0, 0, 1920, 1200, g_ppi}});
    return bvtest::RunMainWindowTests(argc, argv, UseTheDensity);
}
