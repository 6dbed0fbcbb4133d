#pragma once
// The diagnostics' own file routines: whole-file reads (3 attempts) and
// writes (4 attempts) that report failure by their result and never raise,
// the private temp folder and a key=value lookup for the developer settings.

#include <string>
#include <string_view>

// False and '' when the file does not exist; else up to 3 attempts, waiting
// 250 ms after the first failure and 500 ms after the second.
bool TraceReadFile(const std::string& name, std::string& text);
// The same for raw bytes (the address map reader uses it).
bool TraceReadFileRaw(const std::string& name, std::string& bytes);
// Writes all bytes to a fresh file beside the target, which then replaces
// it: a failed write leaves the previous file byte for byte. Up to 4
// attempts with waits of 250, 500 and 250 ms; a read-only file is a failed
// attempt, and the owner's write bit is given back before the second. A name
// the file system refuses is a failed write.
bool TraceWriteFile(const std::string& name, std::string_view bytes);
// Texts are UTF-8 already; no byte-order mark is written.
bool TraceWriteTextFile(const std::string& name, std::string_view text);

// The private per-user temp folder with a trailing "/" ('' when it cannot be
// made safe).
std::string TraceTempPath();
// s + "/" unless s ends with "/"; '' becomes "/".
std::string AddTrailingBackslash(std::string_view s);

// The trimmed value of the first line "key = value" of the file whose key
// equals `key` without regard to ASCII case; a line must have text before
// its "=". '' when no line matches or the file cannot be read.
std::string TraceIniLookup(const std::string& fileName, std::string_view key);
// The same over a text already read.
std::string TraceIniLookupText(std::string_view text, std::string_view key);
