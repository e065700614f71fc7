// fft_double against FFTW at the system's transform size, side by side in one run.
// Compare BM_FftDouble_* with BM_Fftw_* of the same direction: the ratio is the figure.

#include "FFT/fft_double.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kSize = 16384;

std::vector<double> testSignal(int n, double phase)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = std::sin(0.001 * i * i + phase) * std::exp(-i / 3000.0);
    return x;
}

void BM_FftDouble_Complex(benchmark::State& state)
{
    const auto re = testSignal(kSize, 0.0), im = testSignal(kSize, 1.0);
    std::vector<double> outRe(kSize), outIm(kSize);
    for (auto _ : state)
    {
        fft_double(kSize, 0, re.data(), im.data(), outRe.data(), outIm.data());
        benchmark::DoNotOptimize(outRe.data());
        benchmark::ClobberMemory();
    }
}

void BM_FftDouble_RealInput(benchmark::State& state)
{
    const auto re = testSignal(kSize, 0.0);
    std::vector<double> outRe(kSize), outIm(kSize);
    for (auto _ : state)
    {
        fft_double(kSize, 0, re.data(), nullptr, outRe.data(), outIm.data());
        benchmark::DoNotOptimize(outRe.data());
        benchmark::ClobberMemory();
    }
}

void BM_FftDouble_Inverse(benchmark::State& state)
{
    const auto re = testSignal(kSize, 0.0), im = testSignal(kSize, 1.0);
    std::vector<double> outRe(kSize), outIm(kSize);
    for (auto _ : state)
    {
        fft_double(kSize, 1, re.data(), im.data(), outRe.data(), outIm.data());
        benchmark::DoNotOptimize(outRe.data());
        benchmark::ClobberMemory();
    }
}

// FFTW on the same split real/imaginary layout, out of place, planned with the given flags.
void runFftwSplit(benchmark::State& state, unsigned flags)
{
    double* re = fftw_alloc_real(kSize);
    double* im = fftw_alloc_real(kSize);
    double* outRe = fftw_alloc_real(kSize);
    double* outIm = fftw_alloc_real(kSize);
    fftw_iodim dim { kSize, 1, 1 };
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, outRe, outIm, flags);
    const auto sr = testSignal(kSize, 0.0), si = testSignal(kSize, 1.0);
    for (int i = 0; i < kSize; ++i)
    {
        re[i] = sr[static_cast<size_t>(i)];
        im[i] = si[static_cast<size_t>(i)];
    }
    for (auto _ : state)
    {
        fftw_execute_split_dft(plan, re, im, outRe, outIm);
        benchmark::DoNotOptimize(outRe);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(re);
    fftw_free(im);
    fftw_free(outRe);
    fftw_free(outIm);
}

// FFTW's usual interleaved complex transform, out of place.
void runFftwInterleaved(benchmark::State& state, unsigned flags)
{
    fftw_complex* in = fftw_alloc_complex(kSize);
    fftw_complex* out = fftw_alloc_complex(kSize);
    fftw_plan plan = fftw_plan_dft_1d(kSize, in, out, FFTW_BACKWARD, flags);
    const auto sr = testSignal(kSize, 0.0), si = testSignal(kSize, 1.0);
    for (int i = 0; i < kSize; ++i)
    {
        in[i][0] = sr[static_cast<size_t>(i)];
        in[i][1] = si[static_cast<size_t>(i)];
    }
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

void BM_Fftw_SplitMeasure(benchmark::State& state) { runFftwSplit(state, FFTW_MEASURE); }
void BM_Fftw_SplitEstimate(benchmark::State& state) { runFftwSplit(state, FFTW_ESTIMATE); }
void BM_Fftw_InterleavedMeasure(benchmark::State& state) { runFftwInterleaved(state, FFTW_MEASURE); }
} // namespace

BENCHMARK(BM_FftDouble_Complex);
BENCHMARK(BM_FftDouble_RealInput);
BENCHMARK(BM_FftDouble_Inverse);
BENCHMARK(BM_Fftw_SplitMeasure);
BENCHMARK(BM_Fftw_SplitEstimate);
BENCHMARK(BM_Fftw_InterleavedMeasure);
