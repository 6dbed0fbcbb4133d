#pragma once
// Loading the current bookmark source: the columns it shows, emptying the
// list and the grid, and the reader of the source. Main thread only.

// Loads Engine().CurrentSource into the list and the grid, under the busy
// cursor and one grid update (both closed also when a reader throws).
void LoadBookmarks();

// Empties the grid and the bookmark list, the crawl's root URL, the sort
// column and the loaded file's name (its text stays).
void ClearBookmarks();
