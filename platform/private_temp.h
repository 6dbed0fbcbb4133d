#pragma once
// The private per-user temporary folder: <system temp>/tollav-<uid>, mode 0700,
// owned by us. Predictable names in a shared /tmp are an attack surface.

#include <string>

// The folder with a trailing "/"; created on first use. Empty when it cannot
// be made safe (exists with another owner, or is not a folder).
std::string PrivateTempPath();
