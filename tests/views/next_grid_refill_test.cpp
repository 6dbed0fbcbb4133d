// Refill: the grid emptied and filled again with rows it hands back, in a
// new order or a part of them, as Clear and AddItem would leave it.

#include "views/next_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

#include "grid_fixture.h"

using bvtest::GridWindow;
using Texts = std::vector<std::string>;

namespace {

// A row as AddItem makes it: every cell an empty text, no data, no image.
void ExpectFresh(const TNextGridItem* row, int columns) {
    for (int c = 0; c < columns; ++c) {
        EXPECT_EQ(row->GetCellText(c), "") << c;
        EXPECT_EQ(row->GetCellType(c), TNextGridCellType::ctText) << c;
    }
    EXPECT_EQ(row->Data(), nullptr);
    EXPECT_EQ(row->ImageIndex(), -1);
    EXPECT_TRUE(row->IsValid());
}

struct TViewSignals {
    int resets = 0;
    int inserts = 0;
    int insertedRows = 0;
};

TEST(NextGridRefill, NamedRowsComeBackFreshInTheirNewPlacesOthersAreNewOrGone) {
    GridWindow w({60, 60});
    const std::vector<TNextGridItem*> rows = w.AddRows(0, {"a", "b", "c", "d", "e"});
    int data = 0;
    rows[0]->SetData(&data);
    rows[0]->SetImageIndex(2);
    rows[2]->SetCellImageIndex(1, 4);
    w.Show();
    w.grid->SelectItem(rows[1]);
    w.grid->SelectItem(rows[3]);
    TViewSignals seen;
    QAbstractItemModel* model = w.Tree()->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, [&seen] { ++seen.resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&seen](const QModelIndex&, int first, int last) {
        ++seen.inserts;
        seen.insertedRows += last - first + 1;
    });

    // "d", a new row, "a", "c" named twice (the second gets a new row),
    // "c"; "b" and "e" are not named.
    std::vector<IResultGridRow*> entries = {rows[3], nullptr, rows[0], rows[2], rows[2]};
    w.grid->Refill(entries);

    ASSERT_EQ(w.grid->GetCount(), 5);
    EXPECT_EQ(entries[0], rows[3]);
    EXPECT_EQ(entries[2], rows[0]);
    EXPECT_EQ(entries[3], rows[2]);
    // The two others are rows of their own (the freed rows' memory may
    // hold them).
    EXPECT_NE(entries[1], nullptr);
    EXPECT_NE(entries[4], nullptr);
    EXPECT_NE(entries[1], entries[4]);
    for (IResultGridRow* other : {entries[1], entries[4]})
        for (IResultGridRow* kept : {entries[0], entries[2], entries[3]}) EXPECT_NE(other, kept);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.grid->GetItem(i), entries[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(w.grid->ItemAtDisplay(i), entries[static_cast<std::size_t>(i)]) << i;
        ExpectFresh(w.grid->GetItem(i), 2);
    }
    // The view saw the rows go and come back in one insert; nothing is
    // selected and no row is current.
    EXPECT_EQ(seen.resets, 1);
    EXPECT_EQ(seen.inserts, 1);
    EXPECT_EQ(seen.insertedRows, 5);
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(w.grid->GetFirstSelected(), nullptr);
    EXPECT_FALSE(w.Tree()->currentIndex().isValid());
    EXPECT_TRUE(w.Tree()->selectionModel()->selection().isEmpty());

    // The rows work as any: texts, selection, sorting.
    const Texts texts = {"q", "p", "s", "r", "o"};
    for (int i = 0; i < 5; ++i) w.grid->GetItem(i)->SetCellText(0, texts[static_cast<std::size_t>(i)]);
    w.grid->SelectItem(w.grid->GetItem(2));
    w.grid->SelectItem(w.grid->GetItem(4));
    w.grid->TreeHeaderClick(0);
    EXPECT_EQ(w.Shown(0), (Texts{"o", "p", "q", "r", "s"}));
    EXPECT_EQ(w.Created(0), texts);
    EXPECT_EQ(w.grid->GetFirstSelected(), w.grid->GetItem(4));
    EXPECT_EQ(w.grid->GetNextSelected(w.grid->GetItem(4)), w.grid->GetItem(2));
    EXPECT_EQ(w.grid->GetNextSelected(w.grid->GetItem(2)), nullptr);
    w.window.repaint();
}

TEST(NextGridRefill, InABracketTheRowsReachTheViewAtItsEnd) {
    GridWindow w({60});
    const std::vector<TNextGridItem*> rows = w.AddRows(0, {"a", "b", "c"});
    w.Show();
    int inserts = 0;
    QObject::connect(w.Tree()->model(), &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
    w.grid->BeginUpdate();
    std::vector<IResultGridRow*> entries = {rows[2], rows[1]};
    w.grid->Refill(entries);
    // Emptied at once, filled at the bracket's end.
    EXPECT_EQ(w.Tree()->model()->rowCount(), 0);
    EXPECT_EQ(w.grid->GetCount(), 2);
    QApplication::processEvents();
    w.grid->EndUpdate();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(w.Tree()->model()->rowCount(), 2);
    EXPECT_EQ(w.grid->GetItem(0), rows[2]);
    EXPECT_EQ(w.grid->GetItem(1), rows[1]);

    // No entries: an empty grid.
    std::vector<IResultGridRow*> none;
    w.grid->Refill(none);
    EXPECT_EQ(w.grid->GetCount(), 0);
    EXPECT_EQ(w.Tree()->model()->rowCount(), 0);
}

// A row of another grid is no row of this one: it gets a new row.
TEST(NextGridRefill, ARowOfAnotherGridIsNotTaken) {
    GridWindow w({60});
    GridWindow other({60});
    TNextGridItem* foreign = other.AddRows(0, {"x"})[0];
    std::vector<IResultGridRow*> entries = {foreign};
    w.grid->Refill(entries);
    ASSERT_EQ(w.grid->GetCount(), 1);
    EXPECT_NE(entries[0], foreign);
    EXPECT_EQ(other.grid->GetCount(), 1);
    EXPECT_EQ(foreign->GetCellText(0), "x");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
