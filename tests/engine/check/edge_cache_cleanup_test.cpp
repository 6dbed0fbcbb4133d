/*
 * Builds a folder of entries with set ages, runs CleanupEdgeCacheDirs on it and checks which are
 * left. Folders of three minutes or more go, younger ones go only when all are asked for, and
 * plain files and symbolic links stay either way. A folder outside, reachable through a link,
 * shows that deletion does not pass through it.
 */
#include "engine/check/edge_cache_cleanup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "../engine_test_env.h"
#include "engine/engine_state.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

void SetAgeSeconds(const std::string& path, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    // Sets the time of a link itself and not of the folder it points to.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(CleanupEdgeCacheDirs, RemovesOldFoldersOnlyAndNeverFollowsLinks) {
    enum class Kind { Folder, File, Link };
    struct Entry {
        const char* name;
        Kind kind;
        int ageSeconds;
        bool staysWithoutAll;
        bool staysWithAll;
    };
    // The two ages around the limit are 179 seconds, which stays, and 180, which goes.
    const Entry entries[] = {
        {"fresh", Kind::Folder, 0, true, false},     {"young", Kind::Folder, 2 * 60 + 59, true, false},
        {"old", Kind::Folder, 3 * 60, false, false}, {"ancient", Kind::Folder, 30 * 24 * 3600, false, false},
        {"plain", Kind::File, 3600, true, true},     {"link", Kind::Link, 3600, true, true},
    };
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "old ones");
        bvtest::EngineTestEnv env;
        Engine().EdgeDataDir = env.Dir().File("edgedata");
        const std::string outside = env.Dir().File("outside");
        fs::create_directories(outside + "/inner");
        bvtest::WriteFileBytes(outside + "/inner/f", "keep");
        // Old enough to be deleted, so its survival can't be put down to its age.
        SetAgeSeconds(outside, 3600);
        for (const Entry& e : entries) {
            const std::string path = Engine().EdgeDataDir + "/" + e.name;
            switch (e.kind) {
                case Kind::Folder:
                    fs::create_directories(path + "/Default/Cache");
                    bvtest::WriteFileBytes(path + "/Default/Cache/data_0", "x");
                    break;
                case Kind::File:
                    bvtest::WriteFileBytes(path, "x");
                    break;
                case Kind::Link:
                    fs::create_directory_symlink(outside, path);
                    break;
            }
        }
        // The ages last: filling a folder renews its time.
        for (const Entry& e : entries) SetAgeSeconds(Engine().EdgeDataDir + "/" + e.name, e.ageSeconds);

        CleanupEdgeCacheDirs(all);

        for (const Entry& e : entries) {
            const fs::path path = Engine().EdgeDataDir + "/" + e.name;
            // Looks at the entry itself; a plain exists() would follow the link and answer for its
            // target.
            EXPECT_EQ(fs::exists(fs::symlink_status(path)), all ? e.staysWithAll : e.staysWithoutAll) << e.name;
        }
        EXPECT_EQ(bvtest::ReadFileBytes(outside + "/inner/f"), "keep");
        EXPECT_TRUE(fs::exists(Engine().EdgeDataDir));
    }
}

TEST(CleanupEdgeCacheDirs, MissingFolderIsQuiet) {
    bvtest::EngineTestEnv env;
    Engine().EdgeDataDir = env.Dir().File("none");
    CleanupEdgeCacheDirs(true);
    CleanupEdgeCacheDirs(false);
    // The cleanup must not create the folder either.
    EXPECT_FALSE(fs::exists(Engine().EdgeDataDir));
}

}  // namespace
