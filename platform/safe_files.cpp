/*
 * Creates folders and reads or replaces whole files, narrowing the modes of new entries to suit
 * the folder that holds them. A replacement takes its mode from ModeForNewEntry unless an exact
 * one is asked for, fills a file named by NameBeside through WriteAllToFd, and ends with a rename
 * over the target.
 */
#include "platform/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

bool WriteAllToFd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round starts at the
        // fifth.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

namespace {

// The folder that holds name: the part before its last "/" ("/" for an entry
// in the root, "." for a bare name).
std::string HoldingFolder(const std::string& name) {
    // Trailing slashes go first, so "/a/b/" gives "/a" and not "/a/b".
    std::string path = name;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside name, unique within the process. A long last part is
// shortened so that the fresh name stays within the file system's limit.
std::string NameBeside(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    constexpr std::size_t kMaxStem = 200;
    const std::size_t slash = name.rfind('/');
    const std::size_t stem = slash == std::string::npos ? 0 : slash + 1;
    // Only the last part is cut, to 200 bytes; the folder stays whole, because rename works only
    // within one file system.
    std::string fresh = name.substr(0, stem + std::min(name.size() - stem, kMaxStem));
    fresh += ".part" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    return fresh;
}

}  // namespace

mode_t ModeForNewEntry(const std::string& name, mode_t mode) {
    struct stat st {};
    if (::stat(HoldingFolder(name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return mode;
    // In a 0700 folder, 0777 becomes 0700 and 0666 becomes 0600.
    return (st.st_mode & 077) == 0 ? (mode & ~mode_t{077}) : mode;
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    // Parents first: each one's mode depends on the folder that holds it.
    const std::size_t slash = trimmed.rfind('/');
    if (slash != std::string::npos && slash > 0 && !CreateFolders(trimmed.substr(0, slash))) return false;
    // EEXIST is no failure: another process may have made the folder since the first stat. The
    // stat below decides whether it is one.
    if (::mkdir(trimmed.c_str(), ModeForNewEntry(trimmed, 0777)) != 0 && errno != EEXIST) return false;
    return ::stat(trimmed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReplaceFileNoFollow(const std::string& name, std::string_view bytes, mode_t mode, bool exactMode) {
    if (name.empty()) return false;
    if (!exactMode) mode = ModeForNewEntry(name, mode);
    const std::string temp = NameBeside(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // A leftover of an earlier run (or a planted link) is removed, never followed.
            if (errno == EEXIST && attempt == 0 && ::unlink(temp.c_str()) == 0) continue;
            return false;
        }
        // The umask cuts the mode given to open, so an exact mode needs fchmod.
        const bool modeSet = !exactMode || ::fchmod(fd, mode) == 0;
        const bool written = modeSet && WriteAllToFd(fd, bytes);
        // Close can report a late write error, so its result counts before the old file is
        // replaced.
        const bool closed = ::close(fd) == 0;
        // Rename replaces a link at the name itself, not the file it points to.
        if (written && closed && ::rename(temp.c_str(), name.c_str()) == 0) return true;
        ::unlink(temp.c_str());
        return false;
    }
    return false;
}

bool WriteFileNoFollow(const std::string& name, std::string_view bytes) {
    return ReplaceFileNoFollow(name, bytes, 0600, false);
}

bool ReadFileNoFollow(const std::string& name, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    // A folder can be opened for reading too, so the type is checked on the open descriptor.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // A read that fails midway leaves no partial content with the caller.
    if (!ok) bytes.clear();
    return ok;
}
