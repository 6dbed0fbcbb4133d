/*
 * Keeps the module's process-wide state in one function-local object and runs the start-up steps
 * on it. SetMyToolInitHooks only stores the hooks, so it has to come before the MyToolInit that
 * should call them. MyToolDone clears nothing but the started flag; a MyToolInit after it runs the
 * steps again with the existing lock.
 */
#include "foundation/module_startup.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "foundation/my_timeout.h"

namespace {

struct ModuleState {
    bool started = false;
    bool devMachine = false;
    bool soundEnabled = false;
    int timestampCounter = 0;
    // Created once and kept for the process: threads that still run during
    // shut-down may take it after MyToolDone.
    std::unique_ptr<TMyCriticalSection> lock;
    std::function<void()> resetLabelHeight;
    std::function<void()> computeIdeRunning;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

// Set during static initialisation, which runs on the main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

// stat follows symbolic links, so a link to a regular file counts, while a directory or a missing
// path does not.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool DevMachineFilesExist() {
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the path would otherwise start at the root directory.
    if (!home || !*home) return false;
    const std::string dir = std::string(home) + "/vurez/";
    return IsRegularFile(dir + "tollav_qlog") && IsRegularFile(dir + "tollav.ini");
}

void MyToolInit() {
    ModuleState& s = State();
    if (s.started) return;
    // Set before the steps run, so a hook that calls MyToolInit again returns at once instead of
    // recursing.
    s.started = true;
    std::srand(static_cast<unsigned>(TickCount()));
    s.devMachine = DevMachineFilesExist();
    s.soundEnabled = true;
    s.timestampCounter = 1;
    // An existing lock is never replaced, which keeps references from MyToolLock valid.
    if (!s.lock) s.lock = std::make_unique<TMyCriticalSection>();
    if (s.resetLabelHeight) s.resetLabelHeight();
    if (s.computeIdeRunning) s.computeIdeRunning();
}

void MyToolDone() {
    ModuleState& s = State();
    if (!s.started) return;
    s.started = false;
}

bool MyToolStarted() { return State().started; }

bool DevMachine() { return State().devMachine; }

TMyCriticalSection& MyToolLock() {
    ModuleState& s = State();
    if (!s.lock) s.lock = std::make_unique<TMyCriticalSection>();
    return *s.lock;
}

bool MyToolSoundEnabled() { return State().soundEnabled; }

// The reference lets the caller change the counter in place; no lock is taken here.
int& MyToolTimestampCounter() { return State().timestampCounter; }

void SetMyToolInitHooks(std::function<void()> resetLabelHeight,
                        std::function<void()> computeIdeRunning) {
    State().resetLabelHeight = std::move(resetLabelHeight);
    State().computeIdeRunning = std::move(computeIdeRunning);
}

bool IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

// Unlike exit, _exit runs no atexit handlers and no static destructors.
void TerminateSelf() { ::_exit(0); }
