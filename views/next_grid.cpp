/*
 * Shows rows of text and image cells in a tree view that it creates in Loaded; columns and rows
 * added earlier are merely stored until then. rows_ owns the rows in creation order, order_ points
 * to the same rows in display order, and displayIndex_ is a row's place in order_. shownRows_
 * tells how many of them the model has announced to the view, which lags behind inside a
 * BeginUpdate/EndUpdate bracket. The selection is held twice, as marks on the rows and in the
 * view's selection model: SyncSelection carries changes from the view to the marks,
 * CatchUpViewSelection carries the marks back after a sort.
 */
#include "views/next_grid.h"

#include <algorithm>

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include "controls/align.h"
#include "controls/qv_panel.h"
#include "foundation/canvas.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/ini_file.h"
#include "foundation/message_boxes.h"
#include "foundation/process_end.h"
#include "foundation/string_routines.h"
#include "views/locale_text_order.h"
#include "views/next_grid_view.h"

namespace {

// Cuts blanks and control characters from both ends: " Size\t" gives "Size", and a text of blanks
// gives an empty string. The bytes are compared as unsigned, otherwise the bytes of non-ASCII
// UTF-8 letters could count as negative and be cut as well.
std::string Trimmed(std::string_view s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && static_cast<unsigned char>(s[first]) < 33) ++first;
    while (last > first && static_cast<unsigned char>(s[last - 1]) < 33) --last;
    return std::string(s.substr(first, last - first));
}

// The virtual-key code of a Qt key: letters and digits are their own codes,
// the keys the grid's users look at have the codes of the system keyboard
// layer, anything else 0.
std::uint16_t VirtualKeyOf(int key) {
    // For these keys Qt's values are the ASCII codes, which are the virtual-key codes too.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return static_cast<std::uint16_t>(key);
    // The function keys are consecutive in both numberings: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; here both are Tab, and the modifiers tell them
        // apart.
        case Qt::Key_Backtab:
            return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Control:
            return 0x11;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_Menu:
            return 0x5D;
        default:
            return 0;
    }
}

}  // namespace

// --- rows ---------------------------------------------------------------

bool TNextGridItem::HasCell(int column) const {
    // Both tests are needed: a row gets its cells when it is made, so a column added later is
    // valid in the grid while older rows have no cell for it.
    return Grid->IsValidColumn(column) && static_cast<std::size_t>(column) < cells_.Count();
}

void TNextGridItem::SetCellText(int column, std::string_view text) {
    if (!HasCell(column)) return;
    cells_.Set(static_cast<std::size_t>(column), text, static_cast<std::uint8_t>(TNextGridCellType::ctText));
    Grid->RefreshItem(this, 0);
}

std::string TNextGridItem::GetCellText(int column) const { return std::string(CellText(column)); }

// Gives an empty view where the row has no such cell. A caller that keeps the text beyond a change
// of the cell should take GetCellText, which copies it.
std::string_view TNextGridItem::CellText(int column) const {
    return HasCell(column) ? cells_.Text(static_cast<std::size_t>(column)) : std::string_view();
}

void TNextGridItem::SetCellImageIndex(int column, int index) {
    if (!HasCell(column)) return;
    // The index is stored as the cell's text, 12 as "12", and the cell kind marks it as an image.
    // GetCellImageIndex turns the text back into a number, with -1 as the fallback.
    cells_.Set(static_cast<std::size_t>(column), std::to_string(index),
               static_cast<std::uint8_t>(TNextGridCellType::ctImage));
    Grid->RefreshItem(this, 0);
}

int TNextGridItem::GetCellImageIndex(int column) const {
    if (!HasCell(column)) return -1;
    return DigitsToIntDef(cells_.Text(static_cast<std::size_t>(column)), -1);
}

TNextGridCellType TNextGridItem::GetCellType(int column) const {
    return HasCell(column) ? static_cast<TNextGridCellType>(cells_.Kind(static_cast<std::size_t>(column)))
                           : TNextGridCellType::ctText;
}

void TNextGridItem::SetImageIndex(int index) {
    if (imageIndex_ == index) return;
    imageIndex_ = index;
    Grid->RepaintRow(this);
}

// --- the grid -----------------------------------------------------------

TNextGrid::TNextGrid(QWidget* parent) : QWidget(parent), rowHeight_(ScaleForDpi(kDefaultRowHeight)) {
    resize(300, 150);
    // The tree is the tab stop.
    setFocusPolicy(Qt::NoFocus);
}

TNextGrid::~TNextGrid() {
    // The view goes first, so it never paints a freed row.
    if (tree_ != nullptr) tree_->setModel(nullptr);
    // The tree is a child of the host panel and is deleted with it. The rows are freed later, as
    // members.
    delete host_;
    host_ = nullptr;
    tree_ = nullptr;
}

