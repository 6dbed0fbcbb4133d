#include "engine/check/recheck_runner.h"

#include <QCoreApplication>

#include <signal.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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
#include "platform/private_temp.h"
#include "platform/processes.h"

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

// The helper's argument: /cmd="<job>", quotes included.
std::string JobArgument(const std::string& jobFile) { return "/cmd=\"" + jobFile + "\""; }

// How long a helper that has written its marker gets to close its browser
// before it is ended.
constexpr int kHelperEndGraceMs = 5000;

// One step of the wait for the marker: the result is taken within this much
// of its writing, and the caller's abort is asked as often.
constexpr int kMarkerPollMs = 10;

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

// The browser's temporary folder for one job: short, private, and removed
// with the object, so a browser that was killed leaves nothing in the
// system's temporary folder.
class TJobTempFolder {
public:
    TJobTempFolder() : path_(MakePrivateTempFolder("bv")) {}
    ~TJobTempFolder() {
        if (!path_.empty()) DeleteFolderContents(path_, true);
    }
    TJobTempFolder(const TJobTempFolder&) = delete;
    TJobTempFolder& operator=(const TJobTempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The helper process of one job, in a process group of its own with its
// browser. Whatever ends the wait, the helper and its browser end before the
// job's files and folders go.
class TJobHelper {
public:
    TJobHelper() = default;
    ~TJobHelper() { child_.Kill(); }
    TJobHelper(const TJobHelper&) = delete;
    TJobHelper& operator=(const TJobHelper&) = delete;

    bool Start(const std::string& jobFile, const std::string& tempFolder) {
        TProgramStart start;
        start.file = HelperProgramFile();
        start.parameters = QuoteWindowsArgument(JobArgument(jobFile));
        start.folder = EngineProgramFolder();
        if (!tempFolder.empty()) start.environment = {"TMPDIR=" + tempFolder};
        start.ownProcessGroup = true;
        return child_.Start(start);
    }
    bool HasEnded() { return child_.HasEnded(); }
    void End() { child_.Kill(); }

private:
    TChildProcess child_;
};

// Sleeps; on the main thread the application's events are processed after it.
void WaitStep(bool mainThread, int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (mainThread && QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

bool WriteJobFile(const std::string& jobFile, const std::string& cacheDir, const std::string& url) {
    const TEngineState& engine = Engine();
    TMySimpleIni job;
    job.WriteString("configdir", engine.DataDir);
    job.WriteString("tempdir", engine.TempDir);
    job.WriteString("cachedir", cacheDir);
    job.WriteString("url", url);
    return job.SaveToFile(jobFile);
}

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
    // A job that cannot be written has no helper: a helper without its job
    // would only show its box.
    if (!WriteJobFile(jobFile, cacheDir, url)) return;
    if (!MyFileExists(HelperProgramFile())) {
        // Shows "File not found:" with the helper's name; nothing runs.
        RunProgram(HelperProgramFile(), QuoteWindowsArgument(JobArgument(jobFile)));
        return;
    }

    const TEdgeCacheDirClaim claim(cacheDir);
    const TJobTempFolder temp;
    TJobHelper helper;
    if (!helper.Start(jobFile, temp.Path())) return;
    TMyTimeout deadline(wait.ticks ? wait.ticks : TTickSource(TickCount));
    deadline.StartSeconds(wait.timeoutSeconds);

    bool done = MyFileExists(marker);
    while (!done) {
        WaitStep(mainThread, kMarkerPollMs);
        if (deadline.IsTimedOut()) break;
        if (aborted && aborted()) break;
        done = MyFileExists(marker);
        // A helper that has gone without its marker will never write one.
        if (!done && helper.HasEnded()) {
            done = MyFileExists(marker);
            break;
        }
    }
    if (!done) return;

    // The marker is written last: the result file is complete.
    TMySimpleIni result;
    result.LoadFromFile(jobFile);
    statusCode = result.ReadInteger("Statuscode", 0);
    finalUrl = result.ReadString("UrlAfterCheck", "");
    headers = DecodeCheckedValue(result.ReadString("Header", ""));
    page = DecodeCheckedValue(result.ReadString("Mem", ""));

    // The helper closes its browser after the marker; its folders go only
    // once it has.
    TMyTimeout grace;
    grace.StartMilliseconds(kHelperEndGraceMs);
    while (!helper.HasEnded() && !grace.IsTimedOut()) WaitStep(mainThread, 10);
}

}  // namespace

void RunEdgeHelper(const std::string& url, std::int32_t& statusCode, std::string& finalUrl, std::string& headers,
                   std::string& page, const TEdgeAbortPredicate& aborted, const TEdgeHelperWait& wait) {
    TEdgeHelperRunner runner;
    {
        std::lock_guard guard(RunnerLock());
        runner = InstalledRunner();
    }
    if (!runner) {
        RunEdgeHelperProgram(url, statusCode, finalUrl, headers, page, aborted, wait);
        return;
    }
    statusCode = 0;
    finalUrl.clear();
    headers.clear();
    page.clear();
    runner(url, statusCode, finalUrl, headers, page, aborted);
}

void RunEdgeHelperProgram(const std::string& url, std::int32_t& statusCode, std::string& finalUrl, std::string& headers,
                          std::string& page, const TEdgeAbortPredicate& aborted, const TEdgeHelperWait& wait) {
    statusCode = 0;
    finalUrl.clear();
    headers.clear();
    page.clear();
    RunHelperProgram(url, statusCode, finalUrl, headers, page, aborted, wait);
}

TEdgeHelperRunner SetEdgeHelperRunner(TEdgeHelperRunner runner) {
    std::lock_guard guard(RunnerLock());
    return std::exchange(InstalledRunner(), std::move(runner));
}

void KillStaleHelpers() {
    // Without a temp folder no helper can be ours.
    if (Engine().TempDir.empty()) return;
    const std::string helper = HelperProgramFile();
    // The start of the job argument of every job in our temp folder.
    const std::string ownJobs = "/cmd=\"" + Engine().TempDir + "/";
    for (const pid_t pid : RunningProcessIds()) {
        if (GetProcessImagePath(pid) != helper) continue;
        const std::vector<std::string> args = ProcessArguments(pid);
        if (args.size() < 2 || !args[1].starts_with(ownJobs)) continue;
        // The helper leads its browser's process group: both go.
        ::kill(-pid, SIGKILL);
        KillProcess(pid);
    }
}
