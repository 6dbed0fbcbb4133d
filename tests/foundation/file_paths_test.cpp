/*
 * Compares the path helpers with literal results: portable prefixes, slashes at either end, name
 * and extension splitting, extension lists and wildcard masks. The tests share no state, so they
 * can run in any order. Nearly all of them compare strings; the program folder test also asks the
 * file system for its own executable. The two large tables are walked in a loop, and a failing row
 * prints its inputs.
 */
#include "foundation/file_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(FilePaths, PortablePathsAreStoredAsTheyAreAndExpandToTheRoot) {
    EXPECT_EQ(MakePortablePath("/home/u/x.htm"), "/home/u/x.htm");
    EXPECT_EQ(MakePortablePath("c:\\x"), "c:\\x");

    // The two-character prefix is cut off and the rest gets one leading slash if it has none, so
    // "$:/a" and "$:a" both give "/a". The prefix counts at the start of the path alone.
    EXPECT_EQ(ExpandPortablePath("$:/a"), "/a");
    EXPECT_EQ(ExpandPortablePath("::/a/b"), "/a/b");
    EXPECT_EQ(ExpandPortablePath("$:a"), "/a");
    EXPECT_EQ(ExpandPortablePath("$:"), "$:");  // too short: unchanged
    EXPECT_EQ(ExpandPortablePath("/a/$:/b"), "/a/$:/b");
    EXPECT_EQ(ExpandPortablePath("x:/a"), "x:/a");
}

TEST(FilePaths, DelimitersAndSlashes) {
    EXPECT_EQ(IncludeTrailingDelimiter(""), "/");
    EXPECT_EQ(IncludeTrailingDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingDelimiters("/a///"), "/a");
    EXPECT_EQ(IncludeTrailingSlash(""), "/");
    // The double slash behind the scheme survives, because the cut stops at the first other
    // character from the end.
    EXPECT_EQ(ExcludeTrailingSlashes("http://x/a//"), "http://x/a");
    EXPECT_EQ(RemoveLeadingSlashes("///a/b"), "a/b");
}

TEST(FilePaths, FileNameWithoutExt) {
    // The last dot of the name splits it, and the dot in the folder "a.b" does not count, as the
    // next line shows.
    EXPECT_EQ(FileNameWithoutExt("/a.b/c.tar.gz"), "c.tar");
    EXPECT_EQ(FileNameWithoutExt("/a.b/noext"), "noext");
    EXPECT_EQ(FileNameWithoutExt("name.htm"), "name");
}

TEST(FilePaths, ExtractFileExtLooksOnlyAtTheName) {
    EXPECT_EQ(ExtractFileExt("/a.b/c.tar.GZ"), ".GZ");
    EXPECT_EQ(ExtractFileExt("/a.b/noext"), "");
    EXPECT_EQ(ExtractFileExt("name.htm"), ".htm");
    // A name whose only dot comes first is all extension.
    EXPECT_EQ(ExtractFileExt("/site/.hidden"), ".hidden");
}

TEST(FilePaths, ProgramDirIsTheTestProgramsFolder) {
    const std::string dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // The folder ends in a slash, so the name is appended directly. Renaming the test executable
    // breaks this check.
    EXPECT_EQ(::access((dir + "foundation_file_paths_test").c_str(), X_OK), 0) << dir;
}

TEST(FilePaths, IsExtInList) {
    struct Case {
        const char* ext;
        const char* list;
        bool expected;
    };
    // The extension must bring its dot, while list entries have none. Whole entries are compared
    // without regard to case, so ".ht" does not match "htm".
    const Case cases[] = {
        {".htm", "htm, html", true},  {".ht", "htm, html", false},
        {".HTML", "htm;html", true},  {"htm", "htm", false},
        {".", "htm", false},          {"", "htm", false},
        {".htm", "", false},          {".txt", "csv:txt", true},
        {".tx", "csv:txt", false},    {".csv", "CSV , TXT", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsExtInList(c.ext, c.list), c.expected) << c.ext << " in " << c.list;
}

TEST(FilePaths, MatchesWildcard) {
    struct Case {
        const char* name;
        const char* mask;
        bool expected;
    };
    // For "bv*24*.htm" the name needs the head "bv", the tail ".htm" and "24" between them. For
    // "ab*b" head and tail need three characters, and "ab" has two.
    const Case cases[] = {
        {"Report20240101.HTM", "report*.htm", true},
        {"Report20240101.HTML", "report*.htm", false},
        {"anything", "*.*", true},
        {"anything", "*", true},
        {"anything", "", true},
        {"", "*", false},
        {"a.htm", "a.htm", true},
        {"a.htm", "a?htm", false},       // "?" is an ordinary character
        {"bv2024x.htm", "bv*24*.htm", true},
        {"bv2023x.htm", "bv*24*.htm", false},
        {"ab", "a*b*c*", false},           // three "*" never match
        {"abc.txt", "a*b*c*", false},
        {"x.dat", "*.dat", true},
        {"  x.DAT ", " *.dat", true},      // trimmed and lowered
        {"bv1.htm", "bv*.*", true},        // "*.*" at the end becomes "*"
        {"ab", "ab*b", false},             // head and tail must not overlap
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.mask), c.expected) << c.name << " ~ " << c.mask;
}
