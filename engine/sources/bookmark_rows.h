#pragma once
// Bookmarks and their grid rows: adding a bookmark with its row, marking rows
// for a check, rebuilding the rows from the list and the duplicates view.
// Every row's data pointer refers to its TBookmark. Main thread only.

#include <string_view>

class IResultGridRow;
class TBookmark;

// The grid's row with this number (creation order); nullptr without a grid
// or for a number outside the rows.
IResultGridRow* GridRow(int row);

// The bookmark a row shows; nullptr for no row.
TBookmark* BookmarkOfRow(const IResultGridRow* row);

// The one way in which readers and the crawl add a bookmark: a new bookmark in
// the list with these fields and the last stored result of its URL, and its
// grid row (the result; nullptr without a grid).
IResultGridRow* AddBookmark(std::string_view folder, std::string_view url, std::string_view name,
                            std::string_view dateAdded, std::string_view placesId,
                            std::string_view linkedFromPage);

// Adds the grid row that shows the bookmark with these texts; image 0.
IResultGridRow* AddBookmarkRow(TBookmark* bookmark, std::string_view folder, std::string_view url,
                               std::string_view name, std::string_view statusCode,
                               std::string_view statusText, std::string_view linkedFromPage);

// From the last row to the first: the row's bookmark is marked when the row
// is selected or all is True, else unmarked. Returns how many were marked.
int MarkRowsForCheck(bool all);

// Empties the grid and adds one row per bookmark in list order (a bookmark
// that had a row keeps its row object, see IResultGrid::Refill).
void RebuildGridRows();

// Sorts the list by URL and shows only the runs of duplicates, as
// RebuildGridRows shows rows: the first row of a run with image 3, the others
// with image 4.
void FindDuplicateBookmarks();
