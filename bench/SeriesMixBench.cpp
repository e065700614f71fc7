// The series mix of eight slots (the first 16384 samples of the chain of their convolutions)
// against the same pairing tree built on FFTW's real transforms, in one run:
//   BM_Series_Ours/every_ir_new  every slot's IR differs from the pass before (two sets of
//                                IRs in turn): what follows loading IRs, toggling the
//                                reference or any slot edit that re-chains all slots;
//   BM_Series_Ours/kept          the same IRs every pass: every slot spectrum and every
//                                first-level pair product is kept, the cheapest remix;
//   BM_Series_FftwTree           the tree on FFTW: r2c of each input padded to 32768, the
//                                pairs' products, c2r, the first 16384 samples, and up again.
// The ratio every_ir_new / FftwTree is the figure.

#include "BenchSupport.h"
#include "TonmiraSeriesConvolver.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kN = TonmiraSeriesConvolver::kLength;
constexpr int kSlots = 8;

// Two sets of eight processed IRs: 16384 samples of decaying noise each.
struct Inputs
{
    Inputs()
    {
        for (int set = 0; set < 2; ++set)
            for (int s = 0; s < kSlots; ++s)
                irs[set][s] = bench::decayingNoise(kN, kN, (unsigned) (100 * set + s + 1), 1500.0);
    }
    std::vector<double> irs[2][kSlots];
};

const Inputs& inputs()
{
    static const Inputs in;
    return in;
}

class FftwTree
{
public:
    static constexpr int kPadded = 2 * kN;
    static constexpr int kBins = kN + 1;
    static constexpr int kBinsStride = kN + 8; // each spectrum starts on a 64-byte boundary

    FftwTree()
        : time(fftw_alloc_real(kPadded)), spectra(fftw_alloc_complex((size_t) kBinsStride * kSlots)),
          products(fftw_alloc_real((size_t) kN * kSlots))
    {
        fftw_complex* s = spectra;
        forward = fftw_plan_dft_r2c_1d(kPadded, time, s, FFTW_MEASURE);
        inverse = fftw_plan_dft_c2r_1d(kPadded, s, time, FFTW_MEASURE);
    }

    ~FftwTree()
    {
        fftw_destroy_plan(forward);
        fftw_destroy_plan(inverse);
        fftw_free(time);
        fftw_free(spectra);
        fftw_free(products);
    }

    void convolve(const double* const* in, int count, double* out)
    {
        // Level by level: products[j] holds the partial products of the level.
        for (int k = 0; k < count; ++k)
            std::copy(in[k], in[k] + kN, products + (size_t) k * kN);
        while (count > 1)
        {
            const int pairs = count / 2;
            for (int k = 0; k < 2 * pairs; ++k)
            {
                std::copy(products + (size_t) k * kN, products + (size_t) (k + 1) * kN, time);
                std::fill(time + kN, time + kPadded, 0.0);
                fftw_execute_dft_r2c(forward, time, spectra + (size_t) k * kBinsStride);
            }
            const double scale = 1.0 / kPadded;
            for (int j = 0; j < pairs; ++j)
            {
                fftw_complex* a = spectra + (size_t) (2 * j) * kBinsStride;
                const fftw_complex* b = spectra + (size_t) (2 * j + 1) * kBinsStride;
                for (int i = 0; i < kBins; ++i)
                {
                    const double re = a[i][0] * b[i][0] - a[i][1] * b[i][1];
                    const double im = a[i][0] * b[i][1] + a[i][1] * b[i][0];
                    a[i][0] = re * scale;
                    a[i][1] = im * scale;
                }
                fftw_execute_dft_c2r(inverse, a, time);
                std::copy(time, time + kN, products + (size_t) j * kN);
            }
            if ((count & 1) != 0)
                std::copy(products + (size_t) (count - 1) * kN, products + (size_t) count * kN,
                          products + (size_t) pairs * kN);
            count = pairs + (count & 1);
        }
        std::copy(products, products + kN, out);
    }

private:
    double* time;
    fftw_complex* spectra;
    double* products;
    fftw_plan forward, inverse;
};

double maxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double peak = 0.0, diff = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        peak = std::max(peak, std::abs(b[i]));
        diff = std::max(diff, std::abs(a[i] - b[i]));
    }
    return diff / peak;
}

void BM_Series_Ours(benchmark::State& state)
{
    const bool everyNew = state.range(0) != 0;
    const auto& in = inputs();
    const int slots[kSlots] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    const double* sets[2][kSlots];
    for (int set = 0; set < 2; ++set)
        for (int s = 0; s < kSlots; ++s)
            sets[set][s] = in.irs[set][s].data();

    TonmiraSeriesConvolver convolver;
    std::vector<double> out(kN), check(kN);
    int set = 0;
    convolver.convolve(sets[set], slots, kSlots, out.data());
    for (auto _ : state)
    {
        if (everyNew)
            set ^= 1;
        convolver.convolve(sets[set], slots, kSlots, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }

    // The same result as the FFTW tree, or the figure means nothing.
    FftwTree tree;
    tree.convolve(sets[set], kSlots, check.data());
    state.counters["diff_vs_fftw"] = maxDifference(out, check);
    state.SetLabel(everyNew ? "every slot's IR new each pass" : "same IRs each pass: every spectrum and pair kept");
}

void BM_Series_FftwTree(benchmark::State& state)
{
    const auto& in = inputs();
    const double* set[kSlots];
    for (int s = 0; s < kSlots; ++s)
        set[s] = in.irs[0][s].data();
    FftwTree tree;
    std::vector<double> out(kN);
    for (auto _ : state)
    {
        tree.convolve(set, kSlots, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("FFTW r2c/c2r of 32768, FFTW_MEASURE, same tree");
}
} // namespace

BENCHMARK(BM_Series_Ours)->ArgName("every_ir_new")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Series_FftwTree)->Unit(benchmark::kMicrosecond);
