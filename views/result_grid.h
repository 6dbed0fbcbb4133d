#pragma once
// The result grid as the engine sees it: two plain interfaces, without Qt,
// that the grid widget implements.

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
    // Clear followed by one AddItem per entry of rows, for the rows in a new
    // order or a part of them: every entry becomes the row added in its
    // place. A grid may hand back a row it has (an entry that is one of its
    // rows, each at most once) instead of a new one; either way the row is
    // as AddItem makes it. Rows that come back keep their pointers; every
    // other pointer is invalid afterwards.
    virtual void Refill(std::vector<IResultGridRow*>& rows) {
        Clear();
        for (IResultGridRow*& row : rows) row = AddItem();
    }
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
