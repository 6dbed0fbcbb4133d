#include "foundation/file_delete.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/critical_section.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/module_startup.h"
#include "platform/answer_hook.h"
#include "platform/safe_files.h"

namespace fs = std::filesystem;

namespace {

// lstat: the entry itself, a symbolic link not followed.
bool EntryExists(const std::string& name, struct stat& st) {
    return !name.empty() && ::lstat(name.c_str(), &st) == 0;
}

// One batch: a first attempt and up to 10 more, 250 ms apart. Returns the
// outcome of the last attempt.
bool DeleteBatch(const std::string& name) {
    TMyLockGuard lock(MyToolLock());
    bool deleted = MyDeleteFile(name);
    for (int i = 0; i < 10 && MyFileExists(name); ++i) {
        FileRetrySleep(250);
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            ::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR);
        deleted = MyDeleteFile(name);
    }
    return deleted;
}

// Both names lead to one file (the same path, a link to the other, or a
// second hard link).
bool SameFile(const struct stat& a, const std::string& other) {
    struct stat b {};
    return ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string CanonicalOrEmpty(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::canonical(path, ec);
    return ec ? std::string() : p.string();
}

// "/", the home folder and every folder that holds the home folder: emptying
// them by a wrong path would be a disaster, so they are never touched.
bool IsProtectedFolder(const std::string& folder) {
    const std::string real = CanonicalOrEmpty(folder);
    if (real.empty()) return true;  // exists but cannot be resolved: hands off
    if (real == "/") return true;
    const char* home = std::getenv("HOME");
    if (home && *home) {
        const std::string realHome = CanonicalOrEmpty(home);
        if (!realHome.empty()) {
            if (real == realHome) return true;
            if (realHome.size() > real.size() && realHome.compare(0, real.size(), real) == 0 &&
                realHome[real.size()] == '/')
                return true;
        }
    }
    return false;
}

// Empties the folder open at dirFd; entries are never followed: a link is
// deleted as a link, a subfolder is opened with O_NOFOLLOW, emptied and removed.
bool EmptyFolderAt(int dirFd) {
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    bool ok = true;
    const int fd = ::dirfd(dir);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !EmptyFolderAt(sub)) {
                ok = false;
                continue;
            }
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

bool ForceDirs(const std::string& path) {
    if (path.empty()) return false;
    try {
        TMyLockGuard lock(MyToolLock());
        return CreateFolders(path);
    } catch (...) {
        return false;
    }
}

bool MyDeleteFile(const std::string& name) {
    try {
        TMyLockGuard lock(MyToolLock());
        struct stat st {};
        if (!EntryExists(name, st) || S_ISDIR(st.st_mode)) return false;
        return ::unlink(name.c_str()) == 0;
    } catch (...) {
        return false;
    }
}

bool DeleteFileIfOlderThan(const std::string& name, int days) {
    try {
        TMyLockGuard lock(MyToolLock());
        TFileTime modified;
        if (!GetFileDateTime(name, modified)) return false;
        auto age = std::chrono::system_clock::now() - modified;
        if (age < decltype(age)::zero()) age = -age;
        const auto wholeDays = std::chrono::duration_cast<std::chrono::hours>(age).count() / 24;
        if (wholeDays <= days) return false;
        return MyDeleteFile(name);
    } catch (...) {
        return false;
    }
}

bool DeleteFilesOlderThan(const std::string& folder, std::string_view mask, int days) {
    std::vector<std::string> files;
    ListFiles(folder, mask, files);
    // The callers' folders hold time-stamped names: the first young file
    // means all later ones are young too.
    for (const std::string& file : files)
        if (!DeleteFileIfOlderThan(file, days)) return false;
    return true;
}

bool DeleteFileWithRetry(const std::string& name, bool ask) {
    if (name.empty()) return false;
    bool deleted = DeleteBatch(name);
    if (!ask) return !MyFileExists(name);
    while (MyFileExists(name)) {
        TMessageRequest request;
        request.kind = TMessageKind::YesNo;
        request.systemModal = true;
        request.text = "Error: Cannot delete file " + name +
                       "\r\n\r\nEither you do not have write permission or the file is blocked "
                       "by another application. Restarting Windows might help to solve this "
                       "problem.\r\n\r\nTry again?";
        // Asked without the lock: other threads go on with their files.
        if (AskAnswerHook(request) != IDYES) break;
        deleted = DeleteBatch(name);
    }
    return deleted;
}

bool CopyFileTo(const std::string& source, const std::string& target) {
    try {
        {
            TMyLockGuard lock(MyToolLock());
            struct stat st {};
            if (source.empty() || ::stat(source.c_str(), &st) != 0) return false;
            // Deleting the target would delete the source itself.
            if (SameFile(st, target)) return false;
        }
        if (MyFileExists(target)) {
            // Only the main thread may ask the user.
            if (IsMainThread())
                DeleteFileWithRetry(target, true);
            else
                MyDeleteFile(target);
            if (MyFileExists(target)) return false;
        }
        TMyLockGuard lock(MyToolLock());
        std::error_code ec;
        const bool copied = fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (!copied || ec) return false;
        // The copy takes the source's permissions; in a private folder it is
        // kept to the owner like every new file there.
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) {
            const mode_t mode = ModeForNewEntry(target, st.st_mode & 07777);
            if (mode != (st.st_mode & 07777)) ::chmod(target.c_str(), mode);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool DeleteFolderContents(const std::string& folder, bool removeFolder) {
    try {
        TMyLockGuard lock(MyToolLock());
        if (!MyDirectoryExists(folder)) return true;
        if (IsProtectedFolder(folder)) return false;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        if (!EmptyFolderAt(fd)) return false;
        // Only an absolute path names the folder safely enough to remove it.
        const bool absolute = folder.size() > 1 && folder[0] == '/' && folder[1] != '/';
        if (!removeFolder || !absolute) return true;
        return ::rmdir(folder.c_str()) == 0;
    } catch (...) {
        return false;
    }
}
