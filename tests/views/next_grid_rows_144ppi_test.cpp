// The result grid's rows at a screen density (144 pixels per inch, or the
// density CTest passes): each row holds its text whole, descenders and
// underscores included, and no row's text reaches into the next.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QImage>
#include <QTreeView>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "grid_fixture.h"
#include "support/density_main.h"
#include "support/grid_row_ink.h"
#include "support/screenshots.h"

namespace {

// Descenders, underscores and tall capitals: what a low row cuts.
const std::vector<std::string> kTexts = {"/_images/gallery_jpg",
                                         "Typography quirky",
                                         "jumpy_lazy_gpq",
                                         "https://127.0.0.1/_y_/page.php?q=g",
                                         "Bookmarks_Bar / Jiggly folder",
                                         "Qg_Wy|"};

TEST(NextGridRows, RowsHoldTheirTextWholeAtTheScreensDensity) {
    const int ppi = GetScreenPpi();
    SCOPED_TRACE(std::to_string(ppi) + " ppi");
    // The grid scales the column widths itself; the window is sized in the
    // screen's pixels.
    bvtest::GridWindow w({320, 120}, true, true, QSize(ScaleForDpi(480), ScaleForDpi(240)));
    w.AddRows(0, kTexts);
    w.Show();
    bvtest::SaveScreenshot(&w.window, "grid_window_" + std::to_string(ppi));

    // At least the text's height and 2, and the image's scaled height and 5.
    QTreeView* tree = w.Tree();
    TCanvas measure = TCanvas::Measuring(tree->viewport());
    measure.Font = bvtest::GridRowFont();
    const int rowHeight = w.grid->DefaultRowHeight();
    EXPECT_GE(rowHeight, ScaleForDpi(17));
    EXPECT_GE(rowHeight, measure.TextHeight("Xp") + 2);
    EXPECT_GE(rowHeight, ScaleForDpi(w.images.Height()) + 5);

    const QImage picture = tree->viewport()->grab().toImage();
    bvtest::SaveScreenshot(picture, "grid_rows_" + std::to_string(ppi));
    bvtest::ExpectRowsHoldTheirText(picture, tree, 0, kTexts, rowHeight);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144); }
