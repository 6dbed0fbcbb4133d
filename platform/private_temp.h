#pragma once
// The private per-user temporary folder: <system temp>/tollav-<uid>, mode 0700,
// owned by us. Predictable names in a shared /tmp are an attack surface.

#include <string>

// The folder with a trailing "/"; created on first use. Empty when it cannot
// be made safe (exists with another owner, or is not a folder).
std::string PrivateTempPath();

// A new folder of its own inside the private temporary folder, named
// `prefix` plus six random characters, mode 0700; its full path without a
// trailing "/", or empty when it cannot be made. The names stay short: a
// program may put a socket there, and a socket path holds at most 107 bytes.
std::string MakePrivateTempFolder(const std::string& prefix);

// A private folder of its own for when the folder above is refused (someone
// else holds its name): <system temp>/tollav-<uid>-XXXXXX, made with mkdtemp
// and so new, ours and mode 0700. Its path with a trailing "/", or empty when
// it cannot be made.
std::string MakeSpareTempFolder();
// True for such a folder (its path with a trailing "/"): directly in the
// system temp folder, named for this user, a folder (not a link) that is
// ours and closed to everyone else.
bool IsSpareTempFolder(const std::string& folder);
