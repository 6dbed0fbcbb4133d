#pragma once
// What the engine needs of the result grid and the main window, as narrow
// interfaces that the real widgets implement (and small in-memory stand-ins
// in the tests), plus the message, question and cursor hooks. The engine
// never includes widget headers.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One row of the result grid. Cells are addressed by column number; an
// invalid column is ignored by the setters and reads as "" or -1.
class IResultGridRow {
public:
    virtual ~IResultGridRow() = default;
    virtual void SetCellText(int column, std::string_view text) = 0;
    virtual std::string GetCellText(int column) const = 0;
    // Makes the cell an image cell showing the image list entry index.
    virtual void SetCellImageIndex(int column, int index) = 0;
    virtual int GetCellImageIndex(int column) const = 0;
    // The caller's pointer (the engine keeps the row's bookmark here).
    virtual void* Data() const = 0;
    virtual void SetData(void* data) = 0;
};

// The result grid. Rows are numbered in creation order, whatever the display
// order; the grid owns them and Clear invalidates every row pointer.
class IResultGrid {
public:
    virtual ~IResultGrid() = default;
    // Appends a row (Data empty, every cell an empty text) and returns it.
    virtual IResultGridRow* AddItem() = 0;
    virtual void Clear() = 0;
    // nullptr outside 0 .. GetCount() - 1.
    virtual IResultGridRow* GetItem(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual bool IsSelected(const IResultGridRow* row) const = 0;
    // The update bracket: no repaint and no re-sort while open. Brackets nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void SetAllowSort(bool allow) = 0;
    virtual void ClearSortColumn() = 0;
    virtual void SetColumnVisible(int column, bool visible) = 0;
    // Writes the widths of the columns that have an ini name into the section
    // of the settings file.
    virtual void SaveColumnWidthToIni(const std::string& iniFileName, std::string_view section) = 0;
};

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
};

// (title, text, buttons) -> the 1-based button chosen, 0 when closed without one.
using TTaskDlgButtonsHook =
    std::function<int(std::string_view, std::string_view, const std::vector<std::string>&)>;
using TShowInfoMessageHook = std::function<void(std::string_view)>;
// 0 normal cursor, 1 hourglass, 2 application-start cursor.
using TSetBusyCursorHook = std::function<void(int)>;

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

    int MyTaskDlgButtons(std::string_view title, std::string_view text,
                         const std::vector<std::string>& buttons) const;
    void ShowInfoMessage(std::string_view text) const;
    void SetBusyCursor(int mode) const;

    void SetStatusText(std::string_view text) const;
    void UpdateMenus() const;
    void UpdateSourceCaption() const;
    void ClickSortButton() const;
    void RequestClose() const;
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
