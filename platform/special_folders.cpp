/*
 * Maps folder numbers to paths and creates folders on demand. The per-user folders come from an
 * XDG variable or, when that is unset or relative, from the home folder, which HOME or else the
 * account database supplies. An empty string travels up through the helpers as the sign for "not
 * known", so a caller has to test for it before building a path on the result.
 */
#include "platform/special_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// The size test keeps the root: "/home/u//" becomes "/home/u", but "//" stops at "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return WithoutTrailingSlashes(home);
    // No usable HOME: the account's home folder.
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return WithoutTrailingSlashes(found->pw_dir);
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative
// values are ignored, as the base-directory rules say), else home + fallback.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return WithoutTrailingSlashes(value);
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    // A home of "/" is dropped before joining, which gives "/.config" instead of "//.config".
    return (home == "/" ? std::string() : home) + fallback;
}

}  // namespace

std::string GetSpecialFolder(int csidl) {
    switch (csidl) {
        case CSIDL_APPDATA: return XdgFolder("XDG_CONFIG_HOME", "/.config");
        case CSIDL_LOCAL_APPDATA: return XdgFolder("XDG_DATA_HOME", "/.local/share");
        case CSIDL_PROGRAM_FILES: return "/opt";
        case CSIDL_PROGRAM_FILESX86: return "/usr/bin";
        default: return {};
    }
}

std::string GetAppDataFolder() { return GetSpecialFolder(CSIDL_APPDATA); }

bool CreatePrivateFolders(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Parents first, then this one.
    const std::string trimmed = WithoutTrailingSlashes(path);
    const auto slash = trimmed.rfind('/');
    // The recursion ends at a folder that exists, at a first-level path such as "/a" (slash is 0)
    // or at a name without a slash.
    if (slash != std::string::npos && slash > 0 && !CreatePrivateFolders(trimmed.substr(0, slash)))
        return false;
    // EEXIST passes because another process may make the folder after the first stat; the last
    // stat then decides.
    if (::mkdir(trimmed.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return ::stat(trimmed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
