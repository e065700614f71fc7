#include "IRResampler.h"

#include "ZELMultiTarget.h"
#include "ZELVec4.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846264338327950288;
constexpr int kCentre = RESAMPLER_TAPS / 2; // 32

// Output at step <= 1 (the input no faster than the output): the kernel spans 64 input samples
// and the fractional position is taken at the table's phase below it.
double interpolateAtInputRate(const double* input, int numInput, double pos, const INTERP_TABLE& table)
{
    int ip = static_cast<int>(pos);
    int ph = RESAMPLER_PHASES - static_cast<int>((pos - ip) * RESAMPLER_PHASES);
    if (ph >= RESAMPLER_PHASES)
    {
        ip -= 1;
        ph = 0;
    }
    // Tap k reads input ip - 31 + k; taps outside the input are left out.
    const int first = ip - (kCentre - 1);
    const int kStart = std::max(0, -first);
    const int kEnd = std::min(RESAMPLER_TAPS, numInput - first);
    const double* row = table.coeffs[ph];
    double sum = 0.0;
    for (int k = kStart; k < kEnd; ++k)
        sum += input[first + k] * row[k];
    return sum;
}

// Output at step > 1 (the input faster than the output): the kernel is stretched by step, so it
// spans 64 output samples (64 x step input samples) and its cut-off follows the output's band.
// Each weight is read between the two nearest phases of the table. The weights are normalised
// by their sum over the whole kernel, so a constant input stays constant; inputs outside the
// input are silence.
//
// The weight at table position x (in 1/2048 taps) is T[w] + (T[w + 1] - T[w]) (x - w), w = the
// whole part of x, where T is the table read tap by tap: T[k 2048 + p] = table[p][k], so that
// the phase after the last one is phase 0 of the next tap, and past the last tap of all, 0.
// Laid out so, the two values of each weight are neighbours in memory.
constexpr unsigned kTableEnd = RESAMPLER_TAPS * RESAMPLER_PHASES; // positions in 1/2048 taps

struct TAP_MAJOR_TABLE
{
    double values[kTableEnd + 1];

    explicit TAP_MAJOR_TABLE(const INTERP_TABLE& table)
    {
        for (int k = 0; k < RESAMPLER_TAPS; ++k)
            for (int p = 0; p < RESAMPLER_PHASES; ++p)
                values[k * RESAMPLER_PHASES + p] = table.coeffs[p][k];
        values[kTableEnd] = 0.0;
    }
};

// The kernels of up to 1024 input samples (inputs up to 768 kHz) are computed as a whole.
//
// Between two outputs whose kernels start at table positions s and s + d, every weight moves
// along its own straight piece of the interpolated table by d, as long as its position does
// not cross a whole table entry: w_j(s + d) = w_j(s) + d slope_j. The output, the dot product
// of the input with the weights over their sum, is then (dot(w) + d dot(slope)) / (sum(w) +
// d sum(slope)). A kernel is computed once and serves every output within its reach, the
// distance from its positions to the nearest whole entry. The few weights that sit almost on
// a whole entry (kNearEntry) would leave too little reach: those are left out of the straight
// pieces and computed for each output as they always are. Outputs of a rate with a short
// period, like 88.2 kHz, fall into a few dozen groups that share a kernel; at a whole-number
// step all share one.
constexpr int kMaxBuffered = 1024;
constexpr int kMaxNearWeights = 8;
constexpr double kNearEntry = 1.0 / 1024;

struct KERNEL
{
    double start = -1.0; // table position of the first weight; -1 before any
    int count = 0;
    double sum = 0.0, slopeSum = 0.0;
    double reach = -1.0; // how far start may move with every other weight on its piece
    int nearCount = 0;
    int near[kMaxNearWeights] = {}; // the weights computed for each output
    alignas(32) double weights[kMaxBuffered + 4];
    alignas(32) double slopes[kMaxBuffered + 4];
};

// One weight: the table read at position x, 0 outside it.
inline double weightAt(const double* table, double x)
{
    if (!(x >= 0.0 && x < kTableEnd))
        return 0.0;
    const auto whole = static_cast<unsigned>(x);
    return table[whole] + (table[whole + 1] - table[whole]) * (x - whole);
}

