// The main window's grid columns, row colours, status bar and command line.

#include <QLabel>

#include "app/main_window.h"
#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_orders.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/command_line_values.h"
#include "foundation/file_queries.h"
#include "platform/command_line.h"
#include "views/next_grid.h"

namespace {

// Sets up the grid's columns from one table and turns engine state into captions, row colours and
// status texts. The table holds pointers to the window's column members, so creation, saved names
// and captions walk the same entries. Status texts take two paths to ShowStatusPanels:
// SetStatusText draws at once, ShowProgressText goes through progressUpdate_. ParseCommandLine
// leaves its findings in Engine(), where the first load picks them up, so it has to run before
// that.
struct TColumnDef {
    int TfrmMain::*field;
    const char* name;
    const char* title;
    int width;
};

// The grid's columns in creation and display order.
constexpr TColumnDef kColumns[] = {
    {&TfrmMain::colImage, "colImage", "", 20},
    {&TfrmMain::colName, "colName", "Name", 140},
    {&TfrmMain::colUrl, "colUrl", "URL", 250},
    {&TfrmMain::colStatus, "colStatus", "Error", 50},
    {&TfrmMain::colStatusText, "colStatusText", "Status", 200},
    {&TfrmMain::colLinkFoundIn, "colLinkFoundIn", "Linked from page", 600},
    {&TfrmMain::colAbsolutePath, "colAbsolutePath", "Absolute Path", 200},
    {&TfrmMain::colFolder, "colFolder", "Folder", 200},
};

}  // namespace

void TfrmMain::ngBookmarksaaa_OnCreateColumns(TNextGrid* Sender) {
    for (const TColumnDef& c : kColumns) Sender->NewColumn(this->*c.field, c.name, c.width, true);
    // The image column's width follows its images and is never saved.
    for (const TColumnDef& c : kColumns)
        if (c.field != &TfrmMain::colImage) Sender->SetIniFileColumnName(this->*c.field, c.name);
}

void TfrmMain::SetCaptions() {
    for (const TColumnDef& c : kColumns) {
        // The image column's empty title is passed on as it is, without a translation lookup.
        const std::string title = *c.title == '\0' ? std::string() : TranslateText(c.title);
        ngBookmarks->SetColumnCaption(this->*c.field, title);
    }
    SetCommandCaptions();
}

void TfrmMain::ngBookmarksFormatCell(TNextGrid* Sender, TNextGridItem* e, bool bIsRowSelected, std::int32_t /*nColumn*/,
                                     TColor& cTextColor, bool& bBold) {
    const TBookmark* bookmark = BookmarkOfRow(e);
    if (bookmark == nullptr) return;
    // A selected row takes the highlight colour only while the grid has the focus; a null Sender
    // counts as unfocused.
    const bool highlighted = bIsRowSelected && Sender != nullptr && Sender->Focused();
    // An error code wins over a warning: a row with code "404" is red and bold, and stays bold
    // when highlighted.
    if (!bookmark->StatusCode.empty()) {
        cTextColor = highlighted ? clHighlightText : clRed;
        bBold = true;
    } else if (HasWarningStatus(*bookmark)) {
        cTextColor = highlighted ? clHighlightText : clBlue;
    } else {
        cTextColor = highlighted ? clHighlightText : clWindowText;
    }
}

void TfrmMain::SetStatusText(std::string_view text) {
    // A progress text still waiting would replace this one.
    progressUpdate_.Cancel();
    ShowStatusPanels(text);
}

void TfrmMain::ShowProgressText(std::string_view text) {
    // Copied, since the view may not outlive the call. A newer text replaces one still waiting.
    progressText_.assign(text);
    progressUpdate_.Request();
}

void TfrmMain::ShowStatusPanels(std::string_view text) {
    const std::string shown = text.empty() ? TranslateText("OK") : std::string(text);
    const TBookmarkList* list = BookmarkList();
    // Counts the bookmark list, not the grid's rows; without a list it shows 0.
    const int count = list != nullptr ? list->Count() : 0;
    StatusPanel0->setText(QString::fromStdString(TranslateText("Bookmarks:") + " " + std::to_string(count)));
    StatusPanel1->setText(QString::fromStdString(shown));
}

void TfrmMain::ParseCommandLine() {
    std::string line = ProcessCommandLine();
    const std::string file = GetCmdLineValue(line, "File");
    // Without an existing file the whole command line is dropped, the check and exit switches
    // included.
    if (!MyFileExists(file)) return;
    TEngineState& s = Engine();
    s.CurrentSource = std::string(kSourceHtmlFile);
    s.CmdLineFile = file;
    // FirstLoad starts the check after the load and clears this flag, so it runs once.
    s.CmdLineCheck = HasCmdLineSwitch(line, "check");
    s.CmdLineExit = HasCmdLineSwitch(line, "exit");
}
