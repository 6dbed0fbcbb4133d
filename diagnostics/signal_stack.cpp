#include "diagnostics/signal_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace {

std::size_t PageSize() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// Stacks of ended threads wait here for the next thread. Unmapping memory in
// a process with many threads makes the kernel interrupt every CPU that runs
// one of them, which cost more than the whole rest of a short worker's life.
class TStackPool {
public:
    static constexpr std::size_t kMaxKept = 16;

    void* Take() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (kept_.empty()) return nullptr;
        void* mapping = kept_.back();
        kept_.pop_back();
        return mapping;
    }

    // False when the pool is full: the caller unmaps.
    bool Keep(void* mapping) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (kept_.size() >= kMaxKept) return false;
        kept_.push_back(mapping);
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<void*> kept_;
};

TStackPool& Pool() {
    // Never destroyed: threads may end after static destruction began.
    static TStackPool* pool = new TStackPool;
    return *pool;
}

// A guard page and the stack above it, from the pool or newly mapped.
void* MapStack(std::size_t guard, std::size_t size) {
    if (void* kept = Pool().Take()) return kept;
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    // The lowest page stays inaccessible: a handler that runs out of room
    // faults instead of writing over whatever lies below.
    if (::mprotect(mapping, guard, PROT_NONE) != 0) {
        ::munmap(mapping, size);
        return nullptr;
    }
    return mapping;
}

void ReleaseStack(void* mapping, std::size_t size) {
    if (!Pool().Keep(mapping)) ::munmap(mapping, size);
}

}  // namespace

TSignalStack::TSignalStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0) return;
    // Running on it (inside a handler) it cannot be replaced.
    if (current.ss_flags & SS_ONSTACK) return;
    if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kSize) return;

    const std::size_t guard = PageSize();
    const std::size_t size = guard + kSize;
    void* mapping = MapStack(guard, size);
    if (mapping == nullptr) return;
    stack_t alt{};
    alt.ss_sp = static_cast<char*>(mapping) + guard;
    alt.ss_size = kSize;
    if (::sigaltstack(&alt, nullptr) != 0) {
        ReleaseStack(mapping, size);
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
    ReleaseStack(mapping_, mappingSize_);
}
