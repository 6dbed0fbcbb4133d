/*
 * Produces a text of the call stacks of all threads by having a second instance of the program
 * examine the first. GetAllThreadStacks starts that instance with its own process id and a file
 * name; there MyWinCallstack_Initialize finds both parameters, walks the process through
 * GetProcessStacks, writes the file and ends. The first instance then reads the file, and
 * RelabelStackThreads puts in the names from its own registry. MyWinCallstack_Initialize must have
 * run first, as it sets the flag without which GetAllThreadStacks returns nothing.
 */
#include "diagnostics/call_stacks.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "diagnostics/call_stacks_walk.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/trace_time.h"
#include "platform/command_line.h"
#include "platform/safe_files.h"
#include "platform/text_lines.h"

namespace {

const char* const kCrlf = "\r\n";

std::atomic<bool> g_called{false};

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += kCrlf;
        out += lines[i];
    }
    return out;
}

// The decimal value of a text made of digits only; 0 for anything else.
pid_t ParseProcessId(const std::string& text) {
    // Nine digits at most keep the value within a 32-bit pid_t without an overflow check: "4711"
    // builds up as 4, 47, 471, 4711, while "47a" gives 0.
    if (text.empty() || text.size() > 9) return 0;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return static_cast<pid_t>(v);
}

}  // namespace

bool MyWinCallstackCalled() { return g_called.load(); }

void MyWinCallstack_Initialize() {
    g_called = true;
    const std::string& commandLine = ProcessCommandLine();
    const std::string pidText = GetQuotedParamValue(commandLine, "/pid");
    const std::string outFile = GetQuotedParamValue(commandLine, "/out");
    if (pidText.empty() || outFile.empty()) return;
    const pid_t processId = ParseProcessId(pidText);
    // With false, threads that have no frame in the program itself are left out of the file.
    std::string text = GetProcessStacks(processId, false);
    // A malformed id was parsed as 0, for which no stacks are returned, so the file then reads
    // "Error getting callstack (PID=0)".
    if (text.empty()) text = "Error getting callstack (PID=" + std::to_string(processId) + ")";
    WriteFileNoFollow(outFile, text);
    TraceTerminateSelf();
}

std::string GetProcessStacks(pid_t processId, bool withExternalThreads) {
    // The kernel does not let a process trace threads of its own thread group.
    if (processId == ::getpid()) {
        TraceMessageBox("Cannot generate callstack (self-processing EXE not possible)");
        return {};
    }
    if (processId == 0) return {};
    TStackLog log;
    WalkProcessStacks(log, processId);
    return TrimControls(ReformatStackLog(log.Text(), withExternalThreads));
}

std::string ReformatStackLog(std::string_view log, bool withExternalThreads) {
    const std::vector<std::string_view> lines = SplitLines(log, TLineEnds::LfOrCrLf, TEmptyLines::KeepTrailing);
    std::vector<std::string> rest;      // built from the end
    std::vector<std::string> blocks;    // built from the end
    std::vector<std::string> open;      // the open block's lines, from the end
    bool inBlock = false;
    // A block is recognised by its frames, which stand below its header. Reading upwards, the
    // lowest frame opens the block, and the header lines above it are gathered until the empty
    // line that WalkThreadStack wrote first. A header without frames opens no block and lands in
    // rest.
    for (std::size_t i = lines.size(); i-- > 0;) {
        const std::string_view line = lines[i];
        if (inBlock) {
            if (line.empty()) {
                blocks.push_back(Join(std::vector<std::string>(open.rbegin(), open.rend())));
                open.clear();
                inBlock = false;
            } else {
                open.emplace_back(line);
            }
            continue;
        }
        if (TrimControls(line).rfind("[x", 0) == 0) {
            inBlock = true;
            open.emplace_back(line);
            continue;
        }
        rest.emplace_back(line);
    }
    if (inBlock) blocks.push_back(Join(std::vector<std::string>(open.rbegin(), open.rend())));

    std::string result = TrimControls(Join(std::vector<std::string>(rest.rbegin(), rest.rend())));
    result += "\r\n\r\n";
    std::vector<std::string> external;
    for (std::size_t i = blocks.size(); i-- > 0;) {
        const std::string& block = blocks[i];
        // These are the upper eight of sixteen digits, so one frame such as "[x0000000100001139]"
        // anywhere in the block makes it a thread of the own program.
        if (block.find("[x00000001") != std::string::npos)
            result += block + "\r\n\r\n";
        else
            external.push_back(block);
    }
    if (withExternalThreads) {
        result += std::string(56, '=') + "\r\n\r\n";
        for (const std::string& block : external)
            result += TraceReplaceAll(block, "* Thread (#", "* ExtThread (#") + "\r\n\r\n";
    }
    return result;
}

std::string RelabelStackThreads(std::string_view stacks) {
    std::vector<std::string> lines;
    ForEachLine(stacks, TLineEnds::LfOrCrLf, TEmptyLines::KeepTrailing,
                [&lines](std::string_view line) { lines.emplace_back(line); });
    const std::string prefix = "* Thread (#";
    for (std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::size_t close = line.find(')', prefix.size());
        if (close == std::string::npos) continue;
        const std::string idText = line.substr(prefix.size(), close - prefix.size());
        const pid_t id = ParseProcessId(idText);
        // The main thread keeps the "MAIN THREAD" the walk gave it, and an unreadable id leaves
        // the line as it was.
        if (id == 0 || static_cast<std::uint32_t>(id) == MainTraceThreadId()) continue;
        const std::string token = GetThreadNameToken(static_cast<std::uint32_t>(id));
        if (!token.empty()) line = prefix + idText + ") - " + token;
    }
    return Join(lines);
}

std::string GetAllThreadStacks() {
    // The flag shows that this program enters the call-stack mode at its start; without that, the
    // second instance would start up as an ordinary program.
    if (!g_called.load()) return {};
    const std::string temp = TraceTempPath();
    const std::string program = ProgramPath();
    if (temp.empty() || program.empty()) return {};
    const std::string outFile = temp + TraceUniqueTimestamp();
    const std::string parameters =
        "/pid=\"" + std::to_string(::getpid()) + "\" /out=\"" + outFile + "\"";
    // Where the kernel lets only ancestors trace, our second instance may:
    // it alone is named, before it runs, and only until we stop waiting.
    TraceRunAndWait(program, parameters, 5, outFile, 1,
                    [](pid_t instance) { ::prctl(PR_SET_PTRACER, instance, 0, 0, 0); });
    ::prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    std::string text;
    if (!ReadFileNoFollow(outFile, text)) return {};
    return RelabelStackThreads(text);
}
