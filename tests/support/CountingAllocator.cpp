/*
 * Counts heap allocations per thread by replacing malloc, calloc, realloc and the global operator
 * new and delete family, except when built under a sanitizer. An AllocationCounter notes the
 * thread's running total at construction and switches counting on. At destruction it restores the
 * previous on/off state, so counters nest and count() is the difference since opening. Plain
 * operator new goes through malloc and is counted there once, while the aligned forms use
 * posix_memalign and count themselves. Every delete goes to free.
 */
#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TONMIRA_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TONMIRA_SANITIZED_HEAP 1
#endif

namespace
{
// Both are per thread, so allocations on other threads never reach a counter opened here. t_count
// only ever grows.
thread_local bool t_counting = false;
thread_local std::size_t t_count = 0;
} // namespace

// Restoring wasCounting instead of clearing the flag lets an inner counter close without stopping
// an outer one.
AllocationCounter::AllocationCounter() : start(t_count), wasCounting(t_counting) { t_counting = true; }
AllocationCounter::~AllocationCounter() { t_counting = wasCounting; }
std::size_t AllocationCounter::count() const { return t_count - start; }

// Sanitizers own the heap: nothing is replaced and nothing is counted there.
#if defined(TONMIRA_SANITIZED_HEAP)
bool AllocationCounter::isActive() { return false; }
#else
bool AllocationCounter::isActive() { return true; }

namespace
{
inline void noteAllocation() noexcept
{
    if (t_counting)
        ++t_count;
}

void* allocateAligned(std::size_t n, std::align_val_t a) noexcept
{
    // posix_memalign refuses alignments smaller than sizeof(void*), so align 4 on a 64-bit build
    // is raised to 8. Size 0 is asked as 1 so that a distinct pointer comes back.
    const auto align = static_cast<std::size_t>(a) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(a);
    void* p = nullptr;
    return posix_memalign(&p, align, n == 0 ? 1 : n) == 0 ? p : nullptr;
}
} // namespace

extern "C"
{
// The C library's own allocators are called directly, so the replacements only add the count.
// Calling malloc from inside malloc would recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t n)
{
    noteAllocation();
    return __libc_malloc(n);
}

void* calloc(std::size_t count, std::size_t n)
{
    noteAllocation();
    return __libc_calloc(count, n);
}

void* realloc(void* p, std::size_t n)
{
    noteAllocation();
    return __libc_realloc(p, n);
}
}

// malloc counts every plain operator new; the aligned forms are counted here.
void* operator new(std::size_t n)
{
    // A zero-byte new must still return a distinct pointer, hence the request for 1 byte.
    if (void* p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t n) { return operator new(n); }
// The nothrow forms return null on failure instead of throwing. They are counted through malloc
// like the plain forms.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n == 0 ? 1 : n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n == 0 ? 1 : n); }

void* operator new(std::size_t n, std::align_val_t a)
{
    noteAllocation();
    if (void* p = allocateAligned(n, a))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return allocateAligned(n, a);
}

// Blocks from malloc, calloc, realloc and posix_memalign can all be released with free, so one
// call serves every delete form.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif
