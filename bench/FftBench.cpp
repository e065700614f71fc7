// fft_double against FFTW at the system's transform size (16384 points), like with like: both
// run on the very same four arrays (real and imaginary input, real and imaginary output), out of
// place, in one run. Each is measured on two placements of those arrays (see BenchSupport.h):
//   separate   four separate allocations, all at the same offset modulo 4096 (as four
//              std::vector<double>(16384) lie);
//   staggered  one block, as the engine places the arrays it transforms (ZELFftArena).
// The ratio fft_double / FFTW for the same placement and direction is the figure. FFTW runs in
// two layouts: split (real and imaginary parts in separate arrays, as fft_double takes them) and
// interleaved (one array of complex numbers, FFTW's own and usually its fastest); the
// interleaved arrays are two arrays of 2 x 16384 doubles placed as above. For real input FFTW
// runs its real-input transform (r2c), in both layouts: it writes the 8193 bins a real signal's
// spectrum is made of (the others are their mirror images), where fft_double writes all 16384.

#include "BenchSupport.h"
#include "FFT/fft_double.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <string>

namespace
{
constexpr int kSize = 16384;

enum Kind
{
    eComplexForward,
    eRealInputForward,
    eComplexInverse,
};

const char* kindName(Kind k)
{
    return k == eComplexForward ? "complex" : k == eRealInputForward ? "real_input" : "inverse";
}

// Arrays 0, 1: real and imaginary input; 2, 3: real and imaginary output.
void fillInputs(const bench::PlacedArrays& a, bool realOnly)
{
    for (int i = 0; i < kSize; ++i)
    {
        a[0][i] = std::sin(0.001 * i * i) * std::exp(-i / 3000.0);
        a[1][i] = realOnly ? 0.0 : std::sin(0.001 * i * i + 1.0) * std::exp(-i / 3000.0);
    }
}

void runOurs(benchmark::State& state, bench::Placement placement, Kind kind)
{
    bench::PlacedArrays a(4, kSize, placement);
    fillInputs(a, kind == eRealInputForward);
    const double* imagIn = kind == eRealInputForward ? nullptr : a[1];
    const int inverse = kind == eComplexInverse ? 1 : 0;
    for (auto _ : state)
    {
        fft_double(kSize, inverse, a[0], imagIn, a[2], a[3]);
        benchmark::DoNotOptimize(a[2]);
        benchmark::ClobberMemory();
    }
    state.SetLabel(bench::placementName(placement));
}

// FFTW's split-array transform (its guru interface), planned with FFTW_MEASURE on the same
// arrays: complex, or for real input the real-input one (r2c) into the first 8193 places of the
// output arrays. The inverse is unscaled (fft_double's scaling pass is part of its time).
void runFftw(benchmark::State& state, bench::Placement placement, Kind kind)
{
    bench::PlacedArrays a(4, kSize, placement);
    fftw_iodim dim { kSize, 1, 1 };
    // The inverse of the system's sign convention is FFTW's forward direction: swapping the
    // real and imaginary parts of input and output turns one direction into the other. For a
    // real input the two conventions differ only in the sign of the imaginary parts.
    fftw_plan plan = kind == eRealInputForward
                         ? fftw_plan_guru_split_dft_r2c(1, &dim, 0, nullptr, a[0], a[2], a[3], FFTW_MEASURE)
                     : kind == eComplexInverse
                         ? fftw_plan_guru_split_dft(1, &dim, 0, nullptr, a[0], a[1], a[2], a[3], FFTW_MEASURE)
                         : fftw_plan_guru_split_dft(1, &dim, 0, nullptr, a[1], a[0], a[3], a[2], FFTW_MEASURE);
    fillInputs(a, kind == eRealInputForward);
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(a[2]);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    state.SetLabel(bench::placementName(placement));
}

// FFTW's interleaved transform on arrays of fftw_complex, planned with FFTW_MEASURE on the same
// arrays: complex, the inverse unscaled; for real input the real-input transform (r2c) from
// the first array, read as 16384 doubles, into 8193 complex values of the second.
void runFftwInterleaved(benchmark::State& state, bench::Placement placement, Kind kind)
{
    bench::PlacedArrays a(2, 2 * kSize, placement);
    auto* in = reinterpret_cast<fftw_complex*>(a[0]);
    auto* out = reinterpret_cast<fftw_complex*>(a[1]);
    fftw_plan plan = kind == eRealInputForward
                         ? fftw_plan_dft_r2c_1d(kSize, a[0], out, FFTW_MEASURE)
                         : fftw_plan_dft_1d(kSize, in, out, kind == eComplexInverse ? FFTW_BACKWARD : FFTW_FORWARD,
                                            FFTW_MEASURE);
    for (int i = 0; i < kSize; ++i)
    {
        const double re = std::sin(0.001 * i * i) * std::exp(-i / 3000.0);
        if (kind == eRealInputForward)
        {
            a[0][i] = re;
            continue;
        }
        in[i][0] = re;
        in[i][1] = std::sin(0.001 * i * i + 1.0) * std::exp(-i / 3000.0);
    }
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    state.SetLabel(bench::placementName(placement));
}

struct Registration
{
    Registration()
    {
        for (auto placement : { bench::Placement::separate, bench::Placement::staggered })
        {
            const std::string where = placement == bench::Placement::separate ? "separate" : "staggered";
            for (auto kind : { eComplexForward, eRealInputForward, eComplexInverse })
            {
                const std::string what = std::string(kindName(kind)) + "/" + where;
                benchmark::RegisterBenchmark(("BM_Fft_Ours/" + what).c_str(),
                                             [placement, kind](benchmark::State& s) { runOurs(s, placement, kind); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("BM_Fft_Fftw/" + what).c_str(),
                                             [placement, kind](benchmark::State& s) { runFftw(s, placement, kind); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(
                    ("BM_Fft_FftwInterleaved/" + what).c_str(),
                    [placement, kind](benchmark::State& s) { runFftwInterleaved(s, placement, kind); })
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
} registration;
} // namespace
