#pragma once
// The result grid: a list of rows with text and image cells, owner drawn,
// sorted by a header click, with column widths kept in the settings file.
// The grid owns its rows; a flat model shows them in a tree view hosted in
// a themed panel, with no widget per row. Callers never touch the view: they
// add columns and rows, write cells, walk and select rows, and read and
// write column widths through the operations below.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QItemSelection>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "controls/coalesced_update.h"
#include "controls/virtual_tree_colors.h"
#include "foundation/colors.h"
#include "foundation/image_list.h"
#include "views/result_grid.h"
#include "views/row_cells.h"

class QTreeView;
class TNextGrid;
class TNextGridModel;
class TNextGridTree;
class TNextGridHeader;
class TNextGridDelegate;
class TQVPanel;

// How a cell's text is shown: as text (CR as ';', LF dropped) or as the
// image of the grid's image list whose index the text's digits give.
enum class TNextGridCellType : std::uint8_t { ctText, ctImage };

// One row. The cells are sized once, to the grid's column count when the
// row is made; a row made before a later column has no cell there.
class TNextGridItem : public IResultGridRow {
public:
    explicit TNextGridItem(TNextGrid* grid) : Grid(grid) {}

    // For a column of the grid and of this row: the text, type ctText, then
    // the row is refreshed; anything else is ignored.
    void SetCellText(int column, std::string_view text) override;
    // "" outside the grid's or the row's columns.
    std::string GetCellText(int column) const override;
    // Type ctImage, the index as its decimal text, then the row is refreshed.
    void SetCellImageIndex(int column, int index) override;
    // The digits of the cell's text, -1 when there are none.
    int GetCellImageIndex(int column) const override;
    TNextGridCellType GetCellType(int column) const;
    void* Data() const override { return data_; }
    // Changing the data does not repaint the row.
    void SetData(void* data) override { data_ = data; }

    // The image of column 0, -1 for none; a change repaints the row.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    bool IsValid() const { return valid_ && displayIndex_ >= 0; }

    TNextGrid* const Grid;

private:
    friend class TNextGrid;
    friend class TNextGridModel;
    friend class TNextGridDelegate;
    bool HasCell(int column) const;
    // GetCellText without the copy.
    std::string_view CellText(int column) const;

    TRowCells cells_;
    int imageIndex_ = -1;
    bool valid_ = true;
    void* data_ = nullptr;
    // Position in display order; -1 once the row has left the grid.
    int displayIndex_ = -1;
    bool selected_ = false;
};

// Sender is the grid.
using TNextGrid_CreateColumns = std::function<void(TNextGrid* Sender)>;
// Sender is the inner tree.
using TNextGrid_OnDblClick = std::function<void(QObject* Sender)>;
// Sender is the inner tree; Key is the virtual-key code (a letter's code is
// its capital), 0 on return keeps the tree from handling the key.
using TNextGrid_OnKeyDown = std::function<void(QObject* Sender, std::uint16_t& Key, Qt::KeyboardModifiers Shift)>;
using TNextGrid_OnFormatCell = std::function<void(TNextGrid* Sender, TNextGridItem* e, bool bIsRowSelected,
                                                  std::int32_t nColumn, TColor& cTextColor, bool& bBold)>;

// What a text cell is drawn with.
struct TNextGridTextStyle {
    TColor Color = clWindowText;
    bool Bold = false;
    bool Underline = false;
};

class TNextGrid : public QWidget, public IResultGrid {
    Q_OBJECT

public:
    explicit TNextGrid(QWidget* parent = nullptr);
    ~TNextGrid() override;

