#pragma once
// Named POSIX shared memory mapped for reading and writing, and a robust
// process-shared mutex kept in a small shared-memory object of its own.
// Objects are made for the current user only (mode 0600) and outlive the
// processes that use them until they are removed by name.

#include <cstddef>
#include <string>

// A named shared-memory object, mapped whole. Unmapped and closed when the
// object goes; the named object itself stays.
class TSharedMemory {
public:
    TSharedMemory() = default;
    ~TSharedMemory();
    TSharedMemory(const TSharedMemory&) = delete;
    TSharedMemory& operator=(const TSharedMemory&) = delete;

    // Creates the object (or opens it when it exists), grows it to `size`
    // bytes when it is smaller, and maps `size` bytes. The name starts with
    // "/". False on failure, leaving nothing open.
    bool Open(const std::string& name, std::size_t size);
    void Close();
    bool IsOpen() const { return data_ != nullptr; }
    // True when the last Open made the object (it did not exist before).
    bool Created() const { return created_; }
    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    bool created_ = false;
};

// Removes the named object; processes that have it open keep their mapping.
// True when it existed.
bool RemoveSharedMemory(const std::string& name);

// A mutex that several processes share by name. The process that creates the
// object initialises the mutex once; one that opens it meanwhile waits a
// moment for that. A holder that ends without unlocking does not block the
// others: the next Lock takes the mutex over.
class TSharedMutex {
public:
    TSharedMutex() = default;
    ~TSharedMutex() = default;
    TSharedMutex(const TSharedMutex&) = delete;
    TSharedMutex& operator=(const TSharedMutex&) = delete;

    // False when the object cannot be made or opened, or when its creator
    // never finished initialising it.
    bool Open(const std::string& name);
    void Close() { memory_.Close(); }
    bool IsOpen() const { return memory_.IsOpen(); }
    // Waits for the mutex, as long as another holder keeps it. True once it
    // is ours (also after taking it over from a holder that died); False
    // when it cannot be had at all.
    bool Lock();
    void Unlock();

private:
    TSharedMemory memory_;
};
