#include "engine/sources/bookmark_rows.h"

#include <string>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_orders.h"
#include "engine/sources/last_status.h"
#include "foundation/string_routines.h"

namespace {

// The bookmark row with the bookmark's own texts.
IResultGridRow* AddOwnRow(TBookmark* bookmark) {
    return AddBookmarkRow(bookmark, bookmark->Folder, bookmark->Url(), bookmark->Name,
                          bookmark->StatusCode, bookmark->StatusText, bookmark->LinkedFromPage);
}

// Empties the grid for a new set of rows: no bookmark shows on a row now.
void ClearRows(IResultGrid* grid, TBookmarkList* list) {
    grid->Clear();
    if (list == nullptr) return;
    for (int i = 0; i < list->Count(); ++i) list->Item(i)->SetGridRow(-1);
    list->ResetLowestMarkedRow();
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
    const TEngineState& s = Engine();
    IResultGrid* grid = s.Ui.Grid;
    if (grid == nullptr) return nullptr;
    IResultGridRow* row = grid->AddItem();
    row->SetData(bookmark);
    if (bookmark != nullptr) {
        bookmark->SetGridRow(grid->GetCount() - 1);
        // A bookmark that is queued already keeps the search hint right.
        if (bookmark->Marked()) bookmark->SetMarked(true);
    }

    const TGridColumns& c = s.Ui.Columns;
    row->SetCellText(c.colName, name);
    row->SetCellText(c.colUrl, url);
    row->SetCellText(c.colStatus, statusCode);
    row->SetCellText(c.colStatusText, statusText);
    row->SetCellText(c.colLinkFoundIn, linkedFromPage);
    row->SetCellText(c.colAbsolutePath, ReplaceChar(folder, '\t', '\\'));
    const auto tab = folder.rfind('\t');
    row->SetCellText(c.colFolder, tab == std::string_view::npos ? folder : folder.substr(tab + 1));
    row->SetCellImageIndex(c.colImage, kImageNone);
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
    ClearRows(grid, list);
    if (list == nullptr) return;
    for (int i = 0; i < list->Count(); ++i) AddOwnRow(list->Item(i));
}

void FindDuplicateBookmarks() {
    TEngineState& s = Engine();
    IResultGrid* grid = s.Ui.Grid;
    TBookmarkList* list = BookmarkList();
    if (grid == nullptr) return;
    if (list != nullptr) list->Sort(CompareBookmarksByUrl);

    TGridUpdate update(grid);
    ClearRows(grid, list);
    if (list == nullptr) return;
    const int count = list->Count();
    const int imageColumn = s.Ui.Columns.colImage;
    int i = 1;
    while (i < count) {
        TBookmark* first = list->Item(i - 1);
        TBookmark* current = list->Item(i);
        bool started = false;
        while (i < count && SameNormalisedUrl(first->Url(), current->Url())) {
            if (!started) {
                AddOwnRow(first)->SetCellImageIndex(imageColumn, kImageFirstDuplicate);
                started = true;
            }
            AddOwnRow(current)->SetCellImageIndex(imageColumn, kImageFurtherDuplicate);
            ++i;
            if (i < count) current = list->Item(i);
        }
        ++i;
    }
}
