// What the user commands in the main window: the source choice, the checks,
// sorting and the duplicates view, find, the report, copying and opening
// URLs, the exclusion list, the dialogs; the rules that enable and show the
// menus and tool buttons; the window caption; the keys of the grid.

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "app/about_dialog.h"
#include "app/broken_link_report.h"
#include "app/browser_control.h"
#include "app/browser_exe_dialog.h"
#include "app/exclusion_list_dialog.h"
#include "app/find_dialog.h"
#include "app/log_dialog.h"
#include "app/main_window.h"
#include "controls/form_preparation.h"
#include "controls/progress_window.h"
#include "controls/qv_tool_bar.h"
#include "controls/task_dialog.h"
#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_orders.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/browser_locations.h"
#include "engine/sources/exclusion_list.h"
#include "engine/sources/last_status.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/clipboard.h"
#include "foundation/file_queries.h"
#include "foundation/key_state.h"
#include "foundation/message_boxes.h"
#include "foundation/string_case.h"
#include "platform/answer_hook.h"
#include "views/next_grid.h"

namespace {

// Carries out the user's commands on the current source and the selected grid rows. Handlers share
// the state in Engine(), take their bookmark from SelectedBookmark and test again for a running
// check where it matters, because keys and double clicks do not pass through the menus that
// UpdateMenus disables. A change of source goes through SelectSource, which stores the old results
// before it loads anew. UpdateMenus works from the state it finds, so it has to run after a change
// of source, rows, check or view.
QString Tr(const char* word) { return QString::fromStdString(TranslateText(word)); }

// The translated word with an ellipsis and, after a TAB, the shortcut text.
QString Caption(const char* word, const char* dots = "", const char* shortcut = nullptr) {
    QString caption = Tr(word) + dots;
    // Qt shows the part after the TAB in the menu's shortcut column but binds no key to it:
    // Caption("Find", "...", "Ctrl+F") gives "Find...", a TAB and "Ctrl+F".
    if (shortcut != nullptr) caption += QStringLiteral("\t") + shortcut;
    return caption;
}

constexpr const char* kProductCaption = "QV-Brokvine 7.1";
constexpr unsigned kScRestore = 0xF120;

// Virtual-key codes the grid hands over.
constexpr std::uint16_t kVkReturn = 0x0D;
// The virtual-key code of a letter is its upper-case ASCII value, here 0x43, whether or not Shift
// is down.
constexpr std::uint16_t kVkC = 'C';
constexpr std::uint16_t kVkK = 'K';

// Expects upperText already in upper case, so that FindRow converts it once and not for each row.
// An empty text would match any bookmark, which is why both find commands stop on an empty
// SearchText.
bool Matches(const TBookmark* bookmark, const std::string& upperText) {
    if (bookmark == nullptr) return false;
    return UpperCaseUtf8(bookmark->Name).find(upperText) != std::string::npos ||
           UpperCaseUtf8(bookmark->Url()).find(upperText) != std::string::npos;
}

// Where a browser keeps its bookmarks: the file found, the profile folder,
// the filter of the open-file dialog and the setting that stores a choice.
struct TBrowserBookmarks {
    std::string file;
    std::string profile;
    const char* filter;
    // A pointer to member, not a value: mnuOpenClick writes the chosen file through it into the
    // setting of the right browser.
    std::string TEngineValues::*setting;
};

TBrowserBookmarks BrowserBookmarks(std::string_view source) {
    constexpr const char* kAnyFile = "Bookmarks (*.*)|*.*";
    if (source == kSourceEdge) return {EdgeBookmarksFile(), EdgeProfileDir(), kAnyFile, &TEngineValues::BookmarkEdge};
    if (source == kSourceBrave)
        return {BraveBookmarksFile(), BraveProfileDir(), kAnyFile, &TEngineValues::BookmarkBrave};
    if (source == kSourceVivaldi)
        return {VivaldiBookmarksFile(), VivaldiProfileDir(), kAnyFile, &TEngineValues::BookmarkVivaldi};
    if (source == kSourceFirefox)
        return {FindFirefoxPlaces(), FirefoxProfilesDir(), "Bookmarks (places.sqlite)|places.sqlite",
                &TEngineValues::BookmarkFirefox3};
    // Any name not matched above ends here as Chrome, so the caller has to make sure first that
    // the source is a browser.
    return {ChromeBookmarksFile(), ChromeProfileDir(), kAnyFile, &TEngineValues::BookmarkChrome};
}

}  // namespace

