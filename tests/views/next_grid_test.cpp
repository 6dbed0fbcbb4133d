/*
 * Checks the grid from its row storage up to what the user sees and does. Most tests fill a grid
 * through its fixture window, act on it by calls or simulated input, and then compare the grid's
 * own answers with what the Qt model, selection or header reports. Two orders run through them:
 * creation order, which GetItem follows, and display order, which GetFirst and GetNext walk and a
 * sort changes. Update brackets hold back both the view's inserts and the resorting. The tests
 * share no grid, so they can run in any order, but they do need the application object that main
 * makes.
 */
#include "views/next_grid.h"
#include "views/row_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>

#include "foundation/dpi_scaling.h"
#include "grid_fixture.h"
#include "platform/answer_hook.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

using bvtest::GridWindow;
using Texts = std::vector<std::string>;

namespace {

// A row's cells in one block: each cell keeps its own text and kind while
// its neighbours grow, shrink and empty, also when set from a cell of the
// row itself, and a row used again starts empty.
TEST(RowCells, EachCellKeepsItsTextAndKindWhileOthersChange) {
    TRowCells cells;
    cells.Reset(4);
    struct Step {
        std::size_t column;
        std::string text;
        std::uint8_t kind;
    };
    // The lengths are chosen to move the neighbours both ways: column 1 shrinks from an address to
    // "short", column 2 goes from 300 characters to none, and column 0 grows from one character to
    // more than a hundred while texts are set after it.
    const Step steps[] = {
        {1, "https://example.com/a-longer-address", 0},
        {3, "200", 0},
        {0, "7", 1},
        {1, "short", 0},
        {2, std::string(300, 'x'), 0},
        {2, "", 0},
        {3, "", 1},
        {0, "https://example.com/grown-again-past-the-old-room/" + std::string(100, 'y'), 0},
    };
    // This is the plain model to compare with: one separate string and kind for each column, which
    // cannot disturb each other.
    std::vector<std::string> expected(4);
    std::vector<std::uint8_t> kinds(4, 0);
    for (const Step& step : steps) {
        cells.Set(step.column, step.text, step.kind);
        expected[step.column] = step.text;
        kinds[step.column] = step.kind;
        // All four cells are read back after each step, not just the one set, so damage to a
        // neighbour shows at the step that caused it.
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(cells.Text(c), expected[c]) << "column " << c << " after setting " << step.column;
            EXPECT_EQ(cells.Kind(c), kinds[c]) << "column " << c << " after setting " << step.column;
        }
    }
    // From the row itself: column 0 into column 3, and a part of column 0 into column 0.
    cells.Set(3, cells.Text(0), 0);
    EXPECT_EQ(cells.Text(3), expected[0]);
    cells.Set(0, cells.Text(0).substr(8, 11), 0);
    EXPECT_EQ(cells.Text(0), "example.com");
    // expected[0] still holds the long address, since only the cell was shortened. Column 3 must
    // have its own copy and not follow column 0.
    EXPECT_EQ(cells.Text(3), expected[0]);

    // Both remaining columns held text until now, "example.com" and "short", so the checks below
    // would show anything left over.
    cells.Reset(2);
    EXPECT_EQ(cells.Count(), 2u);
    EXPECT_EQ(cells.Text(0), "");
    EXPECT_EQ(cells.Text(1), "");
    EXPECT_EQ(cells.Kind(1), 0);
}

// A grid that goes with the process lets go of its rows as Clear does: the
// view shows none, new rows start from the top, and the grid goes cleanly.
TEST(NextGrid, RowsLeftToTheProcessEndLeaveAnEmptyGrid) {
    GridWindow w({60, 120});
    w.AddRows(1, {"c", "A", "b"});
    w.Show();
    // With a row selected, the later check for no selected row has something to prove.
    w.grid->SelectFirstItem();
    w.grid->LeaveRowsToProcessEnd();
    EXPECT_EQ(w.grid->GetCount(), 0);
    EXPECT_EQ(w.Tree()->model()->rowCount(), 0);
    EXPECT_EQ(w.grid->GetSelectedItem(), nullptr);
    w.AddRows(1, {"new"});
    EXPECT_EQ(w.grid->GetCount(), 1);
    // Creation indexes start again too: the new row is item 0, not item 3.
    EXPECT_EQ(w.grid->GetItem(0)->GetCellText(1), "new");
    EXPECT_EQ(w.Tree()->model()->rowCount(), 1);
}

