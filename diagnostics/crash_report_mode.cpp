#include "diagnostics/crash_report_mode.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>

#include "diagnostics/crash_dialog.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "platform/command_line.h"
#include "platform/safe_files.h"

namespace {

bool IsAcceptedCrashReportFile(const std::string& name) {
    const std::string folder = TraceTempPath();
    if (folder.empty() || name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0) return false;
    if (name.find('/', folder.size()) != std::string::npos) return false;
    // lstat: a link is refused, and so is anything that could block a read.
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string CrashReportFileText(std::string_view logFile, std::string_view report) {
    std::string text(logFile);
    text += '\0';
    text += report;
    return text;
}

TCrashReportFile ParseCrashReportFile(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {{}, std::string(text)};
    return {std::string(text.substr(0, nul)), std::string(text.substr(nul + 1))};
}

void HandleCrashReportSwitch(int& argc, char** argv) {
    const std::string reportFile = GetQuotedParamValue(ProcessCommandLine(), "/crashreport");
    if (reportFile.empty()) return;
    std::string text;
    if (!IsAcceptedCrashReportFile(reportFile) || !ReadFileNoFollow(reportFile, text)) TraceTerminateSelf();
    ::unlink(reportFile.c_str());
    const TCrashReportFile file = ParseCrashReportFile(text);
    if (TrimControls(file.report).empty()) TraceTerminateSelf();
    // Started detached from a dying process: whoever read its output may be
    // gone, and a closed pipe must not end this one.
    ::signal(SIGPIPE, SIG_IGN);
    // The dialog's "Send bug report" deletes the log named by the reporter.
    if (!file.logFile.empty()) {
        EnsureMyExcept();
        MyExcept->SetLogFileName(file.logFile);
    }

    // With no display to show it on, the dialog is answered like offscreen.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV-Brokvine");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ShowCrashDialog(file.report, false);
    TraceTerminateSelf();
}