QTreeView* TNextGrid::Tree() const {
    // Whoever takes the view may ask its selection model.
    CatchUpViewSelection();
    return tree_;
}

QWidget* TNextGrid::HostPanel() const { return host_; }

// CreateGrid has to come first, as the later steps need the tree and the header. HookTreeEvents
// needs the selection model, which exists only after the model has been set.
void TNextGrid::Loaded() {
    CreateGrid();
    SetShowHeader(showHeader_);
    ApplyOptions();
    ApplyHeaderFont();
    HookTreeEvents();
}

void TNextGrid::CreateGrid() {
    if (created_) return;
    created_ = true;
    // The host panel draws a one-pixel theme line on each side of the tree.
    host_ = new TQVPanel(this);
    host_->SetMyTheme(TQVPanelTheme::ptWindows);
    host_->SetMyThemeLineLeft(true);
    host_->SetMyThemeLineUpper(true);
    host_->SetMyThemeLineRight(true);
    host_->SetMyThemeLineBottom(true);
    SetAlign(host_, TAlign::alClient);

    model_ = new TNextGridModel(this);
    tree_ = new TNextGridTree(this, host_);
    SetAlign(tree_, TAlign::alClient);
    tree_->setFrameShape(QFrame::NoFrame);
    header_ = new TNextGridHeader(this);
    tree_->setHeader(header_);
    // Setting a model gives the view a new selection model, so nothing may connect to the
    // selection before this.
    tree_->setModel(model_);
    delegate_ = new TNextGridDelegate(this);
    tree_->setItemDelegate(delegate_);
    tree_->setFocusPolicy(Qt::StrongFocus);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setIndentation(0);
    // Lets the view work out positions from the height of one row, which is right only while the
    // rows are equally high.
    tree_->setUniformRowHeights(true);
    // No focus frame: the selection shows the focused row.
    tree_->setAllColumnsShowFocus(false);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setDragEnabled(false);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    header_->setVisible(true);
    // Called when model and header are ready, so that a column created in the handler is announced
    // and sized at once.
    if (aaa_OnCreateColumns) aaa_OnCreateColumns(this);
}

// Can be called again to put the stored options back on the view. Extended selection that was on
// at the start is restored at the end, even when multiSelect_ is false.
void TNextGrid::ApplyOptions() {
    if (tree_ == nullptr) return;
    const bool hadMultiSelect = tree_->selectionMode() == QAbstractItemView::ExtendedSelection;
    // Header: resizable columns, drawn by the grid, never moved; the last
    // column keeps its own width.
    header_->setSectionsMovable(false);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    // The call above makes the sections resizable by the user, so columns with a fixed width,
    // known by a minimum above 0, have to be fixed again.
    for (int c = 0; c < ColumnCount(); ++c)
        if (minWidths_[static_cast<std::size_t>(c)] > 0) header_->setSectionResizeMode(c, QHeaderView::Fixed);
    header_->setHighlightSections(false);
    header_->setMinimumSectionSize(ScaleForDpi(10));
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The row under the mouse is drawn as the hot row.
    tree_->setMouseTracking(hottrack_);
    tree_->viewport()->setAttribute(Qt::WA_Hover, hottrack_);
    SetShowHeader(showHeader_);
    SetAllowSort(allowSort_);
    SetMultiSelect(multiSelect_);
    ApplyVirtualTreeColors(colors_, tree_, false);
    SetHighlightAlpha(false);
    if (hadMultiSelect) tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TNextGrid::HookTreeEvents() {
    if (tree_ == nullptr) return;
    connect(header_, &QHeaderView::sectionClicked, this, &TNextGrid::TreeHeaderClick, Qt::UniqueConnection);
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { ColumnResized(column, newSize); });
    // This is tied to the present selection model: setting another model on the tree would replace
    // it and end the synchronisation of the row marks.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                SyncSelection(selected, deselected);
            });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (popupMenu_ != nullptr) popupMenu_->popup(tree_->viewport()->mapToGlobal(pos));
    });
}

