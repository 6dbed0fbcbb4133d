/*
 * Keeps one record per traced thread, with its name token, last activity and busy flag, and
 * formats the workers' records as the threads section of a report. A worker calls TraceThreadEnter
 * and TraceThreadLeave on itself; both go through TraceThreadSetActivity, which finds, adds or
 * erases the record by the caller's kernel thread id. The main thread's record is held outside the
 * registry, and until MyTraceInit creates it no activity is recorded. A second copy of the name
 * token lives in thread-local bytes, where a signal handler can read it without the lock.
 */
#include "diagnostics/thread_tracer.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "diagnostics/map_file.h"
#include "diagnostics/profiler.h"
#include "diagnostics/report_codecs.h"
#include "diagnostics/signal_stack.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_text.h"

namespace {

// mainThreadTrace doubles as the sign that tracing is initialized: MyTraceInit sets it and
// MyTraceDone resets it. The callbacks, both flags and the counters outlive MyTraceDone.
struct TTraceModule {
    std::unique_ptr<TMyTrace> mainThreadTrace;
    // Workers only, in the order they were added. BuildThreadsSection lists them in this order.
    std::vector<std::unique_ptr<TMyTrace>> registry;
    std::unique_ptr<TMyMapFile> mapFile;
    std::unique_ptr<TProfiler> profiler;
    TTracePointCountFunc countCallback = nullptr;
    TTracePointNameFunc nameCallback = nullptr;
    bool registered = false;
    bool allocated = false;
    std::vector<std::int64_t> counters[4];
};

TTraceModule& Module() {
    static TTraceModule module;
    return module;
}

const char* const kCrlf = "\r\n";

// A traced worker's own stack for the fatal-signal handler, from its enter
// to its leave (or its end): alternate stacks are per thread, and a worker
// that overflows its stack can be reported only from one.
thread_local std::unique_ptr<TSignalStack> t_signalStack;

// The calling thread's name token once more, for the fatal-signal handler:
// plain bytes in the thread's own static TLS block, written only by the
// thread itself. The size is published last, so a handler that interrupts a
// change reads the old token or none. A token too long to fit is left out.
constexpr std::size_t kOwnTokenCapacity = 512;
// With the initial-exec model the bytes sit at a fixed offset from the thread pointer. Other
// models may call the loader and allocate on first access, which a signal handler must not do.
__attribute__((tls_model("initial-exec"))) thread_local char t_ownToken[kOwnTokenCapacity];
__attribute__((tls_model("initial-exec"))) thread_local volatile std::size_t t_ownTokenSize = 0;

void KeepOwnNameToken(std::string_view token) {
    t_ownTokenSize = 0;
    // A signal fence only holds back the compiler. That is enough here, because the handler
    // interrupts the same thread that writes.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (token.size() > kOwnTokenCapacity) return;
    std::copy(token.begin(), token.end(), t_ownToken);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_ownTokenSize = token.size();
}

// The caller must hold TraceLock, and keep it while using the pointer, since a leaving thread
// erases its record.
TMyTrace* FindRecord(std::uint32_t tid) {
    for (auto& r : Module().registry)
        if (r->ThreadID == tid) return r.get();
    return nullptr;
}

void AllocTracePoints() {
    TTraceModule& m = Module();
    if (!m.registered || !m.countCallback) return;
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    const std::int32_t n = m.countCallback(-1);
    if (n <= 0) return;
    // The argument -1 asks the callback for the total number of points. Registering again sets all
    // four arrays back to zero.
    for (auto& c : m.counters) c.assign(static_cast<std::size_t>(m.countCallback(-1)), 0);
    m.allocated = true;
}

}  // namespace

std::recursive_mutex& TraceLock() {
    // Recursive because functions here call each other with the lock held: MyTraceInit calls
    // CreateGlobalProfiler, and TraceThreadSetActivity calls TraceThreadSetName.
    static std::recursive_mutex lock;
    return lock;
}

std::uint32_t CurrentTraceThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

// On Linux the main thread's kernel id equals the process id, so this works from any thread.
std::uint32_t MainTraceThreadId() { return static_cast<std::uint32_t>(::getpid()); }

bool IsTraceInitialized() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    return Module().mainThreadTrace != nullptr;
}

void MyTraceInit() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    TTraceModule& m = Module();
    // A repeated call changes nothing, so RegisterTracePoints can call this without losing
    // records.
    if (m.mainThreadTrace) return;
    m.mainThreadTrace = std::make_unique<TMyTrace>();
    m.mainThreadTrace->ThreadID = MainTraceThreadId();
    m.registry.clear();
    m.mapFile = std::make_unique<TMyMapFile>();
    for (auto& c : m.counters) std::fill(c.begin(), c.end(), 0);
    InitProfilerClock();
    CreateGlobalProfiler();
}

