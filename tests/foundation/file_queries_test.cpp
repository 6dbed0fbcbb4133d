#include "foundation/file_queries.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

using bvtest::TempDir;
using bvtest::WriteFileBytes;

TEST(FileQueries, FolderIsNoFile) {
    TempDir dir;
    WriteFileBytes(dir.File("f.txt"), "abc");
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);

    EXPECT_TRUE(MyFileExists(dir.File("f.txt")));
    EXPECT_FALSE(MyFileExists(dir.File("sub")));
    EXPECT_FALSE(MyFileExists(dir.File("missing")));
    EXPECT_FALSE(MyFileExists(""));
    EXPECT_TRUE(MyDirectoryExists(dir.File("sub")));
    EXPECT_FALSE(MyDirectoryExists(dir.File("f.txt")));
    EXPECT_FALSE(MyDirectoryExists(""));

    EXPECT_EQ(GetFileSizeOf(dir.File("f.txt")), 3);
    EXPECT_EQ(GetFileSizeOf(dir.File("missing")), 0);
}

TEST(FileQueries, MaskNeedsAFileNotAFolder) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("data.htm").c_str(), 0700), 0);
    EXPECT_FALSE(MyFileExists(dir.File("*.htm")));
    WriteFileBytes(dir.File("Report1.HTM"), "x");
    EXPECT_TRUE(MyFileExists(dir.File("*.htm")));
    EXPECT_FALSE(MyFileExists(dir.File("*.txt")));
}

TEST(FileQueries, FileDateTime) {
    TempDir dir;
    TFileTime t;
    EXPECT_FALSE(GetFileDateTime(dir.File("missing"), t));
    EXPECT_EQ(t, TFileTime{});
    WriteFileBytes(dir.File("f"), "x");
    ASSERT_TRUE(GetFileDateTime(dir.File("f"), t));
    const auto age = std::chrono::system_clock::now() - t;
    EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(5));
}

TEST(FileQueries, ListFilesInNameOrderWithoutFoldersOrDuplicates) {
    TempDir dir;
    for (const char* name : {"c.dat", "a.dat", "B.dat", "b.txt"}) WriteFileBytes(dir.File(name), "x");
    ASSERT_EQ(::mkdir(dir.File("z.dat").c_str(), 0700), 0);

    std::vector<std::string> list{dir.File("a.dat")};
    ListFiles(dir.Path(), "*.dat", list);
    const std::vector<std::string> expected{dir.File("a.dat"), dir.File("B.dat"), dir.File("c.dat")};
    EXPECT_EQ(list, expected);

    std::vector<std::string> all;
    ListFiles(dir.Path() + "/", "", all);
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.front(), dir.File("B.dat"));  // byte order: upper case first
}

// Folders of time-stamped files grow to tens of thousands of entries, and the
// list may already hold many paths: each path is kept once, in its place.
// (How the time grows with the folder is measured by the hostile-input
// bench; this size stays quick under the sanitizers on a busy machine.)
TEST(FileQueries, ListFilesIntoALongListKeepsEveryPathOnce) {
    TempDir dir;
    constexpr int kFiles = 3000;
    constexpr int kListed = 30000;
    const auto name = [](int i, const char* ext) {
        std::string digits = std::to_string(i);
        return "log-" + std::string(6 - digits.size(), '0') + digits + ext;
    };
    for (int i = 0; i < kFiles; ++i) WriteFileBytes(dir.File(name(i, ".htm")), "");
    WriteFileBytes(dir.File("other.txt"), "");

    // Paths of the same length that are not in the folder, and one that is.
    std::vector<std::string> list;
    for (int i = 0; i < kListed; ++i) list.push_back(dir.File(name(i, ".old")));
    list.push_back(dir.File(name(7, ".htm")));

    ListFiles(dir.Path(), "log-*.htm", list);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kListed + kFiles));
    EXPECT_EQ(list[kListed], dir.File(name(7, ".htm")));
    EXPECT_EQ(list[kListed + 1], dir.File(name(0, ".htm")));
    EXPECT_EQ(list[kListed + 7], dir.File(name(6, ".htm")));
    EXPECT_EQ(list[kListed + 8], dir.File(name(8, ".htm")));
    EXPECT_EQ(list.back(), dir.File(name(kFiles - 1, ".htm")));

    // The second pass meets every file again; only the new one is added.
    ListFiles(dir.Path(), "", list);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kListed + kFiles) + 1);
    EXPECT_EQ(list.back(), dir.File("other.txt"));
}

TEST(FileQueries, FindFileInFolderAndRecursive) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("a/deep").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("b").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("b/Bookmarks").c_str(), 0700), 0);  // a folder never matches
    WriteFileBytes(dir.File("a/deep/Bookmarks"), "1");
    WriteFileBytes(dir.File("b/bookmarks.bak"), "2");
    WriteFileBytes(dir.File("b/Places.sqlite"), "3");

    EXPECT_EQ(FindFileInFolder(dir.Path(), "bookmarks."), "");
    EXPECT_EQ(FindFileRecursive(dir.Path(), "bookmarks."), dir.File("a/deep/Bookmarks"));
    EXPECT_EQ(FindFileRecursive(dir.Path(), "places.sqlite"), dir.File("b/Places.sqlite"));
    EXPECT_EQ(FindFileInFolder(dir.File("b"), "PLACES.SQLITE"), dir.File("b/Places.sqlite"));
    EXPECT_EQ(FindFileRecursive(dir.File("missing"), "x"), "");

    // A link back up the tree is no endless loop.
    ASSERT_EQ(::symlink(dir.Path().c_str(), dir.File("a/loop").c_str()), 0);
    EXPECT_EQ(FindFileRecursive(dir.Path(), "nothing.here"), "");
}