// weights[j] for j < count: the table read at start + j advance, 0 outside it; the slope of
// each weight's piece; their sums, the weights near a whole entry and the kernel's reach. With
// more weights near a whole entry than kept apart (a whole-number step puts every weight on
// one), all are in the arrays and the kernel serves only outputs at the very same position.
ZEL_MULTI_TARGET void computeKernel(const double* table, double start, double advance, int count, KERNEL& kernel,
                                    bool keepNearApart = true)
{
    typedef int Int4 __attribute__((vector_size(16), aligned(4)));
    ZELVec4 reach = zelvec::splat(1.0);
    kernel.nearCount = 0;
    bool tooManyNear = false;
    const ZELVec4i apart = keepNearApart ? ZELVec4i { -1, -1, -1, -1 } : ZELVec4i { 0, 0, 0, 0 };
    for (int j = 0; j < count; j += 4)
    {
        const ZELVec4 jd = { (double) j, (double) (j + 1), (double) (j + 2), (double) (j + 3) };
        const ZELVec4 scaled = start + jd * advance;
        const ZELVec4i used = jd < (double) count;
        const ZELVec4i inside = (scaled >= 0.0) & (scaled < (double) kTableEnd) & used;
        const ZELVec4 x = zelvec::select(inside, scaled, zelvec::splat(0.0));
        const Int4 whole = __builtin_convertvector(x, Int4); // truncation: x >= 0
        const ZELVec4 frac = x - __builtin_convertvector(whole, ZELVec4);
        const ZELVec4 a = { table[whole[0]], table[whole[1]], table[whole[2]], table[whole[3]] };
        const ZELVec4 b = { table[whole[0] + 1], table[whole[1] + 1], table[whole[2] + 1], table[whole[3] + 1] };
        // Distance to the nearest whole entry (the table's ends are whole entries too).
        const ZELVec4 below = scaled - __builtin_convertvector(__builtin_convertvector(scaled, Int4), ZELVec4);
        const ZELVec4 fromEntry = zelvec::select(below < 0.0, below + 1.0, below);
        const ZELVec4 distance = zelvec::min(fromEntry, 1.0 - fromEntry);
        const ZELVec4i nearEntry = (distance < kNearEntry) & used & apart;
        const ZELVec4i straight = inside & ~nearEntry;
        zelvec::store(kernel.weights + j, zelvec::select(straight, a + (b - a) * frac, zelvec::splat(0.0)));
        zelvec::store(kernel.slopes + j, zelvec::select(straight, b - a, zelvec::splat(0.0)));
        reach = zelvec::select(used & ~nearEntry, zelvec::min(reach, distance), reach);
        if (__builtin_expect(nearEntry[0] | nearEntry[1] | nearEntry[2] | nearEntry[3], 0))
        {
            for (int l = 0; l < 4; ++l)
            {
                if (nearEntry[l] == 0)
                    continue;
                if (kernel.nearCount < kMaxNearWeights)
                    kernel.near[kernel.nearCount++] = j + l;
                else
                    tooManyNear = true;
            }
        }
    }
    if (tooManyNear)
    {
        computeKernel(table, start, advance, count, kernel, false);
        kernel.reach = -1.0;
        return;
    }
    ZELVec4 sum = zelvec::splat(0.0), slopeSum = sum;
    for (int j = 0; j < count; j += 4)
    {
        sum += zelvec::load(kernel.weights + j);
        slopeSum += zelvec::load(kernel.slopes + j);
    }
    kernel.sum = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    kernel.slopeSum = (slopeSum[0] + slopeSum[1]) + (slopeSum[2] + slopeSum[3]);
    // Less a margin far above the rounding of positions up to 131072.
    kernel.reach = std::min(std::min(reach[0], reach[1]), std::min(reach[2], reach[3])) - 1e-9;
    kernel.start = start;
    kernel.count = count;
}

