#include "platform/private_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QDir>

namespace {

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// <base>/tollav-<uid>
std::string PrivateNameIn(const std::string& base) {
    return WithoutTrailingSlashes(base) + "/tollav-" + std::to_string(::getuid());
}

// <system temp>/tollav-<uid>
std::string PrivateTempName() { return PrivateNameIn(QDir::tempPath().toStdString()); }

// The folder with a trailing "/" once it is a folder of ours that nobody
// else may enter; empty when it is missing (and not to be made) or cannot
// be made safe.
std::string SafePrivateFolder(const std::string& dir, bool create) {
    if (create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};

    // lstat: a symbolic link planted at the name is refused, never followed.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return {};
    return dir + "/";
}

// The private folders of PrivateTempFolders, each named once, whether they
// exist or not.
std::vector<std::string> PrivateFolderNames() {
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    add(PrivateTempName());
    add(PrivateNameIn(P_tmpdir));
    // Only an absolute runtime folder is one, as the XDG rules say.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') add(PrivateNameIn(runtime));
    return names;
}

}  // namespace

std::string PrivateTempPath() { return SafePrivateFolder(PrivateTempName(), true); }

std::vector<std::string> PrivateTempFolders() {
    std::vector<std::string> folders;
    for (const std::string& name : PrivateFolderNames()) {
        std::string folder = SafePrivateFolder(name, false);
        if (!folder.empty()) folders.push_back(std::move(folder));
    }
    return folders;
}

std::string MakePrivateTempFolder(const std::string& prefix, std::size_t maxLength) {
    for (const std::string& name : PrivateFolderNames()) {
        // "/" + the prefix + the six characters mkdtemp chooses.
        if (name.size() + 1 + prefix.size() + 6 > maxLength) continue;
        const std::string base = SafePrivateFolder(name, true);
        if (base.empty()) continue;
        std::string pattern = base + prefix + "XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) return pattern;
    }
    return {};
}

std::string MakeSpareTempFolder() {
    std::string pattern = PrivateTempName() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern + "/";
}

bool IsSpareTempFolder(const std::string& folder) {
    const std::string prefix = PrivateTempName() + "-";
    // The prefix, the six characters mkdtemp chose, the closing "/".
    if (folder.size() != prefix.size() + 7 || folder.compare(0, prefix.size(), prefix) != 0 || folder.back() != '/')
        return false;
    const std::string name = folder.substr(0, folder.size() - 1);
    if (name.find('/', prefix.size()) != std::string::npos) return false;
    // lstat: a link planted at the name is refused, never followed.
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
