/*
 * Checks how InitProgramPaths chooses the data folder, either the program folder or one below the
 * user's config folder, creates it with its temp, report and edgedata folders, and sets the
 * engine's start values again. Each test builds an EngineTestEnv first, puts bvcommon.ini, folders
 * or variables in place where its case needs them, and only then calls InitProgramPaths. The
 * results are read from the global Engine() state, so a change made after the call counts only
 * once it is called again.
 */
#include "engine/sources/program_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>

#include <algorithm>

#include "engine/check/check_lock.h"
#include "engine/engine_state.h"
#include "engine_test_env.h"
#include "foundation/file_queries.h"

using bvtest::EngineTestEnv;

namespace {

// One bvcommon.ini with the outcome it should lead to. A missing file and an empty choice are
// different cases, hence the null pointer.
struct DataFolderCase {
    const char* commonIni;  // nullptr: no bvcommon.ini
    bool inAppData;
    bool portable;
};

class DataFolderChoice : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolderChoice, FollowsPortableAndMultiUser) {
    EngineTestEnv env;
    const DataFolderCase& c = GetParam();
    // The file must be there before InitProgramPaths runs, since that call reads it.
    if (c.commonIni != nullptr) env.WriteCommonIni(c.commonIni);
    InitProgramPaths();

    const TEngineState& s = Engine();
    const std::string expected = c.inAppData ? env.AppDataFolder() : env.ProgramFolder();
    EXPECT_EQ(s.DataDir, expected);
    EXPECT_EQ(s.IsPortable, c.portable);
    EXPECT_EQ(s.TempDir, expected + "/temp");
    EXPECT_EQ(s.ReportDir, expected + "/report");
    EXPECT_EQ(s.EdgeDataDir, expected + "/edgedata");
    // The names alone aren't enough: all four folders must also exist on disk after the call.
    for (const std::string& dir : {s.DataDir, s.TempDir, s.ReportDir, s.EdgeDataDir})
        EXPECT_TRUE(MyDirectoryExists(dir)) << dir;
    // The program folder as data folder leaves the config folder alone.
    if (!c.inAppData) {
        EXPECT_FALSE(MyDirectoryExists(env.AppDataFolder()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderChoice,
    ::testing::Values(DataFolderCase{nullptr, true, false},
                      DataFolderCase{"[general]\r\nPortable=0\r\nMultiUser=1\r\n", true, false},
                      DataFolderCase{"[general]\r\nPortable=1\r\n", false, true},
                      // Portable wins over MultiUser.
                      DataFolderCase{"[general]\r\nPortable=1\r\nMultiUser=1\r\n", false, true},
                      DataFolderCase{"[general]\r\nMultiUser=0\r\n", false, false},
                      // Only "1" exactly switches either on.
                      DataFolderCase{"[general]\r\nPortable=yes\r\nMultiUser=2\r\n", false, false}));

// The config folder isn't there at first, so the program makes it itself and gives it mode 0700,
// closed to group and others.
TEST(ProgramPaths, MissingConfigFolderIsCreatedPrivate) {
    EngineTestEnv env;
    ASSERT_FALSE(MyDirectoryExists(env.Config()));
    InitProgramPaths();
    EXPECT_EQ(Engine().DataDir, env.AppDataFolder());
    struct stat st {};
    ASSERT_EQ(::stat(env.Config().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A path that can't be read gives 07777, which no test expects, so a missing folder fails the
// comparison instead of passing by chance.
mode_t PermissionsOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// A new per-user data folder is closed to other accounts, also below a
// config folder open to them; one that an earlier run left keeps its modes.
TEST(ProgramPaths, NewPerUserDataFolderIsPrivateAnOldOneKeepsItsModes) {
    // The umask belongs to the whole process and decides the modes expected below: with 022 a
    // plain mkdir gives 0755. It is put back at the end for the tests that follow.
    const mode_t previousMask = ::umask(022);
    {
        EngineTestEnv env;
        ASSERT_EQ(::mkdir(env.Config().c_str(), 0755), 0);
        InitProgramPaths();
        EXPECT_EQ(PermissionsOf(env.Config()), 0755u);
        const TEngineState& s = Engine();
        // The folder between the config folder and the data folder is new as well and must be just
        // as private. The config folder itself was there before and keeps 0755.
        for (const std::string& dir : {env.Config() + "/tollav", s.DataDir, s.TempDir, s.ReportDir, s.EdgeDataDir})
            EXPECT_EQ(PermissionsOf(dir), 0700u) << dir;
    }
    {
        EngineTestEnv env;
        // mkpath makes the data folder and its report folder under the umask, so both start as
        // 0755, like folders left by an earlier run.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(env.AppDataFolder() + "/report")));
        InitProgramPaths();
        const TEngineState& s = Engine();
        EXPECT_EQ(PermissionsOf(s.DataDir), 0755u);
        EXPECT_EQ(PermissionsOf(s.ReportDir), 0755u);
        // What is new in that open folder follows the umask.
        EXPECT_EQ(PermissionsOf(s.TempDir), 0755u);
    }
    ::umask(previousMask);
}

TEST(ProgramPaths, ConfigFolderDefaultsToDotConfigInHome) {
    EngineTestEnv env;
    ::unsetenv("XDG_CONFIG_HOME");
    InitProgramPaths();
    // Without the variable the folder is looked for under .config in the home folder.
    EXPECT_EQ(Engine().DataDir, env.Home() + "/.config/tollav/QV-Brokvine");
}

TEST(ProgramPaths, UnwritableProgramFolderIsReportedOnce) {
    EngineTestEnv env;
    env.WriteCommonIni("[general]\r\nPortable=1\r\n");
    ::testing::internal::CaptureStderr();
    // The first call has a usable program folder and must stay silent, so the message captured
    // later comes from the second call alone.
    InitProgramPaths();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Below a plain file no folder can be made: neither the config folder
    // nor the program folder is usable.
    const std::string plain = env.Dir().File("plain");
    bvtest::WriteFileBytes(plain, "x");
    // Both candidates now lie below a plain file. The portable setting isn't found at this new
    // place either, so the config folder is tried too.
    Engine().ProgramFile = plain + "/prog/brokvine";
    ::setenv("XDG_CONFIG_HOME", (plain + "/cfg").c_str(), 1);
    ::testing::internal::CaptureStderr();
    InitProgramPaths();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // With neither folder usable the program folder still becomes the data folder, so DataDir
    // isn't left empty.
    EXPECT_EQ(Engine().DataDir, plain + "/prog");
    EXPECT_NE(err.find("not writable"), std::string::npos) << err;
    // Several folders fail here, but one line end means one message for all of them.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(ProgramPaths, StartValuesAreSetAgain) {
    EngineTestEnv env;
    TEngineState& s = Engine();
    // Every value here differs from its start value, so each check after the call shows a real
    // reset.
    s.IsCheckRunning = true;
    s.CheckTotal = 5;
    s.CheckDone = 4;
    s.CheckRunningCount = 3;
    s.CmdLineFile = "x.htm";
    s.CmdLineCheck = true;
    s.CmdLineExit = true;
    s.ShowEditTip = false;
    s.SearchText = "abc";
    s.ExclusionList.Add("http://a/");
    SetCheckAbort(true);

    InitProgramPaths();
    EXPECT_FALSE(s.IsCheckRunning);
    EXPECT_EQ(s.CheckTotal, 0);
    EXPECT_EQ(s.CheckDone, 0);
    EXPECT_EQ(s.CheckRunningCount, 0);
    EXPECT_EQ(s.CmdLineFile, "");
    EXPECT_FALSE(s.CmdLineCheck);
    EXPECT_FALSE(s.CmdLineExit);
    EXPECT_TRUE(s.ShowEditTip);
    EXPECT_EQ(s.SearchText, "");
    EXPECT_EQ(s.ExclusionList.Count(), 0);
    // The abort flag is read through its own function and has to be cleared too, or the next check
    // would count as aborted from the start.
    EXPECT_FALSE(IsCheckAborted());

    s.ExclusionList.Add("http://b/");
    FreeProgramGlobals();
    // Freeing empties the list of the entry added after the reset; the object itself can still be
    // asked.
    EXPECT_EQ(s.ExclusionList.Count(), 0);
    // The lock outlives the globals: asking afterwards is harmless.
    EXPECT_FALSE(IsCheckAborted());
}

}  // namespace
