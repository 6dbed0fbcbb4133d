/*
 * Starts child programs and accounts for all processes below this one. Two views work side by
 * side: a ChildProgram tracks one direct child by its pid, while the free functions rebuild the
 * whole process tree from /proc on each call and so also see grandchildren. AdoptOrphans has to
 * run before the children start, or a process orphaned earlier is outside that tree. Both views
 * collect exit states with waitpid, and an exit state can be collected only once.
 */
#include "child_programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

struct TProcEntry {
    pid_t parent = 0;
    char state = '?';
    std::string name;
};

std::map<pid_t, TProcEntry> ProcessTable() {
    std::map<pid_t, TProcEntry> table;
    DIR* proc = opendir("/proc");
    if (!proc) return table;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" give 0 and are skipped, as are names with anything after the
        // digits.
        if (pid <= 0 || *end != '\0') continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        // A process may end between the directory read and this one; it is then left out.
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ...": the name may hold blanks and brackets.
        const auto open = line.find('('), close = line.rfind(')');
        // In "7 (a b) S 1" the last bracket is at 6, so the state is at 8 and the parent's number
        // starts at 10.
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
        TProcEntry e;
        e.name = line.substr(open + 1, close - open - 1);
        e.state = line[close + 2];
        e.parent = static_cast<pid_t>(std::strtol(line.c_str() + close + 4, nullptr, 10));
        table[static_cast<pid_t>(pid)] = e;
    }
    closedir(proc);
    return table;
}

std::vector<TDescendant> Descendants(bool livingOnly) {
    const auto table = ProcessTable();
    // This process seeds the set so that its children can join; it is left out of the result
    // below.
    std::set<pid_t> below{getpid()};
    // Parents may carry higher numbers than their children: repeat until
    // nothing more joins.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, e] : table)
            if (!below.count(pid) && below.count(e.parent)) {
                below.insert(pid);
                grew = true;
            }
    }
    std::vector<TDescendant> out;
    for (const auto& [pid, e] : table) {
        if (pid == getpid() || !below.count(pid)) continue;
        if (livingOnly && (e.state == 'Z' || e.state == 'X')) continue;
        out.push_back({pid, e.name});
    }
    return out;
}

void ReapAny() {
    // A child of a ChildProgram may be collected here too; its Reap then finds nothing to wait for
    // and the exit code stays -1.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
}

}  // namespace

void AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<TDescendant> LivingDescendants() {
    ReapAny();
    return Descendants(true);
}

std::vector<TDescendant> KillDescendants() {
    // Taken before the first kill, so processes that appear during the rounds are killed but not
    // returned.
    std::vector<TDescendant> found = Descendants(true);
    // Each round looks again, since a process may fork before its kill arrives. After 50 rounds of
    // 20 ms, about a second, it gives up rather than hang.
    for (int round = 0; round < 50; ++round) {
        const auto living = Descendants(true);
        if (living.empty()) break;
        for (const TDescendant& d : living) kill(d.pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ReapAny();
    }
    ReapAny();
    return found;
}

ChildProgram::~ChildProgram() {
    CloseInput();
    if (pid_ > 0 && !ended_) Kill();
}

bool ChildProgram::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& logFile, bool keepInput) {
    int inputPipe[2] = {-1, -1};
    // Close-on-exec keeps the write end out of the started program, which would otherwise never
    // see the end of its own input. The copy dup2 makes on descriptor 0 stays open.
    if (keepInput && pipe2(inputPipe, O_CLOEXEC) != 0) return false;
    // The arrays are built before the fork, so the child need not allocate memory, and they only
    // borrow the callers' strings.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        setpgid(0, 0);
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        const int in = keepInput ? inputPipe[0] : open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        // A blocked-signal mask survives execve, so it is emptied first.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        // A program that cannot be executed shows as exit code 127, not as a false result of
        // Start.
        _exit(127);
    }
    // Both sides set the group, so a kill right after the start finds it.
    setpgid(pid, pid);
    pid_ = pid;
    ended_ = false;
    exitCode_ = -1;
    if (keepInput) {
        close(inputPipe[0]);
        input_ = inputPipe[1];
    }
    return true;
}

void ChildProgram::Reap(bool block) {
    if (pid_ <= 0 || ended_) return;
    int status = 0;
    pid_t r;
    // Without blocking, 0 means still running and changes nothing.
    while ((r = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {}
    if (r == pid_) {
        ended_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (r < 0) {
        // Reaped elsewhere (the clean-up of all descendants).
        ended_ = true;
    }
}

bool ChildProgram::Running() {
    Reap(false);
    return pid_ > 0 && !ended_;
}

bool ChildProgram::WaitForExit(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A child that was never started counts as ended, so the wait returns true at once.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void ChildProgram::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void ChildProgram::Kill() {
    if (pid_ <= 0 || ended_) return;
    // The negative number addresses the group; descendants that moved to another group are left to
    // KillDescendants.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set, const std::vector<std::string>& remove) {
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
    std::set<std::string> drop(remove.begin(), remove.end());
    // Replaced names are dropped too, so PATH=/a in set leaves no second PATH. A name in both
    // lists ends up set.
    for (const std::string& e : set) drop.insert(nameOf(e));
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e)
        if (!drop.count(nameOf(*e))) out.emplace_back(*e);
    out.insert(out.end(), set.begin(), set.end());
    return out;
}

}  // namespace e2e
