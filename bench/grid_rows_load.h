#pragma once
// The grid bench's row load, for every bench that compares with it: rows
// through AddBookmark in one update bracket, EndUpdate and the first paint of
// the shown grid. Needs a bookmark list and the grid bound to the engine.

#include <string>

#include "shown_grid.h"
#include "engine/sources/bookmark_rows.h"

// URLs in no particular order, of realistic length.
inline std::string GridBenchUrl(int i) {
    const unsigned h = static_cast<unsigned>(i) * 2654435761u;
    return "https://www.site" + std::to_string(h % 9973) + ".example/docs/" + std::to_string(h % 100003) + "/page-" +
           std::to_string(i) + ".html";
}

inline void LoadGridRows(TShownGrid& shown, int rows) {
    shown.grid->BeginUpdate();
    for (int i = 0; i < rows; ++i)
        AddBookmark("Bar\tFolder " + std::to_string(i % 50), GridBenchUrl(i), "Bookmark " + std::to_string(i), "", "",
                    "");
    shown.grid->EndUpdate();
    shown.window.repaint();
}
