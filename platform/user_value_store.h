#pragma once
// A small per-user store of named values under keys, in place of the
// registry's current-user hive: one ini-format file in the application-data
// folder, "[key]" sections with "name=value" lines. Keys and names compare
// without regard to ASCII case; a leading "\" of a key is ignored. Values are
// escaped like the settings files: "\92" backslash, "\10" LF, "\13" CR.

#include <string>
#include <string_view>

// <application-data folder>/tollav/user-values.ini; empty without a home folder.
std::string UserValueStoreFile();

// True and the value when the key holds the name; False otherwise (also when
// the store is missing or unreadable).
bool ReadUserValue(std::string_view key, std::string_view name, std::string& value);

// Stores the value, adding key and name when missing and creating the store
// (folders mode 0700, file mode 0600). The file is replaced whole through a
// temporary file, so a failed write leaves the old store as it was. True
// when written.
bool WriteUserValue(std::string_view key, std::string_view name, std::string_view value);
