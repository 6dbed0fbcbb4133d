/*
 * Checks the per-user folders under the temp folder: how they are named, that they belong to the
 * user with mode 0700, and that planted or foreign ones are refused with an empty path. Several
 * tests point TMPDIR at a folder of their own and clear it again at the end. The environment
 * belongs to the whole process, so these tests must not run side by side in threads.
 */
#include "platform/private_temp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

TEST(PrivateTemp, OwnFolderWithMode0700) {
    const std::string path = PrivateTempPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_NE(path.find("/tollav-" + std::to_string(::getuid()) + "/"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    // Loosened modes are tightened again.
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    // Asking for the path is what repairs the mode; the same folder is kept and not replaced by a
    // new one.
    EXPECT_EQ(PrivateTempPath(), path);
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTemp, PlantedLinkIsRefused) {
    // A private system temp folder for this test, so that the real one stays.
    const std::string base = std::filesystem::temp_directory_path() / ("bvtemp-" + std::to_string(::getpid()));
    // The link gets a real folder as its target, so the refusal below is due to the link itself
    // and not to a missing target.
    std::filesystem::create_directories(base + "/elsewhere");
    // Must come after the base is worked out, because temp_directory_path reads TMPDIR as well.
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    const std::string planted = base + "/tollav-" + std::to_string(::getuid());
    ASSERT_EQ(::symlink((base + "/elsewhere").c_str(), planted.c_str()), 0);
    EXPECT_EQ(PrivateTempPath(), "");
    // Removes the link and not the folder behind it. The next call then creates the real folder,
    // which shows that an earlier refusal is not remembered.
    std::filesystem::remove(planted);
    EXPECT_EQ(PrivateTempPath(), planted + "/");
    qunsetenv("TMPDIR");
    std::filesystem::remove_all(base);
}

TEST(PrivateTemp, FolderOfAnotherOwnerIsRefused) {
    // Changing the owner to another user needs root, and user id 0 is also why the folder below is
    // named "tollav-0".
    if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    const std::string base = std::filesystem::temp_directory_path() / ("bvtemp-owner-" + std::to_string(::getpid()));
    const std::string folder = base + "/tollav-0";
    std::filesystem::create_directories(folder);
    // The mode is already right, so the owner is the only reason left for a refusal.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 4242, 4242), 0);
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    EXPECT_EQ(PrivateTempPath(), "");
    qunsetenv("TMPDIR");
    std::filesystem::remove_all(base);
}

// The spare folder: new on each call, ours and private, and recognised only
// where and as it is made.
TEST(PrivateTemp, SpareFolderIsNewPrivateAndRecognisedOnlyAsMade) {
    const std::string base = std::filesystem::temp_directory_path() / ("bvtemp-spare-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    const std::string prefix = base + "/tollav-" + std::to_string(::getuid()) + "-";

    const std::string spare = MakeSpareTempFolder();
    ASSERT_EQ(spare.rfind(prefix, 0), 0u) << spare;
    // Six characters chosen per call and the closing slash make the 7.
    EXPECT_EQ(spare.size(), prefix.size() + 7) << spare;
    EXPECT_EQ(spare.back(), '/');
    struct stat st {};
    ASSERT_EQ(::lstat(spare.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_TRUE(IsSpareTempFolder(spare));
    const std::string second = MakeSpareTempFolder();
    EXPECT_NE(second, spare);
    EXPECT_TRUE(IsSpareTempFolder(second));

    // Near misses.
    const std::string open = prefix + "OPENED/";
    std::filesystem::create_directories(open);
    // The mode is set by chmod because the one from create_directories depends on the umask.
    // "OPENED" has the proper six letters, so only the mode is wrong here.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    const std::string planted = prefix + "LINKED";
    // The name fits and the target is a valid spare folder, which leaves the link as the only
    // flaw.
    ASSERT_EQ(::symlink(spare.c_str(), planted.c_str()), 0);
    // Each of these exists as a private folder of ours: only its place or
    // name is wrong.
    const std::string nested = spare + "tollav-" + std::to_string(::getuid()) + "-NESTED/";
    // The next user id in the name, while the folder itself belongs to the current user: the name
    // alone must be enough for a refusal.
    const std::string otherUser = base + "/tollav-" + std::to_string(::getuid() + 1) + "-ABCDEF/";
    // Seven letters where six are expected.
    const std::string longer = prefix + "ABCDEFG/";
    for (const std::string& folder : {nested, otherUser, longer}) {
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    const struct {
        const char* what;
        std::string folder;
    } refused[] = {
        {"without its closing slash", spare.substr(0, spare.size() - 1)},
        {"open to others", open},
        {"a link", planted + "/"},
        {"inside another folder", nested},
        {"the private temp folder itself", base + "/tollav-" + std::to_string(::getuid()) + "/"},
        {"another user's name", otherUser},
        {"a name of another length", longer},
        {"empty", ""},
    };
    for (const auto& r : refused) EXPECT_FALSE(IsSpareTempFolder(r.folder)) << r.what;

    qunsetenv("TMPDIR");
    std::filesystem::remove_all(base);
}

// A short folder of its own: in the private temp folder while it fits, else
// in the same private folder of the system's temp folder; never longer than
// asked, and none when nothing fits.
TEST(PrivateTemp, ShortFolderLeavesATmpDirThatIsTooLong) {
    const bvtest::TmpDirOfLength tmp(100);
    const std::string uid = std::to_string(::getuid());
    // 100 bytes, or more under a TMPDIR that was long already.
    const std::size_t tmpLength = tmp.Path().size();
    // The limits sit on both sides of the border. "/tollav-" is 8 bytes, then come the user id and
    // 9 more for the slash, "bv" and six characters. With a TMPDIR of 100 bytes and user id 1000,
    // 121 just fits, while 120 already moves to the system's folder.
    const struct {
        std::size_t maxLength;
        std::string in;
    } cases[] = {
        {tmpLength + 100, tmp.Path() + "/tollav-" + uid + "/"},
        {tmpLength + 8 + uid.size() + 9, tmp.Path() + "/tollav-" + uid + "/"},
        {tmpLength + 8 + uid.size() + 8, std::string(P_tmpdir) + "/tollav-" + uid + "/"},
        {62, std::string(P_tmpdir) + "/tollav-" + uid + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLength);
        const std::string folder = MakePrivateTempFolder("bv", c.maxLength);
        ASSERT_FALSE(folder.empty());
        EXPECT_LE(folder.size(), c.maxLength);
        EXPECT_EQ(folder.rfind(c.in + "bv", 0), 0u) << folder;
        // The prefix of 2 and six characters make the 8; unlike the spare folder, this path has no
        // closing slash.
        EXPECT_EQ(folder.size(), c.in.size() + 8) << folder;
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Removed one by one, since some of them lie in the system's real temp folder and not
        // below the TMPDIR of this test.
        std::filesystem::remove(folder);
    }
    EXPECT_EQ(MakePrivateTempFolder("bv", 10), "");
}

// The private folders to look in: those that exist, each named once, the
// runtime folder's only when it is absolute.
TEST(PrivateTemp, PrivateFoldersAreTheTempSystemAndRuntimeOnes) {
    const bvtest::TempDir dir;
    const std::string uid = std::to_string(::getuid());
    const std::string runtime = dir.File("runtime");
    // The private folder inside is created by hand because only folders that exist are listed.
    std::filesystem::create_directories(runtime + "/tollav-" + uid);
    const char* kept = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, as the pointer from getenv may no longer be valid after setenv. Later the
    // pointer serves only to tell an unset variable from an empty one.
    const std::string saved = kept != nullptr ? kept : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // This call also creates the folder if needed, so it is sure to be in the list.
    const std::string temp = PrivateTempPath();
    std::vector<std::string> expected = {temp};
    const std::string system = std::string(P_tmpdir) + "/tollav-" + uid + "/";
    // Without a TMPDIR of its own the two paths are normally the same, and the folder must then
    // appear once.
    if (system != temp && std::filesystem::is_directory(system)) expected.push_back(system);
    expected.push_back(runtime + "/tollav-" + uid + "/");
    EXPECT_EQ(PrivateTempFolders(), expected);
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    // The runtime entry was added last, so dropping the last one gives the list expected for a
    // relative path.
    expected.pop_back();
    EXPECT_EQ(PrivateTempFolders(), expected);
    if (kept != nullptr)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}
