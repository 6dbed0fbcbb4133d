#include "diagnostics/error_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>

#include "diagnostics/trace_files.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/trace_time.h"
#include "platform/path_exists.h"

namespace {

const std::string_view kHeader = "===== ERROR-LOG =====";

// The modification time as a local date-time.
bool FileModifiedAt(const std::string& name, TTraceDateTime& when) {
    struct stat st{};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &tm)) return false;
    TTraceDateParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    p.msec = static_cast<int>(st.st_mtim.tv_nsec / 1000000);
    when = EncodeTraceDateTime(p);
    return true;
}

}  // namespace

std::string RollErrorLogText(std::string_view report, std::string_view oldText) {
    // Every report is followed by exactly two line breaks, whatever it ends with.
    std::string text = TrimControls(TrimControls(report) + "\r\n\r\n" + TrimControls(oldText));
    while (CountSubstr(text, kHeader) > MaxErrorLogReports) {
        const std::size_t p = text.rfind(kHeader);
        text = TrimControls(std::string_view(text).substr(0, p));
    }
    return text;
}

void AppendReportToLogFile(const std::string& logFileName, std::string_view report) {
    // A handled exception on a worker and a report on the main thread must
    // not read the same old text and lose one of the two.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::string old;
    TraceReadFile(logFileName, old);
    TraceWriteTextFile(logFileName, RollErrorLogText(report, old));
}

bool LogFolderExists(const std::string& logFileName) {
    const std::size_t slash = logFileName.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string folder = slash == 0 ? std::string("/") : logFileName.substr(0, slash);
    return PathExists(folder, TPathKind::Folder);
}

void DeleteLogFileWhenOld(const std::string& logFileName) {
    if (logFileName.empty()) return;
    TTraceDateTime modified = 0;
    if (!FileModifiedAt(logFileName, modified)) return;
    if (TraceDaysSince(modified) > 7) ::unlink(logFileName.c_str());
}
