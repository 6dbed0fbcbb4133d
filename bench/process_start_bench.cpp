// Starting a helper program from a large process: the recheck starts one per
// failed row, the report's opener and Open URL one each, from a window that
// may hold 220 MB of bookmarks. Per start of /bin/true, waited for to its end:
// - start_ms: the start and the wait, wall time;
// - rewrite_ms, rewrite_faults: writing one byte into every page of the
//   220 MB afterwards, as freeing the bookmark list does at close; a start
//   that copied the process leaves every page shared with the child, and
//   each first write is then a fault.
// Side by side: our start (TChildProcess) and the plain fork + exec that the
// program used before, as the reference.

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <thread>

#include "platform/processes.h"

namespace {

constexpr std::size_t kProcessBytes = 220u << 20;

// 220 MB of written memory, as a loaded list holds.
class TLargeMemory {
public:
    TLargeMemory() {
        void* mapped = mmap(nullptr, kProcessBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        memory_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
        // The heap of small allocations a list is made of has no huge pages.
        if (memory_ != nullptr) madvise(memory_, kProcessBytes, MADV_NOHUGEPAGE);
        Rewrite();
    }
    ~TLargeMemory() {
        if (memory_ != nullptr) munmap(memory_, kProcessBytes);
    }
    TLargeMemory(const TLargeMemory&) = delete;
    TLargeMemory& operator=(const TLargeMemory&) = delete;

    bool Valid() const { return memory_ != nullptr; }
    // Writes every page; the minor faults it took.
    long Rewrite() {
        if (memory_ == nullptr) return 0;
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        for (std::size_t at = 0; at < kProcessBytes; at += page) memory_[at] = static_cast<char>(at + round_);
        ++round_;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        return after.ru_minflt - before.ru_minflt;
    }

private:
    char* memory_ = nullptr;
    int round_ = 0;
};

// The start before: a fork of the whole process, exec in the child.
bool ForkExecAndWait(const char* program) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        char* const argv[] = {const_cast<char*>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SpawnAndWait(const char* program) {
    TChildProcess child;
    if (!child.Start({program, "", ""})) return false;
    while (!child.HasEnded()) std::this_thread::yield();
    return child.ExitCode() == 0;
}

void StartFromLargeProcess(benchmark::State& state, bool (*start)(const char*)) {
    TLargeMemory memory;
    if (!memory.Valid()) {
        state.SkipWithError("no 220 MB to map");
        return;
    }
    double startMs = 0;
    double rewriteMs = 0;
    long faults = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = start("/bin/true") && ok;
        const auto t1 = std::chrono::steady_clock::now();
        faults += memory.Rewrite();
        const auto t2 = std::chrono::steady_clock::now();
        startMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        rewriteMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["start_ms"] = startMs / n;
    state.counters["rewrite_ms"] = rewriteMs / n;
    state.counters["rewrite_faults"] = static_cast<double>(faults) / n;
    state.counters["started"] = ok ? 1 : 0;
}

void BM_StartFromLargeProcess_Ours(benchmark::State& state) { StartFromLargeProcess(state, SpawnAndWait); }
BENCHMARK(BM_StartFromLargeProcess_Ours)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void BM_StartFromLargeProcess_ForkExecReference(benchmark::State& state) {
    StartFromLargeProcess(state, ForkExecAndWait);
}
BENCHMARK(BM_StartFromLargeProcess_ForkExecReference)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
