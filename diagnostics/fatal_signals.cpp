#include "diagnostics/fatal_signals.h"

#include <fcntl.h>
#include <libunwind.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/own_address.h"
#include "diagnostics/signal_stack.h"
#include "diagnostics/system_info.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_time.h"
#include "platform/command_line.h"
#include "platform/private_temp.h"
#include "platform/safe_files.h"

extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// However the report goes, the process ends within this many seconds.
constexpr unsigned kLastResortSeconds = 4;
// How long the crashed process waits for the new instance to take its call
// stacks: it must still exist while they are walked.
constexpr long kStacksWaitMs = 3000;
constexpr long kWaitStepMs = 10;

const std::string_view kRecordMagic = "brokvine crash record\n";

// Everything the handler needs, made when the handlers are installed and
// never changed or freed afterwards.
struct THandlerPlan {
    // The folder of its own the record goes to when the private temp folder
    // is refused (empty when that one is used); removed when it is empty.
    std::string spareFolder;
    std::string recordFile;
    std::string program;
    std::string switchArgument;  // /crashreport="<record file>"
    char* argv[3] = {};
    posix_spawnattr_t attributes{};
    std::string commandLine;
    TOwnSegments segments;
    std::int64_t uptimeAtInstall = 0;
    timespec installedAt{};
};

std::atomic<bool> g_installed{false};
std::atomic<THandlerPlan*> g_plan{nullptr};
// The thread that handles a fatal signal (0 = none).
std::atomic<long> g_reportingThread{0};

std::string Hex16(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIX64, v);
    return buf;
}

// ------------------------------------------------ safe in a signal handler

// Buffered writes to a descriptor; numbers are formatted by hand.
class TRecordWriter {
public:
    explicit TRecordWriter(int fd) : fd_(fd) {}

    void Put(std::string_view bytes) {
        while (!bytes.empty()) {
            if (used_ == sizeof buffer_) Flush();
            const std::size_t n = bytes.size() < sizeof buffer_ - used_ ? bytes.size() : sizeof buffer_ - used_;
            for (std::size_t i = 0; i < n; ++i) buffer_[used_ + i] = bytes[i];
            used_ += n;
            bytes.remove_prefix(n);
        }
    }

    // "<key> <length>\n<value>\n"
    void Field(std::string_view key, std::string_view value) {
        Put(key);
        Put(" ");
        char digits[24];
        Put(Decimal(value.size(), digits));
        Put("\n");
        Put(value);
        Put("\n");
    }

    void DecimalField(std::string_view key, std::int64_t value) {
        char text[24];
        if (value < 0) {
            char digits[24];
            const std::string_view d = Decimal(static_cast<std::uint64_t>(-(value + 1)) + 1, digits);
            text[0] = '-';
            for (std::size_t i = 0; i < d.size(); ++i) text[1 + i] = d[i];
            Field(key, std::string_view(text, d.size() + 1));
            return;
        }
        Field(key, Decimal(static_cast<std::uint64_t>(value), text));
    }

    // Addresses as 16 upper-case hex digits, separated by blanks.
    void HexField(std::string_view key, const std::uint64_t* values, int count) {
        char text[MaxCrashAddresses * 17];
        std::size_t used = 0;
        for (int i = 0; i < count && i < MaxCrashAddresses; ++i) {
            if (i > 0) text[used++] = ' ';
            for (int shift = 60; shift >= 0; shift -= 4) text[used++] = "0123456789ABCDEF"[(values[i] >> shift) & 0xF];
        }
        Field(key, std::string_view(text, used));
    }

    bool Finish() {
        Flush();
        return ok_;
    }

private:
    static std::string_view Decimal(std::uint64_t value, char (&digits)[24]) {
        std::size_t pos = sizeof digits;
        do {
            digits[--pos] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        return std::string_view(digits + pos, sizeof digits - pos);
    }

    void Flush() {
        if (used_ > 0 && !WriteAllToFd(fd_, std::string_view(buffer_, used_))) ok_ = false;
        used_ = 0;
    }

    int fd_;
    char buffer_[512];
    std::size_t used_ = 0;
    bool ok_ = true;
};

std::int64_t MillisecondsBetween(const timespec& from, const timespec& to) {
    return (static_cast<std::int64_t>(to.tv_sec) - from.tv_sec) * 1000 + (to.tv_nsec - from.tv_nsec) / 1000000;
}

std::uint64_t ReportAddressIn(const TOwnSegments& segments, std::uintptr_t address) {
    const std::uint64_t own = segments.Normalized(address);
    return own != 0 ? own : address;
}

// The interrupted code's address and its callers, walked from the signal's
// context. libunwind's local walk keeps no cache (switched off at install)
// and so takes no lock and allocates nothing.
int CaptureAddresses(void* context, const TOwnSegments& segments, std::uint64_t (&addresses)[MaxCrashAddresses]) {
    auto* uc = static_cast<ucontext_t*>(context);
    const auto code = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    addresses[0] = ReportAddressIn(segments, code);
    int count = 1;
    unw_cursor_t cursor;
    if (unw_init_local2(&cursor, uc, UNW_INIT_SIGNAL_FRAME) != 0) return count;
    while (count < MaxCrashAddresses && unw_step(&cursor) > 0) {
        unw_word_t ip = 0;
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
        addresses[count++] = ReportAddressIn(segments, static_cast<std::uintptr_t>(ip));
    }
    return count;
}

// Until the new instance has deleted the record (it has taken the stacks),
// it has ended, or the time is up.
void WaitForStacksTaken(const THandlerPlan& plan, pid_t child) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (::access(plan.recordFile.c_str(), F_OK) != 0) return;
        if (::waitpid(child, nullptr, WNOHANG) == child) return;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (MillisecondsBetween(start, now) >= kStacksWaitMs) return;
        timespec step{0, kWaitStepMs * 1000000L};
        ::nanosleep(&step, nullptr);
    }
}

