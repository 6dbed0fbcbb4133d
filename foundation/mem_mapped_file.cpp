#include "foundation/mem_mapped_file.h"

#include <cstring>

namespace {

// A content above this many bytes is cut before the next text is appended.
constexpr std::size_t kCutAbove = 0x40000;
// It keeps its part from this byte on, counted from 1.
constexpr std::size_t kKeepFrom = 0x20000;

// Appends the text and its zero behind the zero-terminated content of the
// buffer. Other processes write the buffer too: the content's end is looked
// for only inside the buffer, and a buffer without a zero counts as full.
bool AppendToBuffer(char* buffer, std::size_t size, std::string_view text) {
    std::size_t length = ::strnlen(buffer, size);
    if (length > kCutAbove) {
        const std::size_t from = kKeepFrom - 1;
        const std::size_t kept = length - from;
        std::memmove(buffer, buffer + from, kept);
        std::memset(buffer + kept, 0, size - kept);
        length = kept;
    }
    if (text.size() >= size - length) return false;
    std::memcpy(buffer + length, text.data(), text.size());
    buffer[length + text.size()] = '\0';
    return true;
}

// Unlocks the buffer when it goes.
class TBufferLock {
public:
    explicit TBufferLock(TMyMemMappedFile& file) : file_(file), locked_(file.Lock()) {}
    ~TBufferLock() {
        if (locked_) file_.Unlock();
    }
    TBufferLock(const TBufferLock&) = delete;
    TBufferLock& operator=(const TBufferLock&) = delete;
    bool Locked() const { return locked_; }

private:
    TMyMemMappedFile& file_;
    bool locked_;
};

}  // namespace

std::string DebugLogMappingName(const std::string& channel) { return "/tollav_MappedFile_" + channel; }

std::string DebugLogMutexName(const std::string& channel) { return "/tollav_mapped_mutex_" + channel; }

TMyMemMappedFile::TMyMemMappedFile(const std::string& name, std::uint32_t megabytes)
    : mappingName_(DebugLogMappingName(name)), mutexName_(DebugLogMutexName(name)), size_(megabytes * 0x100000u) {
    Open();
}

TMyMemMappedFile::~TMyMemMappedFile() { Close(); }

bool TMyMemMappedFile::Open() {
    Close();
    if (!mutex_.Open(mutexName_)) return false;
    if (!mapping_.Open(mappingName_, size_)) {
        mutex_.Close();
        return false;
    }
    open_ = true;
    return true;
}

void TMyMemMappedFile::Close() {
    if (!open_) return;
    mapping_.Close();
    mutex_.Close();
    open_ = false;
}

bool TMyMemMappedFile::Lock() { return open_ && mutex_.Lock(); }

void TMyMemMappedFile::Unlock() {
    if (open_) mutex_.Unlock();
}

bool TMyMemMappedFile::AppendText(std::string_view text) {
    if (!open_) return false;
    const TBufferLock lock(*this);
    return lock.Locked() && AppendToBuffer(mapping_.Data(), mapping_.Size(), text);
}
