#pragma once
// Named locks between processes of the same user: an exclusive flock on a
// lock file named after the lock in $XDG_RUNTIME_DIR (else the private temp
// folder). The kernel releases a lock when its holder ends.

#include <string>

// What trying a named lock gave.
enum class TNamedLockState {
    Taken,          // ours until the object goes
    HeldElsewhere,  // another holder has it
    Failed,         // no lock file could be opened
};

// Tries the lock once, without waiting, and holds it while the object lives.
class TNamedFileLock {
public:
    explicit TNamedFileLock(const std::string& name);
    ~TNamedFileLock();
    TNamedFileLock(const TNamedFileLock&) = delete;
    TNamedFileLock& operator=(const TNamedFileLock&) = delete;

    TNamedLockState State() const { return state_; }

private:
    int fd_ = -1;
    TNamedLockState state_ = TNamedLockState::Failed;
};

// The lock file of a named lock; "" when neither folder can be used.
std::string NamedLockPath(const std::string& name);