void TNextGrid::SetAllowSort(bool allow) {
    allowSort_ = allow;
    if (header_ == nullptr) return;
    header_->setSectionsClickable(allow);
    // Forbidding the sort forgets the sort column but does not move the rows back to an earlier
    // order.
    if (!allow) {
        sortColumn_ = -1;
        sortAscending_ = true;
    }
    header_->setSortIndicatorShown(sortColumn_ >= 0);
    header_->setSortIndicator(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    header_->viewport()->update();
}

void TNextGrid::SetMultiSelect(bool multiSelect) {
    multiSelect_ = multiSelect;
    if (tree_ == nullptr) return;
    tree_->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TNextGrid::SetShowHeader(bool show) {
    showHeader_ = show;
    if (tree_ != nullptr) tree_->setHeaderHidden(!show);
}

// Leaves the rows where they are. From here on RefreshItem no longer sorts, and the next header
// click starts ascending, since no column equals -1.
void TNextGrid::ClearSortColumn() {
    sortColumn_ = -1;
    if (header_ == nullptr) return;
    header_->setSortIndicatorShown(false);
    header_->setSortIndicator(-1, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    header_->viewport()->update();
}

bool TNextGrid::Focused() const { return tree_ != nullptr && tree_->hasFocus(); }

void TNextGrid::SetFocus() {
    if (tree_ != nullptr) tree_->setFocus();
}

// --- columns ------------------------------------------------------------

bool TNextGrid::IsValidColumn(int column) const { return ColumnCount() > 0 && column >= 0 && column < ColumnCount(); }

void TNextGrid::NewColumn(int& index, const std::string& caption, int width, bool visible) {
    index = ColumnCount();
    // The begin and end calls must enclose the growth of the column lists, as Qt requires the
    // count to change between them. The six lists grow together, so that one index fits each of
    // them.
    if (model_ != nullptr) model_->BeginInsertColumn(index);
    captions_.push_back(caption);
    iniNames_.emplace_back();
    // The limits apply before scaling: a width of 5 becomes 10, which is 20 pixels at twice the
    // normal density.
    widths_.push_back(ScaleForDpi(std::clamp(width, 10, 1000)));
    minWidths_.push_back(0);
    maxWidths_.push_back(0);
    visible_.push_back(visible);
    if (model_ != nullptr) model_->EndInsertColumn();
    if (header_ != nullptr) {
        // The header has a section for the column only after the insertion has ended.
        header_->resizeSection(index, widths_.back());
        header_->setSectionHidden(index, !visible);
    }
}

void TNextGrid::SetIniFileColumnName(int column, std::string_view name) {
    const std::string trimmed = Trimmed(name);
    // A name of blanks is ignored and leaves the old one in place. Columns without a name are left
    // out when widths are saved and loaded.
    if (trimmed.empty() || column < 0 || column >= static_cast<int>(iniNames_.size())) return;
    iniNames_[static_cast<std::size_t>(column)] = trimmed;
}

void TNextGrid::SetColumnCaption(int column, const std::string& caption) {
    if (!IsValidColumn(column)) return;
    captions_[static_cast<std::size_t>(column)] = caption;
    if (model_ != nullptr) model_->CaptionChanged(column);
}

void TNextGrid::SetColumnVisible(int column, bool visible) {
    if (!IsValidColumn(column)) return;
    visible_[static_cast<std::size_t>(column)] = visible;
    if (header_ == nullptr) return;
    header_->setSectionHidden(column, !visible);
    // Qt shows the column again with a width of its own choosing.
    if (visible) header_->resizeSection(column, widths_[static_cast<std::size_t>(column)]);
}

bool TNextGrid::IsColumnVisible(int column) const {
    return IsValidColumn(column) && visible_[static_cast<std::size_t>(column)];
}

void TNextGrid::SetColumnWidth(int column, int width) {
    if (!IsValidColumn(column)) return;
    // The program may set any width; a fixed column only keeps the user
    // from dragging it.
    const auto c = static_cast<std::size_t>(column);
    widths_[c] = width;
    // A hidden column merely remembers the width; SetColumnVisible applies it when the column is
    // shown.
    if (header_ != nullptr && visible_[c]) header_->resizeSection(column, width);
}

int TNextGrid::ColumnWidth(int column) const {
    return IsValidColumn(column) ? widths_[static_cast<std::size_t>(column)] : 0;
}

// Makes room for one image and a margin: at normal density 16 pixel images give 6 + 16 = 22. The
// equal minimum and maximum also mark the column as fixed for ApplyOptions. Does nothing without
// an image list.
void TNextGrid::SetFixedColumnWidth(int column, const TImageList* imageList) {
    if (!IsValidColumn(column) || imageList == nullptr) return;
    const int width = ScaleForDpi(6) + imageList->Width();
    const auto c = static_cast<std::size_t>(column);
    minWidths_[c] = width;
    maxWidths_[c] = width;
    if (header_ != nullptr) header_->setSectionResizeMode(column, QHeaderView::Fixed);
    SetColumnWidth(column, width);
}

// Follows the header, both when the user drags a border and when the program resizes a section, so
// that widths_ holds the width in use.
void TNextGrid::ColumnResized(int column, int newSize) {
    if (!IsValidColumn(column)) return;
    // Hiding a column resizes it to 0; the grid keeps its real width.
    if (header_->isSectionHidden(column) || !visible_[static_cast<std::size_t>(column)]) return;
    widths_[static_cast<std::size_t>(column)] = newSize;
}

// --- rows ---------------------------------------------------------------

TNextGridItem* TNextGrid::AddItem() { return NewItem(nullptr); }

// Prepares a new row, or resets the one passed in: empty cells for the present columns, no image,
// no data, not selected. Without columns the user gets a message, and the row is still made, with
// no cells. The caller sets the display place.
std::unique_ptr<TNextGridItem> TNextGrid::MakeRow(std::unique_ptr<TNextGridItem> row) {
    if (ColumnCount() == 0) ShowInfoMessageSystemModal("NextGrid: No columns defined");
    if (row == nullptr) row = std::make_unique<TNextGridItem>(this);
    // A row used again keeps the room of its texts.
    row->cells_.Reset(static_cast<std::size_t>(ColumnCount()));
    row->imageIndex_ = -1;
    row->valid_ = true;
    row->data_ = nullptr;
    row->selected_ = false;
    return row;
}

TNextGridItem* TNextGrid::NewItem(TNextGridItem* /*parent*/) {
    auto row = MakeRow(nullptr);
    // The size before the row is added is the place it will have, at the end of the display order.
    row->displayIndex_ = static_cast<int>(order_.size());
    // Taken before the move. The pointer stays good when rows_ grows, because the vector moves the
    // owners and not the rows.
    TNextGridItem* item = row.get();
    rows_.push_back(std::move(row));
    order_.push_back(item);
    if (updateCount_ == 0) ShowPendingRows();
    return item;
}

// Announces the rows at the end that the view does not know yet, as one insertion: with 100 shown
// and 250 present, rows 100 to 249. Before the view exists they are just counted as shown.
void TNextGrid::ShowPendingRows() {
    const int count = static_cast<int>(order_.size());
    if (shownRows_ >= count) return;
    if (model_ == nullptr) {
        shownRows_ = count;
        return;
    }
    model_->BeginInsertRows(shownRows_, count - 1);
    shownRows_ = count;
    model_->EndInsertRows();
}

// Counts in the order of rows_, which a sort does not change; ItemAtDisplay counts in the order on
// the screen.
TNextGridItem* TNextGrid::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return rows_[static_cast<std::size_t>(index)].get();
}

TNextGridItem* TNextGrid::ItemAtDisplay(int displayIndex) const {
    if (displayIndex < 0 || displayIndex >= static_cast<int>(order_.size())) return nullptr;
    return order_[static_cast<std::size_t>(displayIndex)];
}

TNextGridItem* TNextGrid::GetFirst() const { return ItemAtDisplay(0); }

// Follows the display order and gives null after the last row, for a null or invalid row and for a
// row of another grid.
TNextGridItem* TNextGrid::GetNext(const TNextGridItem* row) const {
    if (row == nullptr || !row->IsValid() || row->Grid != this) return nullptr;
    return ItemAtDisplay(row->displayIndex_ + 1);
}

TNextGridItem* TNextGrid::GetFirstSelected() const {
    // Saves walking through the rows when none is selected.
    if (selectedCount_ == 0) return nullptr;
    for (TNextGridItem* row : order_)
        if (row->selected_) return row;
    return nullptr;
}

TNextGridItem* TNextGrid::GetNextSelected(const TNextGridItem* row) const {
    if (row == nullptr || !row->IsValid() || row->Grid != this || selectedCount_ == 0) return nullptr;
    for (std::size_t i = static_cast<std::size_t>(row->displayIndex_) + 1; i < order_.size(); ++i)
        if (order_[i]->selected_) return order_[i];
    return nullptr;
}

bool TNextGrid::IsSelected(const IResultGridRow* row) const {
    // The cast gives null for a null pointer as well as for a row of another kind, and both count
    // as not selected.
    const auto* item = dynamic_cast<const TNextGridItem*>(row);
    return item != nullptr && item->Grid == this && item->IsValid() && item->selected_;
}

void TNextGrid::SyncSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    const auto mark = [this](const QItemSelection& ranges, bool on) {
        for (const QItemSelectionRange& range : ranges) {
            for (int r = range.top(); r <= range.bottom(); ++r) {
                TNextGridItem* row = ItemAtDisplay(r);
                // Rows that already have the wanted mark are passed over, so overlapping ranges
                // count once and selectedCount_ stays the number of marked rows.
                if (row == nullptr || row->selected_ == on) continue;
                row->selected_ = on;
                selectedCount_ += on ? 1 : -1;
            }
        }
    };
    mark(deselected, false);
    mark(selected, true);
}

// Adds the row to the selection, makes it the current one and scrolls to it; the other selected
// rows stay selected. Use ClearSelection first, as SelectFirstItem does, to have it alone.
void TNextGrid::SelectItem(TNextGridItem* row) {
    if (row == nullptr || !row->IsValid() || row->Grid != this || tree_ == nullptr) return;
    // A row that has not been announced yet has no place in the view, so this is needed inside a
    // bracket.
    ShowPendingRows();
    CatchUpViewSelection();
    const QModelIndex index = model_->IndexOf(row, 0);
    // setCurrentIndex with a selection command would clear the other rows.
    tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    tree_->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree_->scrollTo(index);
}

void TNextGrid::SelectFirstItem() {
    ClearSelection();
    SelectItem(GetFirst());
}

void TNextGrid::ClearSelection() {
    if (tree_ == nullptr) return;
    // After a sort the selection model is empty while rows are still marked. Clearing it in that
    // state would report no change, and the marks would stay.
    CatchUpViewSelection();
    tree_->selectionModel()->clearSelection();
}

void TNextGrid::CatchUpViewSelection() const {
    if (!viewSelectionBehind_) return;
    viewSelectionBehind_ = false;
    if (tree_ == nullptr || selectedCount_ == 0) return;
    QItemSelectionModel* selection = tree_->selectionModel();
    // The marks are right already, so SyncSelection does not need to hear of this.
    const QSignalBlocker blocker(selection);
    selection->select(SelectedRanges(), QItemSelectionModel::Select);
}

void TNextGrid::Clear() {
    // At once, also inside a bracket: the view must never hold a freed row.
    if (model_ != nullptr) model_->BeginReset();
    // The rows are marked invalid in one pass before the first is freed, so that code running
    // during the freeing finds no row that still counts as valid.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        (*it)->valid_ = false;
        (*it)->displayIndex_ = -1;
    }
    while (!rows_.empty()) rows_.pop_back();
    spareRows_.clear();
    order_.clear();
    shownRows_ = 0;
    // Set by hand, because the selection model empties itself on a model reset without a signal.
    selectedCount_ = 0;
    viewSelectionBehind_ = false;
    if (model_ != nullptr) model_->EndReset();
}

