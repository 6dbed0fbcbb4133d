#pragma once
// Starting, watching and ending other programs. Programs are started
// without copying this process (posix_spawn; only a gated or delayed start
// forks), never through a shell: argv is the program file followed by the
// parameter string split by the Windows quoting rules. No SIGCHLD handler is
// installed: every child this layer makes is reaped by this layer, and
// nobody else's waits are disturbed.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// What to start and where.
struct TProgramStart {
    // A path, or a bare name looked up on PATH.
    std::string file;
    // One string, split by the Windows quoting rules.
    std::string parameters;
    // The working folder; "" keeps the inherited one. A folder that cannot
    // be entered makes the start fail.
    std::string folder;
    // Variables ("NAME=value") set in the program's environment over the
    // inherited ones.
    std::vector<std::string> environment{};
    // The program leads a process group of its own (kept children only): a
    // kill then ends whatever it started as well.
    bool ownProcessGroup = false;
};

// The folder that holds `file`: the part before its last "/" ("/" for a file
// in the root); "" for a bare name.
std::string ProgramFolder(const std::string& file);
// The name part of `file`: everything after its last "/".
std::string ProgramFileName(const std::string& file);

// Starts the program detached from us: in a new session, reaped by a
// waiter thread of its own when it ends, so no zombie is ever left. True
// when the program runs. With delayMs > 0 the program is started that long
// after the call, which returns at once, as a grandchild that init adopts
// (it may outlive us): then True only says that the child was made.
bool StartDetachedProgram(const TProgramStart& start, int delayMs = 0);

// A started program that is kept to be waited for. It is always reaped: by
// HasEnded or Kill, or, when it still runs as the object goes, by a waiter
// thread of its own that reaps it when it ends.
class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts the program; False when it could not be started (no program,
    // folder or permission). `started`, when given, gets the child's id
    // before the program runs: the child waits until it has returned.
    bool Start(const TProgramStart& start, const std::function<void(pid_t)>& started = {});
    // The child's id; 0 before a successful start.
    pid_t Pid() const { return pid_; }
    // True once the program has ended (and was reaped); True without a child.
    bool HasEnded();
    // The exit code of a program that HasEnded found ended by exiting; -1
    // while it runs, after a signal ended it, or when it was not reaped here.
    int ExitCode() const { return exitCode_; }
    // Ends the program with SIGKILL and reaps it. With a process group of
    // its own, every process left in that group goes too, also after the
    // program itself has ended.
    void Kill();
    // Leaves a running program to a waiter thread that reaps it once it ends.
    void Release();

private:
    pid_t pid_ = 0;
    // The process group the program leads; 0 without one.
    pid_t group_ = 0;
    int exitCode_ = -1;
};

// This process's environment with the variables ("NAME=value") set over
// it, an entry "NAME=value" each: the environment of a program to start.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& variables);

// The ids of all processes of the system (the numeric entries of /proc).
std::vector<pid_t> RunningProcessIds();
// Ends the process with SIGKILL; True when the signal was sent.
bool KillProcess(pid_t pid);
// The process's arguments, program first, as it was started; empty when the
// process is gone or not ours to read.
std::vector<std::string> ProcessArguments(pid_t pid);
