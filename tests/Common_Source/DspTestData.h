#pragma once

// Golden vectors written by scripts/make_dsp_golden.py, and the noise generator it uses.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace dsptest
{
/** xorshift64* numbers in [-1, 1), the same sequence as the golden-vector script. */
inline std::vector<double> noise(uint64_t seed, size_t count)
{
    std::vector<double> out(count);
    uint64_t x = seed;
    for (size_t i = 0; i < count; ++i)
    {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        const uint64_t v = x * 0x2545F4914F6CDD1DULL;
        out[i] = static_cast<double>(v >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0;
    }
    return out;
}

/** The doubles of a golden file under tests/data/dsp, empty when it cannot be read. */
inline std::vector<double> readGolden(const std::string& name)
{
    std::ifstream in(std::string(TONMIRA_TEST_DATA_DIR) + "/dsp/" + name, std::ios::binary);
    std::vector<double> out;
    if (! in)
        return out;
    in.seekg(0, std::ios::end);
    const auto bytes = static_cast<size_t>(in.tellg());
    in.seekg(0);
    out.resize(bytes / sizeof(double));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(double)));
    return out;
}
} // namespace dsptest