// Empties the grid without the time it takes to free many rows one by one.
void TNextGrid::LeaveRowsToProcessEnd() {
    // The rows leave the grid unfreed; Clear empties the rest, and the view
    // lets go of them as it does of freed ones.
    auto rows = std::make_unique<std::vector<std::unique_ptr<TNextGridItem>>>(std::move(rows_));
    rows_.clear();
    Clear();
    // Handed over only after Clear, when neither the view nor order_ points to the rows any more.
    LeaveToProcessEnd(std::move(rows));
}

// Rebuilds the grid to the length of rows. An entry naming a valid row of this grid puts that row
// object at its place; other entries get a spare or a new row, and on return each entry holds the
// row at its place. With rows A, B and C, the request {C, null, A} leaves B over, which then fills
// place 1. Kept rows are reset as well, so the caller has to fill the cells again.
void TNextGrid::Refill(std::vector<IResultGridRow*>& rows) {
    // At once, as Clear: the view lets go of every row first.
    if (model_ != nullptr) model_->BeginReset();
    // -1 stands for "not placed yet", which the loop below tests to notice a row named twice.
    for (const auto& row : rows_) row->displayIndex_ = -1;
    // An entry takes its row by giving it its new place; a row named twice
    // is taken by its first entry.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* item = dynamic_cast<TNextGridItem*>(rows[i]);
        if (item != nullptr && item->Grid == this && item->valid_ && item->displayIndex_ < 0)
            item->displayIndex_ = static_cast<int>(i);
        else
            rows[i] = nullptr;
    }
    // A row that does not come back waits as a spare for the rows that a
    // later Refill makes, as the other half of the duplicates view does.
    std::vector<std::unique_ptr<TNextGridItem>> placed(rows.size());
    for (auto& row : rows_) {
        if (row->displayIndex_ >= 0) {
            placed[static_cast<std::size_t>(row->displayIndex_)] = std::move(row);
        } else {
            // Spares count as invalid until MakeRow takes them back into use, so a pointer someone
            // kept to one is turned away by the validity checks.
            row->valid_ = false;
            row->data_ = nullptr;
            spareRows_.push_back(std::move(row));
        }
    }
    order_.clear();
    order_.reserve(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i] == nullptr && !spareRows_.empty()) {
            placed[i] = std::move(spareRows_.back());
            spareRows_.pop_back();
        }
        placed[i] = MakeRow(std::move(placed[i]));
        placed[i]->displayIndex_ = static_cast<int>(i);
        order_.push_back(placed[i].get());
        rows[i] = placed[i].get();
    }
    // From here rows_ and order_ run in the same order. The old vector holds just emptied owners
    // by now.
    rows_.swap(placed);
    // The reset ends with no rows announced; ShowPendingRows then inserts them, at once or when
    // the bracket closes.
    shownRows_ = 0;
    selectedCount_ = 0;
    viewSelectionBehind_ = false;
    if (model_ != nullptr) model_->EndReset();
    if (updateCount_ == 0) ShowPendingRows();
}

