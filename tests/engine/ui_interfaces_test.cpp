#include "engine/ui_interfaces.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/answer_hook.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

namespace {

TEST(EngineUi, WithoutBindingsNothingHappensAndMessagesReachTheAnswerHook) {
    TEngineUi ui;
    ui.SetStatusText("x");
    ui.UpdateMenus();
    ui.UpdateSourceCaption();
    ui.ClickSortButton();
    ui.RequestClose();
    ui.SetBusyCursor(1);
    EXPECT_EQ(ui.MyTaskDlgButtons("", "3 warnings found", {"OK", "Exit"}), 0);

    TMessageRequest seen;
    TAnswerHook previous = SetAnswerHook([&seen](const TMessageRequest& r) {
        seen = r;
        return IDOK;
    });
    ui.ShowInfoMessage("Error open file");
    SetAnswerHook(previous);
    EXPECT_EQ(seen.caption, "QV-Brokvine");
    EXPECT_EQ(seen.text, "Error open file");
    EXPECT_EQ(seen.kind, TMessageKind::Info);
}

TEST(EngineUi, BoundWindowAndHooksAreCalled) {
    TEngineUi ui;
    bvtest::InMemoryMainWindow window;
    ui.MainWindow = &window;
    std::string info;
    int cursor = -1;
    std::vector<std::string> buttons;
    ui.ShowInfoMessageHook = [&info](std::string_view text) { info = std::string(text); };
    ui.SetBusyCursorHook = [&cursor](int mode) { cursor = mode; };
    ui.TaskDlgButtonsHook = [&buttons](std::string_view, std::string_view, const std::vector<std::string>& b) {
        buttons = b;
        return 2;
    };

    ui.SetStatusText("Check: 1/2");
    ui.UpdateMenus();
    ui.UpdateSourceCaption();
    ui.ClickSortButton();
    ui.RequestClose();
    ui.ShowInfoMessage("hello");
    ui.SetBusyCursor(2);
    EXPECT_EQ(ui.MyTaskDlgButtons("", "text", {"OK", "Exit"}), 2);

    EXPECT_EQ(window.statusTexts, (std::vector<std::string>{"Check: 1/2"}));
    EXPECT_EQ(window.updateMenusCalls, 1);
    EXPECT_EQ(window.updateSourceCaptionCalls, 1);
    EXPECT_EQ(window.sortClicks, 1);
    EXPECT_EQ(window.closeRequests, 1);
    EXPECT_EQ(info, "hello");
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Exit"}));
}

TEST(EngineUi, GridUpdateBracketClosesOnEveryPath) {
    bvtest::MainWindowGrid grid;
    try {
        TGridUpdate update(&grid);
        EXPECT_EQ(grid.UpdateCount(), 1);
        throw std::runtime_error("reader failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(grid.UpdateCount(), 0);
    TGridUpdate none(nullptr);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
