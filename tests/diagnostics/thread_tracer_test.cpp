// The thread tracer: records of worker threads, their names as tokens and
// the THREADS section.

#include <gtest/gtest.h>

#include <cstring>
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "diagnostics/map_file.h"
#include "diagnostics/profiler.h"
#include "diagnostics/report_codecs.h"
#include "diagnostics/signal_stack.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "support/test_support.h"

namespace {

// Tests the thread tracer with real threads that enter the registry, take a name and leave again.
// The fixture rebuilds the global tracer state before each of its tests, because records and
// developer mode are shared by the whole process. OnWorker runs one short thread to its end, while
// TWorkers holds several at a known point so that the THREADS section can list them alive. Names
// are stored as encoded tokens, which ReadToken turns back into text for comparison. The last test
// does without the fixture and drives the tracer's start and end itself.
class TCheckThread : public TTracedThread {
public:
    std::string ClassName() const override { return "TCheckThread"; }
};

// Strips the four leading characters and the closing bracket, decodes the rest and undoes the XOR
// with the token key. Anything of another shape gives a fixed text, so the comparison fails
// readably instead of substr throwing.
std::string ReadToken(const std::string& token) {
    if (token.size() < 5 || token.compare(0, 4, "[$2:") != 0 || token.back() != ']') return "<bad token>";
    return XorWithKey(TraceReadChecked(token.substr(4, token.size() - 5)), ThreadNameTokenKey);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // EXPECT does not stop the function. Without this break, pos would wrap round to 1 and the
        // loop might never end.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Runs `body` on a new thread and waits for it.
template <class F>
void OnWorker(F body) {
    // The join comes before the return, so a body may capture the caller's locals by reference,
    // and its writes to them can be read afterwards.
    std::thread t(body);
    t.join();
}

// Keeps n worker threads alive (entered and named) until released.
class TWorkers {
public:
    // Returns only when all n workers have entered and set their names, since each counts itself
    // in ready_ after both steps.
    explicit TWorkers(int n) {
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this, i] {
                TCheckThread self;
                TraceThreadEnter(&self);
                TraceThreadSetName(&self, "w" + std::to_string(i));
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    ++ready_;
                    // The constructor and the parked workers wait on the same condition variable.
                    // Waking just one could reach a worker and leave the constructor asleep.
                    cv_.notify_all();
                    // The wait gives up the mutex, which lets the next worker count itself.
                    cv_.wait(lock, [this] { return released_; });
                }
                TraceThreadLeave();
            });
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return ready_ == n; });
    }
    ~TWorkers() {
        {
            // The flag changes under the mutex, so a worker between its check and its sleep cannot
            // miss the wake-up. The lock must be gone before the joins, because each worker needs
            // the mutex to return from its wait.
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
        // The workers use this object's mutex and flags, so all of them must have ended before the
        // members are destroyed.
        for (auto& t : threads_) t.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    // Guarded by mutex_, like released_.
    int ready_ = 0;
    bool released_ = false;
    std::vector<std::thread> threads_;
};

class ThreadTracer : public testing::Test {
protected:
    void SetUp() override {
        // A fresh registry for every test.
        MyTraceDone();
        // MyTraceInit does nothing while the tracer is already set up, so the MyTraceDone before
        // it is what gives an empty registry.
        MyTraceInit();
        TraceDeveloperMode = false;
    }
    // Runs even after a failed ASSERT, so developer mode does not leak into other tests.
    void TearDown() override { TraceDeveloperMode = false; }
};

TEST_F(ThreadTracer, EnterAndLeaveLeaveTheRegistryAsItWas) {
    const int before = TraceRegistryCount();
    OnWorker([&] {
        TraceThreadEnter(nullptr);
        EXPECT_EQ(TraceRegistryCount(), before + 1);
        TraceThreadLeave();
    });
    EXPECT_EQ(TraceRegistryCount(), before);
}

// With a null first argument sigaltstack only reports. The answer is for the calling thread, so
// this has to run on the worker being examined.
stack_t CurrentSignalStack() {
    stack_t st{};
    EXPECT_EQ(sigaltstack(nullptr, &st), 0);
    return st;
}

// A traced worker has an alternate signal stack of its own from its enter
// to its leave; the leave gives back what the thread had before.
TEST_F(ThreadTracer, WorkerHasItsOwnSignalStackFromEnterToLeave) {
    OnWorker([] {
        const stack_t before = CurrentSignalStack();
        TraceThreadEnter(nullptr);
        const stack_t during = CurrentSignalStack();
        EXPECT_FALSE(during.ss_flags & SS_DISABLE);
        EXPECT_GE(during.ss_size, TSignalStack::kSize);
        // Entering again keeps it.
        TraceThreadEnter(nullptr);
        EXPECT_EQ(CurrentSignalStack().ss_sp, during.ss_sp);
        // Another worker, alive at the same time, has another one.
        OnWorker([&] {
            // The outer worker is blocked in the join meanwhile, so both stacks are in use at
            // once.
            TraceThreadEnter(nullptr);
            EXPECT_NE(CurrentSignalStack().ss_sp, during.ss_sp);
            TraceThreadLeave();
        });
        // One leave is enough after two enters: entering does not nest.
        TraceThreadLeave();
        const stack_t after = CurrentSignalStack();
        EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
        // The address means something only if the thread had an alternate stack before.
        if (!(before.ss_flags & SS_DISABLE)) {
            EXPECT_EQ(after.ss_sp, before.ss_sp);
        }
    });
}

TEST_F(ThreadTracer, StackOfAnEndedWorkerServesTheNextOne) {
    // Short workers come and go by the thousand during a check: their signal
    // stacks are handed on, not mapped anew each time. A mark left on the
    // first worker's stack is still there for the second: fresh pages would
    // be zero, even at the same address.
    constexpr char kMark[] = "handed on";
    void* first = nullptr;
    OnWorker([&] {
        TraceThreadEnter(nullptr);
        first = CurrentSignalStack().ss_sp;
        std::memcpy(first, kMark, sizeof kMark);
        TraceThreadLeave();
    });
    void* second = nullptr;
    bool marked = false;
    OnWorker([&] {
        TraceThreadEnter(nullptr);
        second = CurrentSignalStack().ss_sp;
        // The mark is read before the leave, while the stack still belongs to this worker.
        marked = second != nullptr && std::memcmp(second, kMark, sizeof kMark) == 0;
        TraceThreadLeave();
    });
    // Two null pointers would pass the comparison below.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(marked);
}

TEST_F(ThreadTracer, WorkerNamesAreClassNameAndText) {
    OnWorker([] {
        TCheckThread self;
        TraceThreadEnter(&self);
        const std::uint32_t tid = CurrentTraceThreadId();
        // Before a name is set, the token holds the class name alone.
        EXPECT_EQ(ReadToken(GetThreadNameToken(tid)), "TCheckThread");
        TraceThreadSetName(&self, "abc");
        EXPECT_EQ(ReadToken(GetThreadNameToken(tid)), "TCheckThread: abc");
        // Without a thread object the class name falls back to TThread, and an empty text adds no
        // colon.
        TraceThreadSetName(nullptr, "");
        EXPECT_EQ(ReadToken(GetThreadNameToken(tid)), "TThread");
        // The system keeps the token's first 15 bytes.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_EQ(std::string(name), GetThreadNameToken(tid).substr(0, 15));
        TraceThreadLeave();
        // Leaving removes the record, and the token goes with it.
        EXPECT_EQ(GetThreadNameToken(tid), "");
    });
}

TEST_F(ThreadTracer, NamingWithoutEnterKeepsNoRecord) {
    const int before = TraceRegistryCount();
    OnWorker([] {
        TCheckThread self;
        TraceThreadSetName(&self, "x");
        EXPECT_EQ(GetThreadNameToken(CurrentTraceThreadId()), "");
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        // The system name is set even though the registry holds no record for this thread.
        EXPECT_EQ(std::string(name), MakeThreadNameToken("TCheckThread: x").substr(0, 15));
    });
    EXPECT_EQ(TraceRegistryCount(), before);
}

TEST_F(ThreadTracer, MainThreadTokenIsTheTextItself) {
    TraceThreadSetName(nullptr, "MAIN");
    // The main thread gets no class name in front and is not counted in the registry.
    EXPECT_EQ(ReadToken(GetThreadNameToken(MainTraceThreadId())), "MAIN");
    EXPECT_EQ(TraceRegistryCount(), 0);
    EXPECT_EQ(MakeThreadNameToken(""), "[$2:Og==]");
}

TEST_F(ThreadTracer, ThirtyOneThreadsOnADeveloperMachine) {
    bvtest::TempDir home;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Developer mode is decided by files below the home folder, so HOME points to an empty one for
    // the time being.
    setenv("HOME", home.Path().c_str(), 1);
    bvtest::WriteFileBytes(home.File("vurez"), "");  // a file first: not a developer machine
    InitTraceDeveloperMode();
    EXPECT_FALSE(TraceDeveloperMode);
    std::remove(home.File("vurez").c_str());
    ASSERT_EQ(std::system(("mkdir -p '" + home.File("vurez") + "'").c_str()), 0);
    bvtest::WriteFileBytes(home.File("vurez/tollav_qlog"), "");
    InitTraceDeveloperMode();
    EXPECT_FALSE(TraceDeveloperMode);  // only one of the two files
    bvtest::WriteFileBytes(home.File("vurez/tollav.ini"), "");
    InitTraceDeveloperMode();
    // Put back before the ASSERT, which leaves the test at once if it fails.
    setenv("HOME", oldHome.c_str(), 1);
    ASSERT_TRUE(TraceDeveloperMode);

    // One worker more than the section lists, to show the limit of thirty.
    TWorkers workers(31);
    std::vector<std::string> lines = Lines(BuildThreadsSection(0));
    // The count, the range line and thirty threads make 32; the 31st thread is counted but not
    // listed.
    ASSERT_EQ(lines.size(), 32u);
    std::set<std::string> names;
    EXPECT_EQ(lines[0], "Threads: 31");
    EXPECT_EQ(lines[1], "Threads 1-30:");
    // Columns of a thread line: "#" and eight digits fill 0 to 8, the separator 9 and 10, the
    // padded status 11 to 24, and the token starts at 25.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, 1), "#");
        EXPECT_EQ(lines[i].substr(9, 2), ": ");
        EXPECT_EQ(lines[i].substr(11, 14), "running.......");
        EXPECT_EQ(lines[i].find("INVALID"), std::string::npos);
        names.insert(ReadToken(lines[i].substr(25)));
    }
    // Thirty distinct workers are listed (in the order they entered).
    EXPECT_EQ(names.size(), 30u);
    for (const auto& n : names) EXPECT_EQ(n.rfind("TCheckThread: w", 0), 0u) << n;

    TraceDeveloperMode = false;
    lines = Lines(BuildThreadsSection(0));
    // Outside developer mode the two heading lines are missing and the thread lines remain.
    EXPECT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0].substr(0, 1), "#");
}

