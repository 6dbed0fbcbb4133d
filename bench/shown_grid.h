#pragma once
// The result grid of the main window, on a window of the main window's size
// that is shown, bound to the engine: what the grid benches load into.

#include <QApplication>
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