// The sum over j < count of input[j] weights[j].
ZEL_MULTI_TARGET double dotKernel(const double* input, const double* weights, int count)
{
    ZELVec4 acc0 = zelvec::splat(0.0), acc1 = acc0;
    const int end = count;
    int j = 0;
    for (; j + 8 <= end; j += 8)
    {
        acc0 += zelvec::load(input + j) * zelvec::load(weights + j);
        acc1 += zelvec::load(input + j + 4) * zelvec::load(weights + j + 4);
    }
    for (; j + 4 <= end; j += 4)
        acc0 += zelvec::load(input + j) * zelvec::load(weights + j);
    acc0 += acc1;
    double acc = (acc0[0] + acc0[1]) + (acc0[2] + acc0[3]);
    for (; j < end; ++j)
        acc += input[j] * weights[j];
    return acc;
}

// Where output i's kernel lies: its first input sample, its number of weights and the table
// position of its first weight.
struct KERNEL_PLACE
{
    int mFirst = 0, count = 0;
    double start = 0.0;
};

KERNEL_PLACE kernelPlace(double pos, double step)
{
    const double halfSpan = kCentre * step;
    KERNEL_PLACE k;
    k.mFirst = static_cast<int>(std::ceil(pos - halfSpan));
    k.count = static_cast<int>(std::ceil(pos + halfSpan)) - k.mFirst;
    k.start = (kCentre - (pos - k.mFirst) / step) * RESAMPLER_PHASES;
    return k;
}

double interpolateAtOutputRate(const double* input, int numInput, const KERNEL_PLACE& place, double step,
                               const double* table, KERNEL& kernel)
{
    const double advance = RESAMPLER_PHASES / step; // table position gained per input sample
    const int mFirst = place.mFirst, count = place.count;
    const double start = place.start;

    if (count > kMaxBuffered)
    {
        // A kernel longer than the buffer: each weight as it comes.
        double acc = 0.0, weightSum = 0.0;
        for (int j = 0; j < count; ++j)
        {
            const double wgt = weightAt(table, start + j * advance);
            const int m = mFirst + j;
            weightSum += wgt;
            if (m >= 0 && m < numInput)
                acc += input[m] * wgt;
        }
        return weightSum != 0.0 ? acc / weightSum : 0.0;
    }

    double d = start - kernel.start;
    if (kernel.count != count || (d != 0.0 && !(std::abs(d) < kernel.reach)))
    {
        computeKernel(table, start, advance, count, kernel);
        d = 0.0;
    }
    const int jFirst = std::max(0, -mFirst);
    const int jEnd = std::min(count, numInput - mFirst);
    double acc = 0.0;
    if (jFirst < jEnd)
    {
        acc = dotKernel(input + (mFirst + jFirst), kernel.weights + jFirst, jEnd - jFirst);
        if (d != 0.0)
            acc += d * dotKernel(input + (mFirst + jFirst), kernel.slopes + jFirst, jEnd - jFirst);
    }
    double sum = kernel.sum + d * kernel.slopeSum;
    for (int n = 0; n < kernel.nearCount; ++n)
    {
        const int j = kernel.near[n];
        const double wgt = weightAt(table, start + j * advance);
        sum += wgt;
        if (j >= jFirst && j < jEnd)
            acc += input[mFirst + j] * wgt;
    }
    return sum != 0.0 ? acc / sum : 0.0;
}

// The outputs at step > 1. Every output's kernel position comes from its own input position
// (the running sum of the steps, as the outputs advance); the outputs are then taken in the
// order of their kernel's phase, so that outputs whose weights come from the same few hundred
// table entries follow each other while those entries are in the cache, and outputs with the
// very same kernel (all of them at a whole-number step) reuse its weights.
void resampleFaster(const double* input, int numInput, double* output, int numOutput, double step,
                    const double* table)
{
    std::vector<KERNEL_PLACE> places((size_t) numOutput);
    double pos = 0.0;
    for (int i = 0; i < numOutput; ++i)
    {
        places[(size_t) i] = kernelPlace(pos, step);
        pos += step;
    }

    // Kernel phases lie in [0, 2048 / step): sorted into buckets by counting.
    constexpr int kBuckets = 1024;
    auto bucketOf = [step](double start) {
        const auto b = static_cast<int>(start * step * (kBuckets / (double) RESAMPLER_PHASES));
        return std::clamp(b, 0, kBuckets - 1);
    };
    std::vector<int> firstInBucket(kBuckets + 1, 0), order((size_t) numOutput);
    for (const auto& p : places)
        ++firstInBucket[(size_t) bucketOf(p.start) + 1];
    for (int b = 0; b < kBuckets; ++b)
        firstInBucket[(size_t) b + 1] += firstInBucket[(size_t) b];
    for (int i = 0; i < numOutput; ++i)
        order[(size_t) firstInBucket[(size_t) bucketOf(places[(size_t) i].start)]++] = i;

    auto kernel = std::make_unique<KERNEL>();
    for (int i : order)
        output[i] = interpolateAtOutputRate(input, numInput, places[(size_t) i], step, table, *kernel);
}
} // namespace