TEST_F(ThreadTracer, EndedThreadIsInvalidAndExceptionThreadIsMarked) {
    std::uint32_t tid = 0;
    OnWorker([&] {
        TraceThreadEnter(nullptr);
        TraceThreadSetName(nullptr, "gone");
        tid = CurrentTraceThreadId();
    });  // ends without TraceThreadLeave
    char id[16];
    // The id is cut to its last eight digits and filled with zeros, so 4711 becomes "#00004711: ".
    std::snprintf(id, sizeof id, "#%08u: ", tid % 100000000u);
    std::string section = BuildThreadsSection(tid);
    const std::string expected = std::string(id) + "INVALID running......." + "**EXCEPTION**" +
                                 MakeThreadNameToken("TThread: gone") + "\r\n";
    EXPECT_NE(section.find(expected), std::string::npos) << section;
    // Id 0 marks no thread as the one with the exception.
    EXPECT_EQ(BuildThreadsSection(0).find("**EXCEPTION**"), std::string::npos);
    EXPECT_FALSE(IsThreadAlive(tid));
}

TEST_F(ThreadTracer, StatusLabels) {
    const TTraceDateTime now = 45000.5;
    // Times are counted in days, so a second is 1/86400.
    const double second = 1.0 / 86400.0;
    struct {
        bool busy;
        TTraceDateTime last;
        const char* padded;
    } cases[] = {
        {false, 0, "idle.........."},
        {false, now, "running......."},
        {true, now - 59 * second, "running(59s).."},
        {true, now - 61 * second, "running(1min)."},
        {true, now - 601 * second, "!running(10min).."},
        {true, now - 3600 * second, "!running(60min).."},
        {true, now - 36000 * second, "!running(10h)."},
        {true, now - 3601 * 100 * second, "!running(100h).."},
    };
    // Labels are filled with dots to 14 characters, but one that already has 14 or more still gets
    // two: "running(1min)" has 13 and gets one dot, "!running(10min)" has 15 and ends up with 17.
    for (const auto& c : cases) {
        TMyTrace r;
        r.Busy = c.busy;
        r.LastActivity = c.last;
        EXPECT_EQ(PadStatusLabel(ThreadStatusLabel(r, now)), c.padded);
    }
    EXPECT_EQ(PadStatusLabel("exactly14chars"), "exactly14chars..");
}

