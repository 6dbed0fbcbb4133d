#pragma once
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) become error
// reports too. The handler runs on an alternate stack (the installing
// thread's, and each traced worker's own; other threads use their normal
// stack) and does only what is safe in a signal handler, whatever lock the
// crashed code held and whatever state the heap is in: no allocation, no
// lock, no stdio. Everything it needs is prepared when the handlers are
// installed (the record file's name, the new instance's argv) or kept in
// lock-free copies (the log's name, the extra information, the thread's
// name token).
//
// It writes the crash's facts (a crash record) with open/write to a file
// named beforehand in the private temp folder (or, when someone else holds
// that folder's name, in a spare folder of its own), starts the program again
// with /crashreport="<record file>" and waits, at most 3 seconds, until that
// instance has taken the call stacks of this process (it deletes the record
// then); then it ends the process with exit code 0. The new instance, where
// everything is allowed, builds the report, puts it at the top of the error
// log and shows the crash dialog (crash_report_mode.h). In terminate mode,
// or with neither a log nor a dialog to serve, the process ends at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/exception_capture.h"

// Installs the handlers (once; later calls do nothing).
void InstallFatalSignalHandlers();

// "SIGSEGV", "SIGBUS", ... ("signal <n>" for others).
std::string FatalSignalName(int sig);
// The report's exception for a signal: class "Signal SIGSEGV", a message
// with the code address and, for memory faults, the data address; the code
// address first in the address list, then the given callers.
TExceptionInfo SignalExceptionInfo(int sig, std::uint64_t codeAddress, std::uint64_t dataAddress,
                                   const std::vector<std::uint64_t>& callers);

// Addresses (code and callers) a crash record holds at most.
inline constexpr int MaxCrashAddresses = 20;

// The facts of a crash as the handler writes them: numbers, and views of
// texts that live elsewhere.
struct TCrashFacts {
    std::int64_t processId = 0;
    std::int64_t threadId = 0;
    int signal = 0;
    std::uint64_t codeAddress = 0;  // as reports write addresses
    std::uint64_t dataAddress = 0;  // the faulting data address, as it is
    const std::uint64_t* callers = nullptr;
    int callerCount = 0;
    std::int64_t uptimeSeconds = 0;
    bool showDialog = false;
    std::string_view logFile;      // '' = no log
    std::string_view threadName;   // the crashed thread's name token
    std::string_view commandLine;  // the process's command line
    std::string_view extraInfo;    // the reporter's extra information
};
// Writes the record to fd with write() only (safe in a signal handler).
// False when a write failed.
bool WriteCrashRecord(int fd, const TCrashFacts& facts);

// A crash record as the crash-report instance reads it.
struct TCrashRecord {
    std::int64_t processId = 0;
    std::int64_t threadId = 0;
    int signal = 0;
    std::uint64_t codeAddress = 0;
    std::uint64_t dataAddress = 0;
    std::vector<std::uint64_t> callers;
    std::int64_t uptimeSeconds = 0;
    bool showDialog = false;
    std::string logFile;
    std::string threadName;
    std::string commandLine;
    std::string extraInfo;
};
// False for a text that is no crash record (or a cut one).
bool ParseCrashRecord(std::string_view text, TCrashRecord& record);
