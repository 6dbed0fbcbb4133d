/*
 * Checks the conversion between file URLs and file system paths, and the reading of file names,
 * extensions and folders from URLs. MakeFileUrl and UrlToFilePath go in opposite directions but
 * are no exact inverses, as the second also decodes escapes and cuts query and anchor. Most tests
 * work on text alone; one creates real files and folders, because UrlHasFileName consults the disk
 * for local names.
 */
#include "foundation/url_paths.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(MakeFileUrl, GivesFileUrlsWithSlashes) {
    // The number of slashes tells the kinds apart: three for a POSIX path, two before a drive
    // letter, four for a network share. Blanks are not escaped. Web URLs, relative paths and
    // "//h/x" come back unchanged.
    const Pairs cases = {
        {"/p", "file:///p"},
        {"/data/a b.htm", "file:///data/a b.htm"},
        {"file:///p", "file:///p"},
        {"file://localhost/p", "file:///p"},
        {"FILE://LocalHost/p/q.htm", "file:///p/q.htm"},
        {"file:///data\\sub\\a.htm", "file:///data/sub/a.htm"},
        {"C:\\dir\\a.htm", "file://C:/dir/a.htm"},
        {"C:/dir/a.htm", "file://C:/dir/a.htm"},
        {"\\\\srv\\share\\a.htm", "file:////srv/share/a.htm"},
        {"file:///C:/dir/a.htm", "file://C:/dir/a.htm"},
        {"file:////srv/share/a.htm", "file:////srv/share/a.htm"},
        {"http://h/x", "http://h/x"},
        {"rel/a.htm", "rel/a.htm"},
        {"//h/x", "//h/x"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MakeFileUrl(in), out) << in;
}

TEST(UrlToFilePath, DecodesLocalFileUrls) {
    // Escapes are decoded once: "%2523" gives "%23", where a second pass would give "#". A plain
    // path such as "/data/a%20b.htm" is not decoded at all, since there the percent sign belongs
    // to the name.
    const Pairs cases = {
        {"file:///data/site/b.htm", "/data/site/b.htm"},
        {"file://localhost/data/x.htm", "/data/x.htm"},
        {"FILE://LOCALHOST/data/x.htm", "/data/x.htm"},
        {"file:///data/caf%C3%A9.html", "/data/café.html"},
        {"file:///data/a%20b.htm#top", "/data/a b.htm"},
        {"file:///data/a.htm?x=1", "/data/a.htm"},
        {"file:///data/%2523.htm", "/data/%23.htm"},
        {"file:///data//sub///a.htm", "/data/sub/a.htm"},
        {"file:///", "/"},
        // Another host is no path of this machine.
        {"file://host/share/a.htm", "file://host/share/a.htm"},
        {"file:////srv/share/a.htm", "file:////srv/share/a.htm"},
        // Drive forms keep their Windows rules.
        {"file:///C:/dir/a%20b.htm", "C:\\dir\\a b.htm"},
        {"file://C:/a//b.htm", "C:\\a\\b.htm"},
        {"C:/dir/x.htm", "C:\\dir\\x.htm"},
        {"C:\\dir\\x.htm", "C:\\dir\\x.htm"},
        // Anything else stays as it is.
        {"http://h/a.htm", "http://h/a.htm"},
        {"/data/a%20b.htm", "/data/a%20b.htm"},
        {"relative/a.htm", "relative/a.htm"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlToFilePath(in), out) << in;
}

TEST(UrlHasFileName, TellsFilesFromFolders) {
    // For web URLs the last segment decides. It needs a dot with something before it, so ".hidden"
    // is no file name, and the dot in the folder "v1.2" does not count.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://h/dir/", false},
        {"http://h/a.PHP", true},
        {"http://h/a.php?x=1", true},
        {"http://h/x.php?y", true},
        {"http://h/dir/page.abc", true},
        {"http://h/dir/.hidden", false},
        {"http://h", false},
        {"", false},
        {"http://h/dir/page", false},
        {"http://h/index.html", true},
        {"http://h/v1.2/x", false},
        {"http://h/dir/file.TXT", true},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(UrlHasFileName(url), expected) << url;
}

TEST(UrlHasFileName, AsksTheFileSystemForLocalUrls) {
    bvtest::TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    // A folder named like a page: going by the extension would give the wrong answer, so the disk
    // has to decide.
    std::filesystem::create_directory(dir.File("folder.htm"));
    bvtest::WriteFileBytes(dir.File("f.htm"), "x");
    EXPECT_FALSE(UrlHasFileName("file://" + dir.File("sub")));
    EXPECT_FALSE(UrlHasFileName("file://" + dir.File("folder.htm")));
    EXPECT_FALSE(UrlHasFileName(dir.File("sub")));
    EXPECT_TRUE(UrlHasFileName("file://" + dir.File("f.htm")));
    EXPECT_TRUE(UrlHasFileName(dir.File("f.htm")));
    // A name that does not exist counts as a file, even without an extension; an existing folder
    // or a final slash is what gives false.
    EXPECT_TRUE(UrlHasFileName("file://" + dir.File("missing")));
    EXPECT_FALSE(UrlHasFileName("file://" + dir.File("sub") + "/"));
}

TEST(UrlEndsWithExt, MatchesTheEndOrBeforeAQuery) {
    EXPECT_TRUE(UrlEndsWithExt("a.htm", ".htm"));
    EXPECT_TRUE(UrlEndsWithExt("a.htm?x", ".htm"));
    EXPECT_FALSE(UrlEndsWithExt("a.HTM", ".htm"));
    // A text shorter than the extension must not lead to a comparison before its start.
    EXPECT_FALSE(UrlEndsWithExt("m", ".htm"));
    EXPECT_FALSE(UrlEndsWithExt("a.html", ".htm"));
}

TEST(ExtractUrlParts, DirectoryAndFileName) {
    // The closing slash is kept, so a file name can be appended directly.
    EXPECT_EQ(ExtractUrlDir("http://h/a/b.htm"), "http://h/a/");
    EXPECT_EQ(ExtractUrlDir("abc"), "");
    // A last segment without a dot gives no name. The query is cut before the last slash is looked
    // for, otherwise "b.php?x=1/y" would give "y". A tail from "&" is cut as well, as in
    // "file.zip&id=3", but "a.&b" stays whole.
    const Pairs names = {
        {"http://h/a/b.htm#top", "b.htm"},
        {"http://h/a/b.php?x=1/y", "b.php"},
        {"http://h/a/", ""},
        {"http://h/a/b", ""},
        {"http://h/dl/file.zip&id=3", "file.zip"},
        {"http://h/a.&b", "a.&b"},
        {"b.htm", "b.htm"},
    };
    for (const auto& [in, out] : names) EXPECT_EQ(ExtractUrlFileName(in), out) << in;
}

}  // namespace