    // Properties, set before Loaded (the setters also work afterwards).
    TNextGrid_CreateColumns aaa_OnCreateColumns;
    bool aaa_AllowSort() const { return allowSort_; }
    void SetAllowSort(bool allow) override;
    bool aaa_MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multiSelect);
    bool aaa_ShowHeader() const { return showHeader_; }
    void SetShowHeader(bool show);
    void SetHeaderVisible(bool visible) { SetShowHeader(visible); }
    bool opt_Hottrack() const { return hottrack_; }
    // Takes effect in ApplyOptions.
    void SetHottrack(bool hottrack) { hottrack_ = hottrack; }
    // Handed to the tree when it is made.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    TNextGrid_OnDblClick OnDblClick;
    TNextGrid_OnKeyDown OnKeyDown;
    TNextGrid_OnFormatCell OnFormatCell;

    // The building form calls this once: the host panel and the tree, the
    // columns, the options, fonts and handlers.
    void Loaded();
    void CreateGrid();
    void ApplyOptions();
    void HookTreeEvents();

    // Columns, numbered from 0 in creation order.
    void NewColumn(int& index, const std::string& caption, int width, bool visible);
    void SetIniFileColumnName(int column, std::string_view name);
    void SetColumnCaption(int column, const std::string& caption);
    void SetColumnVisible(int column, bool visible) override;
    bool IsColumnVisible(int column) const;
    // Pixels, not scaled; kept within the column's minimum and maximum.
    void SetColumnWidth(int column, int width);
    // The width the column has, also while it is hidden.
    int ColumnWidth(int column) const;
    // The column's width, minimum and maximum become ScaleForDpi(6) plus the
    // list's image width and the user can no longer resize it.
    void SetFixedColumnWidth(int column, const TImageList* imageList);
    bool IsValidColumn(int column) const;
    int ColumnCount() const { return static_cast<int>(captions_.size()); }

    // Rows.
    TNextGridItem* AddItem() override;
    TNextGridItem* NewItem(TNextGridItem* parent);
    int GetCount() const override { return static_cast<int>(rows_.size()); }
    // Creation order, whatever the display order; nil out of range.
    TNextGridItem* GetItem(int index) const override;
    // Display order.
    TNextGridItem* GetFirst() const;
    TNextGridItem* GetNext(const TNextGridItem* row) const;
    TNextGridItem* GetFirstSelected() const;
    TNextGridItem* GetNextSelected(const TNextGridItem* row) const;
    TNextGridItem* GetSelectedItem() const { return GetFirstSelected(); }
    bool IsSelected(const IResultGridRow* row) const override;
    // Focuses, selects and scrolls to the row, other selected rows stay.
    void SelectItem(TNextGridItem* row);
    // Clears the selection, then selects the first row in display order.
    void SelectFirstItem();
    void ClearSelection();
    void Clear() override;
    // The grid empties as by Clear, for a process that ends right after it:
    // the rows are left to the process's end instead of being freed one by one.
    void LeaveRowsToProcessEnd();
    // Hands back the entries that are rows of this grid (see IResultGrid);
    // the rows that do not come back serve the new rows of later Refills,
    // until Clear.
    void Refill(std::vector<IResultGridRow*>& rows) override;
    // Nests; rows added inside reach the view at the outermost EndUpdate.
    void BeginUpdate() override;
    void EndUpdate() override;
    int UpdateCount() const { return updateCount_; }
    // Re-sorts when the column is the sort column or -1 (and sorting is on),
    // then repaints the row (every row for nil). Nothing inside a bracket.
    // The repaint comes at the end of the current interval of
    // kCoalescedUpdateMs, together with the other rows changed in it; the
    // row's data is there at once.
    void RefreshItem(TNextGridItem* row, int column);

    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }
    void ClearSortColumn() override;

    bool Focused() const;
    void SetFocus();

    // Column widths at 96 pixels per inch under name + "_width" in the
    // section; only when the columns have names.
    void SaveColumnWidthToIni(const std::string& iniFileName, std::string_view section) override;
    void LoadColumnWidthFromIni(const std::string& iniFileName, std::string_view section);

    // Drawing: colours and fonts.
    void ApplyHeaderFont();
    void ApplyDefaultColors();
    // Raises the default row height to `height` pixels at 96 pixels per
    // inch, scaled to the screen; a lower height leaves it as it is.
    void EnsureRowHeight(int height);
    void SetHighlightAlpha(bool alpha);
    // The text style of a text cell as the tree draws it: the tree's colour
    // (the hot colour, underlined, on the hot row), then OnFormatCell's
    // colour unless the row is selected in the focused grid, and its weight.
    TNextGridTextStyle TreePaintText(TNextGridItem* row, int column, bool selected, bool hot) const;
    // A header click: sorts by the column (the sort column while ascending
    // goes descending, anything else ascending) and scrolls to the first
    // selected row.
    void TreeHeaderClick(int column);

    const TVirtualTreeColors& Colors() const { return colors_; }
    int DefaultRowHeight() const { return rowHeight_; }
    QTreeView* Tree() const;
    QWidget* HostPanel() const;
    TNextGridItem* ItemAtDisplay(int displayIndex) const;

