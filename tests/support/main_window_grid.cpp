/*
 * Sets up a result grid with eight columns, hands it to the engine and starts the test program
 * around it. The constructor installs the column handler before loading and counts view insertions
 * only afterwards; Bind then passes on the column numbers.
 */
#include "main_window_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>

namespace bvtest {

MainWindowGrid::MainWindowGrid() {
    SetAllowSort(true);
    SetMultiSelect(true);
    aaa_OnCreateColumns = [this](TNextGrid*) {
        struct TColumn {
            int* field;
            const char* name;
            int width;
        };
        const TColumn columns[] = {{&Columns.colImage, "colImage", 20},
                                   {&Columns.colName, "colName", 140},
                                   {&Columns.colUrl, "colUrl", 250},
                                   {&Columns.colStatus, "colStatus", 50},
                                   {&Columns.colStatusText, "colStatusText", 200},
                                   {&Columns.colLinkFoundIn, "colLinkFoundIn", 600},
                                   {&Columns.colAbsolutePath, "colAbsolutePath", 200},
                                   {&Columns.colFolder, "colFolder", 200}};
        for (const TColumn& c : columns) {
            NewColumn(*c.field, c.name, c.width, true);
            if (c.field != &Columns.colImage) SetIniFileColumnName(*c.field, c.name);
        }
    };
    Loaded();
    // Connected after Loaded, so insertions during loading don't count. The signal comes once per
    // inserted range: ten rows added as one range count as 1.
    QObject::connect(Tree()->model(), &QAbstractItemModel::rowsInserted, this, [this] { ++viewInserts_; });
}

void MainWindowGrid::Bind(TEngineUi& ui) {
    ui.Grid = this;
    ui.Columns = Columns;
}

void MainWindowGrid::Select(int index, bool selected) {
    TNextGridItem* row = GetItem(index);
    if (row == nullptr) return;
    if (selected) {
        SelectItem(row);
        return;
    }
    // The selection model needs the row's place in the view, not its creation index, so the rows
    // ahead of it are counted: with two before it, shown is 2.
    int shown = 0;
    for (TNextGridItem* r = GetFirst(); r != row; r = GetNext(r)) ++shown;
    Tree()->selectionModel()->select(Tree()->model()->index(shown, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

int RunGridTests(int argc, char** argv) {
    // QApplication picks its platform when constructed, so this must come first; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace bvtest
