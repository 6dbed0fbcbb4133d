#include "diagnostics/trace_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "diagnostics/trace_text.h"
#include "diagnostics/trace_timeout.h"
#include "platform/answer_hook.h"
#include "platform/command_line.h"
#include "platform/path_exists.h"

namespace {

// Everything the child needs, prepared before fork: after fork only
// async-signal-safe calls are made.
struct TSpawnPlan {
    std::string file;
    std::string folder;
    std::vector<std::string> args;
    std::vector<char*> argv;

    TSpawnPlan(const std::string& f, const std::string& parameters) : file(f) {
        const std::size_t slash = file.rfind('/');
        if (slash != std::string::npos) folder = slash == 0 ? "/" : file.substr(0, slash);
        args.push_back(file);
        for (auto& a : SplitWindowsCommandLine(parameters)) args.push_back(std::move(a));
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
    }
};

enum class TSpawnMode { Wait, Detached, DetachedDelayed };

// In the child: reset what the program should not inherit, then exec.
[[noreturn]] void ExecChild(const TSpawnPlan& plan, int errorPipe, int delayMs) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (delayMs > 0) {
        timespec ts{delayMs / 1000, static_cast<long>(delayMs % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
    }
    if (!plan.folder.empty() && chdir(plan.folder.c_str()) != 0) {
        // Start anyway in the inherited folder.
    }
    if (plan.file.find('/') == std::string::npos)
        execvp(plan.file.c_str(), plan.argv.data());
    else
        execv(plan.file.c_str(), plan.argv.data());
    const int err = errno;
    if (errorPipe >= 0) {
        ssize_t ignored = write(errorPipe, &err, sizeof err);
        (void)ignored;
    }
    _exit(127);
}

// Returns the child's pid (Wait mode) or 0 (detached modes) on success, -1
// on failure. In Wait mode `started` runs with the child's pid before the
// child execs: the child waits on a gate pipe that closes after it.
pid_t Spawn(const std::string& file, const std::string& parameters, TSpawnMode mode, int delayMs = 0,
            const std::function<void(pid_t)>& started = {}) {
    if (file.empty()) return -1;
    const TSpawnPlan plan(file, parameters);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    int gate[2] = {-1, -1};
    if (started && pipe2(gate, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (const int fd : {fds[0], fds[1], gate[0], gate[1]})
            if (fd >= 0) close(fd);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        if (gate[0] >= 0) {
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {}
        }
        if (mode == TSpawnMode::Wait) ExecChild(plan, fds[1], 0);
        // Detached: a new session, and a grandchild that init adopts.
        setsid();
        const pid_t inner = fork();
        if (inner != 0) _exit(inner < 0 ? 127 : 0);
        if (mode == TSpawnMode::DetachedDelayed) {
            // Nobody waits for a delayed start: let the parent go at once.
            close(fds[1]);
            ExecChild(plan, -1, delayMs);
        }
        ExecChild(plan, fds[1], 0);
    }
    close(fds[1]);
    if (gate[0] >= 0) {
        close(gate[0]);
        started(pid);
        close(gate[1]);
    }
    if (mode != TSpawnMode::Wait) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            close(fds[0]);
            return -1;
        }
    }
    // The pipe closes at a successful exec; an errno arrives when it failed.
    // A delayed start cannot be watched: its grandchild holds no write end.
    int err = 0;
    ssize_t n;
    while ((n = read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    if (n > 0) {
        if (mode == TSpawnMode::Wait) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        return -1;
    }
    return mode == TSpawnMode::Wait ? pid : 0;
}

std::string RemoveAllNoCase(std::string s, std::string_view what) {
    if (what.empty()) return s;
    return TraceReplaceAll(s, what, "");
}

}  // namespace

bool TraceShellExecute(const std::string& file, const std::string& parameters, int /*show*/) {
    return Spawn(file, parameters, TSpawnMode::Detached) == 0;
}

void TraceOpenUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

void TraceRunAndWait(const std::string& file, const std::string& parameters, int seconds, const std::string& waitFile,
                     int /*show*/, const std::function<void(pid_t)>& started) {
    const pid_t pid = Spawn(file, parameters, TSpawnMode::Wait, 0, started);
    if (pid <= 0) return;
    TMyTraceUtils_Timeout deadline;
    deadline.Start(seconds < 1 ? 15 : seconds);
    bool reaped = false;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!waitFile.empty() && PathExists(waitFile, TPathKind::Any)) break;
        if (deadline.Expired()) break;
        const pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            reaped = true;
            break;
        }
        if (QCoreApplication::closingDown()) break;
    }
    // The program may go on running; whoever ends it, it must not stay a zombie.
    if (!reaped) std::thread([pid] { while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {} }).detach();
}

void TraceTerminateSelf() { _exit(0); }

std::string RestartParameters(std::string_view commandLine, std::string_view programPath) {
    std::string params(commandLine);
    if (!programPath.empty()) {
        params = RemoveAllNoCase(params, "\"" + std::string(programPath) + "\"");
        params = RemoveAllNoCase(params, programPath);
    }
    params = TrimControls(params);
    if (params.find('"') != std::string::npos) params.clear();
    return params;
}

std::string RestartToolParameters(std::string_view programPath, std::string_view parameters) {
    std::string r = "/restart /exe=\"" + std::string(programPath) + "\"";
    if (!parameters.empty()) r += " /param=\"" + std::string(parameters) + "\"";
    return r;
}

bool StartDetachedAfterDelay(const std::string& file, const std::string& parameters, int delayMs) {
    return Spawn(file, parameters, TSpawnMode::DetachedDelayed, delayMs) == 0;
}

void RestartSelf() {
    const std::string program = ProgramPath();
    const std::string params = RestartParameters(ProcessCommandLine(), program);
    const std::size_t slash = program.rfind('/');
    const std::string tool = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "kelrun";
    if (!program.empty()) {
        if (PathExists(tool, TPathKind::Any))
            TraceShellExecute(tool, RestartToolParameters(program, params), 1);
        else
            // No script is ever written: the child execs the program itself.
            StartDetachedAfterDelay(program, params, 1000);
    }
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
