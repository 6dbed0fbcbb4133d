#include "engine/check/recheck_runner.h"

#include <QCoreApplication>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/check/edge_cache_cleanup.h"
#include "engine/engine_state.h"
#include "engine/sources/program_paths.h"
#include "foundation/crc32.h"
#include "foundation/file_delete.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/module_startup.h"
#include "foundation/processes.h"
#include "foundation/simple_ini.h"
#include "foundation/string_routines.h"
#include "platform/command_line.h"
#include "platform/devtools_pipe.h"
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

// The note in a job's temporary folder that names its job file: whose
// folder it is, and whether its helper still runs.
constexpr const char* kJobNoteName = "bvjob";
// The start of a job's temporary folder's name; six characters follow.
constexpr const char* kJobTempPrefix = "bv";

// The browser's temporary folder for one job: private, short enough for the
// socket the browser makes below it whatever TMPDIR says, and removed with
// the object, so a browser that was killed leaves nothing behind. A program
// killed in the middle of a job leaves it: its note names the job, for the
// next start of the same data folder.
class TJobTempFolder {
public:
    explicit TJobTempFolder(const std::string& jobFile)
        : path_(MakePrivateTempFolder(kJobTempPrefix, kBrowserTempFolderMax)) {
        if (!path_.empty()) SaveTextFile(path_ + "/" + kJobNoteName, jobFile, false);
    }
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

// How long KillStaleHelpers waits for the helpers it ended to be gone.
constexpr int kHelperEndWaitMs = 2000;

// The job file of a process that runs this program folder's helper on a
// job of this instance's temp folder; empty for any other process, and for
// one that has ended.
std::string OwnHelperJob(pid_t pid) {
    // Without a temp folder no helper can be ours.
    if (Engine().TempDir.empty()) return {};
    // The start of the job argument of every job in our temp folder.
    const std::string ownJobs = "/cmd=\"" + Engine().TempDir + "/";
    const std::vector<std::string> args = ProcessArguments(pid);
    if (args.size() < 2 || !args[1].starts_with(ownJobs) || !args[1].ends_with("\"")) return {};
    if (GetProcessImagePath(pid) != HelperProgramFile()) return {};
    // /cmd="<job>": the job file between the quotes.
    return args[1].substr(6, args[1].size() - 7);
}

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
    const TJobTempFolder temp(jobFile);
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
    std::vector<pid_t> killed;
    for (const pid_t pid : RunningProcessIds()) {
        if (OwnHelperJob(pid).empty()) continue;
        // The helper leads its browser's process group: both go.
        ::kill(-pid, SIGKILL);
        KillProcess(pid);
        killed.push_back(pid);
    }
    // Gone, or ended and waiting to be reaped: whatever runs after this
    // call finds no helper of ours at work.
    TMyTimeout timeout;
    timeout.StartMilliseconds(kHelperEndWaitMs);
    for (const pid_t pid : killed)
        while (!ProcessArguments(pid).empty() && !timeout.IsTimedOut())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void RemoveLeftoverJobFolders() {
    if (Engine().TempDir.empty()) return;
    const std::string ownJobs = Engine().TempDir + "/";
    std::set<std::string> running;
    for (const pid_t pid : RunningProcessIds()) {
        std::string job = OwnHelperJob(pid);
        if (!job.empty()) running.insert(std::move(job));
    }
    for (const std::string& folder : PrivateTempFolders()) {
        std::vector<std::string> leftovers;
        {
            const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
            if (!listing) continue;
            while (const dirent* entry = ::readdir(listing.get())) {
                const std::string name = entry->d_name;
                if (name.size() != std::strlen(kJobTempPrefix) + 6 || !name.starts_with(kJobTempPrefix)) continue;
                const std::string path = folder + name;
                struct stat info {};
                // A link is nobody's job folder, and is never followed.
                if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
                std::string job;
                // Without its note the folder is not known to be ours.
                if (!LoadFile(path + "/" + kJobNoteName, job) || !job.starts_with(ownJobs)) continue;
                if (running.count(job) == 0) leftovers.push_back(path);
            }
        }
        for (const std::string& path : leftovers) DeleteFolderContents(path, true);
    }
}
