#include "diagnostics/fatal_signals.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <new>

#include "diagnostics/call_stacks.h"
#include "diagnostics/crash_report_mode.h"
#include "diagnostics/error_log.h"
#include "diagnostics/error_report.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/signal_stack.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_log_text.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/trace_time.h"
#include "platform/command_line.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A report that hangs (a lock held by the crashed code) must not keep the
// process alive: it ends anyway after this many seconds.
constexpr unsigned kReportSeconds = 30;
constexpr int kMaxCallers = 20;

std::atomic<bool> g_installed{false};
// The thread that handles a fatal signal (0 = none).
std::atomic<long> g_reportingThread{0};

std::string Hex16(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIX64, v);
    return buf;
}

void EndOnAlarm(int) { ::_exit(0); }

// The callers of the interrupted code: the frames after the faulting one.
std::vector<std::uint64_t> CallersOf(void* codeAddress) {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    std::vector<std::uint64_t> callers;
    int i = 0;
    while (i < n && frames[i] != codeAddress) ++i;
    for (++i; i < n && static_cast<int>(callers.size()) < kMaxCallers - 1; ++i)
        callers.push_back(ReportAddress(frames[i]));
    return callers;
}

void Report(int sig, siginfo_t* info, void* context) {
    void* code = nullptr;
    if (context) code = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    const std::uint64_t data = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    const TExceptionInfo e = SignalExceptionInfo(sig, ReportAddress(code), data, CallersOf(code));

    TMyExcept& reporter = *MyExcept;
    reporter.InException.store(true);
    reporter.LastReport = BuildErrorLog(&e);
    const std::string stacks = GetAllThreadStacks();
    if (!stacks.empty())
        reporter.LastReport = TrimControls(reporter.LastReport) + "\r\n\r\n\r\n===== WIN-CALLSTACK =====\r\n\r\n" +
                              DecodeReportTokens(SymbolizeText(stacks));
    const std::string logFile = reporter.LogFileName();
    if (!logFile.empty() && LogFolderExists(logFile)) reporter.AppendToLogFile();
    if (!reporter.ShowDialog.load()) return;

    // The dialog is shown by a new instance: this process cannot go on.
    const std::string temp = TraceTempPath();
    const std::string program = ProgramPath();
    if (temp.empty() || program.empty()) return;
    const std::string reportFile = temp + "crashreport" + TraceUniqueTimestamp();
    if (!WriteFileNoFollow(reportFile, CrashReportFileText(logFile, reporter.LastReport))) return;
    TraceShellExecute(program, "/crashreport=\"" + reportFile + "\"", 1);
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
    const long self = ::syscall(SYS_gettid);
    long expected = 0;
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        // A fault inside the report itself ends the process; another thread
        // waits here until the reporting one has ended it.
        if (expected == self) ::_exit(0);
        for (;;) ::pause();
    }
    struct sigaction alarmAction {};
    alarmAction.sa_handler = EndOnAlarm;
    sigemptyset(&alarmAction.sa_mask);
    ::sigaction(SIGALRM, &alarmAction, nullptr);
    ::alarm(kReportSeconds);

    if (MyExcept && !MyExcept->TerminateMode.load()) {
        try {
            Report(sig, info, context);
        } catch (...) {
        }
    }
    ::_exit(0);
}

}  // namespace

std::string FatalSignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal " + std::to_string(sig);
    }
}

TExceptionInfo SignalExceptionInfo(int sig, std::uint64_t codeAddress, std::uint64_t dataAddress,
                                   const std::vector<std::uint64_t>& callers) {
    TExceptionInfo e;
    e.ClassName = "Signal " + FatalSignalName(sig);
    e.Message = FatalSignalName(sig) + " at address $" + Hex16(codeAddress);
    if (sig == SIGSEGV || sig == SIGBUS) e.Message += ", fault address $" + Hex16(dataAddress);
    e.Addresses.push_back(codeAddress);
    e.Addresses.insert(e.Addresses.end(), callers.begin(), callers.end());
    return e;
}

void InstallFatalSignalHandlers() {
    if (g_installed.exchange(true)) return;
    // The unwinder loads its library on first use; that must not happen in
    // the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    // The installing thread's stack is never given back: the handler may run
    // until the very end of the process. Traced workers get their own when
    // they enter the thread tracer.
    alignas(TSignalStack) static unsigned char installerStack[sizeof(TSignalStack)];
    ::new (static_cast<void*>(installerStack)) TSignalStack();
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
}
