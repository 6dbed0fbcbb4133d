#include "diagnostics/crash_report_mode.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>

#include "diagnostics/call_stacks.h"
#include "diagnostics/crash_dialog.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "platform/command_line.h"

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

void HandleCrashReportSwitch(int& argc, char** argv) {
    const std::string reportFile = GetQuotedParamValue(ProcessCommandLine(), "/crashreport");
    if (reportFile.empty()) return;
    std::string report;
    if (!IsAcceptedCrashReportFile(reportFile) || !ReadFileNoFollow(reportFile, report)) TraceTerminateSelf();
    ::unlink(reportFile.c_str());
    if (TrimControls(report).empty()) TraceTerminateSelf();
    // Started detached from a dying process: whoever read its output may be
    // gone, and a closed pipe must not end this one.
    ::signal(SIGPIPE, SIG_IGN);

    // With no display to show it on, the dialog is answered like offscreen.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV-Brokvine");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ShowCrashDialog(report, false);
    TraceTerminateSelf();
}