// --- captions, rules ---

void TfrmMain::SetCommandCaptions() {
    mnuFile->setTitle(Tr("File"));
    mnuOpen->setText(Caption("Open file", "..."));
    mnuReport->setText(Caption("Report", "...", "Ctrl+R"));
    mnuExit->setText(Caption("Exit"));
    mnuFind->setTitle(Tr("Tools"));
    mnuFindFirst->setText(Caption("Find", "...", "Ctrl+F"));
    mnuFindNext->setText(Caption("Find next", "", "F3"));
    mnuDoubleBookmarks->setText(Caption("Find duplicates"));
    mnuBookmarks->setTitle(Tr("Check"));
    mnuCheck->setText(Caption("Check pages", "", "F9"));
    mnuCheckSingle->setText(Caption("Check selected pages", "", "Ctrl+K"));
    mnuAbort->setText(Caption("Abort"));
    mnuSort->setText(Caption("Sort errors to top"));
    mnuOptions->setTitle(Tr("Options"));
    mnuHelp->setTitle(Tr("Help"));
    mnuHelpContents->setText(Caption("Help", "", "F1"));
    mnuAbout->setText(Caption("About", "..."));

    mnuRightBrowse->setText(Caption("Open URL", "", "Enter"));
    mnuRightOpenLinkedFromPage->setText(Caption("Open Page"));
    mnuRightDelete->setText(Caption("Edit/Delete", "", "Ctrl+Enter"));
    mnuCheckSelectedBookmarks->setText(Caption("Check selected pages", "", "Ctrl+K"));
    mnuRightCopy->setText(Caption("Copy URL to Clipboard", "", "Ctrl+C"));
    mnuRightShowLog->setText(Caption("Show Log", "...", "Ctrl+L"));

    pbOpen->SetCaption("Open");
    pbCheck->setToolTip(Tr("Check pages"));
    pbCancel->setToolTip(Tr("Abort"));
    pbSort->setToolTip(Tr("Sort errors to top"));
}

// Works the states out from five flags: S a source is chosen, R a check runs, B the source is a
// browser, N the grid has rows, D the duplicates view is on. The check button needs rows as well
// as a source; the check menu items need just the source and no running check.
void TfrmMain::UpdateMenus() {
    const TEngineState& s = Engine();
    const bool S = !s.CurrentSource.empty();
    const bool R = s.IsCheckRunning;
    const bool B = IsBrowserSource();
    const bool N = ngBookmarks->GetCount() > 0;
    const bool D = DuplicatesView();

    pbOpenURL->setVisible(B);
    pbEditBookmarkURL->setVisible(B);
    pbReport->setVisible(!B);
    pbOpen->setEnabled(!R);
    for (TToolButton* b : {pbCheck, pbReport, pbSort}) b->setEnabled(S && !R && N);
    pbCancel->setEnabled(S && R);
    pbOpenURL->setEnabled(S && N);
    pbEditBookmarkURL->setEnabled(S && B && N);
    for (QAction* a : {mnuOpen, mnuCheck, mnuCheckSingle, mnuSort, mnuDoubleBookmarks}) a->setEnabled(S && !R);
    mnuReport->setEnabled(S && !R && N);
    mnuAbort->setEnabled(S && R);

    // Has to follow the general rules, which would enable these again. mnuDoubleBookmarks is left
    // out, as it is a way back out of the view.
    if (D) {
        pbCheck->setEnabled(false);
        pbSort->setEnabled(false);
        for (QAction* a : {mnuCheck, mnuCheckSingle, mnuAbort, mnuSort}) a->setEnabled(false);
    }
    QVToolbar1->UpdateButtons();
}

void TfrmMain::PopupMenu1Popup() {
    const bool R = Engine().IsCheckRunning;
    const bool H = ngBookmarks->GetSelectedItem() != nullptr;
    const bool D = DuplicatesView();
    const TBookmark* bookmark = SelectedBookmark();

    mnuCheckSelectedBookmarks->setEnabled(!R && H && !D);
    mnuAddToExclusionList->setEnabled(!R && H && !D);
    // A submenu is hidden through its menuAction; hiding the QMenu itself would leave its entry in
    // the parent menu.
    mnuRightLinkedFromPageURL->menuAction()->setVisible(Engine().CurrentSource == kSourceWebsite);
    mnuRightLinkedFromPageURL->setEnabled(bookmark != nullptr && !bookmark->LinkedFromPage.empty());
    mnuRightShowLog->setEnabled(!R);
    mnuRightBrowse->setEnabled(H);
    mnuRightCopy->setEnabled(H);
    mnuRightDelete->setEnabled(H && IsBrowserSource());
    SkinFormMenusToolbars(this);
}

