/*
 * Checks that PathExists tells files from folders and looks through symbolic links to what they
 * point at.
 */
#include "platform/path_exists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

namespace {

TEST(PathExists, KindDecidesWhetherAFolderCounts) {
    bvtest::TempDir dir;
    const std::string file = dir.File("file.txt");
    const std::string folder = dir.File("folder");
    bvtest::WriteFileBytes(file, "x");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The first argument is what the link points to, the second the link itself. The file and the
    // folder exist by now, so both links lead somewhere.
    ASSERT_EQ(::symlink(file.c_str(), dir.File("to-file").c_str()), 0);
    ASSERT_EQ(::symlink(folder.c_str(), dir.File("to-folder").c_str()), 0);
    // "gone" is never created. The link itself is a real directory entry, yet even the Any kind
    // must say no, as for a name that is missing altogether.
    ASSERT_EQ(::symlink(dir.File("gone").c_str(), dir.File("dangling").c_str()), 0);

    struct Case {
        std::string name;
        bool file, folder, any;
    };
    const Case cases[] = {
        {file, true, false, true},
        {folder, false, true, true},
        {dir.File("to-file"), true, false, true},
        {dir.File("to-folder"), false, true, true},
        {dir.File("dangling"), false, false, false},
        {dir.File("missing"), false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathExists(c.name, TPathKind::File), c.file);
        EXPECT_EQ(PathExists(c.name, TPathKind::Folder), c.folder);
        EXPECT_EQ(PathExists(c.name, TPathKind::Any), c.any);
    }
}

}  // namespace
