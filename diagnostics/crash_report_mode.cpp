#include "diagnostics/crash_report_mode.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>

#include "diagnostics/call_stacks.h"
#include "diagnostics/crash_dialog.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "platform/command_line.h"

void HandleCrashReportSwitch(int& argc, char** argv) {
    const std::string reportFile = GetQuotedParamValue(ProcessCommandLine(), "/crashreport");
    if (reportFile.empty()) return;
    std::string report;
    if (ReadFileNoFollow(reportFile, report)) ::unlink(reportFile.c_str());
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