void TfrmMain::UpdateSourceCaption() {
    const TEngineState& s = Engine();
    std::string caption = kProductCaption;
    if (s.IsPortable) caption += " / Portable";
    const std::string& file = s.CheckFile.FileName;
    // An empty name and "-1" both count as no file. With "a.html" in a portable setup the title
    // reads "QV-Brokvine 7.1 / Portable", nine spaces and "[a.html]".
    if (!file.empty() && file != "-1") caption += "         [" + file + "]";
    setWindowTitle(QString::fromStdString(caption));
}

// The check mark is itself the state of the view, so changing it without rebuilding the rows would
// make the rules here disagree with what the grid shows.
bool TfrmMain::DuplicatesView() const { return mnuDoubleBookmarks->isChecked(); }

TBookmark* TfrmMain::SelectedBookmark() const { return BookmarkOfRow(ngBookmarks->GetSelectedItem()); }

// --- the source ---

void TfrmMain::SelectSource(const std::string& name) {
    TEngineState& s = Engine();
    // Before the first activation, and while a check runs, the choice is dropped and the current
    // source stays.
    if (!activated_ || s.IsCheckRunning) return;
    UpdateMenus();
    // Must come before CurrentSource changes: the rows in the grid still belong to the old name.
    if (!s.CurrentSource.empty() && ngBookmarks->GetCount() > 0) SaveLastStatus(s.CurrentSource);
    // The call is a toggle, so it may be made only when the view is on; otherwise it would open
    // the view.
    if (DuplicatesView()) mnuDoubleBookmarksClick();
    s.CheckFile.Clear();
    pbOpen->SetCaption(name);
    // mnuOpenClick passes CurrentSource itself, so name can be a reference to this very string.
    // Assigning it to itself does no harm, but clearing CurrentSource earlier in this method would
    // empty name too.
    s.CurrentSource = name;
    UpdateMenus();
    // Items are ticked by comparing their text with the source name. Their text must therefore
    // stay exactly that name; a translated one would no longer match.
    for (QAction* item : {mnuOpenWebSite, mnuChrome, mnuMicrosoftEdge, mnuBrave, mnuVivaldi, mnuFirefox, mnuTextFile,
                          mnuCsvFile, mnuTabDelimitedFile, mnuHtmlFile})
        item->setChecked(item->text().toStdString() == name);
    LoadLastStatus(name);
    LoadCurrentSource();
}

// For a file or website source this selects the same source again. For a browser it asks for the
// bookmarks file, stores the choice in that browser's setting and then reloads.
void TfrmMain::mnuOpenClick() {
    TEngineState& s = Engine();
    if (!IsBrowserSource()) {
        SelectSource(s.CurrentSource);
        return;
    }
    const TBrowserBookmarks browser = BrowserBookmarks(s.CurrentSource);
    std::string folder;
    if (!browser.file.empty()) folder = QFileInfo(QString::fromStdString(browser.file)).absolutePath().toStdString();
    // With no bookmarks file found, or its folder gone, the dialog starts in the browser's profile
    // folder.
    if (!MyDirectoryExists(folder)) folder = browser.profile;
    const std::string chosen = s.Ui.OpenFileDialog(folder, browser.filter);
    // A cancelled dialog or a missing file leaves both the setting and the loaded source as they
    // were.
    if (chosen.empty() || !MyFileExists(chosen)) return;
    // Stored before SelectSource, so that the reload already finds the new path in the settings.
    s.*browser.setting = chosen;
    SelectSource(s.CurrentSource);
}

// --- checks, sort, duplicates ---

void TfrmMain::mnuCheckSelectedBookmarksClick() {
    TEngineState& s = Engine();
    if (s.IsCheckRunning || ngBookmarks->GetSelectedItem() == nullptr || DuplicatesView()) return;
    // The check is handed its rows by number (see WMCheckRow), so a click on a header during the
    // run must not reorder them.
    ngBookmarks->SetAllowSort(false);
    // The count of marked rows is in CheckTotal before the run starts.
    s.CheckTotal = MarkRowsForCheck(false);
    if (checkEngine_ != nullptr) checkEngine_->CheckAllBookmarks();
}

