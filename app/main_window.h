#pragma once
// TfrmMain, the program's main window: the result grid under a menu bar and
// a tool bar, the status bar, the shortcuts, and the window's life from the
// start of the engine to the last saves at close. It is the engine's main
// window (IMainWindow), its grid and its question, message, cursor and
// file-dialog hooks while it lives. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QMainWindow>

#include "controls/coalesced_update.h"
#include "engine/ui_interfaces.h"
#include "foundation/colors.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class TActionList;
class TBookmark;
class TImageList;
class TMyCheck;
class TMyExceptHandler;
class TNextGrid;
class TNextGridItem;
class TQVToolBar;
class TToolButton;

class TfrmMain : public QMainWindow, public IMainWindow {
    Q_OBJECT

public:
    // Builds the window's components, the exception handler first, then runs
    // FormCreate.
    explicit TfrmMain(QWidget* parent = nullptr);
    // FormDestroy.
    ~TfrmMain() override;

    // --- components, by their design names ---
    TMyExceptHandler* MyExceptHandler1 = nullptr;

    QMenuBar* MainMenu2 = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuReport = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuFind = nullptr;
    QAction* mnuFindFirst = nullptr;
    QAction* mnuFindNext = nullptr;
    QAction* mnuDoubleBookmarks = nullptr;
    QMenu* mnuBookmarks = nullptr;
    QAction* mnuCheck = nullptr;
    QAction* mnuCheckSingle = nullptr;
    QAction* mnuAbort = nullptr;
    QAction* mnuSort = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuAlwaysOnTop = nullptr;
    QAction* mnuExclusionList = nullptr;
    QMenu* mnuOptionsOpenWith = nullptr;
    QAction* mnuOpenWithChrome = nullptr;
    QAction* mnuOpenWithEdge = nullptr;
    QAction* mnuOpenWithFirefox = nullptr;
    QAction* mnuOpenWithBrave = nullptr;
    QAction* mnuOpenWithVivaldi = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpHomepage = nullptr;
    QAction* mnuAbout = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* mnuRightBrowse = nullptr;
    QMenu* mnuRightLinkedFromPageURL = nullptr;
    QAction* mnuRightOpenLinkedFromPage = nullptr;
    QAction* mnuRightCopyLinkedFromPageURL = nullptr;
    QAction* mnuRightDelete = nullptr;
    QAction* mnuAddToExclusionList = nullptr;
    QAction* mnuCheckSelectedBookmarks = nullptr;
    QAction* mnuRightCopy = nullptr;
    QAction* mnuRightShowLog = nullptr;

    QMenu* PopupMenuSource = nullptr;
    QAction* mnuOpenWebSite = nullptr;
    QAction* mnuChrome = nullptr;
    QAction* mnuMicrosoftEdge = nullptr;
    QAction* mnuBrave = nullptr;
    QAction* mnuVivaldi = nullptr;
    QAction* mnuFirefox = nullptr;
    QAction* mnuTextFile = nullptr;
    QAction* mnuCsvFile = nullptr;
    QAction* mnuTabDelimitedFile = nullptr;
    QAction* mnuHtmlFile = nullptr;

    TQVToolBar* QVToolbar1 = nullptr;
    TToolButton* pbOpen = nullptr;
    TToolButton* pbCheck = nullptr;
    TToolButton* pbCancel = nullptr;
    TToolButton* pbSort = nullptr;
    TToolButton* pbOpenURL = nullptr;
    TToolButton* pbEditBookmarkURL = nullptr;
    TToolButton* pbReport = nullptr;
    TToolButton* pbCloseDuplicates = nullptr;

    TActionList* ActionList1 = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionFindNext = nullptr;
    QAction* ActionHelp = nullptr;
    QAction* ActionCheckAll = nullptr;
    QAction* ActionShowLog = nullptr;
    QAction* ActionReport = nullptr;

    TNextGrid* ngBookmarks = nullptr;
    // A plain status bar with two fixed-width panels.
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;

    TImageList* ImageList12 = nullptr;
    TImageList* ImageList16 = nullptr;
    TImageList* ImageList24 = nullptr;
    TImageList* ImageList12_SAV = nullptr;
    TImageList* ImageList16_SAV = nullptr;
    TImageList* ImageList24_SAV = nullptr;

    // The numbers the grid gave its eight columns.
    int colImage = 0;
    int colName = 0;
    int colUrl = 0;
    int colStatus = 0;
    int colStatusText = 0;
    int colLinkFoundIn = 0;
    int colAbsolutePath = 0;
    int colFolder = 0;
    TGridColumns Columns() const;

    // --- life cycle ---
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void FormDestroy();
    void AppIdle(bool& Done);
    void CheckWindowsVersion();

    // --- grid, status bar, command line ---
    void ngBookmarksaaa_OnCreateColumns(TNextGrid* Sender);
    void ngBookmarksFormatCell(TNextGrid* Sender, TNextGridItem* e, bool bIsRowSelected, std::int32_t nColumn,
                               TColor& cTextColor, bool& bBold);
    void ParseCommandLine();
    void WMCheckRow(int row);
    void ScaleImageLists();
    void SetCaptions();

    // --- commands ---
    void ActionCheckAllExecute();
    void pbCancelClick();
    void mnuExitClick();

