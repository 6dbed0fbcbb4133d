#pragma once
// Whole-file reading and writing with retries, text files in UTF-8 and the
// line appender. Every attempt runs under MyToolLock; the waits between
// attempts are made without it. Nothing here throws.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads the whole file: False at once for a missing name or a folder (no
// retries); else up to 3 attempts, waiting 250 ms and then 500 ms between them.
// Files of 2 GB and more are refused. content is empty on failure.
bool LoadFile(const std::string& name, std::string& content);
bool LoadFileTo(std::string& content, const std::string& name);
// The whole file when it has at most n bytes (with LoadFile's retries), else
// its first n bytes in one attempt.
bool LoadFileHead(const std::string& name, std::string& content, long long n);

// Creates or overwrites the file with the content: up to 4 attempts, waiting
// 250, 500 and 250 ms; before the second attempt a read-only file (owner
// write bit clear) gets its write bit back. Each attempt writes a fresh file
// beside the target and puts it in the target's place, keeping the target's
// permissions (and a link at the name); a new file gets ModeForNewEntry's
// mode (private in a private folder). A failed write leaves the old file as
// it was. A folder, pipe or device at the name, and a name the file system
// refuses (too long, empty), are failed writes: nothing is ever written under
// a shortened name.
bool WriteFileWithRetry(const std::string& name, std::string_view content);

// Writes the text as valid UTF-8 (invalid sequences replaced), with the
// UTF-8 byte-order mark in front when asked.
bool SaveTextFile(const std::string& name, std::string_view text, bool withBom);
// LoadFile, then a leading UTF-8 byte-order mark is dropped and the rest goes
// through AnyTextToUtf8. An empty file gives True and "".
bool LoadTextFile(const std::string& name, std::string& text);
bool LoadTextFileTo(std::string& text, const std::string& name);
// Replaces the list with the lines of the text LoadTextFile read (split at
// CR LF, LF or CR; no lines when nothing was read).
void LoadTextFileToStrings(const std::string& name, std::vector<std::string>& lines);

// Appends the text and CR LF in one attempt, creating the file when absent.
// Anything but a regular file at the name (a pipe, a device) gives False.
bool AppendTextLine(const std::string& name, std::string_view text);

// The wait between retry attempts of the file routines (reads, writes,
// delete batches), in milliseconds. Tests replace it to record or shorten
// the waits; an empty function restores the real sleep. Returns the previous.
using TFileRetrySleep = std::function<void(int milliseconds)>;
TFileRetrySleep SetFileRetrySleep(TFileRetrySleep sleep);
// Makes one wait through the current function.
void FileRetrySleep(int milliseconds);
