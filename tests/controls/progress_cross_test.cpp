// The real progress window around every modal box and dialog: while one is
// up the window no longer keeps on top, and afterwards it keeps its old
// setting again; only the check-box question leaves it as it is.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/main_form.h"
#include "controls/message_box_hook.h"
#include "controls/open_file_dialog.h"
#include "controls/progress_form.h"
#include "controls/progress_window.h"
#include "controls/task_dialog.h"
#include "foundation/busy_cursor.h"
#include "foundation/message_boxes.h"
#include "support/screenshots.h"

namespace {

TQVProgress* TheWindow() {
    TQVProgress* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TQVProgress*>(w)) found = p;
    return found;
}

// An active main form and the real progress window shown over it.
class ProgressCross : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationTitle("QV-Brokvine");
        InstallMessageBoxHook();
        SetAnswerHook(ShowMessageBox);
        mainForm_ = std::make_unique<QWidget>();
        mainForm_->setWindowTitle("main");
        mainForm_->setGeometry(100, 80, 600, 400);
        SetMainForm(mainForm_.get());
        mainForm_->show();
        mainForm_->activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != mainForm_.get(); ++i) QApplication::processEvents();
        ShowProgressWindow(nullptr, "Checking", "One URL");
        ASSERT_NE(TheWindow(), nullptr);
    }
    void TearDown() override {
        SetAnswerHook({});
        HideProgressWindow();
        SetMainForm(nullptr);
        mainForm_.reset();
        SetApplicationTitle("");
        SetBusyCursor(kCursorNormal);
    }

    // Runs ask; as soon as its modal dialog is up, reads the window's
    // keep-on-top from a timer and closes the dialog. Returns what it read,
    // nothing when no dialog came up.
    std::optional<bool> KeepOnTopWhileUp(const std::function<void()>& ask, const std::string& picture) {
        std::optional<bool> seen;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || seen.has_value()) return;
            // Read through the service the dialogs use, and put back.
            seen = SetProgressStayOnTop(false);
            SetProgressStayOnTop(*seen);
            bvtest::SaveScreenshot(dialog, picture);
            dialog->done(0);
        });
        timer.start(5);
        ask();
        return seen;
    }

    std::unique_ptr<QWidget> mainForm_;
};

struct TModal {
    const char* name;
    std::function<void()> ask;
    bool switchesOff;
};

TEST_F(ProgressCross, EveryModalButTheCheckBoxQuestionSwitchesKeepOnTopOff) {
    const std::vector<std::string> yesNo = {"Yes", "No"};
    const std::vector<TModal> modals = {
        {"message", [] { MyShowMessage("Title", "Text"); }, true},
        {"buttons", [&] { MyTaskDlgButtons("Title", "Text", yesNo); }, true},
        {"ask", [&] { MyTaskDlgAsk("Title", "Text", yesNo); }, true},
        {"choice", [] { MyTaskDlgChoice("Title", "Text", {"One", "Two"}, 0); }, true},
        {"input",
         [] {
             std::string value = "x";
             MyInputQuery("Title", "Text", value);
         },
         true},
        {"file", [&] { OpenFileDialog(mainForm_.get(), "", "All|*.*", true); }, true},
        {"box", [] { AskYesNoCancel("Go on?"); }, true},
        {"checkbox",
         [&] {
             bool checked = false;
             MyTaskDlgCheckBox("Title", "Text", "Again", yesNo, checked);
         },
         false},
    };
    for (const TModal& m : modals)
        for (const bool before : {true, false}) {
            SCOPED_TRACE(std::string(m.name) + (before ? " from on" : " from off"));
            TheWindow()->SetKeepOnTop(before);
            const std::optional<bool> during =
                KeepOnTopWhileUp(m.ask, std::string(m.name) + (before ? "-on" : "-off"));
            ASSERT_TRUE(during.has_value()) << "no dialog came up";
            EXPECT_EQ(*during, m.switchesOff ? false : before);
            ASSERT_NE(TheWindow(), nullptr);
            EXPECT_EQ(TheWindow()->KeepOnTop(), before);
            // The window's own record, as the next dialog finds it.
            EXPECT_EQ(SetProgressStayOnTop(before), before);
        }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
