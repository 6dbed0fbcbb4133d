// The program's command-line run end to end in the real window: an HTML
// file named on the command line is loaded at the first idle moment,
// checked against the test server (with the browser recheck answering), and
// the exit box offers to close, which saves.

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
    bvtest::TShownBox box;
    bvtest::AnswerTaskDialog(&w, "Exit", "exit_box", box, [&] { bvtest::SaveScreenshot(&w, "main_window"); });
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
