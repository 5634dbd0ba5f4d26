// Which sanitizer a test program is built under, for GCC and clang alike (clang names them only
// through __has_feature).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TAVIMO_UNDER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define TAVIMO_UNDER_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIMO_UNDER_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define TAVIMO_UNDER_TSAN 1
#endif
#endif
