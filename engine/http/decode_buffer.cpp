/*
 * Takes blocks below 2 MB from the heap and larger ones from mmap; mapped_ records which, so the
 * destructor unmaps only what was mapped and leaves the rest to heap_.
 */
#include "engine/http/decode_buffer.h"

#include <sys/mman.h>

#include <new>

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

TDecodeBuffer::TDecodeBuffer(std::size_t size) : size_(size) {
    if (size < kHugePage) {
        heap_ = std::make_unique_for_overwrite<char[]>(size == 0 ? 1 : size);
        data_ = heap_.get();
        return;
    }
    // Rounded up to whole huge pages: 3 MB maps 4 MB, while Size() stays 3 MB.
    const std::size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Only advice: without huge pages the block works all the same.
    madvise(p, length, MADV_HUGEPAGE);
    data_ = static_cast<char*>(p);
    mapped_ = length;
}

TDecodeBuffer::~TDecodeBuffer() {
    if (mapped_ != 0) munmap(data_, mapped_);
}
