/*
 * Walks the threads of another process and writes their stacks as text. WalkProcessStacks lists
 * the thread ids, finds where the target's program file is mapped, and then takes the threads one
 * by one: each is seized, interrupted, walked by libunwind and detached before the next. Frames
 * inside the program file are written as normalised addresses without a name, others with a name
 * where libunwind finds one. The empty line before a header and the "[x" of a frame are what
 * ReformatStackLog later uses to find the blocks.
 */
#include "diagnostics/call_stacks_walk.h"

#include <cxxabi.h>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <libunwind-ptrace.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "platform/command_line.h"
#include "platform/text_lines.h"

namespace {

// Bounds the walk on a damaged stack whose frames never come to an end.
constexpr int kMaxFrames = 64;
const char* const kProcessError = "Error: could not open process handle.";
const char* const kUnwindError = "Error: SymInitialize failed.";

// Where the target's program file lies in its address space.
struct TOwnImage {
    std::uint64_t base = 0;  // load bias (0 for a fixed-address program)
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;

    bool Contains(std::uint64_t a) const {
        for (const auto& r : ranges)
            if (a >= r.first && a < r.second) return true;
        return false;
    }
    // With base 0x555555554000 the address 0x555555555139 becomes 0x100001139. Addresses outside
    // the ranges stay as they are.
    std::uint64_t Normalise(std::uint64_t a) const { return Contains(a) ? 0x100000000ULL + (a - base) : a; }
};

// A position-independent program is loaded at its lowest mapping; a program
// linked for a fixed address needs no shift.
bool IsFixedAddressProgram(pid_t pid) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/exe").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Elf64_Ehdr header{};
    const bool ok = ::read(fd, &header, sizeof header) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    return ok && header.e_type == ET_EXEC;
}

TOwnImage FindOwnImage(pid_t pid) {
    TOwnImage image;
    const std::string exe = ProgramPathOf(pid);
    std::string maps;
    if (exe.empty() || !TraceReadFile("/proc/" + std::to_string(pid) + "/maps", maps)) return image;
    bool haveBase = false;
    for (const std::string_view view : SplitLines(maps, TLineEnds::Lf, TEmptyLines::Keep)) {
        const std::string line(view);  // sscanf needs the terminating NUL
        unsigned long long start = 0, stop = 0, offset = 0;
        char perms[8] = {};
        int nameAt = 0;
        // The two skipped fields are not counted by sscanf, so 4 is a full match; %n then gives
        // the position of the path, which may contain spaces. nameAt stays 0 on a line cut short.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %n", &start, &stop, perms, &offset, &nameAt) < 4 ||
            nameAt <= 0)
            continue;
        if (StripDeletedMark(line.substr(static_cast<std::size_t>(nameAt))) != exe) continue;
        image.ranges.emplace_back(start, stop);
        // The maps file is sorted by address, so the first mapping with file offset 0 is taken as
        // the load base.
        if (!haveBase && offset == 0) {
            image.base = start;
            haveBase = true;
        }
    }
    // Addresses of such a program already equal those in its file, so 0x401136 becomes
    // 0x100401136.
    if (IsFixedAddressProgram(pid)) image.base = 0;
    return image;
}

std::vector<pid_t> ThreadIds(pid_t pid) {
    std::vector<pid_t> ids;
    DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (!dir) return ids;
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long v = std::strtol(e->d_name, &end, 10);
        // Rejects "." and "..", which are not numbers.
        if (end != e->d_name && *end == '\0' && v > 0) ids.push_back(static_cast<pid_t>(v));
    }
    ::closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string Demangled(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A plain C name such as "read" fails to demangle and is returned unchanged.
    std::string r = status == 0 && plain ? plain : name;
    std::free(plain);
    return r;
}