void calc_interpcoeffs(double cutoff, int windowType, INTERP_TABLE& table)
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    switch (windowType)
    {
        case eResamplerWindowHann:
            a0 = 0.5;
            a1 = 0.5;
            break;
        case eResamplerWindowHamming:
            a0 = static_cast<double>(0.54f);
            a1 = static_cast<double>(0.46f);
            break;
        case eResamplerWindowBlackman:
            a0 = static_cast<double>(0.42f);
            a1 = static_cast<double>(0.5f);
            a2 = static_cast<double>(0.08f);
            break;
        default:
            break;
    }

    for (int p = 0; p < RESAMPLER_PHASES; ++p)
    {
        const double f = static_cast<double>(p) / RESAMPLER_PHASES;
        double* row = table.coeffs[p];
        double sum = 0.0;
        for (int k = 0; k < RESAMPLER_TAPS; ++k)
        {
            const double t = k + f;
            const double w = a0 - a1 * std::cos(2.0 * kPi * t * 0.015625) + a2 * std::cos(4.0 * kPi * t * 0.015625);
            const double x = cutoff * (32.0 - t) + 1e-18;
            row[k] = x == 0.0 ? w : w * std::sin(kPi * x) / (kPi * x);
            sum += row[k];
        }
        for (int k = 0; k < RESAMPLER_TAPS; ++k)
            row[k] = sum != 0.0 ? row[k] / sum : 0.0;
    }
}

const INTERP_TABLE& resample_importTable()
{
    static const std::unique_ptr<INTERP_TABLE> table = [] {
        auto t = std::make_unique<INTERP_TABLE>();
        calc_interpcoeffs(0.8, eResamplerWindowBlackman, *t);
        return t;
    }();
    return *table;
}

double resample_shiftForRate(double rate)
{
    return 1.0 - rate / RESAMPLER_OUTPUT_RATE;
}

int resample_inputFramesNeeded(double shift, int numOutput)
{
    const double step = 1.0 - shift;
    if (! (step > 0.0) || numOutput <= 0)
        return 0;
    const double last = (numOutput - 1) * step + kCentre * std::max(1.0, step);
    return static_cast<int>(std::floor(last)) + 1;
}

bool resample(const double* input, int numInput, double* output, int numOutput, double shift,
              const INTERP_TABLE& table)
{
    const double step = 1.0 - shift;
    if (input == nullptr || output == nullptr || numInput < 0 || numOutput < 0 || ! (step > 0.0)
        || ! std::isfinite(step))
        return false;

    double pos = 0.0;
    if (step <= 1.0)
    {
        for (int i = 0; i < numOutput; ++i)
        {
            output[i] = interpolateAtInputRate(input, numInput, pos, table);
            pos += step;
        }
        return true;
    }

    // The import table is laid out tap by tap once per process; any other table for this call.
    static const TAP_MAJOR_TABLE importTapMajor(resample_importTable());
    std::unique_ptr<TAP_MAJOR_TABLE> own;
    const double* tapMajor = importTapMajor.values;
    if (&table != &resample_importTable())
    {
        own = std::make_unique<TAP_MAJOR_TABLE>(table);
        tapMajor = own->values;
    }
    resampleFaster(input, numInput, output, numOutput, step, tapMajor);
    return true;
}

bool resample(const double* input, double* output, double shift, int n, const INTERP_TABLE& table)
{
    return resample(input, n, output, n, shift, table);
}
