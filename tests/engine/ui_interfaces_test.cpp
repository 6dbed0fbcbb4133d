/*
 * Checks that TEngineUi works both with nothing attached and as a dispatcher. Unbound, its calls
 * do nothing or give back an empty answer, and an info message goes to the answer hook instead.
 * Bound, the window notifications go to the object behind MainWindow, while dialogs, messages and
 * the cursor go to the hook functions. The last test covers TGridUpdate, which holds a grid's
 * update count raised for as long as its scope lasts.
 */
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
    ui.ExecuteCheckAll();
    EXPECT_EQ(ui.MyTaskDlgButtons("", "3 warnings found", {"OK", "Exit"}), 0);
    EXPECT_EQ(ui.OpenFileDialog("/tmp", "Text (*.txt)|*.txt"), "");
    EXPECT_EQ(ui.FieldIndex("CSV file"), 0);
    EXPECT_FALSE(ui.WebsiteDialog().Accepted);

    TMessageRequest seen;
    // The hook writes to a local variable and outlives this statement, so the previous one must be
    // put back before the test returns.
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
    // Starts at a value that no call here passes, so a hook that never ran cannot look like mode
    // 2.
    int cursor = -1;
    std::vector<std::string> buttons;
    ui.ShowInfoMessageHook = [&info](std::string_view text) { info = std::string(text); };
    ui.SetBusyCursorHook = [&cursor](int mode) { cursor = mode; };
    ui.TaskDlgButtonsHook = [&buttons](std::string_view, std::string_view, const std::vector<std::string>& b) {
        buttons = b;
        return 2;
    };

    std::string dialogArgs;
    ui.OpenFileDialogHook = [&dialogArgs](std::string_view folder, std::string_view filter) {
        // Joining both arguments lets one comparison check their content and their order.
        dialogArgs = std::string(folder) + "|" + std::string(filter);
        return std::string("/tmp/a.csv");
    };
    // The unbound answer is 0 and another name gives 1, so 3 proves that the hook ran and received
    // the source name unchanged.
    ui.FieldIndexHook = [](std::string_view source) { return source == "CSV file" ? 3 : 1; };
    ui.WebsiteDialogHook = [] {
        TWebsiteDialogAnswer answer;
        answer.Accepted = true;
        answer.Url = "https://a.test/";
        return answer;
    };
    EXPECT_EQ(ui.OpenFileDialog("/home", "CSV (*.csv)|*.csv"), "/tmp/a.csv");
    EXPECT_EQ(dialogArgs, "/home|CSV (*.csv)|*.csv");
    EXPECT_EQ(ui.FieldIndex("CSV file"), 3);
    EXPECT_EQ(ui.WebsiteDialog().Url, "https://a.test/");
    ui.ExecuteCheckAll();
    EXPECT_EQ(window.checkAllCalls, 1);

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
        // Unwinding destroys update before the handler runs, which brings the count from 1 back to
        // 0.
        throw std::runtime_error("reader failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(grid.UpdateCount(), 0);
    // A null grid must be accepted twice: here, and by the destructor at the end of the test.
    TGridUpdate none(nullptr);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