    void ActionFindExecute();
    void ActionFindNextExecute();
    void ActionReportExecute();
    void ActionShowLogExecute();
    void mnuHelpContentsClick();
    void mnuCheckSelectedBookmarksClick();
    void pbSortClick();
    void mnuDoubleBookmarksClick();
    void pbCloseDuplicatesClick();
    void mnuOpenClick();
    void mnuAlwaysOnTopClick();
    void mnuExclusionListClick();
    void mnuOpenWithChromeClick();
    void mnuOpenWithEdgeClick();
    void mnuOpenWithFirefoxClick();
    void mnuOpenWithBraveClick();
    void mnuOpenWithVivaldiClick();
    void mnuHelpHomepageClick();
    void mnuAboutClick();
    void mnuRightBrowseClick();
    void mnuRightOpenLinkedFromPageClick();
    void mnuRightCopyLinkedFromPageURLClick();
    void mnuRightDeleteClick();
    void mnuAddToExclusionListClick();
    void mnuRightCopyClick();
    void pbOpenURLClick();
    void pbEditBookmarkURLClick();
    void ngBookmarksDblClick();
    // Enter, Ctrl+Enter, Ctrl+K and Ctrl+C of the focused grid; the key is
    // left to the grid.
    void ngBookmarksKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift);
    void PopupMenu1Popup();
    // Switches to the source of that name and loads it (a file source asks
    // for its file, also when it is the current one). Nothing before the
    // first activation or while a check runs.
    void SelectSource(const std::string& name);
    // The bookmark of the first selected row; nullptr when none.
    TBookmark* SelectedBookmark() const;
    void OpenSelectedUrl();
    void EditBookmarkInBrowser();
    // The browser-program dialog for one browser ("Google Chrome", ...).
    void ShowBrowserExeDialog(const std::string& browser);
    // A system command of the window: restoring it from the minimised state
    // brings a hidden active progress window back.
    void WMSysCommand(unsigned command);
    // The window moved to a screen of this many dots per inch.
    void WMDpiChanged(int dpi);
    // The duplicates view is on.
    bool DuplicatesView() const;

    // How long Enter and Ctrl+Enter wait at most for the modifier keys to
    // be released before their command runs anyway.
    static constexpr int kModifierWaitMs = 2000;
    // The clock of that wait; empty is steady_clock::now. Tests put in their
    // own.
    std::function<std::chrono::steady_clock::time_point()> ModifierWaitClock;

    // --- IMainWindow ---
    // Panel 0: the number of bookmarks; panel 1: the text ("OK" for "").
    void SetStatusText(std::string_view text) override;
    // The same at the end of the current interval of kCoalescedUpdateMs,
    // with the last progress text given in it: a check's results come in
    // faster than a screen shows them.
    void ShowProgressText(std::string_view text) override;
    // Whether a progress text waits to be shown.
    bool ProgressTextPending() const { return progressUpdate_.Pending(); }
    void UpdateMenus() override;
    void UpdateSourceCaption() override;
    void ClickSortButton() override;
    void RequestClose() override;
    TWindowState WindowState() const override;
    TWindowBounds WindowBounds() const override;
    bool AlwaysOnTop() const override { return alwaysOnTop_; }
    void ExecuteCheckAll() override;

    // The window's flags (False after FormCreate).
    bool Activated() const { return activated_; }
    bool FirstLoadDone() const { return firstLoadDone_; }
    // The process ends right after the window: what the window holds of the
    // bookmark list and its rows is left to the process's end, not freed.
    void SetEndsWithProcess() { endsWithProcess_ = true; }
    bool MaximizeOnActivate() const { return maximizeOnActivate_; }
    TMyCheck* Check() const { return checkEngine_; }

    // The close wait's clock and the immediate end of the process; tests
    // put in their own. Empty ones are steady_clock::now and TerminateSelf.
    std::function<std::chrono::steady_clock::time_point()> CloseWaitClock;
    std::function<void()> TerminateProcess;

    // How long a close waits for a running check to stop.
    static constexpr int kCloseWaitMs = 5000;

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateComponents();
    void CreateMenus();
    void CreateToolBar();
    void CreateActions();
    void CreateGrid();
    void CreateStatusBar();
    void ShowStatusPanels(std::string_view text);
    void BindEngine();
    void UnbindEngine();
    void FirstLoad();
    // Reads the current source into the grid and shows it: caption, menus,
    // an empty status text, the first row selected and focused.
    void LoadCurrentSource();
    void ApplyAlwaysOnTop();
    // Waits for the aborted check to stop; False when it still runs.
    bool WaitForCheckStop();
    void SaveAndCleanUp(bool folders);
    std::chrono::steady_clock::time_point Now() const;
    std::string IniFileName() const;
    // Waits until Ctrl, Alt and Shift are up, at most kModifierWaitMs.
    void WaitForModifierRelease();
    // Selects the first row from here on in display order (creation order
    // when byCreation) that matches the search text; False when none does.
    bool FindRow(TNextGridItem* from, bool byCreation);
    // The place of the log window: shows it for the URL ("" for none).
    void RunLogDialog(const std::string& presetUrl);
    // Follows the window's screen and that screen's dots per inch.
    void TrackScreen();
    // The captions of the menus and tool buttons.
    void SetCommandCaptions();

    TMyCheck* checkEngine_ = nullptr;
    bool activated_ = false;
    bool maximizeOnActivate_ = false;
    bool firstLoadDone_ = false;
    bool idleBusy_ = false;
    bool imageListsSaved_ = false;
    bool alwaysOnTop_ = false;
    bool formShown_ = false;
    bool closing_ = false;
    bool endsWithProcess_ = false;
    bool destroyed_ = false;
    bool screenTracked_ = false;
    QMetaObject::Connection dpiConnection_;
    std::string progressText_;
    TCoalescedUpdate progressUpdate_{[this] { ShowStatusPanels(progressText_); }};
};

// The main window (nullptr while there is none).
extern TfrmMain* frmMain;
