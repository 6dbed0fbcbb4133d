// The program's command-line run end to end in the real window: an HTML
// file named on the command line is loaded at the first idle moment,
// checked against the test server (with the browser recheck answering), and
// the exit box offers to close, which saves.

#include "controls/button.h"
#include "controls/qv_htm_label.h"
#include "controls/task_dialog.h"
#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "foundation/file_io.h"
#include "main_window_fixture.h"

namespace {

using bvtest::WriteFileBytes;

class MainWindowEndToEnd : public bvtest::MainWindowTest {
protected:
    bvtest::QuickClients clients;
    bvtest::FakeRecheckRunner recheck;
    bvtest::THttpTestServer server;
};

// What the dialog on the screen showed when the test answered it.
struct TShownBox {
    std::string text;
    std::vector<std::string> buttons;
};

// Answers the first task dialog that shows with the button of the caption.
void AnswerTaskDialog(QObject* context, const std::string& caption, TShownBox& shown,
                      const std::function<void()>& beforeAnswer) {
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, caption, &shown, beforeAnswer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TMyTaskDialog*>(top);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            poll->stop();
            poll->deleteLater();
            shown.text = dialog->QVHtmLabel1->Caption().toStdString();
            shown.buttons = dialog->ButtonCaptions;
            // The text label takes its height at its first paint.
            dialog->grab();
            bvtest::SaveScreenshot(dialog, "exit_box");
            beforeAnswer();
            for (TButton* button : dialog->ButtonList)
                if (button->text().toStdString() == caption) button->click();
            return;
        }
    });
    poll->start(10);
}

TEST_F(MainWindowEndToEnd, FileCheckAndExitFromTheCommandLine) {
    const std::string ok = server.Url("/ok");
    const std::string gone = server.Url("/gone");
    const std::string excluded = server.Url("/excluded");
    const std::string mail = "mailto:someone@example.invalid";
    server.Answer("/ok", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, bvtest::NormalPage()));
    server.Answer("/gone", bvtest::THttpScript::Response(404, {"Content-Type: text/html"}, "gone"));
    recheck.Answer(gone, {404, gone, "gone"});
    WriteFileBytes(DataDir() + "/exclusions.dat", excluded + "\r\n");

    const std::string page = env.Dir().File("links.htm");
    WriteFileBytes(page, "<html><body><a href=\"" + ok + "\">Fine</a> <a href=\"" + gone + "\">Gone</a> <a href=\"" +
                             excluded + "\">Left out</a> <a href=\"" + mail + "\">Mail</a></body></html>");
    bvtest::InjectCommandLine({"File=\"" + page + "\"", "/check", "/exit"});

    TfrmMain& w = Create();
    TShownBox box;
    AnswerTaskDialog(&w, "Exit", box, [&] { bvtest::SaveScreenshot(&w, "main_window"); });
    Open();
    ASSERT_TRUE(bvtest::WaitInLoop([&] { return !w.isVisible(); }, 60000));

    // The HTML reader took the command line's file, without its dialog.
    EXPECT_EQ(Engine().CurrentSource, "HTML file");
    EXPECT_EQ(Engine().CmdLineFile, "");
    EXPECT_EQ(box.text, PrepareDialogText("2 warnings found\r\n<b>1 errors found</b>"));
    EXPECT_EQ(box.buttons, std::vector<std::string>({"OK", "Exit"}));

    struct TRow {
        std::string url;
        std::string code;
        std::string text;
        TColor color;
        bool bold;
    };
    const std::vector<TRow> rows = {{ok, "", "OK", clWindowText, false},
                                    {gone, "404", "file not found", clRed, true},
                                    {excluded, "", "excluded", clWindowText, false},
                                    {mail, "", "not checked", clBlue, false}};
    ASSERT_EQ(w.ngBookmarks->GetCount(), 4);
    // The check's end sorted the errors to the top.
    EXPECT_EQ(w.ngBookmarks->GetFirst()->GetCellText(w.colUrl), gone);
    for (const TRow& r : rows) {
        TNextGridItem* row = nullptr;
        for (int i = 0; i < 4; ++i)
            if (w.ngBookmarks->GetItem(i)->GetCellText(w.colUrl) == r.url) row = w.ngBookmarks->GetItem(i);
        ASSERT_NE(row, nullptr) << r.url;
        EXPECT_EQ(row->GetCellText(w.colStatus), r.code) << r.url;
        EXPECT_EQ(row->GetCellText(w.colStatusText), r.text) << r.url;
        TColor color = clWindowText;
        bool bold = false;
        w.ngBookmarksFormatCell(w.ngBookmarks, row, false, w.colStatusText, color, bold);
        EXPECT_EQ(color, r.color) << r.url;
        EXPECT_EQ(bold, r.bold) << r.url;
    }
    EXPECT_EQ(recheck.Calls()[gone], 1);
    // Exit closed the window through the normal close, which saved.
    EXPECT_NE(Section("Window").find("width=800"), std::string::npos) << Section("Window");
    EXPECT_NE(Section("MainWindow").find("colAbsolutePath_width=200"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
