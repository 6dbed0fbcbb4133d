// Closing the main window while a check runs: the question, the abort and
// the wait for the check's end, the saves and clean-ups afterwards, and the
// end of a process whose check does not stop.

#include <QCloseEvent>
#include <QFileInfo>

#include <chrono>
#include <iostream>

#include "engine/check/check_lock.h"
#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "main_window_fixture.h"

namespace {

using bvtest::WriteFileBytes;

constexpr int kRows = 30;
constexpr int kStalled = 6;

class MainWindowClose : public bvtest::MainWindowTest {
protected:
    // 30 rows on the test server, the last 6 of which never answer; waits
    // until the other 24 are done and the 6 hang.
    void StartStalledCheck() {
        // A check runs on a chosen source; only then can it be aborted.
        Engine().CurrentSource = std::string(kSourceFirefox);
        for (int i = 0; i < kRows; ++i) {
            const std::string target = "/page" + std::to_string(i);
            if (i >= kRows - kStalled)
                server.Answer(target, bvtest::THttpScript().Stall());
            else
                server.Answer(target,
                              bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, bvtest::NormalPage()));
            AddBookmark("", server.Url(target), "page " + std::to_string(i), "", "", "");
        }
        window->ActionCheckAll->trigger();
        ASSERT_TRUE(bvtest::WaitWithEvents(
            [] { return Engine().CheckDone == kRows - kStalled && Engine().CheckRunningCount == kStalled; }, 60000));
        ASSERT_TRUE(Engine().IsCheckRunning);
    }
    std::string RowText(int row) const { return BookmarkOfRow(window->ngBookmarks->GetItem(row))->StatusText; }
    void PutFile(const std::string& folder, const std::string& name) const { WriteFileBytes(folder + "/" + name, "x"); }
    static bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

    const std::string question = "A check is currently running.\r\n\r\nClose QV-Brokvine now?";
    bvtest::QuickClients clients;
    bvtest::THttpTestServer server;
};

TEST_F(MainWindowClose, NoAndCancelKeepTheWindowTheCheckAndTheSettingsFile) {
    WriteFileBytes(IniFile(), "[General]\r\nAlwaysOnTop=0\r\n");
    Open();
    StartStalledCheck();
    const std::string bytes = bvtest::ReadFileBytes(IniFile());
    const QDateTime mtime = QFileInfo(QString::fromStdString(IniFile())).lastModified();
    for (int answer : {IDNO, IDCANCEL}) {
        boxAnswer = answer;
        EXPECT_FALSE(CloseWindow()) << answer;
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(Engine().IsCheckRunning);
        EXPECT_FALSE(IsCheckAborted());
        EXPECT_TRUE(window->pbCancel->isEnabled());
    }
    EXPECT_EQ(boxes, std::vector<std::string>({question, question}));
    EXPECT_EQ(bvtest::ReadFileBytes(IniFile()), bytes);
    EXPECT_EQ(QFileInfo(QString::fromStdString(IniFile())).lastModified(), mtime);
    for (int row = 0; row < kRows - kStalled; ++row) EXPECT_EQ(RowText(row), "OK") << row;
}

TEST_F(MainWindowClose, YesAbortsTheCheckThenSavesAndEmptiesTheFolders) {
    Open();
    StartStalledCheck();
    PutFile(Engine().TempDir, "job.txt");
    PutFile(Engine().EdgeDataDir, "cache.dat");
    const std::string temp = Engine().TempDir;
    const std::string edge = Engine().EdgeDataDir;
    boxAnswer = IDYES;

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(CloseWindow());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "close during a check of " << kRows << " rows, " << kStalled << " stalled: " << ms.count() << " ms\n";
    RecordProperty("close_ms", static_cast<int>(ms.count()));
    EXPECT_LT(ms.count(), TfrmMain::kCloseWaitMs);

    EXPECT_EQ(boxes, std::vector<std::string>({question}));
    EXPECT_FALSE(Engine().IsCheckRunning);
    for (int row = kRows - kStalled; row < kRows; ++row) EXPECT_EQ(RowText(row), "aborted") << row;
    EXPECT_NE(Section("Window").find("width=800"), std::string::npos) << Section("Window");
    EXPECT_NE(Section("MainWindow").find("colUrl_width=250"), std::string::npos) << Section("MainWindow");
    EXPECT_FALSE(Exists(temp + "/job.txt"));
    EXPECT_FALSE(Exists(edge + "/cache.dat"));
    EXPECT_TRUE(Exists(temp));
    EXPECT_TRUE(Exists(edge));
}

TEST_F(MainWindowClose, ACheckThatDoesNotStopEndsTheProcessWithTheSettingsSaved) {
    Open();
    // A check that nothing ends: the running flag without a scheduler run.
    Engine().IsCheckRunning = true;
    PutFile(Engine().TempDir, "job.txt");
    auto now = std::chrono::steady_clock::now();
    int clockReads = 0;
    window->CloseWaitClock = [&] {
        ++clockReads;
        now += std::chrono::milliseconds(100);
        return now;
    };
    int terminations = 0;
    window->TerminateProcess = [&] {
        ++terminations;
        // Settings are written before the end, the temp folder is kept.
        EXPECT_NE(Section("Window"), "<none>");
        EXPECT_TRUE(Exists(Engine().TempDir + "/job.txt"));
    };
    boxAnswer = IDYES;
    // Close requests arrive during the wait, through the window and as a
    // bare close event.
    bool secondAccepted = true;
    QTimer::singleShot(0, window.get(), [&] {
        window->close();
        QCloseEvent event;
        QApplication::sendEvent(window.get(), &event);
        secondAccepted = event.isAccepted();
    });
    window->close();
    EXPECT_FALSE(secondAccepted);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(IsCheckAborted());
    EXPECT_FALSE(window->pbCancel->isEnabled());
    // The wait ran its 5000 ms on the injected clock.
    EXPECT_GE(clockReads, TfrmMain::kCloseWaitMs / 100);
    EXPECT_LE(clockReads, TfrmMain::kCloseWaitMs / 100 + 3);
    EXPECT_TRUE(Exists(Engine().TempDir + "/job.txt"));
}

}  // namespace

int main(int argc, char** argv) {
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
