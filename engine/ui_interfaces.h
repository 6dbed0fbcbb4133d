#pragma once
// What the engine needs of the result grid and the main window, as narrow
// interfaces that the real widgets implement, plus the message, question and
// cursor hooks. The engine never includes widget headers: the grid's two
// interfaces come from a header without Qt.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "views/result_grid.h"

// The images of the grid's image column (their numbers in the image list):
// what state a row is in.
enum TRowImage : int {
    kImageNone = 0,              // no state (loaded, or result written)
    kImageChecking = 1,          // request in progress
    kImageQueued = 2,            // queued for the running check
    kImageFirstDuplicate = 3,    // first row of a run of duplicates
    kImageFurtherDuplicate = 4,  // further row of a run of duplicates
};

// The numbers the grid gave the main window's eight columns when it made
// them, in creation order.
struct TGridColumns {
    int colImage = 0;
    int colName = 1;
    int colUrl = 2;
    int colStatus = 3;
    int colStatusText = 4;
    int colLinkFoundIn = 5;
    int colAbsolutePath = 6;
    int colFolder = 7;
};

enum class TWindowState { Normal, Maximized, Minimized };

// Left and top of the window's frame on the screen, width and height of its
// client area.
struct TWindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The main window's entry points for the engine.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // An empty text shows "OK".
    virtual void SetStatusText(std::string_view text) = 0;
    // The progress of a running check ("Check: n/total"), which changes with
    // every result: a window may show it a moment later, together with the
    // ones that follow. SetStatusText drops a progress text still waiting.
    virtual void ShowProgressText(std::string_view text) { SetStatusText(text); }
    virtual void UpdateMenus() = 0;
    virtual void UpdateSourceCaption() = 0;
    // A click of the "Sort errors to top" button.
    virtual void ClickSortButton() = 0;
    // Asks the window to close, later, from its event loop.
    virtual void RequestClose() = 0;
    virtual TWindowState WindowState() const = 0;
    // The bounds of the window in its normal state.
    virtual TWindowBounds WindowBounds() const = 0;
    virtual bool AlwaysOnTop() const = 0;
    // Runs the window's "Check all" command (the web-site source starts its
    // crawl this way once the root row is in the list).
    virtual void ExecuteCheckAll() = 0;
};

// (title, text, buttons) -> the 1-based button chosen, 0 when closed without one.
using TTaskDlgButtonsHook =
    std::function<int(std::string_view, std::string_view, const std::vector<std::string>&)>;
using TShowInfoMessageHook = std::function<void(std::string_view)>;
// 0 normal cursor, 1 hourglass, 2 application-start cursor.
using TSetBusyCursorHook = std::function<void(int)>;
// (initial folder, filter as "Text|*.ext;*.ext2") -> the full name of an
// existing file, "" when cancelled.
using TOpenFileDialogHook = std::function<std::string(std::string_view, std::string_view)>;
// (source name: "CSV file" or "Tab-delimited file") -> the 0-based field
// that holds the URL, asked after the file was loaded.
using TFieldIndexHook = std::function<int(std::string_view)>;

// What the web-site dialog gives back.
struct TWebsiteDialogAnswer {
    bool Accepted = false;
    std::string Url;
    int LinkDepth = 0;
    bool ExternalLinks = false;
    bool DontFollow = false;
    std::string DontFollowText;
};
using TWebsiteDialogHook = std::function<TWebsiteDialogAnswer()>;

// The user interface as the engine sees it. Every call is safe without a
// bound grid or window (it does nothing) and without hooks (the defaults:
// information texts go to the answer hook, dialogs answer 0, the cursor
// stays as it is).
struct TEngineUi {
    IResultGrid* Grid = nullptr;
    IMainWindow* MainWindow = nullptr;
    TGridColumns Columns;
    TTaskDlgButtonsHook TaskDlgButtonsHook;
    TShowInfoMessageHook ShowInfoMessageHook;
    TSetBusyCursorHook SetBusyCursorHook;
    TOpenFileDialogHook OpenFileDialogHook;
    TFieldIndexHook FieldIndexHook;
    TWebsiteDialogHook WebsiteDialogHook;

    int MyTaskDlgButtons(std::string_view title, std::string_view text,
                         const std::vector<std::string>& buttons) const;
    void ShowInfoMessage(std::string_view text) const;
    void SetBusyCursor(int mode) const;
    // "" without a hook (as if cancelled).
    std::string OpenFileDialog(std::string_view initialFolder, std::string_view filter) const;
    // 0 without a hook.
    int FieldIndex(std::string_view source) const;
    // Not accepted without a hook.
    TWebsiteDialogAnswer WebsiteDialog() const;

    void SetStatusText(std::string_view text) const;
    void ShowProgressText(std::string_view text) const;
    void UpdateMenus() const;
    void UpdateSourceCaption() const;
    void ClickSortButton() const;
    void RequestClose() const;
    void ExecuteCheckAll() const;
};

// Shows the hourglass for a scope and the normal cursor when it ends (also
// when it ends by an exception).
class TBusyCursorScope {
public:
    explicit TBusyCursorScope(const TEngineUi& ui) : ui_(ui) { ui_.SetBusyCursor(1); }
    ~TBusyCursorScope() { ui_.SetBusyCursor(0); }
    TBusyCursorScope(const TBusyCursorScope&) = delete;
    TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;

private:
    const TEngineUi& ui_;
};

// Opens the grid's update bracket for a scope (nothing without a grid).
class TGridUpdate {
public:
    explicit TGridUpdate(IResultGrid* grid) : grid_(grid) {
        if (grid_ != nullptr) grid_->BeginUpdate();
    }
    ~TGridUpdate() {
        if (grid_ != nullptr) grid_->EndUpdate();
    }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    IResultGrid* grid_;
};
