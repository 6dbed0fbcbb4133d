#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/module_startup.h"
#include "platform/private_temp.h"

namespace {

// The descriptor that holds the lock; -1 while none is held.
int& LockHandle() {
    static int handle = -1;
    return handle;
}

}  // namespace

std::string SingleInstanceLockFile(std::string_view name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime != nullptr ? runtime : "";
    if (!folder.empty() && folder.front() == '/') {
        if (folder.back() != '/') folder += '/';
    } else {
        folder = PrivateTempPath();
        if (folder.empty()) return {};
    }
    return folder + std::string(name);
}

void CheckSingleInstance(std::string_view name) {
    if (LockHandle() >= 0) return;
    const std::string file = SingleInstanceLockFile(name);
    if (file.empty()) return;
    // Close-on-exec: a browser or helper started later must not inherit the
    // lock, or it would keep every later start away long after we ended.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) TerminateSelf();
        return;
    }
    LockHandle() = fd;
}

void ReleaseSingleInstance() {
    int& fd = LockHandle();
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}
