// The browser recheck in the real main window: what a close leaves behind,
// and what a later check of some rows leaves of the others' results.

#include <QUrl>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/check/check_lock.h"
#include "engine/check/check_thread.h"
#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "foundation/shell_open.h"
#include "main_window_fixture.h"
#include "platform/processes.h"

namespace {

namespace fs = std::filesystem;
using bvtest::THttpScript;

// Runs checks in the real main window against a local HTTP server and looks at what is left
// afterwards. Both tests open the window, set the source, add rows and then wait for the check to
// end, in that order. One then closes the window and lists the engine's folders with NamesIn,
// which returns an empty list for a folder that cannot be read, so a removed folder counts as
// clean too. The other checks a single row again and searches the written report.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    return names;
}

class BrowserRecheckWindow : public bvtest::MainWindowTest {
protected:
    void TearDown() override {
        // The opener may hold references to locals of the test body, which are gone by now, so it
        // is dropped before the window is taken down.
        SetDocumentOpener({});
        bvtest::MainWindowTest::TearDown();
    }

    void AddRows(const std::vector<std::string>& urls) {
        for (const std::string& url : urls) AddBookmark("", url, url, "", "", "");
    }
    TBookmark* Row(int row) const { return BookmarkOfRow(window->ngBookmarks->GetItem(row)); }
    void CheckAllAndWait() {
        window->ActionCheckAll->trigger();
        WaitForCheckEnd();
    }
    // The check's end and its workers' too: none may outlive the window.
    void WaitForCheckEnd() {
        // The flag can fall while worker threads are still finishing, hence the second wait for
        // the thread objects.
        ASSERT_TRUE(bvtest::WaitWithEvents([] { return !Engine().IsCheckRunning; }, 120000));
        ASSERT_TRUE(bvtest::WaitWithEvents(
            [this] { return window->Check()->findChildren<TCheckThread*>().isEmpty(); }, 60000));
    }

    bvtest::QuickClients clients;
    bvtest::THttpTestServer server;
};

TEST_F(BrowserRecheckWindow, ACloseAfterFiveRechecksLeavesNoBrowserFolderOrJobBehind) {
    env.UseHelperProgram(BV_EDGE_PROGRAM);
    Open();
    Engine().CurrentSource = std::string(kSourceFirefox);
    std::vector<std::string> urls;
    // No answer is scripted for these paths; the rows are expected to end as 404.
    for (int i = 0; i < 5; ++i) urls.push_back(server.Url("/gone" + std::to_string(i)));
    AddRows(urls);
    CheckAllAndWait();
    for (int row = 0; row < 5; ++row) {
        // Shows that the result came through the browser. Without that, finding no browser
        // leftovers below would prove nothing.
        EXPECT_TRUE(Row(row)->ViaBrowser) << row;
        EXPECT_EQ(Row(row)->StatusCode, "404") << row;
    }
    bvtest::SaveScreenshot(window.get(), "browser_recheck_first_results");
    // Both paths are copied while the window is open, so the listings do not depend on what
    // closing does to the engine's fields.
    const std::string temp = Engine().TempDir;
    const std::string edge = Engine().EdgeDataDir;
    ASSERT_TRUE(CloseWindow());
    // Waited for before the folders are listed, since a process still running could write into
    // them.
    EXPECT_TRUE(bvtest::WaitWithEvents([] { return bvtest::RunningProcessesNaming(Engine().DataDir) == 0; }, 10000));
    EXPECT_TRUE(NamesIn(edge).empty());
    EXPECT_TRUE(NamesIn(temp).empty());
}

TEST_F(BrowserRecheckWindow, ACheckOfOneRowKeepsTheRedirectsOfTheOthersInTheReport) {
    std::vector<std::string> opened;
    SetDocumentOpener([&](const QUrl& url) {
        opened.push_back(url.toLocalFile().toStdString());
        return true;
    });
    bvtest::FakeRecheckRunner runner;
    Open();
    Engine().CurrentSource = std::string(kSourceTextFile);
    std::vector<std::string> urls;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        // Row 0, for example, goes from /old0 with a 301 to /new0, which answers 200.
        server.Answer("/old" + n, THttpScript::Redirect(301, "/new" + n));
        server.Answer("/new" + n, THttpScript::Response(200, {"Content-Type: text/html"}, bvtest::NormalPage()));
        urls.push_back(server.Url("/old" + n));
    }
    AddRows(urls);
    CheckAllAndWait();

    // Cleared first, so that the single check covers row 1 alone. Being the middle row, it has an
    // untouched neighbour on either side.
    window->ngBookmarks->ClearSelection();
    window->ngBookmarks->SelectItem(window->ngBookmarks->GetItem(1));
    window->mnuCheckSingle->trigger();
    WaitForCheckEnd();
    window->ActionReport->trigger();

    // Fatal, because opened[0] is read next.
    ASSERT_EQ(opened.size(), 1u);
    const std::string report = bvtest::ReadFileBytes(opened[0]);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(report.find("Redirected to: " + server.Url("/new" + std::to_string(i))), std::string::npos) << i;
}

}  // namespace

int main(int argc, char** argv) {
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
