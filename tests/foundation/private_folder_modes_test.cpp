// What the file routines make in a folder closed to everyone but its owner
// stays closed: new files 0600, new folders 0700, whichever routine makes
// them. In a folder open to others the umask decides, and what exists keeps
// its mode.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "foundation/file_delete.h"
#include "foundation/file_io.h"
#include "support/test_support.h"

using bvtest::TempDir;
using bvtest::WriteFileBytes;

namespace {

mode_t PermissionsOf(const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Sets the umask while it lives.
class TUmask {
public:
    explicit TUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~TUmask() { ::umask(previous_); }
    TUmask(const TUmask&) = delete;
    TUmask& operator=(const TUmask&) = delete;

private:
    mode_t previous_;
};

// One way of making a new entry in a folder; returns the entry made.
// `asked` is the mode it is made with where no folder keeps it private,
// before the umask.
struct TMaker {
    const char* what;
    mode_t asked;
    std::function<std::string(const std::string& in)> make;
};

const TMaker kMakers[] = {
    {"a whole file", 0666,
     [](const std::string& in) {
         EXPECT_TRUE(SaveTextFile(in + "/settings.ini", "[General]\r\n", false));
         return in + "/settings.ini";
     }},
    {"an appended line", 0666,
     [](const std::string& in) {
         EXPECT_TRUE(AppendTextLine(in + "/log.txt", "line"));
         return in + "/log.txt";
     }},
    // A copy takes its source's permissions.
    {"a copy of an open file", 0644,
     [](const std::string& in) {
         const std::string source = in + "/../source";
         WriteFileBytes(source, "data");
         ::chmod(source.c_str(), 0644);
         EXPECT_TRUE(CopyFileTo(source, in + "/copy.sqlite"));
         return in + "/copy.sqlite";
     }},
    {"a folder and its parent", 0777,
     [](const std::string& in) {
         EXPECT_TRUE(ForceDirs(in + "/data/deeper"));
         EXPECT_EQ(PermissionsOf(in + "/data"), PermissionsOf(in + "/data/deeper"));
         return in + "/data/deeper";
     }},
};

TEST(PrivateFolderModes, NewEntriesInAPrivateFolderAreTheOwnersAlone) {
    const TUmask mask(022);
    for (const TMaker& maker : kMakers) {
        TempDir dir;
        const std::string folder = dir.File("private");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string made = maker.make(folder);
        EXPECT_EQ(PermissionsOf(made), maker.asked & 0700) << maker.what;
    }
}

TEST(PrivateFolderModes, NewEntriesInAnOpenFolderFollowTheUmask) {
    for (const mode_t umaskValue : {mode_t{022}, mode_t{002}}) {
        const TUmask mask(umaskValue);
        for (const TMaker& maker : kMakers) {
            TempDir dir;
            const std::string folder = dir.File("open");
            ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
            const std::string made = maker.make(folder);
            EXPECT_EQ(PermissionsOf(made), maker.asked & ~umaskValue) << maker.what << " umask " << umaskValue;
        }
    }
}

TEST(PrivateFolderModes, ExistingEntriesKeepTheirModes) {
    const TUmask mask(022);
    TempDir dir;
    const std::string folder = dir.File("private");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/brokvine.ini";
    WriteFileBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const std::string sub = folder + "/report";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(sub.c_str(), 0755), 0);

    EXPECT_TRUE(SaveTextFile(file, "new", false));
    EXPECT_TRUE(AppendTextLine(file, "more"));
    EXPECT_TRUE(ForceDirs(sub));
    EXPECT_EQ(PermissionsOf(file), 0644u);
    EXPECT_EQ(PermissionsOf(sub), 0755u);
    // A file made in the open subfolder follows the umask: its own folder
    // decides, not the private one above it.
    EXPECT_TRUE(SaveTextFile(sub + "/bv1.htm", "page", false));
    EXPECT_EQ(PermissionsOf(sub + "/bv1.htm"), 0644u);
}

}  // namespace
