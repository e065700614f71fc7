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

//
// ZEL_MULTI_TARGET_WIDE adds a third build for AVX-512, for the loops whose time goes into the
// long arithmetic of eight-lane logarithms, sines and square roots (ZELVec8): one instruction
// there does the work of two of AVX2. Loops bound by memory or shuffles gain nothing from it.

#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(ZEL_MULTI_TARGET_DISABLED)
  #define ZEL_MULTI_TARGET __attribute__((target_clones("arch=x86-64-v3", "default")))
  #define ZEL_MULTI_TARGET_WIDE __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
  #define ZEL_MULTI_TARGET
  #define ZEL_MULTI_TARGET_WIDE
#endif
