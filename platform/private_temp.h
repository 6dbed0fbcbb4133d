#pragma once
// The private per-user temporary folder: <system temp>/tollav-<uid>, mode 0700,
// owned by us. Predictable names in a shared /tmp are an attack surface.

#include <cstddef>
#include <string>
#include <vector>

// The folder with a trailing "/"; created on first use. Empty when it cannot
// be made safe (exists with another owner, or is not a folder).
std::string PrivateTempPath();

// The private folders of this user where folders of their own may be made,
// in the order they are tried: the private temporary folder above, the same
// folder in the system's temporary folder ("/tmp", whatever TMPDIR says),
// and the same folder in the user's runtime folder ($XDG_RUNTIME_DIR). Only
// those that exist and are safe, each with a trailing "/" and named once.
std::vector<std::string> PrivateTempFolders();

// A new folder of its own, named `prefix` plus six random characters, mode
// 0700, whose full path (without a trailing "/") has at most `maxLength`
// bytes: in the first of the folders of PrivateTempFolders where it fits
// (made when missing). Empty when it fits in none or cannot be made. A program may put a socket below it, and
// a socket path holds at most 107 bytes: a long TMPDIR must not make it
// longer.
std::string MakePrivateTempFolder(const std::string& prefix, std::size_t maxLength);

// A private folder of its own for when the folder above is refused (someone
// else holds its name): <system temp>/tollav-<uid>-XXXXXX, made with mkdtemp
// and so new, ours and mode 0700. Its path with a trailing "/", or empty when
// it cannot be made.
std::string MakeSpareTempFolder();
// True for such a folder (its path with a trailing "/"): directly in the
// system temp folder, named for this user, a folder (not a link) that is
// ours and closed to everyone else.
bool IsSpareTempFolder(const std::string& folder);
