/*
 * Saves and loads the settings in brokvine.ini and compares them in the engine state and in the
 * file. InitProgramPaths has to run first, as it sets the DataDir the file lies in; without it
 * SaveSettings returns false and writes nothing. Through Engine().Ui a save also takes in the main
 * window's state and the grid's column widths. Apart from the file it records the program's folder
 * as setup path in the user value store, under conditions that the later tests take one at a time.
 */
#include "engine/sources/program_settings.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/sources/program_paths.h"
#include "engine_test_env.h"
#include "foundation/file_queries.h"
#include "foundation/ini_file.h"
#include "platform/user_value_store.h"
#include "foundation/dpi_scaling.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

using bvtest::EngineTestEnv;

namespace {

// Gives "" when no setup path is stored, which the tests use to show that nothing was written.
std::string StoredSetupPath() {
    std::string value;
    ReadUserValue(kSetupPathKey, kSetupPathValue, value);
    return value;
}

// Built from DataDir at each call, so it names the right file only after InitProgramPaths.
std::string SettingsFile() { return Engine().DataDir + "/brokvine.ini"; }

TEST(ProgramSettings, RoundTripOfPathsAndTip) {
    EngineTestEnv env;
    InitProgramPaths();
    TEngineState& s = Engine();
    s.BookmarkChrome = "/home/u/.config/google-chrome/Default/Bookmarks";
    s.BookmarkFirefox3 = "/p/places.sqlite";
    s.exe_browser_Vivaldi = "/opt/vivaldi/vivaldi";
    // The space and the backslash must come back unchanged, so the file can't treat either as
    // special.
    s.exe_browser_Edge = "/path with\\backslash/edge";
    s.ShowEditTip = false;
    EXPECT_TRUE(SaveSettings());

    TMyIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadInteger("General", "version", 0), 400);
    EXPECT_EQ(ini.ReadRaw("ShowTip", "RemoveFromBrowser"), "0");

    const std::string dataDir = s.DataDir;
    // Wipes the state so that the values checked below can only come from the file. ProgramFile
    // and DataDir are put back by hand, as LoadSettings needs them to find it.
    ResetEngineState();
    Engine().ProgramFile = env.ProgramFile();
    Engine().DataDir = dataDir;
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(Engine().BookmarkChrome, "/home/u/.config/google-chrome/Default/Bookmarks");
    EXPECT_EQ(Engine().BookmarkFirefox3, "/p/places.sqlite");
    EXPECT_EQ(Engine().exe_browser_Vivaldi, "/opt/vivaldi/vivaldi");
    EXPECT_EQ(Engine().exe_browser_Edge, "/path with\\backslash/edge");
    // This path was never set, so it comes back empty.
    EXPECT_EQ(Engine().BookmarkEdge, "");
    EXPECT_FALSE(Engine().ShowEditTip);
}

TEST(ProgramSettings, MissingFilesGiveDefaults) {
    EngineTestEnv env;
    InitProgramPaths();
    // Stale values first: a load without files must replace them with the defaults, not just leave
    // out what it can't find.
    Engine().ShowEditTip = false;
    Engine().BookmarkBrave = "stale";
    Engine().ExclusionList.Add("http://stale/");
    // A missing file isn't an error, so the result is still true.
    EXPECT_TRUE(LoadSettings());
    EXPECT_TRUE(Engine().ShowEditTip);
    EXPECT_EQ(Engine().BookmarkBrave, "");
    EXPECT_EQ(Engine().ExclusionList.Count(), 0);
}

TEST(ProgramSettings, PortablePrefixIsExpandedWhenRead) {
    EngineTestEnv env;
    InitProgramPaths();
    // The part "$:" in front of the path is taken off on reading, so the engine only sees
    // /data/Bookmarks.
    bvtest::WriteFileBytes(SettingsFile(), "[General]\r\nBookmarkVivaldi=$:/data/Bookmarks\r\n");
    LoadSettings();
    EXPECT_EQ(Engine().BookmarkVivaldi, "/data/Bookmarks");
}

