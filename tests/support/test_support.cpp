/*
 * Gives tests private folders, temporary changes of process-wide state, byte-exact file access and
 * a view of other processes through /proc. The guard objects save the old environment value, or
 * the file size limit and signal handler, in the constructor and put it back in the destructor, so
 * guards of the same kind must end in reverse order. The process queries share one reader, which
 * turns a vanished process into empty text.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace bvtest {

TempDir::TempDir() {
    QTemporaryDir dir(QDir::tempPath() + "/bvtest-XXXXXX");
    // The QTemporaryDir ends with this constructor and would take the folder along, so removal is
    // left to ~TempDir().
    dir.setAutoRemove(false);
    path_ = dir.path().toStdString();
}

TempDir::~TempDir() {
    if (!path_.empty()) QDir(QString::fromStdString(path_)).removeRecursively();
}

std::string TempDir::File(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

TmpDirOfLength::TmpDirOfLength(std::size_t length) {
    // Made in the system temp folder as it is now: <temp>/bvtmpXXXXXX, then
    // one folder whose name fills the path up to the length (one character
    // when that folder is already as long).
    std::string base = QDir::tempPath().toStdString() + "/bvtmpXXXXXX";
    // mkdtemp() replaces the six X in place, so base then holds the real name. On failure path_
    // stays empty, which tells the destructor to leave TMPDIR alone.
    if (::mkdtemp(base.data()) == nullptr) {
        ADD_FAILURE() << "no folder " << base;
        return;
    }
    // The slash takes one byte: for length 100 and a base of 30 bytes the name gets 69 letters, 30
    // + 1 + 69 = 100.
    path_ = base + "/" + std::string(length > base.size() + 2 ? length - base.size() - 1 : 1, 't');
    std::filesystem::create_directories(path_);
    if (const char* old = std::getenv("TMPDIR")) {
        hadOld_ = true;
        old_ = old;
    }
    ::setenv("TMPDIR", path_.c_str(), 1);
}

TmpDirOfLength::~TmpDirOfLength() {
    if (path_.empty()) return;
    if (hadOld_)
        ::setenv("TMPDIR", old_.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::error_code ec;
    // The parent of path_ is the folder mkdtemp() made, so both levels go.
    std::filesystem::remove_all(std::filesystem::path(path_).parent_path(), ec);
}

FileSizeLimit::FileSizeLimit(unsigned long maxBytes) {
    // By default SIGXFSZ ends the process; when it is ignored, the write fails with EFBIG instead.
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousLimit_ = limit.rlim_cur;
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft one
    // again without privileges.
    limit.rlim_cur = maxBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousLimit_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousSignal_);
}

HomeAt::HomeAt(const std::string& home) {
    if (const char* old = std::getenv("HOME")) {
        hadHome_ = true;
        oldHome_ = old;
    }
    ::setenv("HOME", home.c_str(), 1);
}

HomeAt::~HomeAt() {
    if (hadHome_)
        ::setenv("HOME", oldHome_.c_str(), 1);
    else
        ::unsetenv("HOME");
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// Not through a stream: a read that fails because the process has just
// ended makes a file stream throw.
std::string ReadProcFile(int pid, const char* name) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    // Files in /proc report no usable size, so blocks are read until the end or an error.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

std::string ProcessCommandLine(int pid) { return ReadProcFile(pid, "cmdline"); }

bool IsRunningProcess(int pid) {
    // The state follows the command name, which may hold blanks and ")".
    const std::string stat = ReadProcFile(pid, "stat");
    // In "42 (my (x)) S 1" the last ")" is at index 10 and the state "S" at 12. Empty text from a
    // vanished process has no ")" and counts as not running.
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size()) return false;
    const char state = stat[paren + 2];
    return state != 'Z' && state != 'X';
}

int RunningProcessesNaming(const std::string& text) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // /proc also holds entries such as "self" and "meminfo"; only names made of digits are
        // processes, and std::stoi would throw on the others.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::stoi(name);
        if (pid == ::getpid()) continue;
        // Processes come and go while the list is read: a gone one reads empty.
        if (ProcessCommandLine(pid).find(text) != std::string::npos && IsRunningProcess(pid)) ++count;
    }
    return count;
}

std::vector<std::string> EverythingIn(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception, and a
    // failing step ends the walk with the paths found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        paths.push_back(std::filesystem::relative(it->path(), folder).string());
    return paths;
}

bool SleepUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it is asked at least once, even with a timeout
    // of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    s.reserve(values.size());
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

}  // namespace bvtest
