#include "engine/check/recheck_runner.h"

#include <QCoreApplication>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/check/edge_cache_cleanup.h"
#include "engine/engine_state.h"
#include "engine/sources/program_paths.h"
#include "foundation/crc32.h"
#include "foundation/file_delete.h"
#include "foundation/file_queries.h"
#include "foundation/module_startup.h"
#include "foundation/processes.h"
#include "foundation/simple_ini.h"
#include "foundation/string_routines.h"
#include "platform/command_line.h"

namespace {

std::mutex& RunnerLock() {
    static std::mutex lock;
    return lock;
}

TEdgeHelperRunner& InstalledRunner() {
    static TEdgeHelperRunner runner;
    return runner;
}

std::string HelperProgramFile() { return EngineProgramFolder() + "/bvedge"; }

// Whatever ends a job, its files go and old browser-data folders with them.
// The job's own folder is young and stays for a later cleanup.
class TJobFiles {
public:
    TJobFiles(std::string job, std::string marker) : job_(std::move(job)), marker_(std::move(marker)) {}
    ~TJobFiles() {
        MyDeleteFile(job_);
        MyDeleteFile(marker_);
        CleanupEdgeCacheDirs(false);
    }
    TJobFiles(const TJobFiles&) = delete;
    TJobFiles& operator=(const TJobFiles&) = delete;

private:
    std::string job_;
    std::string marker_;
};

void RunHelperProgram(const std::string& url, std::int32_t& statusCode, std::string& finalUrl, std::string& headers,
                      std::string& page, const TEdgeAbortPredicate& aborted, const TEdgeHelperWait& wait) {
    const bool mainThread = IsMainThread();
    const TEngineState& engine = Engine();
    // Before the folders are chosen there is nowhere to put a job (and a job
    // in the root folder would be no job of ours).
    if (engine.TempDir.empty()) return;
    ForceDirs(engine.TempDir);
    const std::string jobFile = engine.TempDir + "/" + UniqueTimestamp("") + ".ini";
    const std::string marker = JobMarkerFileName(jobFile);
    // A stamp of its own: the folder's name says nothing about the job's.
    const std::string cacheDir = engine.EdgeDataDir + "/" + UniqueTimestamp("");
    const TJobFiles files(jobFile, marker);

    TMySimpleIni job;
    job.WriteString("configdir", engine.DataDir);
    job.WriteString("tempdir", engine.TempDir);
    job.WriteString("cachedir", cacheDir);
    job.WriteString("url", url);
    job.SaveToFile(jobFile);

    // The helper wants the single argument /cmd="<job>", quotes included.
    RunProgram(HelperProgramFile(), QuoteWindowsArgument("/cmd=\"" + jobFile + "\""));
    TMyTimeout deadline(wait.ticks ? wait.ticks : TTickSource(TickCount));
    deadline.StartSeconds(wait.timeoutSeconds);

    bool done = MyFileExists(marker);
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (mainThread && QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
        if (deadline.IsTimedOut()) break;
        if (aborted && aborted()) break;
        done = MyFileExists(marker);
    }
    if (!done) return;

    // The marker is written last: the result file is complete.
    TMySimpleIni result;
    result.LoadFromFile(jobFile);
    statusCode = result.ReadInteger("Statuscode", 0);
    finalUrl = result.ReadString("UrlAfterCheck", "");
    headers = DecodeCheckedValue(result.ReadString("Header", ""));
    page = DecodeCheckedValue(result.ReadString("Mem", ""));
}

}  // namespace

void RunEdgeHelper(const std::string& url, std::int32_t& statusCode, std::string& finalUrl, std::string& headers,
                   std::string& page, const TEdgeAbortPredicate& aborted, const TEdgeHelperWait& wait) {
    statusCode = 0;
    finalUrl.clear();
    headers.clear();
    page.clear();
    TEdgeHelperRunner runner;
    {
        std::lock_guard guard(RunnerLock());
        runner = InstalledRunner();
    }
    if (runner)
        runner(url, statusCode, finalUrl, headers, page, aborted);
    else
        RunHelperProgram(url, statusCode, finalUrl, headers, page, aborted, wait);
}

TEdgeHelperRunner SetEdgeHelperRunner(TEdgeHelperRunner runner) {
    std::lock_guard guard(RunnerLock());
    return std::exchange(InstalledRunner(), std::move(runner));
}

void KillStaleHelpers() { KillProcessByPath(HelperProgramFile()); }
