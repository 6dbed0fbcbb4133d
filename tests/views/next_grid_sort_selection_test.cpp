// A sort keeps rows selected here and there: the grid paints them from the
// rows' own marks at once, and the view's selection model has them again
// before any input reaches the view, so that clicks and keys act on the
// whole selection as they would have before the sort.

#include "views/next_grid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTest>

#include "grid_fixture.h"
#include "support/screenshots.h"

using bvtest::GridWindow;

namespace {

// Texts whose order scatters the rows selected below.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i) texts.push_back(std::to_string((i * 7) % 12 + 10));
    return texts;
}

class SortSelection : public ::testing::Test {
protected:
    void SetUp() override {
        rows = w.AddRows(0, Texts());
        w.Show();
        // Taken once: later calls of the grid's Tree() would bring the
        // selection model up to date themselves.
        tree = w.Tree();
        for (int i = 0; i < static_cast<int>(rows.size()); i += 2)
            w.grid->SelectItem(rows[static_cast<std::size_t>(i)]);
    }

    // The creation indexes of the rows the grid has selected, in display order.
    std::vector<int> Marked() const {
        std::vector<int> marked;
        for (TNextGridItem* r = w.grid->GetFirstSelected(); r != nullptr; r = w.grid->GetNextSelected(r))
            marked.push_back(CreationIndex(r));
        return marked;
    }
    // The same as the view's selection model holds them, read without the
    // grid.
    std::vector<int> ViewSelected() const {
        std::vector<int> selected;
        for (int r = 0; r < tree->model()->rowCount(); ++r)
            if (tree->selectionModel()->isRowSelected(r, QModelIndex()))
                selected.push_back(CreationIndex(w.grid->ItemAtDisplay(r)));
        return selected;
    }
    int CreationIndex(const TNextGridItem* row) const {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == row) return static_cast<int>(i);
        return -1;
    }
    QPoint At(const TNextGridItem* row) const {
        int shown = 0;
        for (TNextGridItem* r = w.grid->GetFirst(); r != row; r = w.grid->GetNext(r)) ++shown;
        return tree->visualRect(tree->model()->index(shown, 0)).center();
    }

    GridWindow w{{80}, true, true, QSize(200, 320)};
    std::vector<TNextGridItem*> rows;
    QTreeView* tree = nullptr;
};

TEST_F(SortSelection, TheRowsPaintSelectedAtOnce) {
    const std::vector<int> before = Marked();
    ASSERT_EQ(before.size(), 6u);
    w.grid->TreeHeaderClick(0);
    w.window.repaint();
    const QImage image = tree->viewport()->grab().toImage();
    bvtest::SaveScreenshot(&w.window, "sorted_with_selection");
    // A selected row's background (left of its text) differs from an
    // unselected one's, and all selected rows show the same.
    QRgb selectedColour = 0;
    QRgb plainColour = 0;
    int shown = 0;
    for (TNextGridItem* r = w.grid->GetFirst(); r != nullptr; r = w.grid->GetNext(r), ++shown) {
        const QRect rect = tree->visualRect(tree->model()->index(shown, 0));
        const QRgb pixel = image.pixel(rect.left() + 1, rect.center().y());
        QRgb& expected = w.grid->IsSelected(r) ? selectedColour : plainColour;
        if (expected == 0) expected = pixel;
        EXPECT_EQ(pixel, expected) << "row " << shown;
    }
    EXPECT_NE(selectedColour, plainColour);
    // Nothing shows whether the view's selection model has the rows yet.
    w.Tree();
    w.window.repaint();
    EXPECT_EQ(tree->viewport()->grab().toImage(), image);
}

TEST_F(SortSelection, TheViewHasTheSelectionForWhoeverTakesIt) {
    w.grid->TreeHeaderClick(0);
    const std::vector<int> marked = Marked();
    ASSERT_EQ(marked.size(), 6u);
    EXPECT_EQ(w.Tree()->selectionModel()->selectedRows().size(), 6);
    EXPECT_EQ(ViewSelected(), marked);
}