void MyTraceDone() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    TTraceModule& m = Module();
    if (!m.mainThreadTrace) return;
    m.mainThreadTrace.reset();
    m.registry.clear();
    m.mapFile.reset();
    m.profiler.reset();
}

TMyMapFile* TraceMapFile() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    // The module keeps ownership. The lock covers only this lookup, and the pointer ends with
    // MyTraceDone.
    return Module().mapFile.get();
}

TProfiler* GlobalProfiler() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    return Module().profiler.get();
}

void CreateGlobalProfiler() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    auto profiler = std::make_unique<TProfiler>();
    profiler->AutoOutputDebug = false;
    // Destroys any earlier profiler, so pointers from GlobalProfiler must not be kept across this
    // call.
    Module().profiler = std::move(profiler);
}

int TraceRegistryCount() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    return static_cast<int>(Module().registry.size());
}

std::string MakeThreadNameToken(std::string_view name) {
    // The CRC is taken over the XORed bytes, so a reader checks and strips it first and applies
    // the key afterwards.
    return "[$2:" + TraceMakeChecked(XorWithKey(name, ThreadNameTokenKey)) + "]";
}

void SetWindowsThreadDescription(pthread_t thread, std::string_view text) {
    // The system keeps 15 bytes; the full token stays in the registry.
    const std::string shortName(text.substr(0, 15));
    pthread_setname_np(thread, shortName.c_str());
}

std::string GetWindowsThreadDescription(pid_t pid, pid_t tid) {
    std::string comm;
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/comm";
    if (!TraceReadFile(path, comm)) return {};
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
    return comm;
}

bool IsThreadAlive(std::uint32_t threadId) {
    std::string stat;
    if (!TraceReadFile("/proc/self/task/" + std::to_string(threadId) + "/stat", stat)) return false;
    // The state follows the command name, which ends with the last ')'.
    const std::size_t close = stat.rfind(')');
    // The command name may itself hold ')' or blanks, hence the search from the end: in "12 (a) b)
    // S 1" the state is the S two places after the last ')'.
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    // Z is a zombie; X and x are dead. A missing stat file has already counted as not alive.
    return state != 'Z' && state != 'X' && state != 'x';
}

void TraceThreadSetName(TTracedThread* thread, std::string_view text) {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    TTraceModule& m = Module();
    const std::uint32_t tid = CurrentTraceThreadId();
    if (tid == MainTraceThreadId()) {
        // The main thread's system name is the process name that ps and
        // top show, so it keeps it; the token is kept in its record.
        if (m.mainThreadTrace) {
            m.mainThreadTrace->Name = MakeThreadNameToken(text);
            KeepOwnNameToken(m.mainThreadTrace->Name);
        }
        return;
    }
    // The thread object only supplies the class name; the thread being named is the caller.
    // "TThread" with the text "load" becomes "TThread: load".
    std::string name = thread ? thread->ClassName() : std::string("TThread");
    if (!text.empty()) name += ": " + std::string(text);
    const std::string token = MakeThreadNameToken(name);
    SetWindowsThreadDescription(pthread_self(), token);
    // Without a record only the system name changes, and the handler's copy stays as it was.
    if (TMyTrace* r = FindRecord(tid)) {
        r->Name = token;
        KeepOwnNameToken(token);
    }
}

void TraceThreadSetActivity(TTracedThread* thread, TTraceDateTime time, bool busy) {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    TTraceModule& m = Module();
    if (!m.mainThreadTrace) return;
    const std::uint32_t tid = CurrentTraceThreadId();
    if (tid == MainTraceThreadId()) {
        m.mainThreadTrace->LastActivity = time;
        m.mainThreadTrace->Busy = busy;
        return;
    }
    for (auto it = m.registry.begin(); it != m.registry.end(); ++it) {
        if ((*it)->ThreadID != tid) continue;
        (*it)->LastActivity = time;
        (*it)->Busy = busy;
        // Sets the name back to the bare class name, dropping a text given earlier.
        if (thread) TraceThreadSetName(thread, "");
        // A time of -1 is how TraceThreadLeave signs off. The erase invalidates the iterator, so
        // the loop must end here, and the empty token keeps the handler from naming a thread that
        // has left.
        if (time == -1) {
            m.registry.erase(it);
            KeepOwnNameToken({});
        }
        return;
    }
    auto record = std::make_unique<TMyTrace>();
    record->ThreadID = tid;
    record->LastActivity = time;
    record->Busy = busy;
    // The record has to be in the registry before the name is set, because TraceThreadSetName
    // looks it up there to store the token.
    m.registry.push_back(std::move(record));
    if (thread) TraceThreadSetName(thread, "");
}

