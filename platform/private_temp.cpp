#include "platform/private_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <QDir>

std::string PrivateTempPath() {
    std::string base = QDir::tempPath().toStdString();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string dir = base + "/tollav-" + std::to_string(::getuid());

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
