// The main window opens the log window for the selected row, by Ctrl+L and
// by "Show Log...", modally, and frees it after it was closed.

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/log_dialog.h"
#include "app/main_window.h"
#include "engine/sources/source_names.h"
#include "main_window_fixture.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "views/next_grid.h"

namespace {

using bvtest::MainWindowTest;

// What the log window showed while it was open.
struct TSeen {
    // Stays false when the log window did not become the active modal window in time, so a test
    // that checks it fails instead of hanging.
    bool opened = false;
    bool modal = false;
    bool isLogDialog = false;
    std::string url;
};

class ShowLogCommandTest : public MainWindowTest {
protected:
    // Runs the command; the log window, once it is the active modal window,
    // is looked at and closed.
    TSeen Run(const std::function<void()>& command) {
        TSeen seen;
        QTimer poll;
        QDeadlineTimer deadline(10000);
        // The command does not return while the modal window is up, so the looking and closing
        // happen here, in ticks that the window's own event loop delivers.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TdlgLog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                // After ten seconds another modal dialog that blocks the command is rejected, so
                // that command() can return; seen then keeps its defaults.
                if (deadline.hasExpired()) {
                    poll.stop();
                    if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
                }
                return;
            }
            // Stopped before the picture is taken and the window closed, so no later tick handles
            // the same window a second time.
            poll.stop();
            seen.opened = true;
            seen.modal = dialog->isModal();
            // Compares the global pointer with the window found on screen; the tests later expect
            // that pointer to be null again.
            seen.isLogDialog = LogDialog == dialog;
            seen.url = dialog->dfUrl->text().toStdString();
            bvtest::SaveScreenshot(dialog, "log_window_over_main_window");
            dialog->close();
        });
        poll.start(5);
        command();
        return seen;
    }

    void LoadRows(const std::vector<std::string>& urls) {
        std::string page = "<html><body>\n";
        for (const std::string& url : urls) page += "<a href=\"" + url + "\">" + url + "</a>\n";
        const std::string file = env.Home() + "/links.htm";
        bvtest::WriteFileBytes(file, page + "</body></html>\n");
        // Captures the file name by value, because the hook stays installed after LoadRows has
        // returned and its locals are gone.
        Engine().Ui.OpenFileDialogHook = [file](std::string_view, std::string_view) { return file; };
        window->SelectSource(std::string(kSourceHtmlFile));
        // Select addresses rows by index, so a wrong count ends the loading here.
        ASSERT_EQ(window->ngBookmarks->GetCount(), static_cast<int>(urls.size()));
    }
    void Select(int row) {
        window->ngBookmarks->ClearSelection();
        window->ngBookmarks->SelectItem(window->ngBookmarks->GetItem(row));
    }
};

TEST_F(ShowLogCommandTest, CtrlLAndTheMenuOpenTheLogWindowForTheSelectedRow) {
    TfrmMain& w = Open();
    LoadRows({"http://127.0.0.1:9/first.htm", "ftp://127.0.0.1/file"});

    Select(0);
    w.ngBookmarks->SetFocus();
    const TSeen byKey = Run([&] { QTest::keyClick(w.ngBookmarks->Tree(), Qt::Key_L, Qt::ControlModifier); });
    EXPECT_TRUE(byKey.opened);
    EXPECT_TRUE(byKey.modal);
    EXPECT_TRUE(byKey.isLogDialog);
    EXPECT_EQ(byKey.url, "http://127.0.0.1:9/first.htm");
    // Freed once closed.
    EXPECT_EQ(LogDialog, nullptr);

    Select(1);
    const TSeen byMenu = Run([&] { w.mnuRightShowLog->trigger(); });
    EXPECT_TRUE(byMenu.opened);
    EXPECT_EQ(byMenu.url, "https://");
    EXPECT_EQ(LogDialog, nullptr);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunMainWindowTests(argc, argv); }
