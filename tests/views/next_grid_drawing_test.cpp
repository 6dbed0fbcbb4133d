#include "views/next_grid_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "grid_fixture.h"
#include "support/image_checks.h"
#include "support/screenshots.h"
#include "views/next_grid.h"

using bvtest::GridWindow;

namespace {

TColor PixelAt(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

QImage Grab(QWidget* widget) { return widget->grab().toImage(); }

TEST(NextGridDrawing, AdjustColorPercentRoundsUpLighterAndTruncatesDarker) {
    const struct {
        TColor color;
        int n;
        TColor expected;
    } cases[] = {{0xF0F0F0, -7, 0xE0E0E0},  {0xF0F0F0, 70, 0xFBFBFB},  {clBtnFace, 0, clBtnFace},
                 {clBtnFace, -7, 0xE0E0E0}, {0x000000, 50, 0x808080},  {0x0A0A0A, -5, 0x0A0A0A},
                 {0x010203, 1, 0x040506},   {0xFFFFFF, -128, 0x000000}};
    for (const auto& c : cases)
        EXPECT_EQ(AdjustColorPercent(c.color, static_cast<std::int8_t>(c.n)), c.expected)
            << std::hex << c.color << " " << std::dec << c.n;
}

TEST(NextGridDrawing, HeaderCellFace) {
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        TCanvas canvas(&image);
        DrawGridHeaderCell(canvas, Rect(0, 0, 60, 24), false);
    }
    EXPECT_EQ(PixelAt(image, 10, 0), 0xFBFBFBu);
    EXPECT_EQ(PixelAt(image, 10, 23), 0xE0E0E0u);
    EXPECT_EQ(PixelAt(image, 59, 10), 0xE0E0E0u);
    // The gradient ends near clBtnFace on the row above the bottom row.
    EXPECT_EQ(PixelAt(image, 10, 22), 0xF0F0F0u);

    QImage pressed(60, 24, QImage::Format_ARGB32);
    {
        TCanvas canvas(&pressed);
        DrawGridHeaderCell(canvas, Rect(0, 0, 60, 24), true);
    }
    EXPECT_EQ(PixelAt(pressed, 10, 0), 0xE0E0E0u);
    EXPECT_EQ(PixelAt(pressed, 0, 10), ColorToRGB(cl3DLight));
    bvtest::SaveScreenshot(image, "header_cell");
    bvtest::SaveScreenshot(pressed, "header_cell_pressed");
}

TEST(NextGridDrawing, TheHeaderIsPaintedByTheGridAndAtLeast20High) {
    GridWindow w({80, 80});
    w.AddRows(1, {"b", "a"});
    w.Show();
    QHeaderView* header = w.Tree()->header();
    QFont font;
    font.setPointSize(9);
    const int textHeight = QFontMetrics(header->font()).height() + 2;
    EXPECT_EQ(header->height(), std::max(textHeight, 20));

    const QImage image = Grab(header);
    bvtest::SaveScreenshot(image, "header");
    const int right = header->sectionSize(0);
    // Top row of the gradient, the bottom fill row and the separator line.
    EXPECT_EQ(PixelAt(image, 2, 0), 0xFBFBFBu);
    EXPECT_EQ(PixelAt(image, 2, image.height() - 1), 0xE0E0E0u);
    EXPECT_EQ(PixelAt(image, right - 1, image.height() / 2), 0xE0E0E0u);
}

TEST(NextGridDrawing, FormatCellColourShowsUnlessTheFocusedGridSelectsTheRowAndBoldAlways) {
    GridWindow w({80, 200});
    std::vector<TNextGridItem*> rows = w.AddRows(1, {"first row", "second row"});
    std::vector<bool> selectedSeen;
    w.grid->OnFormatCell = [&](TNextGrid* sender, TNextGridItem*, bool selected, std::int32_t column, TColor& color,
                               bool& bold) {
        EXPECT_EQ(sender, w.grid);
        if (column != 1) return;
        selectedSeen.push_back(selected);
        color = clRed;
        bold = true;
    };
    // Something else on the window holds the focus first.
    QLineEdit other(&w.window);
    other.setGeometry(0, 280, 50, 20);
    w.Show();
    w.grid->SelectItem(rows[0]);

    // Unfocused: red and bold on the selected row.
    other.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(w.grid->Focused());
    TNextGridTextStyle style = w.grid->TreePaintText(rows[0], 1, true, false);
    EXPECT_EQ(style.Color, clRed);
    EXPECT_TRUE(style.Bold);
    QImage unfocused = Grab(w.Tree()->viewport());
    bvtest::SaveScreenshot(unfocused, "unfocused");

    // Focused: the selection's text colour, still bold.
    w.grid->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w.grid->Focused());
    style = w.grid->TreePaintText(rows[0], 1, true, false);
    EXPECT_EQ(style.Color, clHighlightText);
    EXPECT_TRUE(style.Bold);
    EXPECT_EQ(w.grid->TreePaintText(rows[1], 1, false, false).Color, clRed);
    // The hot row underlines; OnFormatCell's colour still wins.
    EXPECT_TRUE(w.grid->TreePaintText(rows[1], 1, false, true).Underline);

