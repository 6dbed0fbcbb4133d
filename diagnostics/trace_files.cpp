#include "diagnostics/trace_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "diagnostics/trace_text.h"
#include "platform/path_exists.h"
#include "platform/private_temp.h"
#include "platform/safe_files.h"
#include "platform/text_lines.h"

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool ReadOnce(const std::string& name, std::string& out) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string data;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (ok) out = std::move(data);
    return ok;
}

// One attempt. The bytes go to a fresh file beside the target, which then
// replaces it in one step: a write that fails part-way (a full disk) leaves
// the previous file as it was. A link is followed to its file, so that the
// link stays; a dangling link is replaced itself. Only a regular file that
// is not read-only is replaced, and it keeps its permissions.
bool WriteOnce(const std::string& name, std::string_view bytes) {
    if (name.empty()) return false;
    std::string target = name;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(name.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        return ReplaceFileNoFollow(target, bytes, 0666, false);
    }
    if (S_ISLNK(st.st_mode)) return ReplaceFileNoFollow(target, bytes, 0666, false);
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return false;
    return ReplaceFileNoFollow(target, bytes, st.st_mode & 0777, true);
}

// Gives the owner write access back (the read-only attribute of the design).
void ClearReadOnly(const std::string& name) {
    struct stat st{};
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

bool ReadWithRetries(const std::string& name, std::string& out) {
    out.clear();
    if (!PathExists(name, TPathKind::File)) return false;
    static const int kWaits[] = {250, 500};
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) SleepMs(kWaits[attempt - 1]);
        if (ReadOnce(name, out)) return true;
    }
    out.clear();
    return false;
}

}  // namespace

bool TraceReadFile(const std::string& name, std::string& text) { return ReadWithRetries(name, text); }

bool TraceReadFileRaw(const std::string& name, std::string& bytes) { return ReadWithRetries(name, bytes); }

bool TraceWriteFile(const std::string& name, std::string_view bytes) {
    // The full name is always used: cutting it would write another file.
    if (WriteOnce(name, bytes)) return true;
    if (name.empty()) return false;
    SleepMs(250);
    ClearReadOnly(name);
    if (WriteOnce(name, bytes)) return true;
    SleepMs(500);
    if (WriteOnce(name, bytes)) return true;
    SleepMs(250);
    return WriteOnce(name, bytes);
}

bool TraceWriteTextFile(const std::string& name, std::string_view text) { return TraceWriteFile(name, text); }

std::string TraceTempPath() { return PrivateTempPath(); }

std::string AddTrailingBackslash(std::string_view s) {
    std::string r(s);
    if (r.empty() || r.back() != '/') r += '/';
    return r;
}

std::string TraceIniLookupText(std::string_view text, std::string_view key) {
    std::string wanted = TrimControls(key);
    for (const std::string_view line : SplitLines(text, TLineEnds::Any, TEmptyLines::Drop)) {
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq >= 1 && AsciiSameText(TrimControls(line.substr(0, eq)), wanted))
            return TrimControls(line.substr(eq + 1));
    }
    return {};
}

std::string TraceIniLookup(const std::string& fileName, std::string_view key) {
    std::string text;
    if (!TraceReadFile(fileName, text)) return {};
    return TraceIniLookupText(text, key);
}
