#pragma once
// Questions about files and folders, and listings. No lock is taken. A folder
// is never a file: MyFileExists of a folder is False.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TFileTime = std::chrono::system_clock::time_point;

// False for ""; a name holding "*" is a mask (MaskHasFile); else True when an
// entry that is not a folder exists under the name.
bool MyFileExists(const std::string& name);
// True when the folder part of the mask holds an entry, not a folder, whose
// name matches the mask's name part (MatchesWildcard).
bool MaskHasFile(const std::string& mask);
// False for ""; else True when the folder exists.
bool MyDirectoryExists(const std::string& name);
// True when the file exists and its modification time is known and not zero;
// dt is the epoch (zero) otherwise.
bool GetFileDateTime(const std::string& name, TFileTime& dt);
// The size of the file; 0 when it does not exist or is a folder.
std::int64_t GetFileSizeOf(const std::string& name);

// Full path of the first file (not folder) of the folder, in name order, whose
// name equals the name in lower case; one trailing "." of the name is dropped
// first. Empty when none or when the folder does not exist.
std::string FindFileInFolder(const std::string& folder, std::string_view name);
// The same in the folder, then depth-first in its subfolders (name order).
std::string FindFileRecursive(const std::string& folder, std::string_view name);

// Adds the full path of every file (not folder) directly in the folder whose
// name matches the mask (MatchesWildcard; all files for ""), in name order
// (byte order), skipping paths already in the list.
void ListFiles(const std::string& folder, std::string_view mask,
               std::vector<std::string>& list);
