/*
 * Checks a store of named values under backslash-separated keys, kept in one text file below the
 * configuration folder. Each test points XDG_CONFIG_HOME into a temporary folder of its own before
 * the first call, so the user's real store is not touched.
 */
#include "platform/user_value_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "support/test_support.h"

namespace {

class UserValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", (dir.Path() + "/cfg").c_str(), 1); }
    bvtest::TempDir dir;
};

TEST_F(UserValueStoreTest, MissingStoreReadsNothing) {
    // A failed read must clear the old text, not leave it for the caller to use.
    std::string value = "stale";
    EXPECT_FALSE(ReadUserValue("\\Software\\tollav\\brokvine", "setuppath", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(UserValueStoreFile(), dir.Path() + "/cfg/tollav/user-values.ini");
}

TEST_F(UserValueStoreTest, RoundTripAcrossKeysAndNames) {
    ASSERT_TRUE(WriteUserValue("\\Software\\tollav\\brokvine", "setuppath", "/opt/brokvine/"));
    ASSERT_TRUE(WriteUserValue("\\Software\\tollav\\other", "setuppath", "/other/"));
    ASSERT_TRUE(WriteUserValue("\\Software\\tollav\\brokvine", "second", "a\\b\r\nc=d"));
    // Overwriting keeps the neighbours.
    ASSERT_TRUE(WriteUserValue("Software\\Tollav\\Brokvine", "SETUPPATH", "/new/"));

    std::string value;
    EXPECT_TRUE(ReadUserValue("\\software\\tollav\\brokvine", "setuppath", value));
    // Key and name match in any case, and the key's leading backslash is optional, so the last
    // write replaced the first.
    EXPECT_EQ(value, "/new/");
    EXPECT_TRUE(ReadUserValue("\\Software\\tollav\\brokvine", "second", value));
    EXPECT_EQ(value, "a\\b\r\nc=d");
    EXPECT_TRUE(ReadUserValue("\\Software\\tollav\\other", "setuppath", value));
    EXPECT_EQ(value, "/other/");
    EXPECT_FALSE(ReadUserValue("\\Software\\tollav\\brokvine", "missing", value));
    // A key does not see the values of the keys below it.
    EXPECT_FALSE(ReadUserValue("\\Software\\tollav", "setuppath", value));

    // One line per value: escapes keep line breaks out of the file.
    const std::string text = bvtest::ReadFileBytes(UserValueStoreFile());
    // The value's backslash, CR and LF become \92, \13 and \10, their decimal codes, while its "="
    // stays, so a line splits at the first "=". The overwritten value keeps its place but takes
    // the new spelling of its name; the section keeps the old one.
    EXPECT_EQ(text,
              "[Software\\tollav\\brokvine]\nSETUPPATH=/new/\nsecond=a\\92b\\13\\10c=d\n\n"
              "[Software\\tollav\\other]\nsetuppath=/other/\n");

    struct stat st {};
    ASSERT_EQ(::stat(UserValueStoreFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserValueStoreTest, UnwritableStoreFailsAndKeepsNothingHalfWritten) {
    // A plain file stands where the configuration folder should be, so no folder can be made below
    // it.
    bvtest::WriteFileBytes(dir.Path() + "/plain", "x");
    ::setenv("XDG_CONFIG_HOME", (dir.Path() + "/plain").c_str(), 1);
    EXPECT_FALSE(WriteUserValue("\\Software\\tollav\\brokvine", "setuppath", "/x/"));
    EXPECT_EQ(bvtest::ReadFileBytes(dir.Path() + "/plain"), "x");
}

}  // namespace
