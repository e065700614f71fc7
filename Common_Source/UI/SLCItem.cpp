/*
 * Gives free heap pages back to the system with malloc_trim on glibc builds, unless g_trim holds a
 * function installed in its place.
 */
#include "SLCItem.h"

#if defined(__GLIBC__)
  #include <malloc.h>
#endif

#include <atomic>

namespace
{
void trimTheHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::atomic<void (*)()> g_trim { nullptr };
} // namespace

void SLC_TrimHeap()
{
    if (auto* trim = g_trim.load(std::memory_order_acquire))
        trim();
    else
        trimTheHeap();
}

void SLC_SetHeapTrim(void (*trim)()) { g_trim.store(trim, std::memory_order_release); }
