/*
 * Starts programs, waits for them and ends running ones chosen by the path of their image.
 * RunProgramAndWait starts one child, then polls about every millisecond for the deadline, the
 * child's end and the closing of the application, in that order. The seams can replace the clock
 * and the closing test; without them TickCount and Qt are asked. KillProcessesByPath goes through
 * the running process ids and compares each image path with the wanted ones.
 */
#include "foundation/processes.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/file_queries.h"
#include "foundation/message_boxes.h"
#include "foundation/module_startup.h"
#include "foundation/string_routines.h"
#include "platform/command_line.h"
#include "platform/processes.h"

void RunProgram(const std::string& program, const std::string& parameters) {
    if (!MyFileExists(program)) {
        ShowInfoMessage("File not found:" + std::string(CRLF) + program);
        return;
    }
    StartDetachedProgram({program, parameters, ProgramFolder(program)});
}

bool RunProgramAndWait(const std::string& program, const std::string& parameters, int timeoutSeconds,
                       bool killOnTimeout, const std::string& folder, int show) {
    return RunProgramAndWait(program, parameters, timeoutSeconds, killOnTimeout, folder, show, TRunAndWaitSeams{});
}

bool RunProgramAndWait(const std::string& program, const std::string& parameters, int timeoutSeconds,
                       bool killOnTimeout, const std::string& folder, int /*show*/, const TRunAndWaitSeams& seams) {
    const bool mainThread = IsMainThread();
    // Whatever ends the wait, the child is reaped: here when it has ended or
    // is killed, else by its own waiter thread when it goes.
    TChildProcess child;
    if (!child.Start({program, parameters, folder}, seams.started)) return false;
    TMyTimeout deadline(seams.ticks ? seams.ticks : TTickSource(TickCount));
    // Below 1 means 15 seconds here; passed on unchanged, it would turn into the 120 of
    // StartSeconds.
    deadline.StartSeconds(timeoutSeconds < 1 ? 15 : timeoutSeconds);
    for (;;) {
        // Events are handled only on the main thread, so that the application keeps responding
        // during the wait. Their handlers therefore run inside this call, before it returns.
        if (mainThread && QCoreApplication::instance()) QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Tested before HasEnded: a child found to have ended in the same round in which the time
        // ran out still gives false.
        if (deadline.IsTimedOut()) {
            if (killOnTimeout) child.Kill();
            return false;
        }
        if (child.HasEnded()) return true;
        // Closing also gives true, so true alone does not prove that the child has ended.
        if (seams.applicationClosing ? seams.applicationClosing() : QCoreApplication::closingDown()) return true;
    }
}

std::string GetProcessImagePath(pid_t pid) { return pid > 0 ? ProgramPathOf(pid) : std::string(); }

std::string GetProcessImagePathAnsi(pid_t pid) { return GetProcessImagePath(pid); }

bool KillProcessesByPath(const std::vector<std::string>& paths) {
    // All or nothing: one path that is not absolute ends nothing.
    if (std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return p.empty() || p.front() != '/'; }))
        return false;
    bool found = false;
    for (const pid_t pid : RunningProcessIds()) {
        const std::string image = GetProcessImagePathAnsi(pid);
        if (image.empty()) continue;
        // File names are case-sensitive: "App" and "APP" are two programs.
        if (std::find(paths.begin(), paths.end(), image) == paths.end()) continue;
        KillProcess(pid);
        found = true;
    }
    // True means that at least one process matched; an empty list matches none and gives false.
    return found;
}

bool KillProcessByPath(const std::string& path) { return KillProcessesByPath({path}); }
