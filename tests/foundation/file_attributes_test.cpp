// The read-only attribute: the owner's write permission, other bits kept.

#include "foundation/file_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace {

// Masking with 07777 drops the file type and keeps the permission bits together with setuid,
// setgid and sticky. If stat fails, the zeroed struct yields 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(SetFileReadOnly, OnlyTheOwnersWriteBitChanges) {
    bvtest::TempDir dir;
    const std::string file = dir.File("a.txt");
    bvtest::WriteFileBytes(file, "x");
    // The owner's write bit is 0200: 0664 becomes 0464 with the group's write bit left alone, and
    // 04751 becomes 04551 with setuid still set.
    const struct {
        mode_t before;
        bool readOnly;
        mode_t after;
    } cases[] = {
        {0664, true, 0464}, {0464, false, 0664}, {0755, true, 0555},
        {0444, true, 0444}, {0600, false, 0600}, {04751, true, 04551},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        SetFileReadOnly(file, c.readOnly);
        EXPECT_EQ(ModeOf(file), c.after) << std::oct << c.before << " " << c.readOnly;
    }
    ::chmod(file.c_str(), 0600);
    SetFileReadOnly(dir.File("missing"), true);  // nothing to do, nothing raised
}

}  // namespace
