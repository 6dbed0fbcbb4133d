#pragma once
// A writable block of bytes for a decoder's output, not cleared. Large blocks
// are mapped on their own and asked for huge pages: a fresh block of small
// pages costs one page fault per 4 KB written, which for a body of megabytes
// costs more than decoding it.

#include <cstddef>
#include <memory>

class TDecodeBuffer {
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit TDecodeBuffer(std::size_t size);
    ~TDecodeBuffer();
    TDecodeBuffer(const TDecodeBuffer&) = delete;
    TDecodeBuffer& operator=(const TDecodeBuffer&) = delete;

    char* Data() { return data_; }
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<char[]> heap_;
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // bytes mapped on their own; 0 for heap memory
};