// Brackets may be nested: the first one stops the painting, and the EndUpdate that brings the
// count back to 0 resumes it.
void TNextGrid::BeginUpdate() {
    ++updateCount_;
    if (updateCount_ == 1 && tree_ != nullptr) tree_->viewport()->setUpdatesEnabled(false);
}

void TNextGrid::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored, which keeps the count from going below 0.
    if (updateCount_ == 0) return;
    if (--updateCount_ > 0) return;
    // The rows are announced while painting is still off, so the view paints once with the rows in
    // place.
    ShowPendingRows();
    if (tree_ != nullptr) {
        tree_->viewport()->setUpdatesEnabled(true);
        tree_->viewport()->update();
    }
}

// Sorts again only if the changed column is the sort column; -1 stands for any column. A sort can
// move the row, so it is scrolled back into view. Inside a bracket nothing happens here: EndUpdate
// repaints the rows but does not sort them.
void TNextGrid::RefreshItem(TNextGridItem* row, int column) {
    if (updateCount_ > 0) return;
    if (allowSort_ && sortColumn_ >= 0 && (column == sortColumn_ || column == -1)) {
        SortRows();
        ScrollToRow(row);
    }
    RepaintRow(row);
}

void TNextGrid::ScrollToRow(const TNextGridItem* row) {
    if (row == nullptr || !row->IsValid() || tree_ == nullptr) return;
    if (row->displayIndex_ >= shownRows_) return;
    tree_->scrollTo(model_->IndexOf(row, 0));
}

