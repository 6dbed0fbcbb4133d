/*
 * Checks where the user's folders are looked up and how private ones are made. The environment
 * changes between calls within one test, so each lookup has to read it afresh; a remembered answer
 * would fail. The variables stay set after the test.
 */
#include "platform/special_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "support/test_support.h"

namespace {

TEST(SpecialFolders, XdgFoldersAndFallbacks) {
    bvtest::TempDir dir;
    ::setenv("HOME", (dir.Path() + "/home/").c_str(), 1);

    ::setenv("XDG_CONFIG_HOME", (dir.Path() + "/cfg//").c_str(), 1);
    // Slashes at the end are dropped, so "/cfg//" gives "/cfg".
    EXPECT_EQ(GetAppDataFolder(), dir.Path() + "/cfg");
    EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), dir.Path() + "/cfg");

    // Unset, empty or relative: the default below the home folder.
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetAppDataFolder(), dir.Path() + "/home/.config");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(GetAppDataFolder(), dir.Path() + "/home/.config");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(GetAppDataFolder(), dir.Path() + "/home/.config");

    ::setenv("XDG_DATA_HOME", (dir.Path() + "/data").c_str(), 1);
    EXPECT_EQ(GetSpecialFolder(CSIDL_LOCAL_APPDATA), dir.Path() + "/data");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetSpecialFolder(CSIDL_LOCAL_APPDATA), dir.Path() + "/home/.local/share");

    EXPECT_EQ(GetSpecialFolder(CSIDL_PROGRAM_FILES), "/opt");
    EXPECT_EQ(GetSpecialFolder(CSIDL_PROGRAM_FILESX86), "/usr/bin");
    // An id that is not known gives an empty path, not a default folder.
    EXPECT_EQ(GetSpecialFolder(5), "");
}

TEST(SpecialFolders, CreatePrivateFolders) {
    bvtest::TempDir dir;
    const std::string deep = dir.Path() + "/a/b/c";
    ASSERT_TRUE(CreatePrivateFolders(deep));
    // Each folder made on the way must be private, not just the last one.
    for (const std::string& p : {dir.Path() + "/a", dir.Path() + "/a/b", deep}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    // Existing folders are fine; a plain file in the way is not.
    EXPECT_TRUE(CreatePrivateFolders(deep + "/"));
    bvtest::WriteFileBytes(dir.Path() + "/file", "x");
    EXPECT_FALSE(CreatePrivateFolders(dir.Path() + "/file"));
    // A file cannot have folders below it, so this fails partway along the path.
    EXPECT_FALSE(CreatePrivateFolders(dir.Path() + "/file/sub"));
    EXPECT_FALSE(CreatePrivateFolders(""));
}

}  // namespace