TEST(ProgramSettings, WindowStateBoundsAndColumnWidths) {
    EngineTestEnv env;
    InitProgramPaths();
    bvtest::InMemoryMainWindow window;
    bvtest::MainWindowGrid grid;
    Engine().Ui.MainWindow = &window;
    grid.Bind(Engine().Ui);
    // The width is set in scaled pixels but expected in the file as 321. The stored width
    // therefore doesn't depend on the screen's scaling.
    grid.SetColumnWidth(grid.Columns.colUrl, ScaleForDpi(321));

    window.bounds = {10, 20, 800, 600};
    window.alwaysOnTop = true;
    SaveSettings();
    {
        TMyIniFile ini(SettingsFile());
        // A window in its normal state writes 1 and its bounds.
        EXPECT_EQ(ini.ReadInteger("Window", "state", 0), 1);
        EXPECT_EQ(ini.ReadInteger("Window", "left", 0), 10);
        EXPECT_EQ(ini.ReadInteger("Window", "top", 0), 20);
        EXPECT_EQ(ini.ReadInteger("Window", "width", 0), 800);
        EXPECT_EQ(ini.ReadInteger("Window", "height", 0), 600);
        EXPECT_EQ(ini.ReadRaw("General", "AlwaysOnTop"), "1");
        // The grid's widths, written after the settings, stay in the file.
        EXPECT_EQ(ini.ReadInteger("MainWindow", "colUrl_width", 0), 321);
        // This column was not changed and is stored with the width it has. colImage below gets no
        // entry at all.
        EXPECT_EQ(ini.ReadInteger("MainWindow", "colName_width", 0), 140);
        EXPECT_EQ(ini.ReadRaw("MainWindow", "colImage_width"), "");
    }

    // Maximised writes 2, minimised 1; neither touches the saved bounds.
    window.bounds = {0, 0, 1920, 1080};
    window.state = TWindowState::Maximized;
    SaveSettings();
    {
        TMyIniFile ini(SettingsFile());
        EXPECT_EQ(ini.ReadInteger("Window", "state", 0), 2);
        EXPECT_EQ(ini.ReadInteger("Window", "width", 0), 800);
    }
    // The window still reports the full screen bounds, yet left stays 10 and height 600. State 1
    // is the same as for a normal window, so the program won't start minimised.
    window.state = TWindowState::Minimized;
    SaveSettings();
    TMyIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadInteger("Window", "state", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Window", "left", 0), 10);
    EXPECT_EQ(ini.ReadInteger("Window", "height", 0), 600);
}

// A portable program leaves no trace outside its folder: even the file of the value store must not
// appear.
TEST(ProgramSettings, PortableNeverWritesSetupPath) {
    EngineTestEnv env;
    env.WriteCommonIni("[general]\r\nPortable=1\r\n");
    InitProgramPaths();
    SaveSettings();
    EXPECT_FALSE(MyFileExists(UserValueStoreFile()));
    EXPECT_EQ(StoredSetupPath(), "");
}

TEST(ProgramSettings, MultiUserZeroStillWritesSetupPath) {
    EngineTestEnv env;
    env.WriteCommonIni("[general]\r\nMultiUser=0\r\n");
    InitProgramPaths();
    // The data folder is the program folder here too, as in the portable case, but the setup path
    // is written. So the Portable setting decides this and not the place of the data.
    ASSERT_EQ(Engine().DataDir, env.ProgramFolder());
    SaveSettings();
    // The folder is stored with a slash at its end.
    EXPECT_EQ(StoredSetupPath(), env.ProgramFolder() + "/");
}

TEST(ProgramSettings, SetupPathRewrittenOnlyWhenItMissesTheProgram) {
    EngineTestEnv env;
    InitProgramPaths();

    // A stored folder that holds a file of the program's name stays.
    const std::string other = env.Dir().File("other");
    QDir().mkpath(QString::fromStdString(other));
    // An empty file is enough, as only its name in the stored folder counts.
    bvtest::WriteFileBytes(other + "/brokvine", "");
    ASSERT_TRUE(WriteUserValue(kSetupPathKey, kSetupPathValue, other + "/"));
    SaveSettings();
    EXPECT_EQ(StoredSetupPath(), other + "/");

    // Once the program is gone from there, this folder is recorded.
    std::remove((other + "/brokvine").c_str());
    // The same save now replaces the path, because the file it pointed to is missing.
    SaveSettings();
    EXPECT_EQ(StoredSetupPath(), env.ProgramFolder() + "/");
}

TEST(ProgramSettings, DeveloperBuildLeavesSetupPathAlone) {
    EngineTestEnv env;
    InitProgramPaths();
    // A brokvine.map beside the program marks a developer's build, and such a build records no
    // setup path.
    bvtest::WriteFileBytes(env.ProgramFolder() + "/brokvine.map", "");
    SaveSettings();
    EXPECT_EQ(StoredSetupPath(), "");
}

TEST(ProgramSettings, NothingIsSavedWithoutADataFolder) {
    EngineTestEnv env;  // the program's paths are not set up: no data folder
    ASSERT_EQ(Engine().DataDir, "");
    // With an empty DataDir the settings path would be /brokvine.ini, in the root folder. The
    // watch is made before the save so that it can tell a new file from an old one.
    bvtest::RootFileWatch root("brokvine.ini");
    bvtest::InMemoryMainWindow window;
    bvtest::MainWindowGrid grid;
    // Window, grid and a bookmark path are all set, so there is something to write and the refusal
    // is due to the missing folder alone.
    Engine().Ui.MainWindow = &window;
    grid.Bind(Engine().Ui);
    Engine().BookmarkChrome = "/p/Bookmarks";

    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(StoredSetupPath(), "");
    // A file that was there before the test says nothing about this save, so it is only checked
    // when there was none.
    if (!root.ExistedBefore()) {
        EXPECT_FALSE(root.Appeared());
    }
    // Takes the pointers to the local window and grid out of the global state before both go out
    // of scope.
    Engine().Ui = TEngineUi();
}

TEST(ProgramSettings, UserAgentAndTranslation) {
    EXPECT_EQ(GetCheckUserAgent(),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/137.0.0.0 Safari/537.36");
    // The text comes back as it was given.
    EXPECT_EQ(TranslateText("Error open file"), "Error open file");
}

}  // namespace

// The tests here use a grid and a main window, so RunGridTests runs them in place of the usual
// gtest main.
int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