void ReportCrash(const THandlerPlan& plan, const TMyExcept& reporter, long threadId, int sig, siginfo_t* info,
                 void* context) {
    TCrashFacts facts;
    facts.showDialog = reporter.ShowDialog.load();
    facts.logFile = reporter.SignalSafeLogFileName();
    if (!facts.showDialog && facts.logFile.empty()) return;
    facts.processId = ::getpid();
    facts.threadId = threadId;
    facts.signal = sig;
    facts.dataAddress = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    std::uint64_t addresses[MaxCrashAddresses] = {};
    const int count = context ? CaptureAddresses(context, plan.segments, addresses) : 0;
    facts.codeAddress = addresses[0];
    facts.callers = addresses + 1;
    facts.callerCount = count > 1 ? count - 1 : 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    facts.uptimeSeconds = plan.uptimeAtInstall + MillisecondsBetween(plan.installedAt, now) / 1000;
    facts.threadName = SignalSafeOwnNameToken();
    facts.commandLine = plan.commandLine;
    facts.extraInfo = reporter.SignalSafeExtraInfo();

    const int fd = ::open(plan.recordFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool written = WriteCrashRecord(fd, facts);
    if (::close(fd) != 0 || !written) {
        ::unlink(plan.recordFile.c_str());
        return;
    }
    // The new instance walks our threads with ptrace; where the kernel lets
    // only ancestors trace, it needs our leave.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    pid_t child = 0;
    if (::posix_spawn(&child, plan.program.c_str(), nullptr, &plan.attributes, plan.argv, environ) != 0) {
        ::unlink(plan.recordFile.c_str());
        return;
    }
    WaitForStacksTaken(plan, child);
}

void EndOnAlarm(int) { ::_exit(0); }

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
    ::alarm(kLastResortSeconds);

    const TMyExcept* reporter = MyExcept;
    const THandlerPlan* plan = g_plan.load();
    if (reporter && plan && !reporter->TerminateMode.load()) ReportCrash(*plan, *reporter, self, sig, info, context);
    // Succeeds only once the record is gone; else the new instance removes it.
    if (plan && !plan->spareFolder.empty()) ::rmdir(plan->spareFolder.c_str());
    ::_exit(0);
}

// At a normal end the spare folder, which held no record, goes.
void RemoveSpareFolder() {
    const THandlerPlan* plan = g_plan.load();
    if (plan && !plan->spareFolder.empty()) ::rmdir(plan->spareFolder.c_str());
}

// ------------------------------------------------------ made at install

