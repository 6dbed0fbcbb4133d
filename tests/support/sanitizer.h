#pragma once

// BV_UNDER_ASAN is defined when the code is built with AddressSanitizer, by
// gcc (which says so with a macro) or by clang (which answers a feature test).
#if defined(__SANITIZE_ADDRESS__)
#define BV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BV_UNDER_ASAN 1
#endif
#endif