TEST_F(ThreadTracer, LiveAndDeadThreads) {
    EXPECT_TRUE(IsThreadAlive(CurrentTraceThreadId()));
    EXPECT_FALSE(IsThreadAlive(0));
}

std::int32_t CountThree(std::int64_t) { return 3; }
std::int32_t CountNone(std::int64_t) { return -1; }
std::string NoName(std::int64_t) { return {}; }

TEST_F(ThreadTracer, TracePointsAreAllocatedOnlyForAPositiveCount) {
    // A count of -1 still registers the callbacks but allocates nothing. Registering again with a
    // count of 3 replaces them and allocates.
    RegisterTracePoints(CountNone, NoName);
    EXPECT_TRUE(TracePointsRegistered());
    EXPECT_FALSE(TracePointsAllocated());
    RegisterTracePoints(CountThree, NoName);
    EXPECT_TRUE(TracePointsAllocated());
}

TEST(ThreadTracerModule, InitIsOnceAndDoneFreesTheState) {
    MyTraceInit();
    TMyMapFile* map = TraceMapFile();
    TProfiler* profiler = GlobalProfiler();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(profiler, nullptr);
    MyTraceInit();
    // The same pointer shows that the second init kept the existing state.
    EXPECT_EQ(TraceMapFile(), map);
    MyTraceDone();
    EXPECT_FALSE(IsTraceInitialized());
    EXPECT_EQ(TraceMapFile(), nullptr);
    // Without tracer state the section is empty text, not a failure.
    EXPECT_EQ(BuildThreadsSection(0), "");
    // Leaves the tracer set up again for whatever test runs next.
    MyTraceInit();
    EXPECT_TRUE(IsTraceInitialized());
}

}  // namespace