void TfrmMain::pbSortClick() {
    if (Engine().IsCheckRunning) return;
    // Off and on again: the header forgets its sort column.
    ngBookmarks->SetAllowSort(false);
    ngBookmarks->SetAllowSort(true);
    if (TBookmarkList* list = BookmarkList()) list->Sort(CompareBookmarksErrorsFirst);
    // The sort above reorders the bookmark list, not the grid, so the rows are built again to show
    // it.
    RebuildGridRows();
    ngBookmarks->SelectFirstItem();
}

// Toggles the view. The check mark is set before the rows are rebuilt and UpdateMenus comes last,
// because it reads that mark through DuplicatesView.
void TfrmMain::mnuDoubleBookmarksClick() {
    if (Engine().IsCheckRunning) return;
    const TBusyCursorScope busy(Engine().Ui);
    if (DuplicatesView()) {
        mnuDoubleBookmarks->setChecked(false);
        ngBookmarks->SetAllowSort(true);
        // Leaving the view sorts by folder; an order set earlier, such as errors first, does not
        // come back.
        if (TBookmarkList* list = BookmarkList()) list->Sort(CompareBookmarksByFolder);
        RebuildGridRows();
        pbCloseDuplicates->hide();
    } else {
        mnuDoubleBookmarks->setChecked(true);
        ngBookmarks->SetAllowSort(false);
        FindDuplicateBookmarks();
        pbCloseDuplicates->show();
    }
    UpdateMenus();
}

// The button is visible only while the view is on, so the toggle closes it here.
void TfrmMain::pbCloseDuplicatesClick() { mnuDoubleBookmarksClick(); }

// --- find ---

bool TfrmMain::FindRow(TNextGridItem* from, bool byCreation) {
    const std::string text = UpperCaseUtf8(Engine().SearchText);
    // The walk by creation counts from item 0, so it has to be started with GetItem(0); started at
    // item 5 it would go on with item 1. The other walk follows GetNext from the given row. Both
    // end at a null row without wrapping round, and a search without a match leaves the selection
    // alone.
    int index = 0;
    for (TNextGridItem* row = from; row != nullptr;
         row = byCreation ? ngBookmarks->GetItem(++index) : ngBookmarks->GetNext(row)) {
        if (!Matches(BookmarkOfRow(row), text)) continue;
        // With the found row as the sole selection, the next search continues from it.
        ngBookmarks->ClearSelection();
        ngBookmarks->SelectItem(row);
        return true;
    }
    return false;
}

void TfrmMain::ActionFindExecute() {
    bool ok = false;
    {
        // The inner block destroys the dialog before the search runs; the text to look for is then
        // read from SearchText.
        TdlgFind dialog(this);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (!ok || Engine().SearchText.empty()) return;
    FindRow(ngBookmarks->GetItem(0), true);
}

void TfrmMain::ActionFindNextExecute() {
    if (Engine().SearchText.empty()) return;
    const TNextGridItem* selected = ngBookmarks->GetFirstSelected();
    // The selected row itself is skipped, or the same match would be found again. With the last
    // row selected GetNext gives null and nothing happens.
    FindRow(selected != nullptr ? ngBookmarks->GetNext(selected) : ngBookmarks->GetFirst(), false);
}

// --- report, log, dialogs, help ---

void TfrmMain::ActionReportExecute() {
    const TEngineState& s = Engine();
    if (s.CurrentSource.empty() || s.IsCheckRunning) return;
    BuildBrokenLinkReport();
}

void TfrmMain::ActionShowLogExecute() {
    if (Engine().IsCheckRunning) return;
    const TBookmark* bookmark = SelectedBookmark();
    // The log opens without a selected bookmark too, then with an empty preset.
    RunLogDialog(bookmark != nullptr ? bookmark->Url() : std::string());
}

// Shown for this one time and freed afterwards, also when it throws.
void TfrmMain::RunLogDialog(const std::string& presetUrl) {
    const auto dialog = std::make_unique<TdlgLog>(this);
    // Must be set before exec, which returns only when the dialog is closed.
    dialog->PresetUrl = presetUrl;
    dialog->exec();
}

void TfrmMain::mnuExclusionListClick() {
    TdlgExclusionList dialog(this);
    dialog.exec();
}

void TfrmMain::mnuAboutClick() {
    TdlgAbout dialog(this);
    dialog.exec();
}

void TfrmMain::mnuHelpContentsClick() { OpenHelpPage(); }

void TfrmMain::mnuHelpHomepageClick() { OpenHomePage(); }

// The leading :: is needed: inside the class the plain name finds this member, which hides the
// free function and does not take two arguments.
void TfrmMain::ShowBrowserExeDialog(const std::string& browser) { ::ShowBrowserExeDialog(this, browser); }

void TfrmMain::mnuOpenWithChromeClick() { ShowBrowserExeDialog(std::string(kSourceChrome)); }
void TfrmMain::mnuOpenWithEdgeClick() { ShowBrowserExeDialog(std::string(kSourceEdge)); }
void TfrmMain::mnuOpenWithFirefoxClick() { ShowBrowserExeDialog(std::string(kSourceFirefox)); }
void TfrmMain::mnuOpenWithBraveClick() { ShowBrowserExeDialog(std::string(kSourceBrave)); }
void TfrmMain::mnuOpenWithVivaldiClick() { ShowBrowserExeDialog(std::string(kSourceVivaldi)); }

void TfrmMain::mnuAlwaysOnTopClick() {
    // Bounds and state are read before the flag changes, while they still describe the visible
    // window.
    const QRect bounds = geometry();
    const bool maximised = isMaximized();
    alwaysOnTop_ = !alwaysOnTop_;
    mnuAlwaysOnTop->setChecked(alwaysOnTop_);
    // Changing the flag hides the window and may place it anew.
    setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop_);
    // This runs showEvent again; formShown_ keeps it from calling FormShow and placing the window
    // from the settings.
    show();
    // For a maximised window the saved bounds are those of the maximised area, not a normal place
    // to go back to.
    if (!maximised) setGeometry(bounds);
}

