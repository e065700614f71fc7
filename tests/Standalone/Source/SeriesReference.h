#pragma once

// The reference for the series mix: the first 16384 samples of a chain of linear
// convolutions, summed directly, as the definition reads.

#include <algorithm>
#include <vector>

namespace SeriesReference
{
constexpr int kLength = 16384;

// Only the samples up to each IR's last non-zero one take part, which keeps the sums short
// for short IRs; the result is not scaled.
inline std::vector<double> directChain(const std::vector<std::vector<double>>& irs)
{
    auto last = [](const std::vector<double>& x) {
        int l = kLength - 1;
        while (l > 0 && x[(size_t) l] == 0.0)
            --l;
        return l;
    };
    std::vector<double> a = irs[0];
    for (size_t k = 1; k < irs.size(); ++k)
    {
        const double* b = irs[k].data();
        const int lastA = last(a), lastB = last(irs[k]);
        std::vector<double> c(kLength, 0.0);
        for (int n = 0; n <= std::min(kLength - 1, lastA + lastB); ++n)
        {
            double acc = 0;
            for (int j = std::max(0, n - lastA); j <= std::min(n, lastB); ++j)
                acc += b[j] * a[(size_t) (n - j)];
            c[(size_t) n] = acc;
        }
        a = c;
    }
    return a;
}
} // namespace SeriesReference
