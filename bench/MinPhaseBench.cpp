// The minimum-phase routine on its own (plain, and with the dephase smoothing), side by side
// with one 16384-point fft_double in the same run: the ratio is the figure.
#include "FFT/fft_double.h"
#include "IRUtilitiesDsp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kN = 16384;

std::vector<double> decayingNoise()
{
    std::vector<double> x(kN, 0.0);
    std::mt19937 rng(9);
    std::normal_distribution<double> d(0.0, 1.0);
    for (int i = 0; i < 8192; ++i)
        x[static_cast<size_t>(i)] = d(rng) * std::exp(-i / 800.0);
    return x;
}

void BM_MinPhase_OneFft16384(benchmark::State& state)
{
    const auto re = decayingNoise();
    std::vector<double> outRe(kN), outIm(kN);
    for (auto _ : state)
    {
        fft_double(kN, 0, re.data(), nullptr, outRe.data(), outIm.data());
        benchmark::DoNotOptimize(outRe.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("reference: one forward transform of real input");
}

void BM_MinPhase(benchmark::State& state)
{
    const double amount = static_cast<double>(state.range(0));
    const auto source = decayingNoise();
    std::vector<double> x(kN);
    ir_min_phase(x.data(), amount, kN); // the thread's working arrays, allocated once
    for (auto _ : state)
    {
        x = source;
        ir_min_phase(x.data(), amount, kN);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(amount > 0.0 ? "with dephase smoothing" : "plain");
}
} // namespace

BENCHMARK(BM_MinPhase_OneFft16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinPhase)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);