// Widens the range of places to repaint: changes at 12, 3 and 40 leave 3 to 40, and the rows
// between are painted too. A null row asks for the whole grid.
void TNextGrid::RepaintRow(const TNextGridItem* row) {
    if (tree_ == nullptr || updateCount_ > 0) return;
    // Rows change faster than a screen shows them while a check runs: the
    // changed rows are noted by their display places and painted together
    // once per interval.
    if (row == nullptr) {
        changedFirst_ = 0;
        // RepaintChangedRows cuts this down to the last row shown at that time.
        changedLast_ = std::numeric_limits<int>::max();
    } else {
        if (!row->IsValid() || row->displayIndex_ >= shownRows_) return;
        changedFirst_ = std::min(changedFirst_, row->displayIndex_);
        changedLast_ = std::max(changedLast_, row->displayIndex_);
    }
    changedRepaint_.Request();
}

void TNextGrid::RepaintChangedRows() {
    const int first = changedFirst_;
    const int last = std::min(changedLast_, shownRows_ - 1);
    // The empty range is set before any return below, so the next change starts afresh: against
    // these values min and max both take the row's own place.
    changedFirst_ = std::numeric_limits<int>::max();
    changedLast_ = -1;
    // A bracket opened meanwhile repaints everything when it closes. The
    // places are taken now: the view may have scrolled since the change.
    if (tree_ == nullptr || updateCount_ > 0 || first > last) return;
    QWidget* viewport = tree_->viewport();
    const QRect top = tree_->visualRect(model_->index(first, 0));
    const QRect bottom = tree_->visualRect(model_->index(last, 0));
    // No rectangle means the row's place on the screen is unknown, so the whole viewport is
    // painted.
    if (!top.isValid() || !bottom.isValid()) {
        viewport->update();
        return;
    }
    // bottom() is the last pixel inside the rectangle, hence the + 1: rows at 40 and 60, each 20
    // high, give 79 - 40 + 1 = 40 pixels. The strip is cut to the visible part and is empty when
    // the rows are scrolled out of view.
    const QRect rows = QRect(0, top.top(), viewport->width(), bottom.bottom() - top.top() + 1) & viewport->rect();
    if (!rows.isEmpty()) viewport->update(rows);
}

// --- sorting ------------------------------------------------------------

void TNextGrid::TreeHeaderClick(int column) {
    if (!allowSort_ || !IsValidColumn(column)) return;
    // A new column starts ascending, a click on the same one turns the direction: three clicks on
    // one column give ascending, descending, ascending.
    sortAscending_ = !(column == sortColumn_ && sortAscending_);
    sortColumn_ = column;
    header_->setSortIndicatorShown(true);
    header_->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    SortRows();
    ScrollToRow(GetFirstSelected());
}

