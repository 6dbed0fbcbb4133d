#include "foundation/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/string_routines.h"
#include "platform/safe_files.h"

#include <QString>

#include "foundation/critical_section.h"
#include "foundation/file_queries.h"
#include "foundation/module_startup.h"
#include "foundation/string_case.h"
#include "foundation/text_encoding.h"

namespace {

std::mutex& SleepMutex() {
    static std::mutex m;
    return m;
}

TFileRetrySleep& SleepHook() {
    static TFileRetrySleep hook;
    return hook;
}

// Closes the descriptor when the scope ends.
class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (write errors of
    // some file systems only show here).
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Room of a text that a read into it may leave unused.
constexpr std::size_t kKeptRoom = 1 << 20;

// Reads at most limit bytes of a regular file; -1 means the whole file.
bool ReadAttempt(const std::string& name, std::string& content, long long limit) {
    content.clear();
    try {
        TMyLockGuard lock(MyToolLock());
        TFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd.Valid()) return false;
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        if (st.st_size > INT_MAX) return false;  // sizes are signed 32-bit counts
        long long want = st.st_size;
        if (limit >= 0 && limit < want) want = limit;
        // Room kept from a much larger text goes back.
        if (content.capacity() > 2 * static_cast<std::size_t>(want) + kKeptRoom) std::string().swap(content);
        content.resize(static_cast<std::size_t>(want));
        std::size_t got = 0;
        while (got < content.size()) {
            const ssize_t n = ::read(fd.Get(), content.data() + got, content.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                content.clear();
                return false;
            }
            if (n == 0) break;  // the file shrank meanwhile: keep what was read
            got += static_cast<std::size_t>(n);
        }
        content.resize(got);
        return true;
    } catch (...) {
        content.clear();
        return false;
    }
}

// The file a write replaces: a link is followed to its file, so that the
// link stays a link; a dangling link is replaced itself.
std::string WriteTarget(const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(name, ec)) return name;
    const std::filesystem::path real = std::filesystem::canonical(name, ec);
    return ec ? name : real.string();
}

// The content goes to a fresh file beside the target, which then replaces it
// in one step: a write that fails part-way (disk full, I/O error) leaves the
// old file as it was. Only a regular file is replaced, and only when it is
// not read-only; a folder, pipe or device at the name is a failed attempt.
bool WriteAttempt(const std::string& name, std::string_view content) {
    if (name.empty()) return false;
    try {
        TMyLockGuard lock(MyToolLock());
        const std::string target = WriteTarget(name);
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            return ReplaceFileNoFollow(target, content, 0666, false);
        }
        if (S_ISLNK(st.st_mode)) return ReplaceFileNoFollow(target, content, 0666, false);
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return false;
        return ReplaceFileNoFollow(target, content, st.st_mode & 0777, true);
    } catch (...) {
        return false;
    }
}

// The owner's write bit stands for "not read-only"; a folder is left alone.
void ClearReadOnly(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR);
}


}  // namespace

TFileRetrySleep SetFileRetrySleep(TFileRetrySleep sleep) {
    std::lock_guard<std::mutex> guard(SleepMutex());
    return std::exchange(SleepHook(), std::move(sleep));
}

void FileRetrySleep(int milliseconds) {
    TFileRetrySleep hook;
    {
        std::lock_guard<std::mutex> guard(SleepMutex());
        hook = SleepHook();
    }
    if (hook)
        hook(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool LoadFile(const std::string& name, std::string& content) {
    content.clear();
    if (!MyFileExists(name)) return false;
    static constexpr int kWaits[] = {0, 250, 500};
    for (int wait : kWaits) {
        if (wait > 0) FileRetrySleep(wait);
        if (ReadAttempt(name, content, -1)) return true;
    }
    content.clear();
    return false;
}

bool LoadFileTo(std::string& content, const std::string& name) { return LoadFile(name, content); }

bool LoadFileHead(const std::string& name, std::string& content, long long n) {
    content.clear();
    if (!MyFileExists(name)) return false;
    if (n < 0) n = 0;
    if (GetFileSizeOf(name) <= n) return LoadFile(name, content);
    return ReadAttempt(name, content, n);
}

bool WriteFileWithRetry(const std::string& name, std::string_view content) {
    // Waits before attempts 2, 3 and 4.
    static constexpr int kWaits[] = {0, 250, 500, 250};
    bool ok = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) {
            FileRetrySleep(kWaits[attempt]);
            if (attempt == 1) ClearReadOnly(name);
        }
        ok = WriteAttempt(name, content);
        if (ok) break;
    }
    return ok;
}

bool SaveTextFile(const std::string& name, std::string_view text, bool withBom) {
    // Plain ASCII is written as it stands, without a copy of a large text.
    if (!withBom && IsPlainAscii(text)) return WriteFileWithRetry(name, text);
    std::string data;
    if (withBom) data = "\xEF\xBB\xBF";
    if (IsPlainAscii(text)) {
        data.append(text);
    } else {
        // Through UTF-16 and back: only valid UTF-8 reaches the file.
        const QByteArray valid =
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
        data.append(valid.constData(), static_cast<std::size_t>(valid.size()));
    }
    return WriteFileWithRetry(name, data);
}

bool LoadTextFile(const std::string& name, std::string& text) {
    // Read into the text itself: a large file read again finds its room.
    if (!LoadFile(name, text)) return false;
    if (text.empty()) return true;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    text = AnyTextToUtf8(std::move(text));
    return true;
}

bool LoadTextFileTo(std::string& text, const std::string& name) { return LoadTextFile(name, text); }

void LoadTextFileToStrings(const std::string& name, std::vector<std::string>& lines) {
    std::string text;
    LoadTextFile(name, text);
    lines = SplitTextLines(text);
}

bool AppendTextLine(const std::string& name, std::string_view text) {
    if (name.empty()) return false;
    try {
        std::string line(text);
        line += "\r\n";
        TMyLockGuard lock(MyToolLock());
        // Non-blocking open: a pipe without a reader must not hang the
        // caller under the lock; only a regular file is appended to.
        TFd fd(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, ModeForNewEntry(name, 0666)));
        if (!fd.Valid()) return false;
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        if (!WriteAllToFd(fd.Get(), line)) return false;
        return fd.Close();
    } catch (...) {
        return false;
    }
}
