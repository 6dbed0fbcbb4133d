#pragma once
// The debug log's shared text buffer: a named shared-memory block holding one
// zero-terminated text from its first byte, guarded by a named mutex that the
// log viewer, another process, takes as well.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shared_memory.h"

class TMyMemMappedFile {
public:
    // Builds the names from `name`, sets the size (megabytes x 0x100000) and
    // opens.
    TMyMemMappedFile(const std::string& name, std::uint32_t megabytes);
    ~TMyMemMappedFile();
    TMyMemMappedFile(const TMyMemMappedFile&) = delete;
    TMyMemMappedFile& operator=(const TMyMemMappedFile&) = delete;

    // Creates or opens the mutex, then the mapping, and maps it. False (and
    // nothing open) when any step fails.
    bool Open();
    void Close();
    bool IsOpen() const { return open_; }
    // Waits for the buffer mutex; False when it cannot be had.
    bool Lock();
    void Unlock();
    // Appends the text under the mutex: a content above 0x40000 bytes is cut
    // first to its part from byte 0x20000 on. False when not open, when the
    // mutex cannot be had or when the text does not fit.
    bool AppendText(std::string_view text);

    // "/tollav_MappedFile_" + name and "/tollav_mapped_mutex_" + name.
    const std::string& MappingName() const { return mappingName_; }
    const std::string& MutexName() const { return mutexName_; }
    std::uint32_t Size() const { return size_; }

private:
    bool open_ = false;
    std::string mappingName_;
    std::string mutexName_;
    std::uint32_t size_ = 0;
    TSharedMemory mapping_;
    TSharedMutex mutex_;
};

// The names of a channel's two shared objects.
std::string DebugLogMappingName(const std::string& channel);
std::string DebugLogMutexName(const std::string& channel);