TEST(NextGrid, HeaderClicksSortAscendingDescendingAscendingAndKeepCreationOrder) {
    GridWindow w({60, 120});
    w.AddRows(1, {"c", "A", "b", "D", "e"});
    w.Show();
    QHeaderView* header = w.Tree()->header();
    EXPECT_EQ(w.grid->SortColumn(), -1);

    // The order ignores case: by character codes "D" would come before "b", giving A, D, b, c, e.
    const struct {
        Texts shown;
        Qt::SortOrder order;
    } clicks[] = {{{"A", "b", "c", "D", "e"}, Qt::AscendingOrder},
                  {{"e", "D", "c", "b", "A"}, Qt::DescendingOrder},
                  {{"A", "b", "c", "D", "e"}, Qt::AscendingOrder}};
    for (const auto& click : clicks) {
        w.ClickHeader(1);
        EXPECT_EQ(w.Shown(1), click.shown);
        EXPECT_EQ(header->sortIndicatorSection(), 1);
        EXPECT_EQ(header->sortIndicatorOrder(), click.order);
        EXPECT_EQ(w.grid->SortAscending(), click.order == Qt::AscendingOrder);
        // The view shows the display order.
        EXPECT_EQ(w.Tree()->model()->index(0, 1).data().toString().toStdString(), click.shown[0]);
        // Sorting changes only the display order. Code that holds creation indexes can go on using
        // them after a header click.
        EXPECT_EQ(w.Created(1), (Texts{"c", "A", "b", "D", "e"}));
    }
    bvtest::SaveScreenshot(&w.window, "sorted");
    // The picture: the sort arrow, a triangle whose top row is a run no
    // letter makes, at the right end of the sorted column's header cell only.
    const QImage headerPicture = header->grab().toImage();
    // Looks only at the last 14 pixels, scaled to the screen's density, before the section's right
    // edge, and gives the longest run there in the arrow's grey. If the arrow's colour or place
    // changes, this must change with it.
    const auto arrowRun = [&](int column) {
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        const int room = ScaleForDpi(14);
        return bvtest::LongestRun(headerPicture, QRect(right - room, 0, room, header->height()),
                                  QColor(0x40, 0x40, 0x40));
    };
    EXPECT_GE(arrowRun(1), 5);
    EXPECT_LT(arrowRun(0), 5);

    // Another column starts ascending again.
    w.ClickHeader(0);
    EXPECT_EQ(w.grid->SortColumn(), 0);
    EXPECT_TRUE(w.grid->SortAscending());
}

// As texts, "10" comes before "9" because "1" sorts before "9". "x" and "X" count as equal.
TEST(NextGrid, TextsSortAsTextsAndEqualTextsKeepTheirOrder) {
    GridWindow w({60, 60});
    const std::vector<TNextGridItem*> rows = w.AddRows(0, {"10", "9", "", "x", "X"});
    w.grid->TreeHeaderClick(0);
    EXPECT_EQ(w.Shown(0), (Texts{"", "10", "9", "x", "X"}));
    w.grid->TreeHeaderClick(0);
    // Descending is not the ascending list read backwards: that would put "X" before "x". Equal
    // texts keep the order in which they were added in both directions.
    EXPECT_EQ(w.Shown(0), (Texts{"x", "X", "9", "10", ""}));
    EXPECT_EQ(w.grid->GetNext(rows[3]), rows[4]);
}

