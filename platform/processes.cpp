#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "platform/command_line.h"

namespace {

// Everything the child needs, prepared before it is made: in a forked
// child only async-signal-safe calls are made.
struct TSpawnPlan {
    std::string file;
    std::string folder;
    std::vector<std::string> args;
    std::vector<char*> argv;
    // Only when variables are set: else the child inherits ours.
    std::vector<std::string> env;
    std::vector<char*> envp;
    bool ownGroup = false;

    explicit TSpawnPlan(const TProgramStart& start)
        : file(start.file), folder(start.folder), ownGroup(start.ownProcessGroup) {
        args.push_back(file);
        // A relative path names a file from our folder, not from the one the
        // child changes to.
        if (!folder.empty() && file.find('/') != std::string::npos && file.front() != '/') {
            char cwd[PATH_MAX];
            if (getcwd(cwd, sizeof cwd)) file = std::string(cwd) + "/" + file;
        }
        for (auto& a : SplitWindowsCommandLine(start.parameters)) args.push_back(std::move(a));
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!start.environment.empty()) {
            env = EnvironmentWith(start.environment);
            for (auto& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
        }
    }
};

enum class TSpawnMode { Kept, Detached, DetachedDelayed };

// A pipe's two ends, both close-on-exec, closed when the object goes.
class TPipe {
public:
    TPipe() = default;
    ~TPipe() {
        CloseRead();
        CloseWrite();
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    bool Open() { return pipe2(fds_, O_CLOEXEC) == 0; }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseRead() { CloseEnd(0); }
    void CloseWrite() { CloseEnd(1); }

private:
    void CloseEnd(int i) {
        if (fds_[i] >= 0) close(fds_[i]);
        fds_[i] = -1;
    }
    int fds_[2] = {-1, -1};
};

void WriteErrno(int fd, int err) {
    if (fd < 0) return;
    ssize_t ignored = write(fd, &err, sizeof err);
    (void)ignored;
}

// In the child: reset what the program should not inherit, then exec. A
// failure goes to `errorPipe` as an errno.
[[noreturn]] void ExecChild(const TSpawnPlan& plan, int errorPipe, int delayMs) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (delayMs > 0) {
        timespec ts{delayMs / 1000, static_cast<long>(delayMs % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
    }
    if (plan.ownGroup) setpgid(0, 0);
    if (!plan.folder.empty() && chdir(plan.folder.c_str()) != 0) {
        WriteErrno(errorPipe, errno);
        _exit(127);
    }
    char* const* envp = plan.envp.empty() ? environ : plan.envp.data();
    if (plan.file.find('/') == std::string::npos)
        execvpe(plan.file.c_str(), plan.argv.data(), envp);
    else
        execve(plan.file.c_str(), plan.argv.data(), envp);
    WriteErrno(errorPipe, errno);
    _exit(127);
}

void ReapBlocking(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

// posix_spawn's attributes and file actions, destroyed when the object goes.
class TSpawnSetup {
public:
    TSpawnSetup() {
        attrOk_ = posix_spawnattr_init(&attr_) == 0;
        actionsOk_ = posix_spawn_file_actions_init(&actions_) == 0;
    }
    ~TSpawnSetup() {
        if (attrOk_) posix_spawnattr_destroy(&attr_);
        if (actionsOk_) posix_spawn_file_actions_destroy(&actions_);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // What ExecChild does before its exec, as attributes: no blocked
    // signals, SIGPIPE back to its default, the group or session, the folder.
    bool Prepare(const TSpawnPlan& plan, bool newSession) {
        if (!attrOk_ || !actionsOk_) return false;
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (plan.ownGroup) flags |= POSIX_SPAWN_SETPGROUP;
        if (newSession) flags |= POSIX_SPAWN_SETSID;
        return posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 && posix_spawnattr_setpgroup(&attr_, 0) == 0 &&
               posix_spawnattr_setflags(&attr_, flags) == 0 &&
               (plan.folder.empty() || posix_spawn_file_actions_addchdir_np(&actions_, plan.folder.c_str()) == 0);
    }
    const posix_spawnattr_t* Attributes() const { return &attr_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawnattr_t attr_{};
    posix_spawn_file_actions_t actions_{};
    bool attrOk_ = false;
    bool actionsOk_ = false;
};

// Starts the program without copying this process: the C library runs the
// child in our memory, with us waiting, until its exec. A fork would copy
// the page tables of the whole process, and every page we write afterwards
// would take a copy-on-write fault: with a large bookmark list, more than
// the start itself. A failed exec (no program, folder or permission) is
// the call's result. Returns the child's id, or -1.
pid_t SpawnWithoutCopy(const TSpawnPlan& plan, bool newSession) {
    TSpawnSetup setup;
    if (!setup.Prepare(plan, newSession)) return -1;
    char* const* envp = plan.envp.empty() ? environ : plan.envp.data();
    pid_t pid = 0;
    const int error =
        plan.file.find('/') == std::string::npos
            ? posix_spawnp(&pid, plan.file.c_str(), setup.Actions(), setup.Attributes(), plan.argv.data(), envp)
            : posix_spawn(&pid, plan.file.c_str(), setup.Actions(), setup.Attributes(), plan.argv.data(), envp);
    return error == 0 ? pid : -1;
}

// Returns the child's id (Kept) or 0 (detached modes) on success, -1 on
// failure. In Kept mode `started` runs with the child's id before the child
// execs: the child, forked, waits on a gate pipe that closes after it.
pid_t Spawn(const TProgramStart& start, TSpawnMode mode, int delayMs, const std::function<void(pid_t)>& started) {
    if (start.file.empty()) return -1;
    const TSpawnPlan plan(start);
    const bool gated = mode == TSpawnMode::Kept && started;
    // Only a start that must run code of ours between the child's making
    // and its exec (a gate, a delay) forks; both are rare (a stack capture,
    // a restart just before this process ends).
    if (mode == TSpawnMode::Kept && !gated) return SpawnWithoutCopy(plan, false);
    if (mode == TSpawnMode::Detached) {
        const pid_t pid = SpawnWithoutCopy(plan, true);
        if (pid < 0) return -1;
        // The program is our child, in a session of its own; it must not stay
        // a zombie, and nobody waits for it: a thread of its own does.
        std::thread([pid] { ReapBlocking(pid); }).detach();
        return 0;
    }
    TPipe status;
    TPipe gate;
    if (!status.Open()) return -1;
    if (gated && !gate.Open()) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        status.CloseRead();
        if (gated) {
            gate.CloseWrite();
            char byte;
            while (read(gate.Read(), &byte, 1) < 0 && errno == EINTR) {}
        }
        if (mode == TSpawnMode::Kept) ExecChild(plan, status.Write(), 0);
        // Delayed: a new session, and a grandchild that init adopts; it
        // outlives this process, whose wait would end too soon.
        setsid();
        const pid_t inner = fork();
        if (inner != 0) _exit(inner < 0 ? 127 : 0);
        // Nobody waits for a delayed start: let the parent go at once.
        status.CloseWrite();
        ExecChild(plan, -1, delayMs);
    }
    status.CloseWrite();
    if (gated) {
        gate.CloseRead();
        started(pid);
        gate.CloseWrite();
    }
    if (mode != TSpawnMode::Kept) {
        int childStatus = 0;
        while (waitpid(pid, &childStatus, 0) < 0 && errno == EINTR) {}
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) return -1;
    }
    // The pipe closes at a successful exec; an errno arrives when it failed.
    // A delayed start cannot be watched: its grandchild holds no write end.
    int err = 0;
    ssize_t n;
    while ((n = read(status.Read(), &err, sizeof err)) < 0 && errno == EINTR) {}
    if (n > 0) {
        if (mode == TSpawnMode::Kept) ReapBlocking(pid);
        return -1;
    }
    return mode == TSpawnMode::Kept ? pid : 0;
}

}  // namespace

std::string ProgramFolder(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string ProgramFileName(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool StartDetachedProgram(const TProgramStart& start, int delayMs) {
    return Spawn(start, delayMs > 0 ? TSpawnMode::DetachedDelayed : TSpawnMode::Detached, delayMs, {}) == 0;
}

TChildProcess::~TChildProcess() { Release(); }

bool TChildProcess::Start(const TProgramStart& start, const std::function<void(pid_t)>& started) {
    Release();
    exitCode_ = -1;
    const pid_t pid = Spawn(start, TSpawnMode::Kept, 0, started);
    if (pid <= 0) return false;
    pid_ = pid;
    // The child made the group itself; doing it here too closes the gap
    // before its exec, so a kill right after the start reaches the group.
    if (start.ownProcessGroup) {
        setpgid(pid, pid);
        group_ = pid;
    }
    return true;
}

bool TChildProcess::HasEnded() {
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    // Reaped now, or no longer our child to wait for.
    if (r == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    pid_ = 0;
    return true;
}

void TChildProcess::Kill() {
    if (group_ > 0) ::kill(-group_, SIGKILL);
    group_ = 0;
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ReapBlocking(pid_);
    pid_ = 0;
}

void TChildProcess::Release() {
    group_ = 0;
    if (pid_ <= 0) return;
    // The program may run on for long; whoever ends it, it must not stay a
    // zombie. A thread of its own waits for exactly this child.
    std::thread([pid = pid_] { ReapBlocking(pid); }).detach();
    pid_ = 0;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& variables) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(variables.begin(), variables.end(),
                                          [&](const std::string& v) { return nameOf(v) == nameOf(entry); });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), variables.begin(), variables.end());
    return env;
}

std::vector<pid_t> RunningProcessIds() {
    std::vector<pid_t> ids;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc"), closedir);
    if (!dir) return ids;
    while (const dirent* entry = readdir(dir.get())) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && id > 0) ids.push_back(static_cast<pid_t>(id));
    }
    return ids;
}

bool KillProcess(pid_t pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

std::vector<std::string> ProcessArguments(pid_t pid) {
    std::vector<std::string> args;
    if (pid <= 0) return args;
    // Plain reads: the file's size is unknown until it has been read.
    const int fd = open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return args;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(fd);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        args.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return args;
}
