#pragma once
// Low-level file writes shared by the diagnostics and the foundation: whole
// buffers to a descriptor, files that never follow a link planted at their
// name, and the modes of new files and folders.
//
// What is made in a folder that only its owner may enter (no group or other
// permission bits) is kept to the owner as well: new files there get no more
// than 0600, new folders no more than 0700, so a private data folder stays
// private whichever writer adds to it. Anywhere else the modes asked for
// apply, less the umask as usual. Existing files and folders keep theirs.

#include <sys/types.h>

#include <string>
#include <string_view>

// Writes all bytes to fd, going on after interrupted writes. False on error.
bool WriteAllToFd(int fd, std::string_view bytes);

// The mode to create a new file or folder at name with, for the mode asked
// for: without the group's and others' bits when the folder that will hold
// it is private (see above), else as asked.
mode_t ModeForNewEntry(const std::string& name, mode_t mode);
// Creates the folder and its missing parents, each with ModeForNewEntry of
// 0777. True when the folder exists afterwards.
bool CreateFolders(const std::string& path);

// Writes a file without following a link at its name: the text goes to a
// fresh file beside it, which then replaces the name in one step, so a
// reader never sees half a file. True when written.
bool WriteFileNoFollow(const std::string& name, std::string_view bytes);

// The step above with the new file's permissions given: created with
// ModeForNewEntry of mode (less the umask), or with exactly mode when
// exactMode is set. On any
// failure the fresh file is removed and whatever stood at name is untouched.
bool ReplaceFileNoFollow(const std::string& name, std::string_view bytes, mode_t mode, bool exactMode);
// Reads a whole regular file, refusing a link at its name. False when unreadable.
bool ReadFileNoFollow(const std::string& name, std::string& bytes);
