#pragma once
// A developer machine for tests of the debug log: a private home with the
// developer folder ~/vurez, the viewer and message tool as small scripts that
// record their starts, and a debug-log channel of its own, so tests never
// share a shared-memory buffer. Header only: the tests that use it link the
// foundation.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "diagnostics/trace_developer.h"
#include "foundation/developer_log.h"
#include "foundation/mem_mapped_file.h"
#include "foundation/module_startup.h"
#include "platform/processes.h"
#include "support/test_support.h"

namespace bvtest {

// The bytes of a shared-memory object up to its first zero (all of them when
// there is none); "" when the object does not exist.
inline std::string SharedBufferText(const std::string& name) {
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return {};
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (view != MAP_FAILED) {
            const char* bytes = static_cast<const char*>(view);
            text.assign(bytes, ::strnlen(bytes, size));
            ::munmap(view, size);
        }
    }
    ::close(fd);
    return text;
}

inline bool SharedObjectExists(const std::string& name) { return ::access(("/dev/shm" + name).c_str(), F_OK) == 0; }

// True for a live child of this process (not a zombie): its state and parent
// from /proc/<pid>/stat.
inline bool IsLiveChildOfOurs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent == ::getpid() && state != 'Z';
}

// The number of processes whose command line holds `part`. A child of ours
// whose command line cannot be read yet (it is still in its exec, which
// sets it up last) counts as well: it may be one of them.
inline int ProcessesRunning(const std::string& part) {
    int n = 0;
    for (pid_t pid : RunningProcessIds()) {
        const std::string commandLine = ProcessCommandLine(pid);
        if (commandLine.find(part) != std::string::npos || (commandLine.empty() && IsLiveChildOfOurs(pid))) ++n;
    }
    return n;
}

// Polls (at most 5 s) until no process runs the program.
inline bool NoneRunsWithin5s(const std::string& program) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ProcessesRunning(program) > 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class TDeveloperMachine {
public:
    // With `developerFiles` false only the viewer exists, without the
    // settings file: that is not a developer machine.
    explicit TDeveloperMachine(bool developerFiles = true) : home_(root_.Path()) {
        static std::atomic<int> counter{0};
        channel_ = "bvtest" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        folder_ = root_.Path() + "/vurez/";
        ::mkdir(folder_.c_str(), 0700);
        WriteScript("tollav_qlog", "echo started >> '" + folder_ + "viewer_starts'");
        WriteScript("tollav_qmsg", "printf '%s\\n' \"$1\" >> '" + folder_ + "messages'");
        if (developerFiles) WriteFileBytes(folder_ + "tollav.ini", "[Developer]\n");
        SetDebugLogSeams({channel_, ProbeName(), [this] { return now_; }});
        Reevaluate();
    }
    ~TDeveloperMachine() {
        // Every started script has run to its end before the folder goes.
        NoneRunsWithin5s(folder_);
        SetDebugLogSeams({});
        RemoveSharedMemory(DebugLogMappingName(channel_));
        RemoveSharedMemory(DebugLogMutexName(channel_));
        ::unlink(NamedProbePath().c_str());
        ::unlink((folder_ + "tollav.ini").c_str());
        Reevaluate();
    }
    TDeveloperMachine(const TDeveloperMachine&) = delete;
    TDeveloperMachine& operator=(const TDeveloperMachine&) = delete;

    const std::string& Channel() const { return channel_; }
    std::string ProbeName() const { return "bvtest_probe_" + channel_; }
    std::string NamedProbePath() const { return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + ProbeName(); }
    // ~/vurez/ with the trailing "/".
    const std::string& Folder() const { return folder_; }
    std::string MappingName() const { return DebugLogMappingName(channel_); }
    std::string MutexName() const { return DebugLogMutexName(channel_); }
    std::string BufferText() const { return SharedBufferText(MappingName()); }
    // The fallback file's text ("" when absent).
    std::string FallbackText() const { return FileText(folder_ + "qlog.qlog"); }

    // The clock the log reads.
    void SetNow(TDateTime now) { now_ = now; }
    TDateTime Now() const { return now_; }

    // How often the viewer started, once every started script has ended.
    int ViewerStarts() const {
        EXPECT_TRUE(NoneRunsWithin5s(folder_ + "tollav_qlog"));
        return CountLines(FileText(folder_ + "viewer_starts"));
    }
    // The parameters the message tool got, one a line, once it has ended.
    std::string Messages() const {
        EXPECT_TRUE(NoneRunsWithin5s(folder_ + "tollav_qmsg"));
        return FileText(folder_ + "messages");
    }

    // The program name in the log lines.
    static std::string Program() {
        const std::string path = ProgramPathForTest();
        return path.substr(path.rfind('/') + 1);
    }

private:
    static std::string ProgramPathForTest() {
        char buf[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    static std::string FileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static int CountLines(const std::string& text) {
        int n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }
    void WriteScript(const std::string& name, const std::string& body) {
        const std::string path = folder_ + name;
        WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0700);
    }
    // DevMachine and the diagnostics' developer mode are fixed at start-up:
    // run it again to read the files anew.
    static void Reevaluate() {
        MyToolDone();
        MyToolInit();
        InitTraceDeveloperMode();
    }

    TempDir root_;
    HomeAt home_;
    std::string channel_;
    std::string folder_;
    TDateTime now_ = 45000.5;  // 2023-03-15 12:00:00
};

}  // namespace bvtest