TEST(NextGrid, WithoutSortingHeaderClicksDoNothing) {
    GridWindow w({60, 60}, /*allowSort=*/false);
    w.AddRows(0, {"b", "a"});
    w.Show();
    EXPECT_FALSE(w.Tree()->header()->sectionsClickable());
    w.ClickHeader(0);
    EXPECT_EQ(w.Shown(0), (Texts{"b", "a"}));

    // Switching sorting off forgets the sort column and the direction.
    w.grid->SetAllowSort(true);
    w.grid->TreeHeaderClick(0);
    // The second click makes the direction descending, so that switching sorting off has both a
    // column and a direction to reset.
    w.grid->TreeHeaderClick(0);
    EXPECT_FALSE(w.grid->SortAscending());
    w.grid->SetAllowSort(false);
    EXPECT_EQ(w.grid->SortColumn(), -1);
    EXPECT_TRUE(w.grid->SortAscending());
    EXPECT_EQ(w.Shown(0), (Texts{"b", "a"}));
}

TEST(NextGrid, ACellChangeResortsOnlyForTheSortColumnZeroOutsideABracket) {
    GridWindow w({40, 200}, true, true, QSize(400, 300));
    constexpr int kRows = 100000;
    w.grid->BeginUpdate();
    for (int i = 0; i < kRows; ++i) {
        TNextGridItem* row = w.grid->AddItem();
        // All rows start with the same image, so sorting by column 0 leaves them in creation order
        // and a single changed row is easy to follow.
        row->SetCellImageIndex(0, 1);
        row->SetCellText(1, "row " + std::to_string(i));
    }
    w.grid->EndUpdate();
    w.Show();
    w.grid->TreeHeaderClick(0);
    TNextGridItem* row = w.grid->GetItem(90000);
    ASSERT_EQ(w.grid->GetFirst(), w.grid->GetItem(0));

    // Column 0 is the sort column: the row moves to the front and into view.
    row->SetCellImageIndex(0, 0);
    EXPECT_EQ(w.grid->GetFirst(), row);
    EXPECT_EQ(w.Tree()->verticalScrollBar()->value(), 0);
    // Descending, it goes to the end, and the view follows it there.
    w.grid->TreeHeaderClick(0);
    TNextGridItem* last = nullptr;
    // The cell holds 0 already, and the header click has put the row last. Setting the same value
    // again must still leave the view at the row.
    row->SetCellImageIndex(0, 0);
    for (TNextGridItem* r = w.grid->GetFirst(); r != nullptr; r = w.grid->GetNext(r)) last = r;
    EXPECT_EQ(last, row);
    EXPECT_EQ(w.Tree()->verticalScrollBar()->value(), w.Tree()->verticalScrollBar()->maximum());

    // Sorted by column 1, a change there does not move the row.
    w.grid->TreeHeaderClick(1);
    TNextGridItem* first = w.grid->GetFirst();
    // The first row is "row 0". A resort would send "zzz" behind all the others, so its staying
    // first shows that none took place.
    first->SetCellText(1, "zzz");
    EXPECT_EQ(w.grid->GetFirst(), first);

    // Sorted by column 0 again: inside a bracket and at its end nothing moves.
    w.grid->TreeHeaderClick(0);
    TNextGridItem* lastOne = w.grid->GetItem(kRows - 1);
    ASSERT_NE(w.grid->GetFirst(), lastOne);
    // Row 90000 leads with image 0; the last row would follow it.
    const auto second = [&w] { return w.grid->GetNext(w.grid->GetFirst()); };
    ASSERT_EQ(w.grid->GetFirst(), row);
    w.grid->BeginUpdate();
    lastOne->SetCellImageIndex(0, 0);
    EXPECT_NE(second(), lastOne);
    w.grid->EndUpdate();
    // The end of a bracket does not make up for the sort left out inside it. Callers who change
    // sort cells in a bracket must ask for the order themselves, as the refresh below does.
    EXPECT_NE(second(), lastOne);
    // A refresh with -1 sorts as the sort column does.
    w.grid->RefreshItem(lastOne, -1);
    // Both rows now have image 0, and on this tie row 90000 stays ahead, so the last row comes
    // second.
    EXPECT_EQ(second(), lastOne);
}

