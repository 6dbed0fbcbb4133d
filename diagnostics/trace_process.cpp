/*
 * Starts other programs, and brings this one to an end or back up after a crash. Each start passes
 * along the program's own folder as working folder. RestartSelf ties the pieces together: it
 * strips the program path from the own command line, picks the restart tool or a delayed child,
 * and then leaves through TraceTerminateSelf.
 */
#include "diagnostics/trace_process.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <chrono>
#include <thread>

#include "diagnostics/trace_text.h"
#include "diagnostics/trace_timeout.h"
#include "platform/answer_hook.h"
#include "platform/command_line.h"
#include "platform/path_exists.h"
#include "platform/processes.h"

namespace {

std::string RemoveAllNoCase(std::string s, std::string_view what) {
    if (what.empty()) return s;
    return TraceReplaceAll(s, what, "");
}

}  // namespace

bool TraceShellExecute(const std::string& file, const std::string& parameters, int /*show*/) {
    return StartDetachedProgram({file, parameters, ProgramFolder(file)});
}

// fromUserInput also takes a plain path or an address without a scheme. The success flag of
// openUrl is dropped.
void TraceOpenUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

void TraceRunAndWait(const std::string& file, const std::string& parameters, int seconds, const std::string& waitFile,
                     int /*show*/, const std::function<void(pid_t)>& started) {
    // A program still running when the wait ends is reaped by its waiter
    // thread when it ends.
    TChildProcess child;
    if (!child.Start({file, parameters, ProgramFolder(file)}, started)) return;
    TMyTraceUtils_Timeout deadline;
    deadline.Start(seconds < 1 ? 15 : seconds);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A wait file left over from an earlier run ends the wait after the first 10 ms step, so
        // it has to be gone before the call.
        if (!waitFile.empty() && PathExists(waitFile, TPathKind::Any)) break;
        if (deadline.Expired()) break;
        if (child.HasEnded()) break;
        if (QCoreApplication::closingDown()) break;
    }
}

void TraceTerminateSelf() { _exit(0); }

std::string RestartParameters(std::string_view commandLine, std::string_view programPath) {
    std::string params(commandLine);
    if (!programPath.empty()) {
        // The quoted form has to go first: taking the bare path out of "/opt/a/prog" -x would
        // leave an empty pair of quotes, and the quote test below would then drop -x as well.
        params = RemoveAllNoCase(params, "\"" + std::string(programPath) + "\"");
        params = RemoveAllNoCase(params, programPath);
    }
    params = TrimControls(params);
    if (params.find('"') != std::string::npos) params.clear();
    return params;
}

std::string RestartToolParameters(std::string_view programPath, std::string_view parameters) {
    // Neither value is escaped here, so both must be free of double quotes; RestartParameters
    // ensures that for the parameters.
    std::string r = "/restart /exe=\"" + std::string(programPath) + "\"";
    if (!parameters.empty()) r += " /param=\"" + std::string(parameters) + "\"";
    return r;
}

bool StartDetachedAfterDelay(const std::string& file, const std::string& parameters, int delayMs) {
    return StartDetachedProgram({file, parameters, ProgramFolder(file)}, delayMs);
}

void RestartSelf() {
    const std::string program = ProgramPath();
    const std::string params = RestartParameters(ProcessCommandLine(), program);
    const std::size_t slash = program.rfind('/');
    // The slash stays in the folder part: /opt/a/prog gives /opt/a/kelrun.
    const std::string tool = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "kelrun";
    if (!program.empty()) {
        if (PathExists(tool, TPathKind::Any))
            TraceShellExecute(tool, RestartToolParameters(program, params), 1);
        else
            // No script is ever written: the child execs the program itself.
            StartDetachedAfterDelay(program, params, 1000);
    }
    // Also reached with an empty program path, when nothing was started.
    TraceTerminateSelf();
}

void TraceMessageBox(std::string_view text) {
    TMessageRequest request;
    request.caption = QCoreApplication::applicationName().toStdString();
    request.text = std::string(text);
    request.kind = TMessageKind::Info;
    request.systemModal = true;
    AskAnswerHook(request);
}
