#include "platform/shared_memory.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// Closes a descriptor when it goes.
class TFdCloser {
public:
    explicit TFdCloser(int fd) : fd_(fd) {}
    ~TFdCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFdCloser(const TFdCloser&) = delete;
    TFdCloser& operator=(const TFdCloser&) = delete;

private:
    int fd_;
};

// The layout of a shared mutex's object. `ready` is set last by the creator,
// so a process that opens the object never uses a mutex before it is
// initialised.
struct TMutexBlock {
    pthread_mutex_t mutex;
    std::uint32_t ready;
};

constexpr std::uint32_t kMutexReady = 0x4D555458;
// How long an opener waits for the creator to finish: creating takes
// microseconds, so a creator that needs longer has died on the way.
constexpr int kReadyWaitSteps = 1000;
constexpr auto kReadyWaitStep = std::chrono::milliseconds(1);

TMutexBlock* BlockOf(const TSharedMemory& memory) { return reinterpret_cast<TMutexBlock*>(memory.Data()); }

std::atomic_ref<std::uint32_t> ReadyFlag(TMutexBlock* block) { return std::atomic_ref<std::uint32_t>(block->ready); }

bool InitialiseMutex(TMutexBlock* block) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(&block->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    if (ok) ReadyFlag(block).store(kMutexReady, std::memory_order_release);
    return ok;
}

bool WaitUntilReady(TMutexBlock* block) {
    for (int i = 0; i < kReadyWaitSteps; ++i) {
        if (ReadyFlag(block).load(std::memory_order_acquire) == kMutexReady) return true;
        std::this_thread::sleep_for(kReadyWaitStep);
    }
    return ReadyFlag(block).load(std::memory_order_acquire) == kMutexReady;
}

}  // namespace

TSharedMemory::~TSharedMemory() { Close(); }

bool TSharedMemory::Open(const std::string& name, std::size_t size) {
    Close();
    if (size == 0) return false;
    bool created = true;
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
    if (fd < 0) return false;
    const TFdCloser closer(fd);
    // An object planted by another user is not ours to write into.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) return false;
    if (static_cast<std::size_t>(st.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) return false;
    data_ = static_cast<char*>(view);
    size_ = size;
    created_ = created;
    return true;
}

void TSharedMemory::Close() {
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    created_ = false;
}

bool RemoveSharedMemory(const std::string& name) { return ::shm_unlink(name.c_str()) == 0; }

bool TSharedMutex::Open(const std::string& name) {
    if (!memory_.Open(name, sizeof(TMutexBlock))) return false;
    TMutexBlock* block = BlockOf(memory_);
    const bool ready = memory_.Created() ? InitialiseMutex(block) : WaitUntilReady(block);
    if (!ready) memory_.Close();
    return ready;
}

bool TSharedMutex::Lock() {
    if (!IsOpen()) return false;
    pthread_mutex_t* mutex = &BlockOf(memory_)->mutex;
    const int rc = pthread_mutex_lock(mutex);
    if (rc == 0) return true;
    // The last holder ended while holding it: the mutex is ours now. What it
    // guards may be half written; its users cope with that.
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(mutex);
        return true;
    }
    return false;
}

void TSharedMutex::Unlock() {
    if (IsOpen()) pthread_mutex_unlock(&BlockOf(memory_)->mutex);
}