TEST(NextGrid, CellsOutsideTheColumnsAndTheRowAreIgnored) {
    GridWindow w({60});
    TNextGridItem* early = w.grid->AddItem();
    int later = -1;
    // NewColumn writes the new column's index into its first argument, which goes from -1 to 1
    // here.
    w.grid->NewColumn(later, "later", 50, true);
    ASSERT_EQ(later, 1);
    TNextGridItem* row = w.grid->AddItem();

    // The row made before the second column has no cell there.
    early->SetCellText(later, "x");
    early->SetCellImageIndex(later, 3);
    EXPECT_EQ(early->GetCellText(later), "");
    EXPECT_EQ(early->GetCellImageIndex(later), -1);
    w.Show();
    QApplication::processEvents();

    // With columns 0 and 1 in place, these are one before the first, one past the last, and one
    // far outside.
    for (int column : {-1, 2, 100}) {
        row->SetCellText(column, "x");
        row->SetCellImageIndex(column, 2);
        EXPECT_EQ(row->GetCellText(column), "");
        EXPECT_EQ(row->GetCellImageIndex(column), -1);
    }
    row->SetCellText(1, "text 7 and 3");
    // The image index of a text cell is read from its digits, joined in order: 7 and 3 give 73. A
    // text without digits gives -1.
    EXPECT_EQ(row->GetCellImageIndex(1), 73);
    row->SetCellText(1, "none");
    EXPECT_EQ(row->GetCellImageIndex(1), -1);
    row->SetCellImageIndex(1, 4);
    EXPECT_EQ(row->GetCellText(1), "4");
    EXPECT_EQ(row->GetCellType(1), TNextGridCellType::ctImage);
    row->SetCellText(1, "a\r\nb");
    EXPECT_EQ(row->GetCellText(1), "a\r\nb");
    EXPECT_EQ(row->GetCellType(1), TNextGridCellType::ctText);
    // The view shows the line break, both characters of it, as one semicolon, while the cell keeps
    // the text as it was set.
    EXPECT_EQ(w.Tree()->model()->index(1, 1).data().toString(), "a;b");
}

