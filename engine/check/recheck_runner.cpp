#include "engine/check/recheck_runner.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& RunnerLock() {
    static std::mutex lock;
    return lock;
}

TEdgeHelperRunner& InstalledRunner() {
    static TEdgeHelperRunner runner;
    return runner;
}

}  // namespace

void RunEdgeHelper(const std::string& url, std::int32_t& statusCode, std::string& finalUrl,
                   std::string& headers, std::string& page) {
    statusCode = 0;
    finalUrl.clear();
    headers.clear();
    page.clear();
    TEdgeHelperRunner runner;
    {
        std::lock_guard guard(RunnerLock());
        runner = InstalledRunner();
    }
    if (runner) runner(url, statusCode, finalUrl, headers, page);
}

TEdgeHelperRunner SetEdgeHelperRunner(TEdgeHelperRunner runner) {
    std::lock_guard guard(RunnerLock());
    return std::exchange(InstalledRunner(), std::move(runner));
}

void KillStaleHelpers() {}