// Waits for the seized thread's stop; false when it ended instead.
bool WaitForStop(pid_t tid) {
    for (;;) {
        int status = 0;
        // __WALL also waits for threads made by clone, which a plain waitpid may not report.
        const pid_t r = ::waitpid(tid, &status, __WALL);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) return false;
        if (!WIFSTOPPED(status)) continue;
        // The event sits above the 16 bits of the ordinary status; a normal signal stop has 0
        // there.
        const int event = status >> 16;
        if (event == PTRACE_EVENT_STOP) return true;
        // A signal that was on its way: hand it on and wait for our stop.
        const int sig = WSTOPSIG(status);
        if (::ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(sig))) != 0)
            return false;
    }
}

void WalkFrames(TStackLog& log, unw_addr_space_t space, pid_t tid, const TOwnImage& image) {
    void* context = _UPT_create(tid);
    if (!context) return;
    unw_cursor_t cursor;
    if (unw_init_remote(&cursor, space, context) == 0) {
        for (int n = 0; n < kMaxFrames; ++n) {
            unw_word_t ip = 0;
            if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
            std::string name;
            // Own frames are named from the address map by the reporter.
            if (!image.Contains(ip)) {
                char buf[2000];
                unw_word_t offset = 0;
                if (unw_get_proc_name(&cursor, buf, sizeof buf, &offset) == 0) name = Demangled(buf);
            }
            log.Append(FormatStackFrame(image.Normalise(ip), name));
            // 0 means the outermost frame was reached, a negative value that unwinding failed; the
            // frames logged so far stay.
            if (unw_step(&cursor) <= 0) break;
        }
    }
    _UPT_destroy(context);
}

void WalkThreadStack(TStackLog& log, pid_t pid, pid_t tid, unw_addr_space_t space, const TOwnImage& image) {
    log.Append("");
    // The thread may have ended since it was listed; then only the empty line remains.
    if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) return;
    // Seizing does not stop a thread, so the interrupt must follow, and registers can be read only
    // once the stop has been reported.
    if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0 || !WaitForStop(tid)) {
        TraceUtilsLog("Error: Could not suspend Thread.");
        ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        return;
    }
    // The main thread keeps the process name as its system name.
    const std::string name = tid == pid ? std::string("MAIN THREAD") : GetWindowsThreadDescription(pid, tid);
    WriteThreadHeader(log, static_cast<std::uint32_t>(tid), name);
    // An exception must not skip the detach below, or the target's thread would stay stopped for
    // as long as we run.
    try {
        WalkFrames(log, space, tid, image);
    } catch (...) {
        log.Append("Error getting stack trace -> aborted");
    }
    ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
}

void LogProcessError(TStackLog& log, const char* text) {
    TraceMessageBox(text);
    log.Append("");
    WriteThreadHeader(log, 0, "");
    log.Append(text);
}

}  // namespace

void TStackLog::Append(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
}

void WriteThreadHeader(TStackLog& log, std::uint32_t threadId, std::string_view name) {
    const std::string stars(46, '*');
    log.Append(stars);
    std::string header = "* Thread (#" + std::to_string(threadId) + ")";
    if (!name.empty()) header += " - " + std::string(name);
    log.Append(header);
    log.Append(stars);
}

std::string FormatStackFrame(std::uint64_t address, std::string_view name) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " [x%016" PRIX64 "]", address);
    std::string line = buf;
    if (!name.empty()) line += " " + std::string(name);
    return line;
}

void WalkProcessStacks(TStackLog& log, pid_t processId) {
    const std::vector<pid_t> threads = ThreadIds(processId);
    // Signal 0 sends nothing and only tests for the process; EPERM means that it exists but may
    // not be signalled by us.
    if (processId <= 0 || threads.empty() || (::kill(processId, 0) != 0 && errno != EPERM)) {
        LogProcessError(log, kProcessError);
        return;
    }
    const TOwnImage image = FindOwnImage(processId);
    unw_addr_space_t space = unw_create_addr_space(&_UPT_accessors, 0);
    if (!space) {
        LogProcessError(log, kUnwindError);
        return;
    }
    // Unwind data found for one thread can be reused for the next, as they share one address
    // space.
    unw_set_caching_policy(space, UNW_CACHE_GLOBAL);
    for (pid_t tid : threads) WalkThreadStack(log, processId, tid, space, image);
    unw_destroy_addr_space(space);
}
