// The main window on a data folder it cannot write: one box says so at the
// start, a check still gets its results (the browser recheck, which needs a
// job file, does not start), and the folder is left exactly as it was.
//
// The folder is made read-only by a bind mount, which a user may do in a
// mount namespace of a user namespace of its own: the program re-runs itself
// under "unshare -r -m" first. Permissions alone would not do, root ignores
// them.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/check/check_lock.h"
#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "main_window_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every entry below the folder with its size and change time.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0) continue;
        entries[it->path().string()] = std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_sec) +
                                       "." + std::to_string(info.st_mtim.tv_nsec);
    }
    return entries;
}

// A bind mount of the folder onto itself, read-only, while the object lives.
class TReadOnlyMount {
public:
    explicit TReadOnlyMount(std::string folder) : folder_(std::move(folder)) {
        mounted_ = ::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted_)
            readOnly_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~TReadOnlyMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TReadOnlyMount(const TReadOnlyMount&) = delete;
    TReadOnlyMount& operator=(const TReadOnlyMount&) = delete;
    bool ReadOnly() const { return readOnly_; }

private:
    std::string folder_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

class ReadOnlyDataFolder : public bvtest::MainWindowTest {
protected:
    bvtest::QuickClients clients;
    bvtest::THttpTestServer server;
};

TEST_F(ReadOnlyDataFolder, OneBoxAtTheStartThenChecksWorkAndNothingIsWritten) {
    // A data folder as an earlier run left it.
    const std::string data = DataDir();
    for (const char* sub : {"temp", "report", "edgedata", "data"}) fs::create_directories(data + "/" + sub);
    bvtest::WriteFileBytes(IniFile(), "[General]\r\nAlwaysOnTop=0\r\n");
    // A stand-in helper that would leave a trace outside the data folder.
    const std::string trace = env.Dir().File("helper-started");
    bvtest::WriteFileBytes(env.ProgramFolder() + "/bvedge", "#!/bin/sh\ntouch '" + trace + "'\n");
    ::chmod((env.ProgramFolder() + "/bvedge").c_str(), 0755);

    const TReadOnlyMount mount(data);
    ASSERT_TRUE(mount.ReadOnly()) << "no read-only bind mount of " << data;
    const std::map<std::string, std::string> before = Snapshot(data);

    Open();
    const std::string box = "The data folder cannot be written:\r\n" + data +
                            "\r\nSettings and check results will not be saved.";
    EXPECT_EQ(boxes, std::vector<std::string>{box});

    Engine().CurrentSource = std::string(kSourceTextFile);
    AddBookmark("", server.Url("/404"), "gone", "", "", "");
    window->ActionCheckAll->trigger();
    ASSERT_TRUE(bvtest::WaitWithEvents([] { return !Engine().IsCheckRunning; }, 60000));
    const TBookmark* row = BookmarkOfRow(window->ngBookmarks->GetItem(0));
    EXPECT_EQ(row->StatusCode, "404");
    EXPECT_EQ(row->StatusText, "file not found");
    EXPECT_FALSE(fs::exists(trace));
    bvtest::SaveScreenshot(window.get(), "read_only_data_folder_check");

    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(boxes, std::vector<std::string>{box});
    EXPECT_EQ(Snapshot(data), before);
}

// True when this process has a mount namespace of its own.
bool InOwnMountNamespace() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/ns/mnt", ec) != fs::read_symlink("/proc/1/ns/mnt", ec);
}

}  // namespace

int main(int argc, char** argv) {
    if (!InOwnMountNamespace()) {
        if (std::getenv("BV_MOUNT_NAMESPACE") != nullptr) {
            std::fprintf(stderr, "no mount namespace of our own\n");
            return 1;
        }
        ::setenv("BV_MOUNT_NAMESPACE", "1", 1);
        std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-r"), const_cast<char*>("-m")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("unshare", args.data());
        std::perror("unshare");
        return 1;
    }
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
