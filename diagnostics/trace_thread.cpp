/*
 * Runs one background thread that takes a waiting command, checks the main thread for a freeze and
 * then waits on a stop event, over and over. StartTraceThread creates it and StopTraceThread joins
 * it, both on the main thread. The lock in State guards which thread object exists; the object's
 * own lock guards its id and socket name, which the new thread fills in while Start waits.
 * Commands end in RunTraceCommand, which writes the trace file, shows a box or resets the
 * profiler.
 */
#include "diagnostics/trace_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_command_socket.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "platform/safe_files.h"

bool TraceWindowEnabled = true;

namespace {

constexpr std::size_t kTraceThreadStackSize = 4194304;
constexpr int kPassMilliseconds = 1000;
constexpr const char* kNotEmbedded = "mytrace not embedded in sourcecode";

// The trace file lies in the private temp folder. A link in its place is
// refused, never followed; the text goes to a fresh file there, which then
// replaces the name in one step, so a reader never sees half a file.
bool WriteNoFollowOnce(const std::string& name, std::string_view bytes, bool& linkRefused) {
    struct stat st {};
    // lstat examines the name itself, where stat would follow the link. It fails when nothing is
    // there, which counts as no link.
    linkRefused = ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    return !linkRefused && ReplaceFileNoFollow(name, bytes, 0600, false);
}

}  // namespace

bool TraceWriteFileNoFollow(const std::string& name, std::string_view text) {
    if (name.empty()) return false;
    // Pauses before each attempt: the first runs at once, and a write that keeps failing has slept
    // 1000 ms in total when false is returned.
    static const int kWaits[] = {0, 250, 500, 250};
    for (const int wait : kWaits) {
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        bool linkRefused = false;
        if (WriteNoFollowOnce(name, text, linkRefused)) return true;
        // A refused link ends the attempts at once; other failures are retried.
        if (linkRefused) return false;
    }
    return false;
}

namespace {

// An automatically resetting, unnamed event: signalled by Signal, reset by
// the wait that sees it.
class TStopEvent {
public:
    // Non-blocking, so the read in Wait returns instead of hanging when the event has already been
    // taken. If eventfd fails, fd_ is -1 and Signal does nothing.
    TStopEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~TStopEvent() {
        if (fd_ >= 0) ::close(fd_);
    }
    TStopEvent(const TStopEvent&) = delete;
    TStopEvent& operator=(const TStopEvent&) = delete;

    void Signal() {
        const std::uint64_t one = 1;
        if (fd_ >= 0) (void)!::write(fd_, &one, sizeof one);
    }
    // True when signalled within the time.
    bool Wait(int milliseconds) {
        if (fd_ < 0) {
            // Sleeping the full time keeps Execute at its normal pace without a descriptor;
            // returning at once would make its loop spin. The loop then ends through terminated_
            // alone.
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        int r;
        do {
            // A system signal can interrupt poll with EINTR; the wait then starts over with the
            // full time.
            r = ::poll(&p, 1, milliseconds);
        } while (r < 0 && errno == EINTR);
        if (r <= 0) return false;
        std::uint64_t value = 0;
        // Reading sets the counter back to 0, which is the automatic reset. Several signals before
        // one read therefore count as one.
        return ::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
    }

private:
    int fd_;
};

class TMyTraceThread {
public:
    explicit TMyTraceThread(bool withSocket) : withSocket_(withSocket) {}
    ~TMyTraceThread() {
        // The flag ends the loop even if the event has no descriptor; the signal cuts the current
        // wait short. The join comes last, because the thread uses the members of this object
        // until Execute returns.
        Terminate();
        StopEvent.Signal();
        WaitFor();
    }
    TMyTraceThread(const TMyTraceThread&) = delete;
    TMyTraceThread& operator=(const TMyTraceThread&) = delete;

    // Starts the thread and waits until it has its id (and its socket).
    bool Start() {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return false;
        pthread_attr_setstacksize(&attr, kTraceThreadStackSize);
        started_ = pthread_create(&thread_, &attr, &TMyTraceThread::Entry, this) == 0;
        pthread_attr_destroy(&attr);
        if (!started_) return false;
        std::unique_lock<std::mutex> guard(lock_);
        // The predicate also covers a thread that was ready before this wait began, and spurious
        // wake-ups. Id and socket name are set under one hold of the lock, so both are settled
        // when Start returns.
        ready_.wait(guard, [this] { return id_ != 0; });
        return true;
    }
    void Terminate() { terminated_.store(true); }
    void WaitFor() {
        if (started_) pthread_join(thread_, nullptr);
        // Lets WaitFor be called again: joining the same thread twice is undefined.
        started_ = false;
    }
    std::uint32_t Id() {
        std::lock_guard<std::mutex> guard(lock_);
        return id_;
    }
    std::string SocketName() {
        std::lock_guard<std::mutex> guard(lock_);
        return socketName_;
    }

