#pragma once
// A stand-in for the main window in engine tests: it records what the
// engine asks of it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui_interfaces.h"

namespace bvtest {

class InMemoryMainWindow : public IMainWindow {
public:
    void SetStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
    void UpdateMenus() override { ++updateMenusCalls; }
    void UpdateSourceCaption() override { ++updateSourceCaptionCalls; }
    void ClickSortButton() override { ++sortClicks; }
    void RequestClose() override { ++closeRequests; }
    TWindowState WindowState() const override { return state; }
    TWindowBounds WindowBounds() const override { return bounds; }
    bool AlwaysOnTop() const override { return alwaysOnTop; }
    // Counted; a test that wants the check to start sets onCheckAll.
    void ExecuteCheckAll() override {
        ++checkAllCalls;
        if (onCheckAll) onCheckAll();
    }

    std::vector<std::string> statusTexts;
    int updateMenusCalls = 0;
    int updateSourceCaptionCalls = 0;
    int sortClicks = 0;
    int closeRequests = 0;
    int checkAllCalls = 0;
    std::function<void()> onCheckAll;
    TWindowState state = TWindowState::Normal;
    TWindowBounds bounds;
    bool alwaysOnTop = false;
};

}  // namespace bvtest
