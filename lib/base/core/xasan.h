// Marks memory that an allocator of the engine owns as unusable (or usable again) for AddressSanitizer, so a
// read through a stale pointer into a pool fails in the sanitizer build; nothing in other builds.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QUELM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELM_ASAN 1
#endif
#endif
#ifdef QUELM_ASAN
#include <sanitizer/asan_interface.h>
#endif

inline void GLasanPoison(const void* p, size_t bytes) {
#ifdef QUELM_ASAN
  if (bytes) ASAN_POISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

inline void GLasanUnpoison(const void* p, size_t bytes) {
#ifdef QUELM_ASAN
  if (bytes) ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

// True in the AddressSanitizer build (tests that show a poisoned read run only there).
inline constexpr bool kAsanBuild =
#ifdef QUELM_ASAN
    true;
#else
    false;
#endif

// True when the sanitizer marks the byte at p unusable; always false in other builds.
inline bool GLasanPoisoned(const void* p) {
#ifdef QUELM_ASAN
  return __asan_address_is_poisoned(p) != 0;
#else
  (void)p;
  return false;
#endif
}
