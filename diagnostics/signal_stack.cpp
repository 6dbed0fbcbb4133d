#include "diagnostics/signal_stack.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t PageSize() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

}  // namespace

TSignalStack::TSignalStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0) return;
    // Running on it (inside a handler) it cannot be replaced.
    if (current.ss_flags & SS_ONSTACK) return;
    if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kSize) return;

    // The lowest page stays inaccessible: a handler that runs out of room
    // faults instead of writing over whatever lies below.
    const std::size_t guard = PageSize();
    const std::size_t size = guard + kSize;
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return;
    if (::mprotect(mapping, guard, PROT_NONE) != 0) {
        ::munmap(mapping, size);
        return;
    }
    stack_t alt{};
    alt.ss_sp = static_cast<char*>(mapping) + guard;
    alt.ss_size = kSize;
    if (::sigaltstack(&alt, nullptr) != 0) {
        ::munmap(mapping, size);
        return;
    }
    mapping_ = mapping;
    mappingSize_ = size;
    previous_ = current;
}

TSignalStack::~TSignalStack() {
    if (!mapping_) return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0) return;
    // No longer this thread's alternate stack: whether another one still
    // runs on it is unknown, so the memory stays mapped.
    if (current.ss_sp != static_cast<char*>(mapping_) + (mappingSize_ - kSize)) return;
    if (current.ss_flags & SS_ONSTACK) return;
    stack_t restore = previous_;
    restore.ss_flags = (previous_.ss_flags & SS_DISABLE) ? SS_DISABLE : 0;
    if (::sigaltstack(&restore, nullptr) != 0) return;
    ::munmap(mapping_, mappingSize_);
}