// --- the selected bookmark ---

void TfrmMain::OpenSelectedUrl() {
    if (const TBookmark* bookmark = SelectedBookmark()) OpenUrlWithBrowser(bookmark->Url());
}

// Changes no bookmark itself: it has the browser's bookmark manager search for the URL. Sources
// that are not browsers get a message instead.
void TfrmMain::EditBookmarkInBrowser() {
    const TBookmark* bookmark = SelectedBookmark();
    if (bookmark == nullptr) return;
    TEngineState& s = Engine();
    if (!IsBrowserSource()) {
        MyShowMessage(s.CurrentSource, TranslateText("QV-Brokvine cannot change the selected document.<br><br>Dead "
                                                     "links must be changed or deleted directly in the original "
                                                     "document."));
        return;
    }
    if (s.ShowEditTip) {
        bool dontShowAgain = false;
        const int result = MyTaskDlgCheckBox(
            TranslateText("Edit/Delete Bookmark"),
            TranslateText("QV-Brokvine will open the bookmark manager in your browser and search the selected "
                          "bookmark. Then you can easily change or delete this bookmark."),
            TranslateText("Do not show again"), {"Continue", "Cancel"}, dontShowAgain);
        // Kept before the answer is looked at, so ticking the box counts even when the user then
        // cancels.
        if (dontShowAgain) s.ShowEditTip = false;
        // 1 is the first button, Continue; any other answer stops here.
        if (result != 1) return;
    }
    OpenBookmarkManagerSearch(bookmark->Url());
}

void TfrmMain::mnuRightBrowseClick() { OpenSelectedUrl(); }
void TfrmMain::pbOpenURLClick() { OpenSelectedUrl(); }
void TfrmMain::ngBookmarksDblClick() { OpenSelectedUrl(); }
void TfrmMain::mnuRightDeleteClick() { EditBookmarkInBrowser(); }
void TfrmMain::pbEditBookmarkURLClick() { EditBookmarkInBrowser(); }

void TfrmMain::mnuRightOpenLinkedFromPageClick() {
    // An empty LinkedFromPage is not tested here; PopupMenu1Popup disables the submenu for it.
    if (const TBookmark* bookmark = SelectedBookmark()) OpenUrlWithBrowser(bookmark->LinkedFromPage);
}

void TfrmMain::mnuRightCopyLinkedFromPageURLClick() {
    if (const TBookmark* bookmark = SelectedBookmark()) MyClipboard_SetText(bookmark->LinkedFromPage);
}

void TfrmMain::mnuRightCopyClick() {
    if (const TBookmark* bookmark = SelectedBookmark()) MyClipboard_SetText(bookmark->Url());
}