    TStopEvent StopEvent;

private:
    static void* Entry(void* self) {
        static_cast<TMyTraceThread*>(self)->Execute();
        return nullptr;
    }

    void Execute() {
        // Lives on this thread's stack, so it is destroyed before the join in WaitFor returns.
        TTraceCommandSocket socket;
        {
            std::lock_guard<std::mutex> guard(lock_);
            id_ = CurrentTraceThreadId();
            // Needs id_ to be set first, since the socket name is built from it. If opening fails,
            // the name stays empty and the thread runs on as watchdog.
            if (withSocket_ && socket.Open(TraceCommandSocketName(id_))) socketName_ = socket.Name();
        }
        ready_.notify_all();
        while (!terminated_.load()) {
            // At most one command per pass, so three queued commands need three passes. The
            // command runs on this thread, and the freeze check waits until it returns.
            if (const auto command = socket.TakeCommand()) RunTraceCommand(command->wparam, command->lparam);
            CheckFrozenMainThread();
            if (StopEvent.Wait(kPassMilliseconds)) break;
        }
    }

    const bool withSocket_;
    std::atomic<bool> terminated_{false};
    pthread_t thread_{};
    bool started_ = false;
    std::mutex lock_;
    std::condition_variable ready_;
    std::uint32_t id_ = 0;
    std::string socketName_;
};

struct TTraceThreadState {
    std::mutex lock;
    std::unique_ptr<TMyTraceThread> thread;
};

// Made on first use and destroyed at normal program exit, where the destructor of a thread still
// held stops and joins it.
TTraceThreadState& State() {
    static TTraceThreadState state;
    return state;
}

void AssertMainThread() { TraceUtilsAssert(CurrentTraceThreadId() == MainTraceThreadId(), "not in MainThread"); }

}  // namespace

void StartTraceThread(QObject* owner) {
    AssertMainThread();
    TTraceThreadState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.thread) return;
    // The owner is only tested for null and not kept. Without it the watchdog runs with no command
    // socket.
    auto thread = std::make_unique<TMyTraceThread>(TraceWindowEnabled && owner != nullptr);
    // If the start fails, State stays empty and a later call can try again.
    if (thread->Start()) s.thread = std::move(thread);
}

void StopTraceThread() {
    AssertMainThread();
    std::unique_ptr<TMyTraceThread> thread;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Takes the object out under the lock but joins after releasing it. Joining under the lock
        // would deadlock if the trace thread itself asked for TraceThreadId at that moment. The
        // query functions report no thread from here on.
        thread = std::move(State().thread);
    }
    // The destructor terminates, signals the stop event and waits; the wait
    // ends within one pass.
    thread.reset();
}

bool TraceThreadRunning() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().thread != nullptr;
}

std::uint32_t TraceThreadId() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().thread ? State().thread->Id() : 0;
}

std::string TraceWindowCaption() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().thread ? State().thread->SocketName() : std::string();
}

std::string GetTraceFileName() {
    // Without a safe temp folder there is no trace file (never a relative name).
    static const std::string name = [] {
        // An empty result is kept for the whole run too; TraceWriteFileNoFollow answers an empty
        // name with false.
        const std::string folder = TraceTempPath();
        return folder.empty() ? std::string() : folder + "tollav_tracelog.dat";
    }();
    return name;
}

void ResetProfiler() {
    // The mutex is recursive, so a caller already holding TraceLock does not block itself.
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    CreateGlobalProfiler();
}

void RunTraceCommand(std::int64_t /*wparam*/, std::int64_t lparam) {
    switch (lparam) {
        case TraceCommandWriteTraceFile:
            TraceWriteFileNoFollow(GetTraceFileName(), BuildTraceText(true, true));
            break;
        case TraceCommandTracePointsShow:
        case TraceCommandTracePointsInfo:
            TraceMessageBox(kNotEmbedded);
            break;
        case TraceCommandTracePointsDisable:
            TraceWriteFileNoFollow(GetTraceFileName(), "disabled");
            TraceMessageBox(kNotEmbedded);
            break;
        case TraceCommandResetProfiler:
            ResetProfiler();
            break;
        default:
            break;
    }
}
