#pragma once

// ZEL_MULTI_TARGET on a function builds it twice, for x86-64 with AVX2/FMA and for the baseline,
// and picks one when the program loads. Only with GCC where the loader supports it (ELF on
// x86-64), and never under ThreadSanitizer, whose runtime is not yet up when the choice is made.
// The function may not be a template.

#if defined(__has_feature)
  #if __has_feature(thread_sanitizer)
    #define ZEL_MULTI_TARGET_DISABLED 1
  #endif
#endif
#if defined(__SANITIZE_THREAD__)
  #define ZEL_MULTI_TARGET_DISABLED 1
#endif

#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(ZEL_MULTI_TARGET_DISABLED)
  #define ZEL_MULTI_TARGET __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
  #define ZEL_MULTI_TARGET
#endif