// The crash record's file and the new instance's argv and start options;
// nullptr when no private folder can hold the record or the program is
// unknown. When someone else holds the private temp folder's name, a spare
// folder of our own holds the record: a crash is still reported.
THandlerPlan* MakePlan() {
    const std::string program = ProgramPath();
    if (program.empty()) return nullptr;
    std::string temp = TraceTempPath();
    std::string spare;
    if (temp.empty()) {
        temp = MakeSpareTempFolder();
        if (temp.empty()) return nullptr;
        spare = temp.substr(0, temp.size() - 1);
    }
    auto* plan = new THandlerPlan;
    plan->spareFolder = spare;
    // Only this process uses its id while it lives; a record left by an
    // earlier process of the same id is written over.
    plan->recordFile = temp + "crashreport" + std::to_string(::getpid());
    plan->program = program;
    plan->switchArgument = "/crashreport=\"" + plan->recordFile + "\"";
    plan->argv[0] = plan->program.data();
    plan->argv[1] = plan->switchArgument.data();
    plan->argv[2] = nullptr;
    // The instance starts in a session of its own with default signal
    // handling and nothing blocked, whatever the crashed thread had.
    posix_spawnattr_init(&plan->attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&plan->attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&plan->attributes, &all);
    posix_spawnattr_setflags(&plan->attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    plan->commandLine = ProcessCommandLine();
    plan->segments = OwnProgramSegments();
    if (ProgramStartTime() == 0) InitSystemInfo();
    plan->uptimeAtInstall = TraceSecondsSince(ProgramStartTime());
    ::clock_gettime(CLOCK_MONOTONIC, &plan->installedAt);
    return plan;
}

// The unwinder sets itself up on its first walk; that must not happen in
// the handler. Its cache would need a lock there: it is switched off.
void PrepareUnwinder() {
    unw_set_caching_policy(unw_local_addr_space, UNW_CACHE_NONE);
    ucontext_t context;
    if (::getcontext(&context) != 0) return;
    unw_cursor_t cursor;
    if (unw_init_local(&cursor, &context) != 0) return;
    for (int i = 0; i < 4 && unw_step(&cursor) > 0; ++i) {}
}

// --------------------------------------------------------- record reading

// Reads "<key> <length>\n<value>\n" at pos.
bool NextField(std::string_view text, std::size_t& pos, std::string_view& key, std::string_view& value) {
    const std::size_t blank = text.find(' ', pos);
    if (blank == std::string_view::npos) return false;
    const std::size_t lineEnd = text.find('\n', blank);
    if (lineEnd == std::string_view::npos) return false;
    const std::string_view lengthText = text.substr(blank + 1, lineEnd - blank - 1);
    if (lengthText.empty() || lengthText.size() > 9) return false;
    std::size_t length = 0;
    for (char c : lengthText) {
        if (c < '0' || c > '9') return false;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    const std::size_t start = lineEnd + 1;
    if (start + length >= text.size() || text[start + length] != '\n') return false;
    key = text.substr(pos, blank - pos);
    value = text.substr(start, length);
    pos = start + length + 1;
    return true;
}

bool ParseDecimal(std::string_view s, std::int64_t& value) {
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 18) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    return true;
}

bool ParseHex16(std::string_view s, std::uint64_t& value) {
    if (s.size() != 16) return false;
    value = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value << 4 | static_cast<std::uint64_t>(d);
    }
    return true;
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

bool WriteCrashRecord(int fd, const TCrashFacts& facts) {
    TRecordWriter out(fd);
    out.Put(kRecordMagic);
    out.DecimalField("pid", facts.processId);
    out.DecimalField("tid", facts.threadId);
    out.DecimalField("signal", facts.signal);
    out.HexField("code", &facts.codeAddress, 1);
    out.HexField("data", &facts.dataAddress, 1);
    out.HexField("callers", facts.callers, facts.callers ? facts.callerCount : 0);
    out.DecimalField("uptime", facts.uptimeSeconds);
    out.DecimalField("dialog", facts.showDialog ? 1 : 0);
    out.Field("log", facts.logFile);
    out.Field("thread", facts.threadName);
    out.Field("commandline", facts.commandLine);
    out.Field("extra", facts.extraInfo);
    // Only a record that reaches this mark is read.
    out.Field("end", {});
    return out.Finish();
}

bool ParseCrashRecord(std::string_view text, TCrashRecord& record) {
    if (text.substr(0, kRecordMagic.size()) != kRecordMagic) return false;
    TCrashRecord r;
    std::size_t pos = kRecordMagic.size();
    std::string_view key;
    std::string_view value;
    bool complete = false;
    while (!complete && NextField(text, pos, key, value)) {
        std::int64_t number = 0;
        std::uint64_t address = 0;
        if (key == "end") {
            complete = true;
        } else if (key == "pid" || key == "tid" || key == "signal" || key == "uptime" || key == "dialog") {
            if (!ParseDecimal(value, number)) return false;
            if (key == "pid") r.processId = number;
            if (key == "tid") r.threadId = number;
            if (key == "signal") r.signal = static_cast<int>(number);
            if (key == "uptime") r.uptimeSeconds = number;
            if (key == "dialog") r.showDialog = number != 0;
        } else if (key == "code" || key == "data") {
            if (!ParseHex16(value, address)) return false;
            (key == "code" ? r.codeAddress : r.dataAddress) = address;
        } else if (key == "callers") {
            for (std::size_t p = 0; p < value.size(); p += 17) {
                if (!ParseHex16(value.substr(p, 16), address)) return false;
                if (p + 16 < value.size() && value[p + 16] != ' ') return false;
                r.callers.push_back(address);
            }
        } else if (key == "log") {
            r.logFile = std::string(value);
        } else if (key == "thread") {
            r.threadName = std::string(value);
        } else if (key == "commandline") {
            r.commandLine = std::string(value);
        } else if (key == "extra") {
            r.extraInfo = std::string(value);
        }
    }
    if (!complete) return false;
    record = std::move(r);
    return true;
}

void InstallFatalSignalHandlers() {
    if (g_installed.exchange(true)) return;
    PrepareUnwinder();
    g_plan.store(MakePlan());
    if (const THandlerPlan* plan = g_plan.load(); plan && !plan->spareFolder.empty()) std::atexit(RemoveSpareFolder);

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
