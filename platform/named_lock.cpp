/*
 * Tries an exclusive flock on a file in a per-user folder. The constructor resolves the path,
 * opens the file and asks once; fd_ stays open only in the Taken state, so the destructor has a
 * lock to release only then.
 */
#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/private_temp.h"

std::string NamedLockPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? std::string(runtime) + "/" : PrivateTempPath();
    return folder.empty() ? std::string() : folder + name;
}

TNamedFileLock::TNamedFileLock(const std::string& name) {
    const std::string path = NamedLockPath(name);
    if (path.empty()) return;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    int rc;
    while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (rc == 0) {
        state_ = TNamedLockState::Taken;
        return;
    }
    // Must come before the close, which may overwrite errno.
    state_ = errno == EWOULDBLOCK ? TNamedLockState::HeldElsewhere : TNamedLockState::Failed;
    ::close(fd_);
    fd_ = -1;
}

TNamedFileLock::~TNamedFileLock() {
    // Closing the file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}