// Sorts the display order by the texts of the sort column. rows_ is left alone; order_ and
// displayIndex_ change between BeginSort and EndSort.
void TNextGrid::SortRows() {
    if (!allowSort_ || !IsValidColumn(sortColumn_)) return;
    // The model has to know the same rows that are about to be moved.
    ShowPendingRows();
    const std::size_t count = order_.size();
    if (count < 2) return;
    // In creation order, the order in which the rows and their texts were
    // made and lie in memory, which reads fastest.
    std::vector<TPlacedText> texts;
    texts.reserve(count);
    // LocaleTextOrder needs the positions 0 to count - 1, each once, which the display places are
    // in whatever order they are listed. The texts are views into the cells, so no cell may change
    // before the order is made.
    for (const auto& row : rows_) texts.push_back({row->CellText(sortColumn_), row->displayIndex_});
    const std::vector<int> positions = LocaleTextOrder(texts, sortAscending_);
    const auto index = [](int i) { return static_cast<std::size_t>(i); };
    // The selection model would move every selected row as a persistent
    // index; the rows' own marks carry the selection over instead. The
    // selection model gets it back when more than the painting needs it
    // (CatchUpViewSelection): rows selected here and there are a range
    // each there, which is slow to make and slows every painted cell.
    QItemSelectionModel* selection = tree_ != nullptr ? tree_->selectionModel() : nullptr;
    // Blocks until the end of the method. Without it, clearing the selection below would reach
    // SyncSelection and wipe the marks that are to survive. A null pointer is allowed here.
    const QSignalBlocker blocker(selection);
    if (selection != nullptr && selectedCount_ > 0 && !viewSelectionBehind_)
        selection->select(QItemSelection(), QItemSelectionModel::Clear);
    if (model_ != nullptr) model_->BeginSort();
    std::vector<TNextGridItem*> sorted(count);
    for (std::size_t i = 0; i < count; ++i) {
        // positions[i] is the old place of the row that goes to place i: for "b", "c", "a" it is
        // 2, 0, 1, so the row from place 2 comes first.
        sorted[i] = order_[index(positions[i])];
        sorted[i]->displayIndex_ = static_cast<int>(i);
    }
    order_.swap(sorted);
    if (model_ != nullptr) model_->EndSort();
    // Left for CatchUpViewSelection, which the methods that use the selection model call first.
    viewSelectionBehind_ = selection != nullptr && selectedCount_ > 0;
    if (tree_ != nullptr) tree_->viewport()->update();
}

// Joins neighbouring marked rows into one range over the columns: rows 2, 3, 4 and 7 give 2 to 4
// and 7 to 7. Rows not yet announced are left out, as the model has no index for them.
QItemSelection TNextGrid::SelectedRanges() const {
    QItemSelection ranges;
    const int last = ColumnCount() - 1;
    for (int r = 0; r < shownRows_;) {
        if (!order_[static_cast<std::size_t>(r)]->selected_) {
            ++r;
            continue;
        }
        const int first = r;
        while (r < shownRows_ && order_[static_cast<std::size_t>(r)]->selected_) ++r;
        ranges.append(QItemSelectionRange(model_->index(first, 0), model_->index(r - 1, last)));
    }
    return ranges;
}

// --- key and mouse ------------------------------------------------------

void TNextGrid::TreeKeyDown(QKeyEvent* event, bool& handled) {
    handled = false;
    if (!OnKeyDown) return;
    std::uint16_t key = VirtualKeyOf(event->key());
    if (key == 0) return;
    OnKeyDown(tree_, key, event->modifiers());
    handled = key == 0;
}

void TNextGrid::TreeDblClick() {
    // A double-click counts only while a row is selected.
    if (OnDblClick && GetFirstSelected() != nullptr) OnDblClick(tree_);
}

// --- column widths ------------------------------------------------------

bool TNextGrid::HasColumnNames() const {
    if (static_cast<int>(iniNames_.size()) != ColumnCount()) return false;
    return std::any_of(iniNames_.begin(), iniNames_.end(), [](const std::string& n) { return !n.empty(); });
}

void TNextGrid::SaveColumnWidthToIni(const std::string& iniFileName, std::string_view section) {
    if (!HasColumnNames()) return;
    TMyIniFile ini(iniFileName);
    // The section is emptied first, so that columns that are gone or renamed leave no entries
    // behind.
    ini.EraseSection(section);
    for (int c = 0; c < ColumnCount(); ++c) {
        const std::string& name = iniNames_[static_cast<std::size_t>(c)];
        if (Trimmed(name).empty()) continue;
        // Stored without the screen scaling, so the file fits other densities: 200 pixels at twice
        // the normal density are written as 100, for the column name "Size" under "Size_width".
        ini.WriteInteger(section, name + "_width", UnscaleForDpi(ColumnWidth(c)));
    }
}

