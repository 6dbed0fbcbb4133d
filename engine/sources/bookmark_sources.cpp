/*
 * Switches the grid and the bookmark list to the current source: column visibility first, then the
 * old rows and bookmarks go, then one reader fills both anew. The web site branches off before
 * anything is emptied. A name that matches no source leaves the list empty without a message.
 */
#include "engine/sources/bookmark_sources.h"

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/chromium_reader.h"
#include "engine/sources/file_readers.h"
#include "engine/sources/firefox_reader.h"
#include "engine/sources/source_names.h"
#include "engine/sources/website_source.h"

namespace {

void ShowSourceColumns(std::string_view source) {
    const TEngineUi& ui = Engine().Ui;
    if (ui.Grid == nullptr) return;
    const TGridColumns& c = ui.Columns;
    const bool html = source == kSourceHtmlFile;
    const bool website = source == kSourceWebsite;
    // An HTML file keeps only the absolute path of these four columns, a web site only the link
    // column; other sources show the first three.
    ui.Grid->SetColumnVisible(c.colName, !html && !website);
    ui.Grid->SetColumnVisible(c.colFolder, !html && !website);
    ui.Grid->SetColumnVisible(c.colAbsolutePath, !website);
    ui.Grid->SetColumnVisible(c.colLinkFoundIn, website);
}

bool IsKnownSource(std::string_view source) {
    for (std::string_view name : {kSourceChrome, kSourceEdge, kSourceBrave, kSourceVivaldi, kSourceFirefox,
                                  kSourceHtmlFile, kSourceCsvFile, kSourceTabFile, kSourceTextFile}) {
        if (source == name) return true;
    }
    return false;
}

void ReadSource(std::string_view source) {
    if (!IsKnownSource(source)) return;
    if (IsChromiumSourceName(source)) return ReadChromiumBookmarks(source);
    if (source == kSourceHtmlFile) return ReadHtmlBookmarks();
    if (source == kSourceCsvFile) return ReadCsvBookmarks();
    if (source == kSourceTabFile) return ReadTabBookmarks();
    if (source == kSourceTextFile) return ReadTextBookmarks();
    if (source == kSourceFirefox) return ReadFirefoxBookmarks();
}

}  // namespace

void ClearBookmarks() {
    TEngineState& s = Engine();
    // Rows point at their bookmarks, so they go before the bookmarks are freed.
    if (s.Ui.Grid != nullptr) s.Ui.Grid->Clear();
    FreeBookmarkList();
    CreateBookmarkList();
    s.CrawlRootUrl.clear();
    if (s.Ui.Grid != nullptr) s.Ui.Grid->ClearSortColumn();
    // The Chromium reader returns without touching the name when it finds no file; the previous
    // source's name would otherwise remain.
    s.CheckFile.FileName.clear();
}

void LoadBookmarks() {
    TBusyCursorScope cursor(Engine().Ui);
    // Destroyed in reverse order: the grid update ends before the cursor scope.
    TGridUpdate update(Engine().Ui.Grid);
    const std::string source = Engine().CurrentSource;
    ShowSourceColumns(source);
    if (source == kSourceWebsite) {
        // The web-site source empties the list itself, and only when the
        // user accepts a new root.
        ReadWebsiteSource();
        return;
    }
    ClearBookmarks();
    ReadSource(source);
}
