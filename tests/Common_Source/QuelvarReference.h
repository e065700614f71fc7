#pragma once

// The Quelvar conversion worked out from its closed form, for the tests of the conversion and of
// the exports that use it.

#include <cmath>
#include <vector>

namespace quelvartest
{
constexpr int kN = 16384;
constexpr double kPi = 3.14159265358979323846;

// The decimation filter of the Quelvar conversion from its closed form: sinc at 2800 Hz,
// Kaiser window, beta 13, 1025 taps that sum to 1.
inline std::vector<double> kaiserLowPass()
{
    std::vector<double> k(1025);
    double sum = 0;
    for (int n = 0; n < 1025; ++n)
    {
        const int m = n - 512;
        const double fc = 7.0 / 120.0;
        const double s = m == 0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * m) / (kPi * m);
        const double r = n / 512.0 - 1.0;
        k[(size_t) n] = s * std::cyl_bessel_i(0.0, 13.0 * std::sqrt(1.0 - r * r)) / std::cyl_bessel_i(0.0, 13.0);
        sum += k[(size_t) n];
    }
    for (auto& v : k)
        v /= sum;
    return k;
}

// What a Quelvar device IR carries for an IR: its first 1024 samples, then the rest (faded in
// over 960..1023) low-passed and read at every 8th sample from sample 64 on.
inline std::vector<double> quelvarLayout(const std::vector<double>& x)
{
    const auto k = kaiserLowPass();
    std::vector<double> rest(kN, 0.0);
    for (int n = 960; n < kN; ++n)
        rest[(size_t) n] = n < 1024 ? x[(size_t) n] * (1.0 - (0.5 + 0.5 * std::cos((n - 960) * kPi / 64))) : x[(size_t) n];
    std::vector<double> out(x.begin(), x.begin() + 1024);
    for (int i = 0; i < 1016; ++i)
    {
        const int at = 8 * (8 + i);
        double acc = 0;
        for (int j = -512; j <= 512; ++j)
            if (at + j >= 0 && at + j < kN)
                acc += rest[(size_t) (at + j)] * k[(size_t) (512 - j)];
        out.push_back(acc);
    }
    return out;
}
} // namespace quelvartest