    // What the painter drew: red pixels only in the unselected row now.
    const QImage focused = Grab(w.Tree()->viewport());
    bvtest::SaveScreenshot(focused, "focused");
    const QRect firstRow = w.Tree()->visualRect(w.Tree()->model()->index(0, 1));
    const auto countRed = [&](const QImage& image, const QRect& rect) {
        int red = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
            }
        return red;
    };
    EXPECT_GT(countRed(unfocused, firstRow), 0);
    EXPECT_EQ(countRed(focused, firstRow), 0);
    EXPECT_GT(countRed(focused, firstRow.translated(0, firstRow.height())), 0);
    EXPECT_NE(std::find(selectedSeen.begin(), selectedSeen.end(), true), selectedSeen.end());
}

TEST(NextGridDrawing, ImageCellsDrawInsideTheListOnly) {
    GridWindow w({40, 40, 40});
    TNextGridItem* row = w.grid->AddItem();
    row->SetCellImageIndex(0, 4);
    row->SetCellImageIndex(1, 5);
    row->SetCellImageIndex(2, -1);
    w.Show();
    const QImage image = Grab(w.Tree()->viewport());
    bvtest::SaveScreenshot(image, "image_cells");
    const QRect cell0 = w.Tree()->visualRect(w.Tree()->model()->index(0, 0));
    const QRect cell1 = w.Tree()->visualRect(w.Tree()->model()->index(0, 1));
    const QRect cell2 = w.Tree()->visualRect(w.Tree()->model()->index(0, 2));
    const int dx = ScaleForDpi(3);
    const int dy = ScaleForDpi(2);
    EXPECT_EQ(PixelAt(image, cell0.left() + dx, cell0.top() + dy), bvtest::kImageColors[4]);
    EXPECT_EQ(PixelAt(image, cell0.left() + dx + 11, cell0.top() + dy + 11), bvtest::kImageColors[4]);
    EXPECT_NE(PixelAt(image, cell0.left() + dx - 1, cell0.top() + dy), bvtest::kImageColors[4]);
    EXPECT_NE(PixelAt(image, cell0.left() + dx, cell0.top() + dy - 1), bvtest::kImageColors[4]);
    for (const QRect& cell : {cell1, cell2})
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                ASSERT_EQ(PixelAt(image, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(NextGridDrawing, RowHeightFollowsTheFontAndTheImages) {
    GridWindow w({40});
    const int textHeight = QFontMetrics(w.Tree()->font()).height() + 2;
    // From 18 scaled: 17 scaled, the text height, then the scaled image
    // height + 5, whichever are higher.
    const int expected = std::max({ScaleForDpi(18), ScaleForDpi(17), textHeight, ScaleForDpi(12) + 5});
    EXPECT_EQ(w.grid->DefaultRowHeight(), expected);
    w.AddRows(0, {"a"});
    w.Show();
    EXPECT_EQ(w.Tree()->visualRect(w.Tree()->model()->index(0, 0)).height(), expected);
}

// A shown row's cell in window coordinates.
QRect CellRect(const GridWindow& w, int shown, int column) {
    const QRect r = w.Tree()->visualRect(w.Tree()->model()->index(shown, column));
    return QRect(w.Tree()->viewport()->mapTo(&w.window, r.topLeft()), r.size());
}

// The whole shown row, from the first column to the last, in window coordinates.
QRect RowRect(const GridWindow& w, int shown) { return CellRect(w, shown, 0) | CellRect(w, shown, 4); }

// The picture of the whole grid: gradient header with the sort arrow, the
// five status images, red bold and blue rows, the focused selection and the
// hot row; then the unfocused selection.
TEST(NextGridDrawing, GridPicture) {
    GridWindow w({20, 140, 250, 50, 200}, true, true, QSize(700, 260));
    w.grid->SetFixedColumnWidth(0, &w.images);
    const char* urls[] = {"http://a.example/", "http://b.example/gone",  "http://c.example/", "http://d.example/",
                          "http://e.example/", "http://f.example/moved", "http://g.example/"};
    const char* codes[] = {"", "404", "", "", "", "", ""};
    const char* texts[] = {"OK", "file not found", "OK", "checking...", "OK", "redirected, OK", "OK"};
    for (int i = 0; i < 7; ++i) {
        TNextGridItem* row = w.grid->AddItem();
        row->SetCellImageIndex(0, i % 5);
        row->SetCellText(1, std::string("Bookmark ") + static_cast<char>('A' + i));
        row->SetCellText(2, urls[i]);
        row->SetCellText(3, codes[i]);
        row->SetCellText(4, texts[i]);
    }
    w.grid->OnFormatCell = [](TNextGrid*, TNextGridItem* e, bool, std::int32_t, TColor& color, bool& bold) {
        if (!e->GetCellText(3).empty()) {
            color = clRed;
            bold = true;
        } else if (e->GetCellText(4) != "OK") {
            color = clBlue;
        }
    };
    w.Show();
    w.grid->TreeHeaderClick(2);
    w.grid->SelectItem(w.grid->GetItem(2));
    w.grid->SelectItem(w.grid->GetItem(3));
    w.window.activateWindow();
    (void)QTest::qWaitForWindowActive(&w.window);
    w.grid->SetFocus();
    QTest::mouseMove(w.Tree()->viewport(), w.CellPoint(w.grid->GetItem(5), 2));
    QApplication::processEvents();
    ASSERT_EQ(w.Shown(2), std::vector<std::string>(std::begin(urls), std::end(urls)));
    EXPECT_FALSE(bvtest::SaveScreenshot(&w.window, "grid").empty());
    const QImage focused = Grab(&w.window);

    const QColor red = ColorToQColor(clRed), blue = ColorToQColor(clBlue), white(Qt::white);
    const QColor highlight = ColorToQColor(w.grid->Colors().FocusedSelectionColor);
    const QColor unfocusedHighlight = ColorToQColor(w.grid->Colors().UnfocusedSelectionColor);
    ASSERT_NE(unfocusedHighlight.rgb(), highlight.rgb());
    ASSERT_NE(unfocusedHighlight.rgb(), white.rgb());

    // The header: lighter at the top than at the bottom; the sort arrow only
    // at the right of the sorted column.
    QHeaderView* header = w.Tree()->header();
    const auto headerCell = [&](int column) {
        const QPoint at = header->viewport()->mapTo(&w.window, QPoint(header->sectionViewportPosition(column), 0));
        return QRect(at, QSize(header->sectionSize(column), header->height()));
    };
    const QRect sorted = headerCell(2), unsorted = headerCell(1);
    EXPECT_GT(qGray(focused.pixel(unsorted.center().x(), unsorted.top() + 1)),
              qGray(focused.pixel(unsorted.center().x(), unsorted.bottom() - 2)));
    const auto rightEnd = [](QRect cell) { return QRect(cell.right() - 24, cell.top(), 24, cell.height()); };
    const QColor ink(0x40, 0x40, 0x40);
    EXPECT_GT(bvtest::CountColour(focused, rightEnd(sorted), ink), 3);
    EXPECT_EQ(bvtest::CountColour(focused, rightEnd(unsorted), ink), 0);
    // Each caption inside its cell's margins (and left of the sort arrow),
    // cut short with dots where the cell is too narrow, never cut through a
    // letter at the margin; whole captions centred down the header.
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE("header " + std::to_string(c));
        const QRect cell = headerCell(c);
        const int margin = ScaleForDpi(4);
        const QRect room = cell.adjusted(margin, 0, -margin - (c == 2 ? ScaleForDpi(10) : 0), 0);
        const QRect caption = bvtest::InkOnRows(focused, cell.adjusted(0, 1, c == 2 ? -24 : -1, -2));
        // Too narrow even for the dots, a cell shows no caption.
        const QFontMetrics metrics(header->font());
        if (metrics.horizontalAdvance(QString(QChar(0x2026))) > room.width()) {
            EXPECT_TRUE(caption.isEmpty());
            continue;
        }
        EXPECT_TRUE(bvtest::InkInside(caption, room.adjusted(-1, 0, 0, 0)));
        const QString name = QString("Column %1").arg(c);
        if (metrics.horizontalAdvance(name) <= room.width()) {
            EXPECT_TRUE(bvtest::TextCentredDown(caption, cell, header->font(), name));
        }
    }

    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        // The address whole inside its cell and centred down the row, bold
        // in the row with an error code.
        QFont font = w.Tree()->font();
        font.setBold(i == 1);
        const QRect cell = CellRect(w, i, 2);
        const QRect address = bvtest::InkOn(focused, cell.adjusted(1, 1, -1, -1));
        EXPECT_TRUE(bvtest::InkInside(address, cell));
        if (i != 5) {
            EXPECT_TRUE(bvtest::TextCentredDown(address, cell.adjusted(0, 0, 0, -1), font, urls[i]));
        }
        // Each row's status image in the first column.
        EXPECT_GE(bvtest::CountExact(focused, CellRect(w, i, 0), ColorToQColor(bvtest::kImageColors[i % 5])), 100);
        // Red only in the row with an error code, in each of its text cells.
        for (int c = 1; c <= 4; ++c) {
            const int reds = bvtest::CountColour(focused, CellRect(w, i, c), red);
            if (i == 1)
                EXPECT_GT(reds, 10) << "column " << c;
            else
                EXPECT_EQ(reds, 0) << "column " << c;
        }
    }
    // The selected rows: the focused highlight with white text, the blue of
    // "checking..." replaced by it; the others stay on white.
    for (int i : {2, 3}) {
        const QRect row = RowRect(w, i);
        EXPECT_GT(bvtest::CountExact(focused, row, highlight), row.width() * row.height() / 2) << i;
        EXPECT_GT(bvtest::CountColour(focused, CellRect(w, i, 2), white), 20) << i;
    }
    EXPECT_EQ(bvtest::CountColour(focused, RowRect(w, 3), blue), 0);
    EXPECT_EQ(bvtest::CountExact(focused, RowRect(w, 4), highlight), 0);
    // The hot row is underlined, in its blue; an ordinary row is not.
    EXPECT_GE(bvtest::LongestRun(focused, CellRect(w, 5, 1), blue), 40);
    EXPECT_LT(bvtest::LongestRun(focused, CellRect(w, 4, 1), QColor(Qt::black)), 20);

    QLineEdit other(&w.window);
    other.setGeometry(0, 0, 1, 1);
    other.show();
    other.setFocus();
    QApplication::processEvents();
    bvtest::SaveScreenshot(&w.window, "grid_unfocused");
    const QImage unfocused = Grab(&w.window);
    // Without the focus the selection turns to its unfocused colour and the
    // rows keep their own text colours.
    for (int i : {2, 3}) {
        const QRect row = RowRect(w, i);
        EXPECT_GT(bvtest::CountExact(unfocused, row, unfocusedHighlight), row.width() * row.height() / 2) << i;
        EXPECT_EQ(bvtest::CountExact(unfocused, row, highlight), 0) << i;
    }
    EXPECT_GT(bvtest::CountColour(unfocused, CellRect(w, 3, 4), blue), 10);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
