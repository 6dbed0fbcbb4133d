#pragma once
// The read-only attribute of a file: the owner's write permission.

#include <string>

// Clears (readOnly) or sets the owner's write permission and keeps every
// other permission bit; changes nothing when it is already as asked or the
// file does not exist.
void SetFileReadOnly(const std::string& name, bool readOnly);
