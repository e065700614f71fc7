#pragma once

// What several benchmarks share: placed arrays of doubles, repeatable test signals and the
// median of a set of figures.

#include "FFT/ZELFftArena.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace bench
{
// The middle figure, or the mean of the two middle ones; not a number for no figures.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// How a set of equal arrays lies in memory. Where arrays start modulo 4096 bytes decides
// whether a transform's strided accesses to several of them fall into the same cache sets.
enum class Placement
{
    // Each array its own allocation of at least 128 KiB, as separate std::vector<double>s of
    // 16384 get them: the allocator maps each from fresh pages, so all start at the same
    // offset modulo 4096.
    separate,
    // From one ZELFftArena, as the engine places the arrays it transforms: each array 128
    // bytes further modulo 4096 than the one before, so no two share cache sets.
    staggered,
};

inline const char* placementName(Placement p)
{
    return p == Placement::separate ? "separate allocations (same offset mod 4096)" : "staggered as the engine places them";
}

class PlacedArrays
{
public:
    PlacedArrays(int count, std::size_t length, Placement placement)
    {
        if (placement == Placement::separate)
        {
            for (int i = 0; i < count; ++i)
            {
                owned.emplace_back(new double[length]());
                arrays.push_back(owned.back().get());
            }
            return;
        }
        arena = std::make_unique<ZELFftArena>((std::size_t) count, length);
        for (int i = 0; i < count; ++i)
            arrays.push_back(arena->take());
    }

    double* operator[](int i) const { return arrays[(std::size_t) i]; }

private:
    std::vector<std::unique_ptr<double[]>> owned;
    std::unique_ptr<ZELFftArena> arena;
    std::vector<double*> arrays;
};

// A decaying noise burst, as an IR looks: n samples, the first `length` of them non-zero.
inline std::vector<double> decayingNoise(int n, int length, unsigned seed, double decaySamples = 800.0)
{
    std::vector<double> x((std::size_t) n, 0.0);
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 1.0);
    for (int i = 0; i < length && i < n; ++i)
        x[(std::size_t) i] = d(rng) * std::exp(-i / decaySamples);
    return x;
}

// The floor of any folder scan that checks what it lists: a recursive opendir/readdir walk that
// takes each entry's type from the listing (a stat only where the listing does not tell), and
// reads whole every file the browser's scan must read (.syx and .ir, compared with their letter
// case) into one reused buffer; .wav files and the rest are only listed. Returns the bytes read
// and counts the entries listed.
class ReaddirWalk
{
public:
    size_t walk(const std::string& folder, size_t& entries)
    {
        path = folder;
        entries = 0;
        size_t bytes = 0;
        walkFolder(entries, bytes);
        return bytes;
    }

private:
    static bool endsWith(const char* name, size_t length, const char* suffix)
    {
        const size_t n = std::strlen(suffix);
        return length >= n && std::memcmp(name + length - n, suffix, n) == 0;
    }

    void walkFolder(size_t& entries, size_t& bytes)
    {
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr)
            return;
        const size_t base = path.size();
        while (const dirent* entry = ::readdir(dir))
        {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            path.resize(base);
            path += '/';
            path += name;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN || type == DT_LNK)
            {
                struct stat info;
                type = ::stat(path.c_str(), &info) != 0 ? DT_UNKNOWN : S_ISDIR(info.st_mode) ? DT_DIR
                                                                   : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR)
            {
                walkFolder(entries, bytes);
                continue;
            }
            ++entries;
            const size_t length = std::strlen(name);
            if (type == DT_REG && (endsWith(name, length, ".syx") || endsWith(name, length, ".ir")))
                bytes += readWhole();
        }
        path.resize(base);
        ::closedir(dir);
    }

    size_t readWhole()
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        size_t total = 0;
        for (;;)
        {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            total += static_cast<size_t>(got);
        }
        ::close(fd);
        return total;
    }

    std::string path;
    char buffer[64 * 1024];
};
} // namespace bench
