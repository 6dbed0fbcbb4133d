#pragma once
// The real result grid as the main window builds it, for tests and benches
// of the engine: the eight columns in the main window's order with their
// settings names, sorting and multi-selection on, loaded and ready to bind.
// Needs a QApplication (RunGridTests makes one on the offscreen platform).

#include "engine/ui_interfaces.h"
#include "views/next_grid.h"

namespace bvtest {

class MainWindowGrid : public TNextGrid {
public:
    MainWindowGrid();

    // The grid and its column numbers become the engine's.
    void Bind(TEngineUi& ui);
    TNextGridItem* Row(int index) const { return GetItem(index); }
    // Adds the row (creation order) to the selection or takes it out.
    void Select(int index, bool selected = true);
    // How many times rows were inserted into the view.
    int ViewInserts() const { return viewInserts_; }

    TGridColumns Columns;

private:
    int viewInserts_ = 0;
};

// The test program's start for tests that use the grid: a QApplication on
// the offscreen platform, then every test.
int RunGridTests(int argc, char** argv);

}  // namespace bvtest
