#include "platform/private_temp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>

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
    EXPECT_EQ(PrivateTempPath(), path);
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTemp, PlantedLinkIsRefused) {
    // A private system temp folder for this test, so that the real one stays.
    const std::string base = std::filesystem::temp_directory_path() / ("bvtemp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base + "/elsewhere");
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    const std::string planted = base + "/tollav-" + std::to_string(::getuid());
    ASSERT_EQ(::symlink((base + "/elsewhere").c_str(), planted.c_str()), 0);
    EXPECT_EQ(PrivateTempPath(), "");
    std::filesystem::remove(planted);
    EXPECT_EQ(PrivateTempPath(), planted + "/");
    qunsetenv("TMPDIR");
    std::filesystem::remove_all(base);
}

TEST(PrivateTemp, FolderOfAnotherOwnerIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    const std::string base = std::filesystem::temp_directory_path() / ("bvtemp-owner-" + std::to_string(::getpid()));
    const std::string folder = base + "/tollav-0";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 4242, 4242), 0);
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    EXPECT_EQ(PrivateTempPath(), "");
    qunsetenv("TMPDIR");
    std::filesystem::remove_all(base);
}
