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