private:
    friend class TNextGridItem;
    friend class TNextGridModel;
    friend class TNextGridTree;
    friend class TNextGridDelegate;
    friend class TNextGridHeader;

    bool HasColumnNames() const;
    // EnsureRowHeight with a height in the screen's pixels.
    void EnsureRowPixels(int pixels);
    // A row as AddItem makes it: the one given, with its cells emptied, or
    // a new one.
    std::unique_ptr<TNextGridItem> MakeRow(std::unique_ptr<TNextGridItem> row);
    void ShowPendingRows();
    void SortRows();
    // The selected rows as runs of display rows.
    QItemSelection SelectedRanges() const;
    // After a sort the rows' marks alone hold the selection, which the view
    // paints; the view's selection model gets it back here, before anything
    // else reads or changes it: input to the view, the grid's selection
    // calls, whoever takes the view through Tree().
    void CatchUpViewSelection() const;
    void ScrollToRow(const TNextGridItem* row);
    void RepaintRow(const TNextGridItem* row);
    void RepaintChangedRows();
    void SyncSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void ColumnResized(int column, int newSize);
    void TreeKeyDown(class QKeyEvent* event, bool& handled);
    void TreeDblClick();

    TQVPanel* host_ = nullptr;
    TNextGridTree* tree_ = nullptr;
    TNextGridModel* model_ = nullptr;
    TNextGridHeader* header_ = nullptr;
    TNextGridDelegate* delegate_ = nullptr;
    bool created_ = false;

    bool allowSort_ = false;
    bool multiSelect_ = false;
    bool showHeader_ = true;
    bool hottrack_ = true;
    QPointer<TImageList> images_;
    QPointer<QMenu> popupMenu_;

    std::vector<std::unique_ptr<TNextGridItem>> rows_;  // creation order
    std::vector<TNextGridItem*> order_;                 // display order
    std::vector<std::unique_ptr<TNextGridItem>> spareRows_;  // left by Refill, for Refill
    int shownRows_ = 0;                                 // rows of order_ the view knows
    int selectedCount_ = 0;
    // The view's selection model lacks the rows' marks (see CatchUpViewSelection).
    mutable bool viewSelectionBehind_ = false;

    std::vector<std::string> captions_;
    std::vector<std::string> iniNames_;
    std::vector<int> widths_;
    std::vector<int> minWidths_;
    std::vector<int> maxWidths_;
    std::vector<bool> visible_;

    int updateCount_ = 0;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    // Of the tree before the fonts are applied, at 96 pixels per inch.
    static constexpr int kDefaultRowHeight = 18;
    // In the screen's pixels.
    int rowHeight_;
    TVirtualTreeColors colors_;

    // The display rows changed since the last repaint (first > last: none).
    int changedFirst_ = std::numeric_limits<int>::max();
    int changedLast_ = -1;
    TCoalescedUpdate changedRepaint_{[this] { RepaintChangedRows(); }};
};
