#pragma once
// Walking the stacks of all threads of another process: each thread is
// stopped in turn (ptrace seize + interrupt), walked with libunwind and let
// go again. Addresses inside that process's program file are written as
// 0x100000000 + (address - load base), the offsets the address map stores.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

// The stack log the walk appends to: lines joined with CRLF.
class TStackLog {
public:
    void Append(std::string_view line);
    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(); }

private:
    std::string text_;
};

// An empty line is not written here; the header is three lines: 46 "*",
// "* Thread (#<id>)" with " - <name>" when the name is not empty, 46 "*".
void WriteThreadHeader(TStackLog& log, std::uint32_t threadId, std::string_view name);
// " [x<16 upper-case hex digits>] <name>", or without " <name>" when empty.
std::string FormatStackFrame(std::uint64_t address, std::string_view name);

// Walks every thread of the process into the log, in the order of their ids.
// A process that is gone (or not ours) logs one header for thread 0 and
// "Error: could not open process handle." after showing that text in a box.
void WalkProcessStacks(TStackLog& log, pid_t processId);