// Input after a sort acts on the whole selection, as it does when the
// selection model is brought up to date right after the sort (as whoever
// takes the view through Tree() does): the same rows end selected and the
// same row current. Each input changes the selection in another way.
struct TInput {
    const char* name;
    std::function<void(QTreeView* tree, const QPoint& selectedRow, const QPoint& plainRow)> send;
};

void PrintTo(const TInput& input, std::ostream* out) { *out << input.name; }

struct TOutcome {
    std::vector<int> marked;
    std::vector<int> viewSelected;
    int current;
};

class SortSelectionInput : public SortSelection, public ::testing::WithParamInterface<TInput> {
protected:
    // Sorts twice, brings the view's selection up to date at once or not,
    // and sends the input to the view.
    TOutcome Run(bool takeTheViewFirst) {
        w.grid->TreeHeaderClick(0);
        w.grid->TreeHeaderClick(0);
        if (takeTheViewFirst) w.Tree();
        tree->setFocus();
        GetParam().send(tree, At(rows[4]), At(rows[5]));
        QApplication::processEvents();
        const QModelIndex current = tree->currentIndex();
        return {Marked(), ViewSelected(), current.isValid() ? CreationIndex(w.grid->ItemAtDisplay(current.row())) : -1};
    }
};

TEST_P(SortSelectionInput, ActsAsOnAnUpToDateView) {
    const TOutcome lazy = Run(false);
    // The same grid again, from the same start.
    w.grid->ClearSelection();
    for (int i = 0; i < static_cast<int>(rows.size()); i += 2) w.grid->SelectItem(rows[static_cast<std::size_t>(i)]);
    const TOutcome upToDate = Run(true);
    EXPECT_EQ(lazy.marked, upToDate.marked);
    EXPECT_EQ(lazy.viewSelected, upToDate.viewSelected);
    EXPECT_EQ(lazy.current, upToDate.current);
    EXPECT_EQ(lazy.marked, lazy.viewSelected);
}

const TInput kInputs[] = {
    {"right click on a selected row",
     [](QTreeView* t, const QPoint& s, const QPoint&) { QTest::mouseClick(t->viewport(), Qt::RightButton, {}, s); }},
    {"ctrl click on a selected row",
     [](QTreeView* t, const QPoint& s, const QPoint&) {
         QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::ControlModifier, s);
     }},
    {"ctrl click on a row not selected",
     [](QTreeView* t, const QPoint&, const QPoint& p) {
         QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::ControlModifier, p);
     }},
    {"click on a selected row",
     [](QTreeView* t, const QPoint& s, const QPoint&) { QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, s); }},
    {"shift click", [](QTreeView* t, const QPoint&,
                       const QPoint& p) { QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::ShiftModifier, p); }},
    {"shift down",
     [](QTreeView* t, const QPoint&, const QPoint&) { QTest::keyClick(t, Qt::Key_Down, Qt::ShiftModifier); }},
    {"ctrl space",
     [](QTreeView* t, const QPoint&, const QPoint&) { QTest::keyClick(t, Qt::Key_Space, Qt::ControlModifier); }},
    {"down", [](QTreeView* t, const QPoint&, const QPoint&) { QTest::keyClick(t, Qt::Key_Down); }},
    {"drag from a selected row",
     [](QTreeView* t, const QPoint& s, const QPoint& p) {
         QTest::mousePress(t->viewport(), Qt::LeftButton, Qt::ControlModifier, s);
         QMouseEvent move(QEvent::MouseMove, p, t->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                          Qt::ControlModifier);
         QApplication::sendEvent(t->viewport(), &move);
         QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::ControlModifier, p);
     }},
};

INSTANTIATE_TEST_SUITE_P(Inputs, SortSelectionInput, ::testing::ValuesIn(kInputs),
                         [](const ::testing::TestParamInfo<TInput>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
