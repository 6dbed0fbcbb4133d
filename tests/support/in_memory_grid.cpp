/*
 * Keeps grid rows and their cells in memory. A row holds a text and an image mark per column, and
 * an image index is stored as the cell's decimal text, so both kinds of write share one place. The
 * grid owns its rows and tracks the selection by row address.
 */
#include "in_memory_grid.h"

namespace bvtest {

InMemoryGridRow::InMemoryGridRow(int columnCount)
    : texts_(static_cast<std::size_t>(columnCount)), images_(static_cast<std::size_t>(columnCount), false) {}

void InMemoryGridRow::SetCellText(int column, std::string_view text) {
    if (!Valid(column)) return;
    texts_[static_cast<std::size_t>(column)] = std::string(text);
    images_[static_cast<std::size_t>(column)] = false;
}

std::string InMemoryGridRow::GetCellText(int column) const {
    return Valid(column) ? texts_[static_cast<std::size_t>(column)] : std::string();
}

// Index 3 is kept as the text "3" with the mark set, so GetCellText returns it too; a later
// SetCellText clears the mark.
void InMemoryGridRow::SetCellImageIndex(int column, int index) {
    if (!Valid(column)) return;
    texts_[static_cast<std::size_t>(column)] = std::to_string(index);
    images_[static_cast<std::size_t>(column)] = true;
}

// Gathers the digits wherever they stand: "a1b2" gives 12. The image mark isn't consulted, so
// plain text with digits gives a number as well; IsImageCell tells the two apart.
int InMemoryGridRow::GetCellImageIndex(int column) const {
    if (!Valid(column)) return -1;
    std::string digits;
    for (char c : texts_[static_cast<std::size_t>(column)])
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? -1 : std::stoi(digits);
}

bool InMemoryGridRow::IsImageCell(int column) const {
    return Valid(column) && images_[static_cast<std::size_t>(column)];
}

InMemoryGrid::InMemoryGrid(int columnCount)
    : columnCount_(columnCount), visible_(static_cast<std::size_t>(columnCount), true) {}

// Rows are allocated one by one, so the returned pointer stays valid while more are added, until
// Clear.
IResultGridRow* InMemoryGrid::AddItem() {
    rows_.push_back(std::make_unique<InMemoryGridRow>(columnCount_));
    return rows_.back().get();
}

void InMemoryGrid::Clear() {
    // The set holds bare row addresses: if they stayed, a row added later could land on a freed
    // address and seem selected.
    selected_.clear();
    while (!rows_.empty()) rows_.pop_back();
}

IResultGridRow* InMemoryGrid::GetItem(int index) const { return Row(index); }

InMemoryGridRow* InMemoryGrid::Row(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return rows_[static_cast<std::size_t>(index)].get();
}

bool InMemoryGrid::IsSelected(const IResultGridRow* row) const {
    return row != nullptr && selected_.count(row) > 0;
}

void InMemoryGrid::SetColumnVisible(int column, bool visible) {
    if (column >= 0 && column < columnCount_) visible_[static_cast<std::size_t>(column)] = visible;
}

bool InMemoryGrid::ColumnVisible(int column) const {
    return column >= 0 && column < columnCount_ && visible_[static_cast<std::size_t>(column)];
}

void InMemoryGrid::SaveColumnWidthToIni(const std::string& iniFileName, std::string_view section) {
    if (OnSaveColumnWidths) OnSaveColumnWidths(iniFileName, section);
}

void InMemoryGrid::Select(int index, bool selected) {
    const IResultGridRow* row = Row(index);
    if (row == nullptr) return;
    if (selected) selected_.insert(row);
    else selected_.erase(row);
}

}  // namespace bvtest