void TraceThreadEnter(TTracedThread* thread) {
    if (CurrentTraceThreadId() != MainTraceThreadId() && !t_signalStack)
        t_signalStack = std::make_unique<TSignalStack>();
    TraceThreadSetActivity(thread, TraceNow(), false);
}

void TraceThreadLeave() {
    // Must run on the worker itself: the record is found by the caller's id, and the alternate
    // stack belongs to the calling thread.
    TraceThreadSetActivity(nullptr, -1, false);
    t_signalStack.reset();
}

std::string_view SignalSafeOwnNameToken() {
    const std::size_t size = t_ownTokenSize;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // The view points into the calling thread's own storage and holds until its token changes.
    // Size 0 means no token.
    return {t_ownToken, size};
}

std::string GetThreadNameToken(std::uint32_t threadId) {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    TTraceModule& m = Module();
    // Returns a copy, so the text stays valid after the lock is released and the record is gone.
    if (threadId == MainTraceThreadId()) return m.mainThreadTrace ? m.mainThreadTrace->Name : std::string();
    if (const TMyTrace* r = FindRecord(threadId)) return r->Name;
    return {};
}

void RegisterTracePoints(TTracePointCountFunc countCallback, TTracePointNameFunc nameCallback) {
    MyTraceInit();
    {
        std::lock_guard<std::recursive_mutex> guard(TraceLock());
        Module().countCallback = countCallback;
        Module().nameCallback = nameCallback;
        Module().registered = true;
    }
    // Comes after the block above, since it does nothing until registered and the count callback
    // are set.
    AllocTracePoints();
}

bool TracePointsRegistered() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    return Module().registered;
}

bool TracePointsAllocated() {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    return Module().allocated;
}

std::string PadStatusLabel(std::string_view label) {
    std::string r(label);
    // "running(5s)" has 11 characters and gets 3 dots. A label of 14 or more, such as
    // "!running(60min)", still gets two, so the name after it stays apart.
    if (r.size() < 14)
        r.append(14 - r.size(), '.');
    else
        r += "..";
    return r;
}

std::string ThreadStatusLabel(const TMyTrace& record, TTraceDateTime now) {
    if (!record.Busy) return record.LastActivity == 0 ? "idle" : "running";
    const std::int64_t s = TraceSecondsBetween(now, record.LastActivity);
    // The limits are exclusive: 3600 seconds give "!running(60min)" and 3601 give "!running(1h)".
    // The exclamation mark appears above ten minutes.
    if (s > 3600) return "!running(" + std::to_string(s / 3600) + "h)";
    if (s > 600) return "!running(" + std::to_string(s / 60) + "min)";
    if (s > 60) return "running(" + std::to_string(s / 60) + "min)";
    return "running(" + std::to_string(s) + "s)";
}

std::string BuildThreadsSection(std::uint32_t exceptionThreadId) {
    if (!IsTraceInitialized()) return {};
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    const auto& registry = Module().registry;
    std::string out;
    const std::size_t n = registry.size();
    // Only these heading lines depend on developer mode; the thread lines below are written either
    // way.
    if (TraceDeveloperMode && n > 0) {
        out += "Threads: " + std::to_string(n) + kCrlf;
        if (n > 30) out += std::string("Threads 1-30:") + kCrlf;
    }
    const TTraceDateTime now = TraceNow();
    // At most 30 entries are looked at, while the heading still gives the full count.
    for (std::size_t i = 0; i < n && i < 30; ++i) {
        const TMyTrace& r = *registry[i];
        if (r.LastActivity == -1) continue;
        char id[32];
        // The remainder keeps the id to eight digits, so 1234 prints as "00001234". The exception
        // thread is matched on the full id.
        std::snprintf(id, sizeof id, "%08u", r.ThreadID % 100000000u);
        out += std::string("#") + id + ": ";
        // Marks a worker whose record is still there though the system no longer runs it, as when
        // it ended without TraceThreadLeave.
        if (!IsThreadAlive(r.ThreadID)) out += "INVALID ";
        out += PadStatusLabel(ThreadStatusLabel(r, now));
        if (exceptionThreadId != 0 && exceptionThreadId == r.ThreadID) out += "**EXCEPTION**";
        out += r.Name;
        out += kCrlf;
    }
    return out;
}
