#pragma once
// The result grid of the main window, on a window of the main window's size
// that is shown, bound to the engine: what the grid benches load into.

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QWidget>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "support/main_window_grid.h"

class TShownGrid {
public:
    TShownGrid() {
        window.resize(1000, 700);
        grid = new bvtest::MainWindowGrid();
        grid->setParent(&window);
        grid->setGeometry(0, 0, 1000, 700);
        grid->Bind(Engine().Ui);
        window.show();
        QApplication::processEvents();
    }
    ~TShownGrid() {
        grid->Clear();
        Engine().Ui = TEngineUi();
        FreeBookmarkList();
    }
    TShownGrid(const TShownGrid&) = delete;
    TShownGrid& operator=(const TShownGrid&) = delete;

    QWidget window;
    bvtest::MainWindowGrid* grid = nullptr;
};

// Selects every second row of the grid through the view's selection model,
// as a user's Ctrl+clicks would: a range of its own for each row.
inline void SelectEverySecondRow(TShownGrid& shown) {
    bvtest::MainWindowGrid* grid = shown.grid;
    QItemSelection selection;
    QAbstractItemModel* model = grid->Tree()->model();
    for (int i = 0; i < model->rowCount(); i += 2) selection.select(model->index(i, 0), model->index(i, 7));
    grid->Tree()->selectionModel()->select(selection, QItemSelectionModel::Select);
}
