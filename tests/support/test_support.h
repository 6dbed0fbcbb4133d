#pragma once
// Small helpers shared by the tests.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bvtest {

// A fresh private folder below the system temp folder, removed with its
// contents when the object goes away. Path() has no trailing "/".
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string File(std::string_view name) const;

private:
    std::string path_;
};

// Points HOME at another folder while it lives and puts the old value back
// (or removes HOME again when it was not set), so that a test never touches
// the real home of whoever runs it.
class HomeAt {
public:
    explicit HomeAt(const std::string& home);
    ~HomeAt();
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    bool hadHome_ = false;
    std::string oldHome_;
};

// Points TMPDIR at a fresh folder whose full path has exactly `length`
// bytes, or more when the system temp folder is already nearly as long (it
// is made inside it), while it lives, then puts the old value back and
// removes the folder with its contents. Programs started meanwhile inherit
// it.
class TmpDirOfLength {
public:
    explicit TmpDirOfLength(std::size_t length);
    ~TmpDirOfLength();
    TmpDirOfLength(const TmpDirOfLength&) = delete;
    TmpDirOfLength& operator=(const TmpDirOfLength&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool hadOld_ = false;
    std::string old_;
};

// Makes every write of this process fail once a file would grow beyond
// maxBytes (the file system's "file too large"), as a full disk would, while
// it lives; SIGXFSZ is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long previousLimit_ = 0;
    void (*previousSignal_)(int) = nullptr;
};

// Whole-file helpers for fixtures; they fail the current test on error.
void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);

// The command line of a running process, its arguments NUL-separated; empty
// when the process is gone, also when it ends while the line is read.
std::string ProcessCommandLine(int pid);
// True while the process exists and has not ended (a zombie has ended).
bool IsRunningProcess(int pid);
// The running processes (this one aside) whose command line holds the text.
int RunningProcessesNaming(const std::string& text);

// Every file and folder below the folder, as paths relative to it.
std::vector<std::string> EverythingIn(const std::string& folder);

// Sleeps in short steps until the condition holds (True) or timeoutMs have
// passed (False). Processes no events.
bool SleepUntil(const std::function<bool()>& condition, int timeoutMs);

// Bytes from a list of values, for byte-exact fixtures: Bytes({0xEF, 0xBB}).
std::string Bytes(std::initializer_list<int> values);

}  // namespace bvtest
