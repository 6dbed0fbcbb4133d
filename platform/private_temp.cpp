#include "platform/private_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <QDir>

namespace {

// <system temp>/tollav-<uid>
std::string PrivateTempName() {
    std::string base = QDir::tempPath().toStdString();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/tollav-" + std::to_string(::getuid());
}

}  // namespace

std::string PrivateTempPath() {
    const std::string dir = PrivateTempName();

    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};

    // lstat: a symbolic link planted at the name is refused, never followed.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return {};
    return dir + "/";
}

std::string MakePrivateTempFolder(const std::string& prefix) {
    const std::string base = PrivateTempPath();
    if (base.empty()) return {};
    std::string pattern = base + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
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