void TNextGrid::LoadColumnWidthFromIni(const std::string& iniFileName, std::string_view section) {
    if (!HasColumnNames()) return;
    TMyIniFile ini(iniFileName);
    for (int c = 0; c < ColumnCount(); ++c) {
        const std::string& name = iniNames_[static_cast<std::size_t>(c)];
        if (Trimmed(name).empty()) continue;
        // A missing entry falls back to the present width, brought to the same unscaled measure as
        // the stored ones.
        const int stored = ini.ReadInteger(section, name + "_width", UnscaleForDpi(ColumnWidth(c)));
        // The lower limit comes last, so a stored 0 still leaves a column wide enough to see and
        // drag.
        SetColumnWidth(c, std::max(ClampWidth(ScaleForDpi(stored)), ScaleForDpi(10)));
    }
}

// --- colours, fonts and text --------------------------------------------

void TNextGrid::SetHighlightAlpha(bool /*alpha*/) {
    // Plain, opaque selection colours.
    colors_.FocusedSelectionColor = clHighlight;
    colors_.FocusedSelectionBorderColor = clHighlight;
    colors_.SelectionTextColor = clHighlightText;
}

void TNextGrid::ApplyDefaultColors() {
    // A selection in the background colour would be invisible once the grid loses the focus. The
    // replacements are tried in turn until one differs from the background; a colour that differs
    // already is kept.
    for (TColor replacement : {clBtnShadow, clHighlight}) {
        if (colors_.UnfocusedSelectionColor != colors_.Color) break;
        colors_.UnfocusedSelectionColor = replacement;
        colors_.UnfocusedSelectionBorderColor = replacement;
    }
    if (tree_ == nullptr) return;
    QPalette palette = tree_->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, ColorToQColor(colors_.UnfocusedSelectionColor));
    tree_->setPalette(palette);
}

void TNextGrid::EnsureRowHeight(int height) { EnsureRowPixels(ScaleForDpi(height)); }

// Takes real pixels, while EnsureRowHeight scales first. Rows only grow: after requests for 17, 19
// and 21 the height is at least 21, whatever the order.
void TNextGrid::EnsureRowPixels(int pixels) {
    if (pixels <= rowHeight_) return;
    rowHeight_ = pixels;
    if (tree_ != nullptr) tree_->doItemsLayout();
}

// Sets the default font on tree and header and makes the rows high enough for text and images. The
// grid's images count only if they are set by the time this runs.
void TNextGrid::ApplyHeaderFont() {
    if (tree_ == nullptr) return;
    ApplyDefaultColors();
    QFont font = tree_->font();
    font.setFamily(QString::fromStdString(GetDefaultFontName()));
    font.setPointSize(GetDefaultFontSize());
    tree_->setFont(font);
    EnsureRowHeight(17);
    TCanvas measure = TCanvas::Measuring(tree_->viewport());
    measure.Font.Name = GetDefaultFontName();
    measure.Font.Size = GetDefaultFontSize();
    // Measured at the screen's density already: not scaled again.
    const int textHeight = measure.TextHeight("Xp") + 2;
    EnsureRowPixels(textHeight);
    if (images_ != nullptr) EnsureRowPixels(ScaleForDpi(images_->Height()) + 5);
    header_->setFont(font);
    // Equal minimum and maximum fix the header's height: a text height of 17 gives 20, one of 24
    // gives 24.
    const int headerHeight = std::max(textHeight, 20);
    header_->setMinimumHeight(headerHeight);
    header_->setMaximumHeight(headerHeight);
}

// Later rules win over earlier ones: the font colour, then the hot row's colour, then the
// selection's text colour, which applies only while the grid has the focus. The cell handler comes
// last and cannot recolour a focused selection, but its bold applies there too.
TNextGridTextStyle TNextGrid::TreePaintText(TNextGridItem* row, int column, bool selected, bool hot) const {
    TNextGridTextStyle style;
    style.Color = colors_.FontColor;
    if (hot && hottrack_) {
        style.Underline = true;
        style.Color = colors_.HotColor;
    }
    const bool selFocused = selected && Focused();
    if (selFocused) style.Color = colors_.SelectionTextColor;
    // Without a cell there is nothing to ask the handler about, so the row's style is final.
    if (column < 0 || row == nullptr) return style;
    // Stands for "no colour chosen": if the handler leaves or sets it, the colour worked out above
    // stays.
    TColor color = clWindowText;
    bool bold = false;
    if (OnFormatCell) OnFormatCell(const_cast<TNextGrid*>(this), row, selFocused, column, color, bold);
    if (color != clWindowText && !selFocused) style.Color = color;
    if (bold) style.Bold = true;
    return style;
}