void TfrmMain::mnuAddToExclusionListClick() {
    // The conditions of PopupMenu1Popup again, tested before the question is asked.
    if (Engine().IsCheckRunning || DuplicatesView() || SelectedBookmark() == nullptr) return;
    if (AskYesNoCancel(TranslateText("Add selected URLs to exclusion list?")) != IDYES) return;
    // A local guard pairs BeginUpdate with EndUpdate, also when the loop throws.
    struct TUpdate {
        TNextGrid* grid;
        explicit TUpdate(TNextGrid* g) : grid(g) { grid->BeginUpdate(); }
        ~TUpdate() { grid->EndUpdate(); }
    } update(ngBookmarks);
    for (TNextGridItem* row = ngBookmarks->GetFirstSelected(); row != nullptr;
         row = ngBookmarks->GetNextSelected(row)) {
        TBookmark* bookmark = BookmarkOfRow(row);
        if (bookmark == nullptr) continue;
        AddToExclusionList(bookmark->Url());
        // Without a status code ngBookmarksFormatCell no longer paints the row red and bold.
        // Bookmark and cells are both set, since the cells hold their own text.
        bookmark->StatusCode.clear();
        bookmark->StatusText = "excluded";
        row->SetCellText(colStatus, bookmark->StatusCode);
        row->SetCellText(colStatusText, bookmark->StatusText);
    }
}

// --- keys ---

void TfrmMain::WaitForModifierRelease() {
    // ModifierWaitClock, when set, replaces the steady clock, so the time limit can be driven from
    // outside.
    const auto now = [this] { return ModifierWaitClock ? ModifierWaitClock() : std::chrono::steady_clock::now(); };
    // A key the window system reports as held for ever must not freeze the
    // window: after the limit the command runs anyway.
    const auto limit = now() + std::chrono::milliseconds(kModifierWaitMs);
    while ((IsCtrlDown() || IsAltDown() || IsShiftDown()) && !(limit < now())) {
        // Lets the window go on working during the wait, which also means that other events are
        // handled before the command runs.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TfrmMain::ngBookmarksKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift) {
    // Taken from the key press before any wait, so releasing Ctrl in WaitForModifierRelease does
    // not turn Ctrl+Enter into Enter.
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    if (Key == kVkReturn) {
        WaitForModifierRelease();
        if (ctrl)
            EditBookmarkInBrowser();
        else
            OpenSelectedUrl();
    } else if (Key == kVkK && ctrl) {
        if (!Engine().IsCheckRunning) mnuCheckSelectedBookmarksClick();
    } else if (Key == kVkC && ctrl) {
        if (ngBookmarks->GetSelectedItem() != nullptr) mnuRightCopyClick();
    }
}

// --- window messages ---

void TfrmMain::WMSysCommand(unsigned command) {
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF122
    // becomes 0xF120 and still counts as a restore.
    if ((command & 0xFFF0U) == kScRestore) RestoreProgressWindow();
}

void TfrmMain::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        // The event carries the old state only; the new one is asked of the window. Going from
        // minimised straight to maximised counts as a restore too.
        if (change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized()) WMSysCommand(kScRestore);
    }
    QMainWindow::changeEvent(e);
}

void TfrmMain::WMDpiChanged(int /*dpi*/) {
    // The widgets follow the screen's scale by themselves; the image lists
    // are rebuilt for it.
    ScaleImageLists();
}

void TfrmMain::TrackScreen() {
    // Connects once. The native window does not exist before the first show; a call that comes too
    // early changes nothing and can be repeated.
    if (screenTracked_ || windowHandle() == nullptr) return;
    screenTracked_ = true;
    const auto follow = [this](QScreen* screen) {
        // The link to the former screen is cut first, or a scale change there would still rebuild
        // the images of a window that has left it.
        disconnect(dpiConnection_);
        if (screen == nullptr) return;
        dpiConnection_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                [this](qreal dpi) { WMDpiChanged(static_cast<int>(dpi)); });
    };
    follow(windowHandle()->screen());
    // follow is captured by copy, because the local one is gone when the signal arrives.
    connect(windowHandle(), &QWindow::screenChanged, this, [this, follow](QScreen* screen) {
        follow(screen);
        // The new screen may already have another scale and would send no change signal for it, so
        // a move from 96 to 144 dpi is reported here.
        if (screen != nullptr) WMDpiChanged(static_cast<int>(screen->logicalDotsPerInch()));
    });
}
