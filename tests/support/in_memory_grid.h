/*
 * Implements the engine's grid and window interfaces on plain containers, counters and public
 * fields. Calls through the interfaces change that state, and a test reads it back through the
 * extra accessors. In the other direction, a test sets the selection or the window's state for the
 * engine to read.
 */
#pragma once
// In-memory stand-ins for the result grid and the main window, for engine
// tests: they keep what the engine writes and record what it asks for.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui_interfaces.h"

namespace bvtest {

class InMemoryGridRow : public IResultGridRow {
public:
    explicit InMemoryGridRow(int columnCount);

    void SetCellText(int column, std::string_view text) override;
    std::string GetCellText(int column) const override;
    void SetCellImageIndex(int column, int index) override;
    // The digits of the cell text; -1 when there are none.
    int GetCellImageIndex(int column) const override;
    void* Data() const override { return data_; }
    void SetData(void* data) override { data_ = data; }

    bool IsImageCell(int column) const;

private:
    // With 8 columns, 0 to 7 pass, -1 and 8 don't. The cell methods ask this first, so a bad
    // column is ignored on writing and reads as "", -1 or false.
    bool Valid(int column) const { return column >= 0 && column < static_cast<int>(texts_.size()); }

    std::vector<std::string> texts_;
    // Must stay as long as texts_, since Valid checks only that length before either is indexed.
    std::vector<bool> images_;
    void* data_ = nullptr;
};

class InMemoryGrid : public IResultGrid {
public:
    explicit InMemoryGrid(int columnCount = 8);

    IResultGridRow* AddItem() override;
    void Clear() override;
    IResultGridRow* GetItem(int index) const override;
    int GetCount() const override { return static_cast<int>(rows_.size()); }
    bool IsSelected(const IResultGridRow* row) const override;
    // Updates may nest: two begins and one end leave a depth of 1 and a call count of 2, so a test
    // can see both a missing end and how often updates began.
    void BeginUpdate() override { ++updateDepth_; ++beginUpdateCalls_; }
    void EndUpdate() override { --updateDepth_; }
    void SetAllowSort(bool allow) override { allowSort_ = allow; }
    void ClearSortColumn() override { ++clearSortColumnCalls_; }
    void SetColumnVisible(int column, bool visible) override;
    void SaveColumnWidthToIni(const std::string& iniFileName, std::string_view section) override;

    // Test controls and records.
    void Select(int index, bool selected = true);
    InMemoryGridRow* Row(int index) const;
    int ColumnCount() const { return columnCount_; }
    int UpdateDepth() const { return updateDepth_; }
    int BeginUpdateCalls() const { return beginUpdateCalls_; }
    bool AllowSort() const { return allowSort_; }
    int ClearSortColumnCalls() const { return clearSortColumnCalls_; }
    bool ColumnVisible(int column) const;
    // Called by SaveColumnWidthToIni with its arguments.
    std::function<void(const std::string&, std::string_view)> OnSaveColumnWidths;

private:
    int columnCount_;
    std::vector<std::unique_ptr<InMemoryGridRow>> rows_;
    // Points into rows_ without owning, so an entry must not outlive its row.
    std::set<const IResultGridRow*> selected_;
    std::vector<bool> visible_;
    int updateDepth_ = 0;
    int beginUpdateCalls_ = 0;
    bool allowSort_ = false;
    int clearSortColumnCalls_ = 0;
};

class InMemoryMainWindow : public IMainWindow {
public:
    // Stores its own copy, as the view's characters need not outlive the call; messages stay in
    // call order.
    void SetStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
    void UpdateMenus() override { ++updateMenusCalls; }
    void UpdateSourceCaption() override { ++updateSourceCaptionCalls; }
    void ClickSortButton() override { ++sortClicks; }
    void RequestClose() override { ++closeRequests; }
    // Gives whatever the test last put in the public field, Normal until then.
    TWindowState WindowState() const override { return state; }
    TWindowBounds WindowBounds() const override { return bounds; }
    bool AlwaysOnTop() const override { return alwaysOnTop; }

    std::vector<std::string> statusTexts;
    int updateMenusCalls = 0;
    int updateSourceCaptionCalls = 0;
    int sortClicks = 0;
    int closeRequests = 0;
    TWindowState state = TWindowState::Normal;
    TWindowBounds bounds;
    bool alwaysOnTop = false;
};

}  // namespace bvtest
