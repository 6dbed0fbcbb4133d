/*
 * Answers from a single stat call, so a stat that fails for another reason, such as an
 * unsearchable folder, reads as absent.
 */
#include "platform/path_exists.h"

#include <sys/stat.h>

bool PathExists(const std::string& name, TPathKind kind) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
    switch (kind) {
        case TPathKind::File:
            return !S_ISDIR(st.st_mode);
        case TPathKind::Folder:
            return S_ISDIR(st.st_mode);
        case TPathKind::Any:
            return true;
    }
    return false;
}
