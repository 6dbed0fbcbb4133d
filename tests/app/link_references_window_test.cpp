// The program's command-line check of a page whose links hold character
// references, in the real window against the test server: the server is
// asked for what a browser asks for, no row is a false error or says
// "redirected" without a redirect, and the grid, Ctrl+C and Open URL hand
// out one and the same address.

#include <QClipboard>
#include <QTreeView>
#include <QUrl>

#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "foundation/clipboard.h"
#include "foundation/file_io.h"
#include "foundation/shell_open.h"
#include "main_window_fixture.h"

namespace {

using bvtest::WriteFileBytes;

// A link as the page writes it (from the server's root), the request target
// a browser sends for it, and the address a browser holds for it.
struct TCase {
    std::string href;
    std::string target;
    std::string address;
};

const std::vector<TCase> kCases = {
    {"/caf&#233;", "/caf%C3%A9", "/caf\xC3\xA9"},
    {"/r&#233;sum&#233;/", "/r%C3%A9sum%C3%A9/", "/r\xC3\xA9sum\xC3\xA9/"},
    {"/q?a=1&#38b=2", "/q?a=1&b=2", "/q?a=1&b=2"},
    {"/q?lit=1&amp;amp;b=2", "/q?lit=1&amp;b=2", "/q?lit=1&amp;b=2"},
    {"/q?a=1&copy=2", "/q?a=1&copy=2", "/q?a=1&copy=2"},
    {"/wiki/Ender&#39;s_Game", "/wiki/Ender's_Game", "/wiki/Ender's_Game"},
    {"/u?q=&uuml;", "/u?q=%C3%BC", "/u?q=\xC3\xBC"},
    // Missing: the request line and the browser write it in percent form.
    {"/gone&quot;q", "/gone%22q", "/gone\"q"},
};

class LinkReferencesWindow : public bvtest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        previousOpener = SetDocumentOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        SetDocumentOpener(std::move(previousOpener));
    }

    bvtest::QuickClients clients;
    bvtest::FakeRecheckRunner recheck;
    bvtest::THttpTestServer server;
    std::vector<QUrl> opened;
    TDocumentOpener previousOpener;
};

TEST_F(LinkReferencesWindow, TheCheckAsksShowsCopiesAndOpensTheAddressABrowserHolds) {
    server.AnswerOthersWith([](const bvtest::THttpRequestRecord&) {
        return bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, bvtest::NormalPage("A page"));
    });
    server.Answer("/gone%22q", bvtest::THttpScript::Response(404, {"Content-Type: text/html"}, "gone"));
    // The browser's final URL is written in percent form, as Chromium writes it.
    recheck.Answer(server.Origin() + "/gone\"q", {404, server.Url("/gone%22q"), "gone"});

    std::string links;
    for (const TCase& c : kCases) links += "<a href=\"" + server.Origin() + c.href + "\">a link</a>\n";
    const std::string page = env.Dir().File("links.htm");
    WriteFileBytes(page, "<html><body>\n" + links + "</body></html>");
    bvtest::InjectCommandLine({"File=\"" + page + "\"", "/check", "/exit"});

    TfrmMain& w = Create();
    bvtest::TShownBox box;
    // "OK" keeps the window open for the commands below.
    bvtest::AnswerTaskDialog(&w, "OK", "exit_box", box);
    Open();
    ASSERT_TRUE(bvtest::WaitInLoop([&] { return box.answered && !Engine().IsCheckRunning; }, 60000));
    bvtest::SaveScreenshot(&w, "link_references_window");

    std::multiset<std::string> targets;
    for (const bvtest::THttpRequestRecord& r : server.Requests()) targets.insert(r.target);
    std::multiset<std::string> want;
    for (const TCase& c : kCases) want.insert(c.target);
    // A missing page is asked for a second time before its recheck.
    want.insert("/gone%22q");
    EXPECT_EQ(targets, want);

    ASSERT_EQ(w.ngBookmarks->GetCount(), static_cast<int>(kCases.size()));
    for (int i = 0; i < w.ngBookmarks->GetCount(); ++i) {
        TNextGridItem* row = w.ngBookmarks->GetItem(i);
        const std::string url = row->GetCellText(w.colUrl);
        SCOPED_TRACE(url);
        const auto c = std::find_if(kCases.begin(), kCases.end(),
                                    [&](const TCase& k) { return server.Origin() + k.address == url; });
        ASSERT_NE(c, kCases.end());
        const bool missing = c->target == "/gone%22q";
        EXPECT_EQ(row->GetCellText(w.colStatus), missing ? "404" : "");
        EXPECT_EQ(row->GetCellText(w.colStatusText), missing ? "file not found" : "OK");

        w.ngBookmarks->SetFocus();
        w.ngBookmarks->ClearSelection();
        w.ngBookmarks->SelectItem(row);
        QTest::keyClick(w.ngBookmarks->Tree(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyRelease(w.ngBookmarks->Tree(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(MyClipboard_GetText(), url);

        opened.clear();
        w.mnuRightBrowseClick();
        ASSERT_EQ(opened.size(), 1u);
        // The opened address is the copied one, and a browser opened with it
        // asks for the target above.
        EXPECT_EQ(opened[0], QUrl(QString::fromStdString(url)));
        EXPECT_EQ(opened[0].toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString(), c->target);
    }
    EXPECT_EQ(recheck.Calls()[server.Origin() + "/gone\"q"], 1);
}

}  // namespace

int main(int argc, char** argv) {
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
