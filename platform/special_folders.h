#pragma once
// The shell's special folders on this system. The per-user application-data
// folder is $XDG_CONFIG_HOME (default ~/.config), the local one $XDG_DATA_HOME
// (default ~/.local/share); program files are /opt and /usr/bin.

#include <string>

// The folder numbers the program asks for.
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;
inline constexpr int CSIDL_PROGRAM_FILES = 38;
inline constexpr int CSIDL_PROGRAM_FILESX86 = 42;

// The folder's path without a trailing "/" (the root stays "/"); empty for an
// unknown number or when no home folder is known. The folder need not exist.
std::string GetSpecialFolder(int csidl);
// GetSpecialFolder(CSIDL_APPDATA).
std::string GetAppDataFolder();

// Creates the folder and its missing parents, each new one with mode 0700.
// True when the folder exists afterwards.
bool CreatePrivateFolders(const std::string& path);
