#include "ZELFftArena.h"

#include <algorithm>
#include <new>

namespace
{
constexpr std::size_t kPage = 4096;
constexpr std::size_t kAlign = 64;
} // namespace

void ZELFftArena::Release::operator()(double* p) const noexcept
{
    ::operator delete(p, std::align_val_t(kPage));
}

ZELFftArena::ZELFftArena(std::size_t arrays, std::size_t length) : arrayLength(length), capacity(arrays)
{
    // Each array takes whole pages plus one spacing, rounded to whole cache lines.
    const std::size_t bytes = (length * sizeof(double) + kAlign - 1) / kAlign * kAlign;
    stride = ((bytes + kPage - 1) / kPage * kPage + kSpacing) / sizeof(double);
    const std::size_t total = std::max<std::size_t>(1, stride * arrays);
    block.reset(static_cast<double*>(::operator new(total * sizeof(double), std::align_val_t(kPage))));
    std::fill(block.get(), block.get() + total, 0.0);
}

double* ZELFftArena::take()
{
    if (handedOut >= capacity)
        return nullptr;
    return block.get() + stride * handedOut++;
}
