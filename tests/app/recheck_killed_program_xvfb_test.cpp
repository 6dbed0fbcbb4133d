// brokvine killed (SIGKILL) in the middle of a browser recheck, then started
// and closed again on the same data folder: nothing of the killed job stays,
// neither its helper and browser nor the browser's temporary folder nor the
// job's files, and the browser wrote nothing into the user's home. The
// program is the real one (started and closed again on a private X server),
// under a TMPDIR of 100 bytes, its recheck the real helper with headless
// Chromium.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/processes.h"
#include "support/http_test_server.h"
#include "support/job_temp_folders.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"
// Xlib's macros break Qt and GoogleTest headers: it comes last.
#include "support/x11_windows.h"

namespace {

namespace fs = std::filesystem;
using bvtest::THttpRequestRecord;
using bvtest::THttpScript;

std::string g_noServer;
std::string g_display;

TEST(RecheckKilledProgram, TheNextStartAndCloseLeaveNothingOfTheKilledJob) {
    if (!g_noServer.empty()) GTEST_SKIP() << g_noServer;
    const bvtest::TmpDirOfLength tmp(100);
    bvtest::TempDir dir;
    const std::string home = dir.File("home");
    const std::string runtime = dir.File("runtime");
    fs::create_directories(home);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::string data = home + "/.config/tollav/QV-Brokvine";

    // A link the program's own client finds missing and a browser's request
    // that is never answered: the recheck is under way until the kill.
    bvtest::THttpTestServer server;
    server.AnswerWith("/gone", [](const THttpRequestRecord& r) {
        if (r.Header("sec-ch-ua").empty())
            return THttpScript::Response(404, {"Content-Type: text/html"}, "<html><body>Gone</body></html>");
        return THttpScript()
            .Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n<p>")
            .Stall();
    });
    const std::string links = dir.File("bookmarks.html");
    bvtest::WriteFileBytes(links,
                           "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n<DT><A HREF=\"" +
                               server.Url("/gone") + "\">Gone</A>\n</DL><p>\n");
    const auto browserAsked = [&] {
        for (const THttpRequestRecord& r : server.Requests())
            if (r.target == "/gone" && !r.Header("sec-ch-ua").empty()) return true;
        return false;
    };

    TProgramStart start;
    start.file = BV_BROKVINE_PATH;
    // The user's folders as the program finds them by default, all in the
    // fresh home.
    start.environment = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
                         "XDG_DATA_HOME=" + home + "/.local/share", "XDG_RUNTIME_DIR=" + runtime,
                         "DISPLAY=" + g_display,
                         // The check of the command line starts when the window
                         // is first activated, which takes a window manager on X.
                         "QT_QPA_PLATFORM=offscreen"};
    start.parameters = QuoteWindowsArgument("File=\"" + links + "\"") + " /check";
    TChildProcess killed;
    ASSERT_TRUE(killed.Start(start));
    ASSERT_TRUE(bvtest::SleepUntil(browserAsked, 90000));
    const std::vector<std::string> jobFolders = bvtest::JobTempFoldersOf(data + "/temp");
    ASSERT_EQ(jobFolders.size(), 1u);
    killed.Kill();
    // The helper runs on without its program.
    EXPECT_GT(bvtest::RunningProcessesNaming(data + "/temp/"), 0);

    // Started and closed as a window manager closes a window.
    start.parameters.clear();
    start.environment.back() = "QT_QPA_PLATFORM=xcb";
    TChildProcess next;
    bvtest::TestDisplay display(g_display);
    ASSERT_TRUE(display.IsOpen());
    ASSERT_TRUE(next.Start(start));
    Window window = 0;
    const bool shown = bvtest::SleepUntil([&] { return (window = display.WindowOf(next.Pid())) != 0; }, 60000);
    if (shown) display.Close(window);
    const bool closed = shown && bvtest::SleepUntil([&] { return next.HasEnded(); }, 60000);
    next.Kill();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(closed);

    // No helper or browser of the data folder runs; the job's folders and
    // files are gone.
    EXPECT_TRUE(bvtest::SleepUntil([&] { return bvtest::RunningProcessesNaming(data) == 0; }, 10000));
    EXPECT_FALSE(fs::exists(jobFolders[0]));
    EXPECT_EQ(bvtest::JobTempFoldersOf(data + "/temp"), std::vector<std::string>());
    EXPECT_EQ(bvtest::EverythingIn(data + "/temp"), std::vector<std::string>());
    EXPECT_EQ(bvtest::EverythingIn(data + "/edgedata"), std::vector<std::string>());
    // The home holds the program's own config folder and nothing else.
    for (const std::string& path : bvtest::EverythingIn(home))
        EXPECT_TRUE(path == ".config" || path.starts_with(".config/tollav")) << path;
}

}  // namespace

int main(int argc, char** argv) {
    XInitThreads();
    bvtest::XvfbServer server;
    if (!server.Start())
        g_noServer = "no X server: " + server.Error();
    else
        g_display = server.DisplayName();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
