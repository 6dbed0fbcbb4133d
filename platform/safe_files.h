#pragma once
// Low-level file writes shared by the diagnostics and the foundation: whole
// buffers to a descriptor, and files in the private temp folder that never
// follow a link planted at their name.

#include <sys/types.h>

#include <string>
#include <string_view>

// Writes all bytes to fd, going on after interrupted writes. False on error.
bool WriteAllToFd(int fd, std::string_view bytes);

// Writes a file without following a link at its name: the text goes to a
// fresh file beside it, which then replaces the name in one step, so a
// reader never sees half a file. True when written.
bool WriteFileNoFollow(const std::string& name, std::string_view bytes);

// The step above with the new file's permissions given: created with mode
// (less the umask), or with exactly mode when exactMode is set. On any
// failure the fresh file is removed and whatever stood at name is untouched.
bool ReplaceFileNoFollow(const std::string& name, std::string_view bytes, mode_t mode, bool exactMode);
// Reads a whole regular file, refusing a link at its name. False when unreadable.
bool ReadFileNoFollow(const std::string& name, std::string& bytes);