TEST(NextGrid, RowsWithoutColumnsAreAddedAfterASystemModalMessageEachTime) {
    std::vector<TMessageRequest> asked;
    // The hook records the request and answers at once, so no message box waits for a user.
    TAnswerHook previous = SetAnswerHook([&asked](const TMessageRequest& r) {
        asked.push_back(r);
        return IDOK;
    });
    TNextGrid grid;
    grid.Loaded();
    TNextGridItem* first = grid.AddItem();
    TNextGridItem* second = grid.AddItem();
    // Put back before the first ASSERT, which leaves the test when it fails: the hook refers to
    // the local list and must not outlive it.
    SetAnswerHook(previous);

    ASSERT_EQ(asked.size(), 2u);
    for (const TMessageRequest& r : asked) {
        EXPECT_EQ(r.text, "NextGrid: No columns defined");
        EXPECT_TRUE(r.systemModal);
        EXPECT_EQ(r.kind, TMessageKind::Info);
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(grid.GetCount(), 2);
    first->SetCellText(0, "x");
    EXPECT_EQ(first->GetCellText(0), "");
}

TEST(NextGrid, RowsAddedInABracketReachTheViewInOneInsertAndClearFreesAtOnce) {
    GridWindow w({60});
    int inserts = 0;
    QObject::connect(w.Tree()->model(), &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
    w.grid->BeginUpdate();
    // Brackets nest: the inner EndUpdate tells the view nothing, and only the outer one hands over
    // a, b and c together.
    w.grid->BeginUpdate();
    w.AddRows(0, {"a", "b"});
    w.grid->EndUpdate();
    w.AddRows(0, {"c"});
    EXPECT_EQ(w.Tree()->model()->rowCount(), 0);
    // The walk sees the new rows already.
    EXPECT_EQ(w.Shown(0), (Texts{"a", "b", "c"}));
    w.grid->EndUpdate();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(w.Tree()->model()->rowCount(), 3);

    // Clear inside a bracket empties the view at once; events may run there.
    w.Show();
    w.grid->SelectItem(w.grid->GetItem(1));
    w.grid->BeginUpdate();
    w.grid->Clear();
    EXPECT_EQ(w.Tree()->model()->rowCount(), 0);
    EXPECT_EQ(w.grid->GetFirstSelected(), nullptr);
    // Painting and events run while the bracket is still open, when the view must no longer reach
    // for the rows that Clear has freed.
    w.window.repaint();
    QApplication::processEvents();
    w.grid->EndUpdate();
    EXPECT_EQ(w.grid->GetCount(), 0);
    EXPECT_EQ(w.grid->GetFirst(), nullptr);
    EXPECT_EQ(w.grid->GetItem(0), nullptr);
}

TEST(NextGrid, SelectionWalksAndSelectItem) {
    GridWindow w({60});
    const std::vector<TNextGridItem*> rows = w.AddRows(0, {"e", "d", "c", "b", "a"});
    w.Show();
    EXPECT_EQ(w.grid->GetSelectedItem(), nullptr);

    w.grid->SelectItem(rows[1]);
    w.grid->SelectItem(rows[3]);
    EXPECT_TRUE(w.grid->IsSelected(rows[1]));
    EXPECT_TRUE(w.grid->IsSelected(rows[3]));
    // SelectItem adds to the selection and makes its row the current one, so the last call decides
    // where the keyboard starts.
    EXPECT_EQ(w.Tree()->currentIndex().internalPointer(), rows[3]);
    EXPECT_EQ(w.grid->GetFirstSelected(), rows[1]);
    EXPECT_EQ(w.grid->GetNextSelected(rows[1]), rows[3]);
    EXPECT_EQ(w.grid->GetNextSelected(rows[3]), nullptr);

    // Sorting keeps the selection; the walk follows the new order.
    w.grid->TreeHeaderClick(0);
    // The texts were added in reverse, so after the sort row i stands at place 4 - i: rows[3] is
    // at 1 and rows[1] at 3, and the walk meets rows[3] first.
    EXPECT_EQ(w.grid->GetFirstSelected(), rows[3]);
    EXPECT_EQ(w.grid->GetNextSelected(rows[3]), rows[1]);
    EXPECT_TRUE(w.Tree()->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_TRUE(w.Tree()->selectionModel()->isRowSelected(3, QModelIndex()));

    w.grid->SelectFirstItem();
    // First means first in display order, here "a", which was added last. The two rows selected
    // before are dropped.
    EXPECT_EQ(w.grid->GetFirstSelected(), rows[4]);
    EXPECT_EQ(w.grid->GetNextSelected(rows[4]), nullptr);
    w.grid->ClearSelection();
    EXPECT_EQ(w.grid->GetSelectedItem(), nullptr);

    // Nil rows are ignored everywhere.
    w.grid->SelectItem(nullptr);
    EXPECT_FALSE(w.grid->IsSelected(nullptr));
    EXPECT_EQ(w.grid->GetNext(nullptr), nullptr);
    EXPECT_EQ(w.grid->GetNextSelected(nullptr), nullptr);
}

TEST(NextGrid, RightClickSelectsAnUnselectedRowAloneAndKeepsASelection) {
    GridWindow w({60});
    const std::vector<TNextGridItem*> rows = w.AddRows(0, {"a", "b", "c", "d"});
    w.Show();
    int popups = 0;
    QObject::connect(w.Tree(), &QWidget::customContextMenuRequested, [&popups] { ++popups; });
    w.grid->SelectItem(rows[0]);
    w.grid->SelectItem(rows[1]);

    QTest::mouseClick(w.Tree()->viewport(), Qt::RightButton, {}, w.CellPoint(rows[1], 0));
    EXPECT_TRUE(w.grid->IsSelected(rows[0]));
    EXPECT_TRUE(w.grid->IsSelected(rows[1]));

    QTest::mouseClick(w.Tree()->viewport(), Qt::RightButton, {}, w.CellPoint(rows[3], 0));
    EXPECT_FALSE(w.grid->IsSelected(rows[0]));
    EXPECT_FALSE(w.grid->IsSelected(rows[1]));
    EXPECT_TRUE(w.grid->IsSelected(rows[3]));
    // The context menu request comes with each right click.
    const QPoint at = w.CellPoint(rows[3], 0);
    // The request is sent by hand. The two simulated clicks above raised none themselves, as the
    // count of 1 shows.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w.Tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.Tree()->viewport(), &menu);
    EXPECT_EQ(popups, 1);
}

TEST(NextGrid, KeysReachOnKeyDownFromTheTreeWithoutCopyOrSearch) {
    GridWindow w({60, 60});
    const std::vector<TNextGridItem*> rows = w.AddRows(0, {"a", "b", "c"});
    w.Show();
    std::vector<std::uint16_t> keys;
    std::vector<QObject*> senders;
    w.grid->OnKeyDown = [&](QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        senders.push_back(sender);
    };
    w.grid->SetFocus();
    EXPECT_TRUE(w.grid->Focused());
    w.grid->SelectItem(rows[0]);

    // A known text on the clipboard shows whether Ctrl+C copies anything.
    QApplication::clipboard()->setText("before");
    QTest::keyClick(w.Tree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    QTest::keyClick(w.Tree(), Qt::Key_B);
    // A Qt tree view would by default search for the typed letter and move to row "b"; here the
    // current row must stay.
    EXPECT_EQ(w.Tree()->currentIndex().internalPointer(), rows[0]);
    QTest::keyClick(w.Tree(), Qt::Key_Return);
    // Three key clicks give four keys, because the simulated Ctrl+C presses Ctrl first (0x11) and
    // then C. Letters come as capitals and Return as 0x0D.
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{0x11, 'C', 'B', 0x0D}));
    for (QObject* sender : senders) EXPECT_EQ(sender, w.Tree());

    // Arrow keys still move; a handler that takes the key stops that.
    QTest::keyClick(w.Tree(), Qt::Key_Down);
    EXPECT_EQ(w.Tree()->currentIndex().internalPointer(), rows[1]);
    // The key is passed by reference: a handler that sets it to 0 keeps the tree from acting on
    // it, so the current row does not go on to rows[2].
    w.grid->OnKeyDown = [](QObject*, std::uint16_t& key, Qt::KeyboardModifiers) { key = 0; };
    QTest::keyClick(w.Tree(), Qt::Key_Down);
    EXPECT_EQ(w.Tree()->currentIndex().internalPointer(), rows[1]);
}

TEST(NextGrid, DoubleClickFiresOnlyWithASelectedRow) {
    GridWindow w({60});
    const std::vector<TNextGridItem*> rows = w.AddRows(0, {"a", "b"});
    w.Show();
    std::vector<QObject*> senders;
    w.grid->OnDblClick = [&senders](QObject* sender) { senders.push_back(sender); };
    // Below the last row: nothing is selected.
    const QPoint empty(10, w.Tree()->viewport()->height() - 5);
    QTest::mouseDClick(w.Tree()->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(senders.empty());
    // No call has selected a row before this, so the double click itself must select rows[1]
    // before the handler is due.
    QTest::mouseDClick(w.Tree()->viewport(), Qt::LeftButton, {}, w.CellPoint(rows[1], 0));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], w.Tree());
}

TEST(NextGrid, DefaultsAndFocusForwarding) {
    TNextGrid grid;
    EXPECT_FALSE(grid.aaa_AllowSort());
    EXPECT_FALSE(grid.aaa_MultiSelect());
    EXPECT_TRUE(grid.aaa_ShowHeader());
    EXPECT_TRUE(grid.opt_Hottrack());
    // The grid takes no focus itself; its tree does, once Loaded has run.
    EXPECT_EQ(grid.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(grid.Focused());
    grid.Loaded();
    EXPECT_EQ(grid.Tree()->focusPolicy(), Qt::StrongFocus);
    // Single selection follows from the MultiSelect default above. The setters below change the
    // tree at once, also after Loaded.
    EXPECT_EQ(grid.Tree()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(grid.Tree()->header()->stretchLastSection());
    EXPECT_FALSE(grid.Tree()->header()->sectionsMovable());
    EXPECT_FALSE(grid.Tree()->isSortingEnabled());
    grid.SetMultiSelect(true);
    EXPECT_EQ(grid.Tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
    grid.SetShowHeader(false);
    EXPECT_TRUE(grid.Tree()->isHeaderHidden());
}

}  // namespace

int main(int argc, char** argv) {
    // Widgets need the application object first, and it must live until the tests end. It also
    // takes Qt's own options out of the arguments before GoogleTest reads them.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
