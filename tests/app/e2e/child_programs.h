#pragma once
// Programs the scenario starts as child processes, each in a process group
// of its own, and the clean-up that leaves no process behind: this process
// adopts every orphan of its descendants, so even a detached grandchild can
// be found and ended.

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// Orphaned descendants become children of this process from now on.
void AdoptOrphans();

// One process below this one.
struct TDescendant {
    pid_t pid = 0;
    std::string name;  // the command name of /proc/<pid>/comm
};
// Every living (not zombie) process below this one.
std::vector<TDescendant> LivingDescendants();
// Ends every process below this one with SIGKILL and reaps what can be
// reaped; returns what was still alive.
std::vector<TDescendant> KillDescendants();

class ChildProgram {
public:
    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Starts the program with exactly that environment ("NAME=value"),
    // standard output and error appended to logFile; with keepInput its
    // standard input is a pipe that stays open until CloseInput.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& logFile, bool keepInput = false);
    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits for the end; False when it still runs after timeoutMs.
    bool WaitForExit(int timeoutMs);
    // The exit code once ended normally; -1 for a signal or while running.
    int ExitCode() const { return exitCode_; }
    void CloseInput();
    // Ends the whole process group at once.
    void Kill();

private:
    void Reap(bool block);
    pid_t pid_ = -1;
    int input_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
};

// The environment of this process with the named variables replaced or
// added ("NAME=value") and the names in remove dropped.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set, const std::vector<std::string>& remove);

}  // namespace e2e
