#include "ZELFftArena.h"

#include <algorithm>
#include <new>

#if defined(__linux__)
  #include <sys/mman.h>
#endif

namespace
{
constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kAlign = 64;
} // namespace

void ZELFftArena::Release::operator()(double* p) const noexcept
{
    ::operator delete(p, std::align_val_t(alignment));
}

ZELFftArena::ZELFftArena(std::size_t arrays, std::size_t length) : arrayLength(length), capacity(arrays)
{
    // Each array takes whole pages plus one spacing, rounded to whole cache lines.
    const std::size_t bytes = (length * sizeof(double) + kAlign - 1) / kAlign * kAlign;
    stride = ((bytes + kPage - 1) / kPage * kPage + kSpacing) / sizeof(double);
    const std::size_t total = std::max<std::size_t>(1, stride * arrays);
    // A large block takes whole huge pages, asked for before its first touch.
    const bool huge = total * sizeof(double) >= kHugePage;
    const std::size_t alignment = huge ? kHugePage : kPage;
    const std::size_t blockBytes = huge ? (total * sizeof(double) + kHugePage - 1) / kHugePage * kHugePage
                                        : total * sizeof(double);
    block = std::unique_ptr<double, Release>(
        static_cast<double*>(::operator new(blockBytes, std::align_val_t(alignment))), Release { alignment });
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (huge)
        madvise(block.get(), blockBytes, MADV_HUGEPAGE); // advice only: without it the block works the same
#endif
    std::fill(block.get(), block.get() + total, 0.0);
}

double* ZELFftArena::take()
{
    if (handedOut >= capacity)
        return nullptr;
    return block.get() + stride * handedOut++;
}
