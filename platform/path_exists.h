#pragma once
// Whether a name is taken in the file system. Links are followed, so a
// dangling link is no entry.

#include <string>

// The kind of entry asked for.
enum class TPathKind {
    File,    // anything but a folder
    Folder,  // only a folder
    Any,     // a folder counts too
};

// False for ""; else True when an entry of the kind exists under the name.
bool PathExists(const std::string& name, TPathKind kind);
