#include "diagnostics/crash_report_mode.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>

#include "diagnostics/call_stacks.h"
#include "diagnostics/crash_dialog.h"
#include "diagnostics/error_log.h"
#include "diagnostics/error_report.h"
#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/system_info.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "platform/command_line.h"
#include "platform/private_temp.h"
#include "platform/safe_files.h"

namespace {

// The folder part of a file name, with its trailing "/".
std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A record lies directly in the private temp folder, or, when someone else
// holds that one's name, in a spare folder of ours.
bool IsAcceptedCrashReportFile(const std::string& name) {
    const std::string folder = FolderOf(name);
    if (folder.empty() || folder.size() == name.size()) return false;
    const std::string temp = TraceTempPath();
    if (temp.empty() ? !IsSpareTempFolder(folder) : folder != temp) return false;
    // lstat: a link is refused, and so is anything that could block a read.
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Replaces the value of the system-information line with that label.
void SetSystemInfoValue(std::string& info, std::string_view label, std::string_view value) {
    const std::string head = SystemInfoLabel(label);
    std::size_t pos = 0;
    while (pos < info.size() && info.compare(pos, head.size(), head) != 0) {
        pos = info.find('\n', pos);
        if (pos == std::string::npos) return;
        ++pos;
    }
    if (pos >= info.size()) return;
    const std::size_t start = pos + head.size();
    const std::size_t end = info.find("\r\n", start);
    info.replace(start, (end == std::string::npos ? info.size() : end) - start, value);
}

// What only the living crashed process can give, taken while it waits for
// us: it is our parent then.
struct TCrashedProcess {
    std::string smaps;
    std::string maps;
    std::string stacks;
};

TCrashedProcess ExamineCrashedProcess(const TCrashRecord& record) {
    TCrashedProcess process;
    if (record.processId <= 0 || ::getppid() != static_cast<pid_t>(record.processId)) return process;
    const std::string proc = "/proc/" + std::to_string(record.processId) + "/";
    TraceReadFile(proc + "smaps", process.smaps);
    TraceReadFile(proc + "maps", process.maps);
    process.stacks = GetProcessStacks(static_cast<pid_t>(record.processId), false);
    return process;
}

}  // namespace

std::string BuildCrashReport(const TCrashRecord& record, std::string_view smaps, std::string_view maps,
                             std::string_view stacks) {
    TReportOrigin origin;
    origin.systemInfo = BuildSystemInfo();
    SetSystemInfoValue(origin.systemInfo, "Commandline",
                       AsciiSameText(record.commandLine, ProgramPath()) ? std::string() : record.commandLine);
    SetSystemInfoValue(origin.systemInfo, "Exe-Uptime", FormatUptime(record.uptimeSeconds));
    SetSystemInfoValue(origin.systemInfo, "Alloc. memory",
                       smaps.empty() ? std::string() : FormatByteSize(AllocatedBytesFromSmaps(smaps)));
    SetSystemInfoValue(origin.systemInfo, "Max free block",
                       maps.empty() ? std::string() : FormatByteSize(MaxFreeBlockFromMaps(maps)));
    origin.threadId = static_cast<std::uint32_t>(record.threadId);
    origin.mainThread = record.threadId == record.processId;
    origin.threadName = record.threadName;
    const TExceptionInfo e = SignalExceptionInfo(record.signal, record.codeAddress, record.dataAddress, record.callers);
    return AppendCallStacks(BuildErrorLogFor(&e, origin), stacks);
}

void HandleCrashReportSwitch(int& argc, char** argv) {
    const std::string recordFile = GetQuotedParamValue(ProcessCommandLine(), "/crashreport");
    if (recordFile.empty()) return;
    std::string text;
    if (!IsAcceptedCrashReportFile(recordFile) || !ReadFileNoFollow(recordFile, text)) TraceTerminateSelf();
    TCrashRecord record;
    const bool parsed = ParseCrashRecord(text, record);
    const TCrashedProcess crashed = parsed ? ExamineCrashedProcess(record) : TCrashedProcess();
    // The crashed process ends as soon as the record is gone.
    ::unlink(recordFile.c_str());
    // A spare folder held the record alone (only an empty folder goes).
    if (IsSpareTempFolder(FolderOf(recordFile))) ::rmdir(FolderOf(recordFile).c_str());
    if (!parsed) TraceTerminateSelf();
    // Started from a dying process: whoever read its output may be gone,
    // and a closed pipe must not end this one.
    ::signal(SIGPIPE, SIG_IGN);

    // With no display to show it on, the dialog is answered like offscreen.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV-Brokvine");
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    // The reporter stands in for the crashed one: its extra information, and
    // its log, which "Send bug report" deletes. The log is named only after
    // the report went in, so naming it never finds it old.
    EnsureMyExcept();
    MyExcept->SetExtraInfo(record.extraInfo);
    MyExcept->LastReport = BuildCrashReport(record, crashed.smaps, crashed.maps, crashed.stacks);
    if (!record.logFile.empty() && LogFolderExists(record.logFile))
        AppendReportToLogFile(record.logFile, MyExcept->LastReport);
    MyExcept->SetLogFileName(record.logFile);
    if (record.showDialog) ShowCrashDialog(MyExcept->LastReport, false);
    TraceTerminateSelf();
}
