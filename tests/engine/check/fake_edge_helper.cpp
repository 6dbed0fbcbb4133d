// The stand-in helper program of the recheck tests (see fake_edge_helper.h).

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

#include "fake_edge_helper.h"
#include "foundation/command_line_values.h"
#include "foundation/file_delete.h"
#include "foundation/file_io.h"
#include "foundation/simple_ini.h"
#include "helper/job_exchange.h"
#include "platform/command_line.h"

namespace {

TEdgeResult ScriptedResult(const std::string& url) {
    TEdgeResult result;
    result.statusCode = fake_edge::kStatus;
    result.urlAfterCheck = fake_edge::kFinalUrl;
    result.headers = fake_edge::kHeaders;
    result.html = std::string(fake_edge::kPage) + "|" + url;
    return result;
}

// Gives an empty string when getcwd fails, so the "fake:argv" report keeps its line for the folder
// even then.
std::string WorkingFolder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

// Builds the result file by hand because the byte has to change after EncodeCheckedValue has run;
// damage done to result.html beforehand would be encoded as good data. Only "Mem" is altered, the
// header stays intact.
void WriteDamaged(const std::string& jobFile, const TEdgeResult& result) {
    std::string mem = EncodeCheckedValue(result.html);
    // Inside the page's bytes, clear of the padding at the end.
    char& c = mem[mem.size() - 6];
    // An 'A' becomes 'B' and any other character becomes 'A', so the byte differs in every case
    // and is still a Base64 character.
    c = c == 'A' ? 'B' : 'A';
    TMySimpleIni ini;
    ini.WriteInteger("Statuscode", result.statusCode);
    ini.WriteString("UrlAfterCheck", result.urlAfterCheck);
    ini.WriteString("Header", EncodeCheckedValue(result.headers));
    ini.WriteString("Mem", mem);
    ini.SaveToFile(jobFile);
    // The marker comes after the result file is saved, so whoever sees the marker finds the whole
    // result.
    SaveTextFile(JobMarkerFileName(jobFile), "1", false);
}

// Ends the process instead of returning, so no caller runs on into code that would write a result.
[[noreturn]] void SleepAMinute() {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--sleep") SleepAMinute();
    }
    SetProcessCommandLine(argc, argv);
    std::string line = ProcessCommandLine();
    const std::string jobFile = GetCmdLineValue(line, "cmd");
    // Written before the job is read, so the start is on record even when ReadEdgeJob fails.
    SaveTextFile(jobFile + ".started", "1", false);

    std::string jobText;
    // Keeps the raw text now, because results are saved over this same file.
    LoadFile(jobFile, jobText);
    TEdgeJob job;
    if (!ReadEdgeJob(jobFile, job)) return 0;
    ForceDirs(job.cacheDir);

    const std::string& url = job.url;
    if (url.starts_with("fake:page")) {
        WriteEdgeResult(jobFile, ScriptedResult(url));
    } else if (url.starts_with("fake:damaged")) {
        WriteDamaged(jobFile, ScriptedResult(url));
    } else if (url.starts_with("fake:nokeys")) {
        TMySimpleIni ini;
        ini.WriteString("Other", "1");
        ini.SaveToFile(jobFile);
        SaveTextFile(JobMarkerFileName(jobFile), "1", false);
    } else if (url.starts_with("fake:late")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fake_edge::kLateMs));
        WriteEdgeResult(jobFile, ScriptedResult(url));
    } else if (url.starts_with("fake:tmpdir")) {
        TEdgeResult result;
        result.statusCode = 200;
        const char* tmp = std::getenv("TMPDIR");
        result.html = tmp != nullptr ? tmp : "";
        WriteEdgeResult(jobFile, result);
    } else if (url.starts_with("fake:hang")) {
        SleepAMinute();
    } else if (url.starts_with("fake:browser")) {
        const pid_t child = ::fork();
        // The child never gets past this line; only the parent writes the id.
        if (child == 0) SleepAMinute();
        SaveTextFile(jobFile + ".child", std::to_string(child), false);
        SleepAMinute();
    } else if (url.starts_with("fake:argv")) {
        TEdgeResult result;
        result.statusCode = 200;
        result.headers = jobText;
        result.html = std::to_string(argc) + "\n";
        // Counts from 0, so the program's own name is included: with argc 2 the report has the
        // lines "2", argv[0], argv[1], folder, job file and URL.
        for (int i = 0; i < argc; ++i) result.html += std::string(argv[i]) + "\n";
        result.html += WorkingFolder() + "\n" + jobFile + "\n" + url;
        WriteEdgeResult(jobFile, result);
    }
    return 0;
}
