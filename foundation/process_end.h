#pragma once
// What the ending process leaves to the system. Freeing a large structure
// piece by piece just before the process ends only costs time: each of its
// blocks is visited, many of them for the first time since they were made,
// while the end of the process returns all its memory at once.

#include <memory>

namespace process_end_detail {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLeakChecked = true;
#else
inline constexpr bool kLeakChecked = false;
#endif
#else
inline constexpr bool kLeakChecked = false;
#endif
}  // namespace process_end_detail

// Gives up the object without freeing it; only for an object that nothing
// uses any more and whose destructor does nothing but free memory. A build
// with a leak checker frees it as usual, so that a leak there stays a leak.
template <class T>
void LeaveToProcessEnd(std::unique_ptr<T> object) {
    if constexpr (process_end_detail::kLeakChecked)
        object.reset();
    else
        static_cast<void>(object.release());
}
