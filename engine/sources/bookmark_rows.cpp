#include "engine/sources/bookmark_rows.h"

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_orders.h"
#include "engine/sources/last_status.h"
#include "foundation/string_routines.h"

namespace {

// Makes the row (number index in creation order) the bookmark's row, with
// these texts and image 0.
void FillBookmarkRow(IResultGridRow* row, int index, TBookmark* bookmark, std::string_view folder, std::string_view url,
                     std::string_view name, std::string_view statusCode, std::string_view statusText,
                     std::string_view linkedFromPage) {
    row->SetData(bookmark);
    if (bookmark != nullptr) {
        bookmark->SetGridRow(index);
        // A bookmark that is queued already keeps the search hint right.
        if (bookmark->Marked()) bookmark->SetMarked(true);
    }

    const TGridColumns& c = Engine().Ui.Columns;
    row->SetCellText(c.colName, name);
    row->SetCellText(c.colUrl, url);
    row->SetCellText(c.colStatus, statusCode);
    row->SetCellText(c.colStatusText, statusText);
    row->SetCellText(c.colLinkFoundIn, linkedFromPage);
    row->SetCellText(c.colAbsolutePath, ReplaceChar(folder, '\t', '\\'));
    const auto tab = folder.rfind('\t');
    row->SetCellText(c.colFolder, tab == std::string_view::npos ? folder : folder.substr(tab + 1));
    row->SetCellImageIndex(c.colImage, kImageNone);
}

// The row that shows the bookmark now; nullptr for none.
IResultGridRow* RowOfBookmark(const IResultGrid* grid, const TBookmark* bookmark) {
    IResultGridRow* row = grid->GetItem(bookmark->GridRow());
    return BookmarkOfRow(row) == bookmark ? row : nullptr;
}

struct TShownBookmark {
    TBookmark* bookmark;
    int image;
};

// Empties the grid and adds a row for each of these bookmarks of the list,
// in this order, with the bookmark's own texts and the image: the view sees
// the same as after Clear and the adding, but a bookmark that had a row
// keeps its row object. No other bookmark shows on a row.
void ShowBookmarks(IResultGrid* grid, TBookmarkList* list, const std::vector<TShownBookmark>& shown) {
    std::vector<IResultGridRow*> rows;
    rows.reserve(shown.size());
    for (const TShownBookmark& s : shown) rows.push_back(RowOfBookmark(grid, s.bookmark));
    grid->Refill(rows);
    for (int i = 0; i < list->Count(); ++i) list->Item(i)->SetGridRow(-1);
    list->ResetLowestMarkedRow();
    const int imageColumn = Engine().Ui.Columns.colImage;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        TBookmark* b = shown[i].bookmark;
        FillBookmarkRow(rows[i], static_cast<int>(i), b, b->Folder, b->Url(), b->Name, b->StatusCode, b->StatusText,
                        b->LinkedFromPage);
        if (shown[i].image != kImageNone) rows[i]->SetCellImageIndex(imageColumn, shown[i].image);
    }
}

}  // namespace

IResultGridRow* GridRow(int row) {
    IResultGrid* grid = Engine().Ui.Grid;
    return grid == nullptr ? nullptr : grid->GetItem(row);
}

TBookmark* BookmarkOfRow(const IResultGridRow* row) {
    return row == nullptr ? nullptr : static_cast<TBookmark*>(row->Data());
}

IResultGridRow* AddBookmark(std::string_view folder, std::string_view url, std::string_view name,
                            std::string_view dateAdded, std::string_view placesId, std::string_view linkedFromPage) {
    TBookmark* bookmark = NewBookmark();
    bookmark->Name = std::string(name);
    bookmark->SetUrl(url);
    bookmark->Folder = std::string(folder);
    bookmark->DateAdded = std::string(dateAdded);
    bookmark->PlacesId = std::string(placesId);
    bookmark->LinkedFromPage = std::string(linkedFromPage);
    LookupLastStatus(bookmark->Url(), bookmark->StatusCode, bookmark->StatusText);
    return AddBookmarkRow(bookmark, folder, url, name, bookmark->StatusCode, bookmark->StatusText, linkedFromPage);
}

IResultGridRow* AddBookmarkRow(TBookmark* bookmark, std::string_view folder, std::string_view url,
                               std::string_view name, std::string_view statusCode,
                               std::string_view statusText, std::string_view linkedFromPage) {
    IResultGrid* grid = Engine().Ui.Grid;
    if (grid == nullptr) return nullptr;
    IResultGridRow* row = grid->AddItem();
    FillBookmarkRow(row, grid->GetCount() - 1, bookmark, folder, url, name, statusCode, statusText, linkedFromPage);
    return row;
}

int MarkRowsForCheck(bool all) {
    IResultGrid* grid = Engine().Ui.Grid;
    if (grid == nullptr) return 0;
    int marked = 0;
    for (int i = grid->GetCount() - 1; i >= 0; --i) {
        IResultGridRow* row = grid->GetItem(i);
        TBookmark* bookmark = BookmarkOfRow(row);
        if (bookmark == nullptr) continue;
        const bool mark = all || grid->IsSelected(row);
        bookmark->SetMarked(mark);
        if (mark) ++marked;
    }
    return marked;
}

void RebuildGridRows() {
    IResultGrid* grid = Engine().Ui.Grid;
    if (grid == nullptr) return;
    TBookmarkList* list = BookmarkList();
    TGridUpdate update(grid);
    if (list == nullptr) {
        grid->Clear();
        return;
    }
    std::vector<TShownBookmark> shown;
    shown.reserve(static_cast<std::size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i) shown.push_back({list->Item(i), kImageNone});
    ShowBookmarks(grid, list, shown);
}

void FindDuplicateBookmarks() {
    IResultGrid* grid = Engine().Ui.Grid;
    TBookmarkList* list = BookmarkList();
    if (grid == nullptr) return;
    if (list != nullptr) list->Sort(CompareBookmarksByUrl);

    TGridUpdate update(grid);
    if (list == nullptr) {
        grid->Clear();
        return;
    }
    const int count = list->Count();
    // A run is a bookmark and the ones after it whose URLs equal its URL as
    // SameNormalisedUrl compares them; the one that ends a run starts the
    // next candidate run. Each URL is normalised once, and only the run's
    // first and the current one are kept.
    std::vector<TShownBookmark> shown;
    std::string firstUrl = count > 0 ? NormalisedUrl(list->Item(0)->Url()) : std::string();
    std::string currentUrl;
    int i = 1;
    while (i < count) {
        const int first = i - 1;
        bool started = false;
        currentUrl = NormalisedUrl(list->Item(i)->Url());
        while (currentUrl == firstUrl) {
            if (!started) {
                shown.push_back({list->Item(first), kImageFirstDuplicate});
                started = true;
            }
            shown.push_back({list->Item(i), kImageFurtherDuplicate});
            ++i;
            if (i == count) break;
            currentUrl = NormalisedUrl(list->Item(i)->Url());
        }
        firstUrl.swap(currentUrl);
        ++i;
    }
    ShowBookmarks(grid, list, shown);
}
