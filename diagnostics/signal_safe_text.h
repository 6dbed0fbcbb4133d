#pragma once
// A text that a signal handler can read while other threads may change it:
// two fixed buffers, the writer fills the one not in use and then switches
// over with one atomic store, so the reader takes no lock and allocates
// nothing. A reader interrupted by two changes in a row may see a mixed
// text; that is the price of never waiting in a crash.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>

template <std::size_t Capacity>
class TSignalSafeText {
public:
    // A longer text is cut at a UTF-8 character boundary, or stored as ''
    // with wholeOnly (a cut file name would name another file).
    void Set(std::string_view text, bool wholeOnly) {
        if (text.size() > Capacity) {
            if (wholeOnly) {
                text = {};
            } else {
                std::size_t n = Capacity;
                while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
                text = text.substr(0, n);
            }
        }
        std::lock_guard<std::mutex> guard(writeLock_);
        TSlot& slot = slots_[1 - current_.load(std::memory_order_relaxed)];
        std::copy(text.begin(), text.end(), slot.bytes);
        slot.size.store(text.size(), std::memory_order_relaxed);
        current_.store(&slot == &slots_[0] ? 0 : 1, std::memory_order_release);
    }

    // Safe in a signal handler. The view lasts until the second change.
    std::string_view Get() const {
        const TSlot& slot = slots_[current_.load(std::memory_order_acquire)];
        return {slot.bytes, slot.size.load(std::memory_order_relaxed)};
    }

private:
    struct TSlot {
        std::atomic<std::size_t> size{0};
        char bytes[Capacity];
    };
    static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

    std::mutex writeLock_;
    TSlot slots_[2];
    std::atomic<int> current_{0};
};
