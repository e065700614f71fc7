/*
 * Checks the impulse-response DSP routines against stored NumPy and SciPy reference outputs,
 * closed forms and independent reimplementations. The routines covered are the first-order cut
 * filters (design, single and cascaded filtering, pass-through), the Kaiser lowpass taps, energy
 * normalization, minimum-phase conversion with optional smoothing, onset trimming, plot scaling,
 * fades and the reference spectrum. The first anonymous namespace builds zeroed 16384-sample
 * buffers and measures energy, power in dB through fft_double, and finiteness. The second holds a
 * long-double folded-cepstrum reference. Several tests run a routine twice, in place or on two
 * threads and demand bit-identical results, so each call must start from cleared filter state and
 * its own working arrays.
 */
#include "IRUtilitiesDsp.h"
#include "FFT/fft_double.h"
#include "DspTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// Every minimum-phase call here uses this length. The bad-argument test shows that the other
// lengths tried (0, 2040, 8192, kN + 1) are refused.
constexpr int kN = 16384;
constexpr double kPi = 3.14159265358979323846;

std::vector<double> buffer() { return std::vector<double>(kN, 0.0); }

// Power spectrum in dB of a 16384-sample buffer (bins 0..8192), through numpy-checked fft_double.
std::vector<double> powerDb(const std::vector<double>& x)
{
    // The full-length real and imaginary outputs are needed even though only the lower half is
    // read.
    std::vector<double> re(kN), im(kN);
    // The input is real, so a null imaginary input is passed.
    fft_double(kN, 0, x.data(), nullptr, re.data(), im.data());
    std::vector<double> db(kN / 2 + 1);
    // Bins 0..kN/2 (8193 values) cover the spectrum of a real signal; the upper half mirrors them.
    // A bin of exactly zero would give log10(0), which is minus infinity.
    for (int k = 0; k <= kN / 2; ++k)
        db[static_cast<size_t>(k)] = 10.0 * std::log10(re[static_cast<size_t>(k)] * re[static_cast<size_t>(k)]
                                                       + im[static_cast<size_t>(k)] * im[static_cast<size_t>(k)]);
    return db;
}

// Sum of squares: the quantity ir_normalize brings to 1, and which minimum phase must keep.
double energy(const std::vector<double>& x)
{
    double e = 0.0;
    for (double v : x)
        e += v * v;
    return e;
}

// A decaying noise IR that starts late: its minimum-phase version differs from it.
std::vector<double> decayingNoise(int delay)
{
    auto x = buffer();
    // Seed 5 fixes the noise, so the reference file min_phase_decay40.f64 matches it for delay 40.
    const auto n = dsptest::noise(5, 3000);
    // The envelope exp(-i/400) falls to about 0.37 at i = 400 and to about 5.5e-4 at i = 2999. The
    // caller must keep delay + 3000 within kN.
    for (int i = 0; i < 3000; ++i)
        x[static_cast<size_t>(delay + i)] = n[static_cast<size_t>(i)] * std::exp(-i / 400.0);
    return x;
}

bool allFinite(const std::vector<double>& x)
{
    // Used wherever silence or steep spectra could let a log or a division produce NaN or
    // infinity.
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}
} // namespace

//==============================================================================
TEST(IRCutFilterTest, DesignsMatchScipyButterworth)
{
    // Each design is five values: a flag (1.0 selects lowpass, anything else highpass), the
    // frequency, then three expected normalized coefficients. Fifty values give ten designs.
    const auto rows = dsptest::readGolden("butter1_coeffs.f64");
    ASSERT_EQ(rows.size(), 50u);
    for (size_t r = 0; r < rows.size(); r += 5)
    {
        FILTERCOEFFS c;
        const double f = rows[r + 1];
        if (rows[r] == 1.0)
            IR_IIRlpf(&c, f);
        else
            IR_IIRhpf(&c, f);
        double norm[4];
        // IR_setIIRCoeffs writes four values. The third is stored with the opposite sign to the
        // reference's, hence the negation below, and the fourth must equal a0 exactly.
        IR_setIIRCoeffs(&c, norm);
        EXPECT_NEAR(norm[0], rows[r + 2], 1e-13) << f;
        EXPECT_NEAR(norm[1], rows[r + 3], 1e-13) << f;
        EXPECT_NEAR(-norm[2], rows[r + 4], 1e-13) << f;
        EXPECT_EQ(norm[3], c.a0);
    }
}

TEST(IRCutFilterTest, FilteringMatchesScipyLfilter)
{
    struct Case { uint32_t type; double frequency; const char* golden; };
    const Case cases[] = {
        { eIIRLowPass, 5000.0, "butter1_low_5000_noise77.f64" },
        { eIIRHighPass, 80.0, "butter1_high_80_noise77.f64" },
    };
    // Seed 77 matches the noise77 reference files, which were filtered from the same input.
    const auto input = dsptest::noise(77, kN);
    for (const auto& c : cases)
    {
        const auto golden = dsptest::readGolden(c.golden);
        ASSERT_EQ(golden.size(), static_cast<size_t>(kN));
        TONMIRA_IIRFILTER filter;
        filter.type = c.type;
        filter.frequency = c.frequency;
        // IR_initIIRStereo fills the coefficients of both channels from type and frequency, so the
        // two channels must agree.
        IR_initIIRStereo(&filter);
        EXPECT_EQ(filter.coeffs[0][0], filter.coeffs[1][0]);

        std::vector<double> out(kN);
        // The output is compared to SciPy's lfilter to 1e-12 absolute.
        IR_iirFilt(&filter, input.data(), out.data(), kN);
        for (int i = 0; i < kN; ++i)
            ASSERT_NEAR(out[static_cast<size_t>(i)], golden[static_cast<size_t>(i)], 1e-12) << c.golden << " " << i;

        // In place gives the same, and a second call starts from a clear state.
        auto inPlace = input;
        // Bitwise equality after the filter has already run once shows the delay state is zeroed
        // at the start of each call and that input and output may alias.
        IR_iirFilt(&filter, inPlace.data(), inPlace.data(), kN);
        EXPECT_EQ(inPlace, out);
    }
}

// The two cuts in one pass against the two filters run one after the other, sample by sample,
// in the transposed direct form written out here; the first against SciPy above.
TEST(IRCutFilterTest, CascadeEqualsTheTwoFiltersInTurn)
{
    // Reference first-order filter in transposed direct form: y = c0*x + s, then s = c1*x + c2*y.
    // For a unit impulse, y0 = c0, y1 = c1 + c2*c0, and each later sample is the previous one
    // times c2. The feedback term is added, which matches the negated third coefficient above.
    auto sequential = [](const TONMIRA_IIRFILTER& f, const std::vector<double>& in) {
        const double c0 = f.coeffs[0][0], c1 = f.coeffs[0][1], c2 = f.coeffs[0][2];
        std::vector<double> out(in.size());
        double s = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            const double y = c0 * in[i] + s;
            s = c1 * in[i] + c2 * y;
            out[i] = y;
        }
        return out;
    };
    // low and high are the two cutoff frequencies. n is the buffer length, which decides how the
    // cascade splits its work.
    struct Case { double low, high; int n; };
    // Whole buffers (run in chunks), lengths whose last samples run one by one after the
    // chunks, and a length too short for chunks.
    const Case cases[] = { { 80.0, 9000.0, kN },     { 20.5, 19999.0, kN },   { 600.0, 700.0, kN },
                           { 80.0, 5000.0, kN - 5 }, { 80.0, 5000.0, 1000 }, { 200.0, 3000.0, 2048 },
                           { 200.0, 3000.0, 5001 } };
    for (const auto& c : cases)
    {
        TONMIRA_IIRFILTER low, high;
        // The filter named low cuts the lows, so it is a high-pass. The one named high is a
        // low-pass.
        low.type = eIIRHighPass;
        low.frequency = c.low;
        high.type = eIIRLowPass;
        high.frequency = c.high;
        IR_initIIRStereo(&low);
        IR_initIIRStereo(&high);
        // A decaying burst that starts late and a long tail of noise: every chunk of a
        // whole buffer starts from a state far from zero.
        auto input = dsptest::noise(91, static_cast<size_t>(c.n));
        // The envelope is 1 + 5*exp(-|i-300|/200). It peaks at 6 at i = 300 and is about 2.12 at i
        // = 0, giving a loud burst followed by plain noise.
        for (int i = 0; i < c.n; ++i)
            input[static_cast<size_t>(i)] *= 1.0 + 5.0 * std::exp(-std::abs(i - 300) / 200.0);
        // The expected output runs the high-pass first and the low-pass on its result, the order
        // the cascade must match.
        const auto expected = sequential(high, sequential(low, input));

        std::vector<double> out(static_cast<size_t>(c.n));
        IR_iirFiltCascade(&low, &high, input.data(), out.data(), c.n);
        // The tolerance is relative to the largest expected sample, 1e-13 of it, so loud and quiet
        // cases are held to the same precision.
        double peak = 0.0;
        for (double v : expected)
            peak = std::max(peak, std::abs(v));
        for (int i = 0; i < c.n; ++i)
            ASSERT_NEAR(out[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-13 * peak)
                << c.low << " " << c.high << " " << i;

        // In place gives the same bits, and a second call starts from clear states.
        auto inPlace = input;
        // In place, and after a first call: any state left from that call would change these bits.
        IR_iirFiltCascade(&low, &high, inPlace.data(), inPlace.data(), c.n);
        EXPECT_EQ(inPlace, out);

        // Each filter alone, as the single-filter call runs it.
        for (const auto* f : { &low, &high })
        {
            std::vector<double> single(static_cast<size_t>(c.n));
            IR_iirFilt(f, input.data(), single.data(), c.n);
            const auto one = sequential(*f, input);
            for (int i = 0; i < c.n; ++i)
                ASSERT_NEAR(single[static_cast<size_t>(i)], one[static_cast<size_t>(i)], 1e-13 * peak) << i;
        }
    }
}

TEST(IRCutFilterTest, ClosedFormsAndPassThrough)
{
    FILTERCOEFFS c;
    IR_IIRlpf(&c, 1000.0);
    // The cutoff enters as tan(pi*f/48000): for 1000 Hz that is tan(pi/48), about 0.065543.
    EXPECT_NEAR(c.b0, std::tan(kPi / 48.0), 1e-15);
    EXPECT_NEAR(c.b0, 0.065543, 1e-6);
    // The gain at 0 Hz is H(z=1) = (b0+b1)/(a0+a1). The gain at 24 kHz below is H(z=-1) =
    // (b0-b1)/(a0-a1).
    EXPECT_NEAR((c.b0 + c.b1) / (c.a0 + c.a1), 1.0, 1e-15); // unity gain at 0 Hz
    IR_IIRhpf(&c, 20.0);
    // Exact zero means b1 is exactly -b0, so a constant input is removed completely.
    EXPECT_EQ(c.b0 + c.b1, 0.0); // 0 Hz fully stopped
    EXPECT_NEAR((c.b0 - c.b1) / (c.a0 - c.a1), 1.0, 1e-15); // unity gain at 24 kHz

    const auto input = dsptest::noise(3, 1000);
    // These type values select no filter, and the output must equal the input bit for bit.
    for (uint32_t type : { 0u, 3u, 0xFFFFFFFFu })
    {
        TONMIRA_IIRFILTER filter;
        filter.type = type;
        filter.frequency = 500.0;
        IR_initIIRStereo(&filter);
        std::vector<double> out(1000);
        IR_iirFilt(&filter, input.data(), out.data(), 1000);
        EXPECT_EQ(out, input) << type;
    }

    // Channel 1's coefficients are kept but never used.
    TONMIRA_IIRFILTER filter;
    FILTERCOEFFS low, high;
    IR_IIRlpf(&low, 3000.0);
    IR_IIRhpf(&high, 100.0);
    // IR_setIIR puts the first design's normalized coefficients in channel 0 and the second's in
    // channel 1, in the same layout as IR_setIIRCoeffs.
    IR_setIIR(&filter, &low, &high);
    double lowNorm[4], highNorm[4];
    IR_setIIRCoeffs(&low, lowNorm);
    IR_setIIRCoeffs(&high, highNorm);
    EXPECT_TRUE(std::equal(lowNorm, lowNorm + 4, filter.coeffs[0]));
    EXPECT_TRUE(std::equal(highNorm, highNorm + 4, filter.coeffs[1]));
}

//==============================================================================
TEST(IRKaiserWindowTest, MatchesScipyFirwin)
{
    const auto golden = dsptest::readGolden("kaiser_lowpass_1025.f64");
    // The reference is 1025 taps of SciPy's firwin, matched to 1e-14.
    ASSERT_EQ(golden.size(), static_cast<size_t>(KAISER_WINDOW_TAPS));
    const double* taps = kaiser_window();
    double sum = 0.0;
    for (int n = 0; n < KAISER_WINDOW_TAPS; ++n)
    {
        ASSERT_NEAR(taps[n], golden[static_cast<size_t>(n)], 1e-14) << n;
        // The taps are symmetric, so the filter is linear phase. Summing to 1 gives unity gain at
        // 0 Hz.
        EXPECT_EQ(taps[n], taps[KAISER_WINDOW_TAPS - 1 - n]) << n;
        sum += taps[n];
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    EXPECT_NEAR(taps[512], 0.1166667, 1e-6);
    // The centre tap at index 512 is the largest.
    EXPECT_EQ(*std::max_element(taps, taps + KAISER_WINDOW_TAPS), taps[512]);
}

//==============================================================================
TEST(IRNormalizeTest, UnitEnergyAndEdgeCases)
{
    std::vector<double> x { 3.0, 4.0, 9.0 };
    // With n = 2 only 3 and 4 count. Their energy is 25 and its root is 5, giving 0.6 and 0.8,
    // while the third sample is left alone.
    ir_normalize(x.data(), 2);
    EXPECT_NEAR(x[0], 0.6, 1e-15);
    EXPECT_NEAR(x[1], 0.8, 1e-15);
    EXPECT_EQ(x[2], 9.0); // past n: untouched

    auto noise = dsptest::noise(11, kN);
    ir_normalize(noise.data(), kN);
    EXPECT_NEAR(energy(noise), 1.0, 1e-12);

    auto zeros = buffer();
    // An all-zero buffer must stay zero rather than be divided by zero energy.
    ir_normalize(zeros.data(), kN);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](double v) { return v == 0.0; }));
}

//==============================================================================
TEST(IRMinPhaseTest, ClosedForms)
{
    // 1 - 1.5 z^-1 - z^-2 has its zeros at 2 and -0.5; reflecting 2 gives 2 - 0.5 z^-2.
    {
        // (1 - 2z^-1)(1 + 0.5z^-1): the zero at 2 is reflected to 1/2 with the gain kept, giving
        // (2 - z^-1)(1 + 0.5z^-1) = 2 - 0.5z^-2.
        auto x = buffer();
        x[0] = 1.0;
        x[1] = -1.5;
        x[2] = -1.0;
        ASSERT_TRUE(ir_min_phase(x.data(), 0.0, kN));
        EXPECT_NEAR(x[0], 2.0, 1e-9);
        EXPECT_NEAR(x[1], 0.0, 1e-9);
        EXPECT_NEAR(x[2], -0.5, 1e-9);
        for (int i = 3; i < kN; ++i)
            ASSERT_NEAR(x[static_cast<size_t>(i)], 0.0, 1e-9) << i;
    }
    // A delayed impulse becomes an impulse at 0.
    {
        // A delay has a flat magnitude, and the minimum-phase system with flat magnitude is a
        // single impulse at 0.
        auto x = buffer();
        x[100] = 1.0;
        ASSERT_TRUE(ir_min_phase(x.data(), 0.0, kN));
        EXPECT_NEAR(x[0], 1.0, 1e-6);
        for (int i = 1; i < kN; ++i)
            ASSERT_NEAR(x[static_cast<size_t>(i)], 0.0, 1e-6) << i;
    }
    // Already minimum phase (zeros at 0.5 and -0.5): nearly unchanged.
    {
        auto x = buffer();
        x[0] = 2.0;
        x[2] = -0.5;
        const auto before = x;
        // The tolerance is looser, 1e-4, because the cepstral method works on a finite buffer.
        ASSERT_TRUE(ir_min_phase(x.data(), 0.0, kN));
        for (int i = 0; i < kN; ++i)
            ASSERT_NEAR(x[static_cast<size_t>(i)], before[static_cast<size_t>(i)], 1e-4) << i;
    }
}

TEST(IRMinPhaseTest, KeepsTheMagnitudeMatchesTheCepstrumReferenceAndIsIdempotent)
{
    // The IR has 40 leading zeros, so it is far from minimum phase.
    auto x = decayingNoise(40);
    const auto before = x;
    ASSERT_TRUE(ir_min_phase(x.data(), 0.0, kN));

    // Against the full-precision folded-cepstrum reference computed by NumPy.
    const auto golden = dsptest::readGolden("min_phase_decay40.f64");
    ASSERT_EQ(golden.size(), static_cast<size_t>(kN));
    double peak = 0.0, err = 0.0;
    for (int i = 0; i < kN; ++i)
    {
        peak = std::max(peak, std::abs(golden[static_cast<size_t>(i)]));
        err = std::max(err, std::abs(x[static_cast<size_t>(i)] - golden[static_cast<size_t>(i)]));
    }
    // The error is measured relative to the peak of the reference.
    EXPECT_LT(err / peak, 1e-12);

    // The magnitude spectrum is kept (well within 0.001 dB), and with it the energy.
    const auto dbBefore = powerDb(before), dbAfter = powerDb(x);
    // The power spectra are compared to 1e-9 dB at every bin. Parseval then ties the energy ratio
    // to 1.
    for (size_t k = 0; k < dbBefore.size(); ++k)
        ASSERT_NEAR(dbAfter[k], dbBefore[k], 1e-9) << k;
    EXPECT_NEAR(energy(x) / energy(before), 1.0, 1e-12);

    // The energy moves to the start: the minimum-phase version has the fastest build-up.
    double early = 0.0, earlyBefore = 0.0;
    // Compares the energy in the first 200 samples before and after.
    for (int i = 0; i < 200; ++i)
    {
        early += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)];
        earlyBefore += before[static_cast<size_t>(i)] * before[static_cast<size_t>(i)];
    }
    EXPECT_GT(early, earlyBefore);

    // Applying it again changes nothing.
    auto twice = x;
    ASSERT_TRUE(ir_min_phase(twice.data(), 0.0, kN));
    double drift = 0.0;
    for (int i = 0; i < kN; ++i)
        drift = std::max(drift, std::abs(twice[static_cast<size_t>(i)] - x[static_cast<size_t>(i)]));
    EXPECT_LT(drift / peak, 1e-12);
}

namespace
{
// The minimum-phase version by the folded real cepstrum, worked out in long double on a plain
// radix-2 transform with each twiddle factor from its own angle: ifft(exp(fft(fold ifft(ln |fft x|)))).
using LongComplex = std::complex<long double>;

// In-place radix-2 transform; the size must be a power of two. sign -1 is forward and +1 inverse,
// without the 1/n, which the caller applies.
void longDoubleFft(std::vector<LongComplex>& a, int sign)
{
    const size_t n = a.size();
    // j follows the bit reversal of i by adding 1 from the top bit down. For n = 8: i = 1 gives j
    // = 4, i = 2 gives j = 2, i = 3 gives j = 6, and swapping only when i < j swaps each pair
    // once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    const long double pi = 3.141592653589793238462643383279502884L;
    for (size_t len = 2; len <= n; len <<= 1)
        for (size_t j = 0; j < len / 2; ++j)
        {
            // Each twiddle comes from its own angle rather than a running product, so rounding
            // does not build up across a stage.
            const long double angle = sign * 2.0L * pi * static_cast<long double>(j) / static_cast<long double>(len);
            const LongComplex w(std::cos(angle), std::sin(angle));
            for (size_t i = 0; i < n; i += len)
            {
                const LongComplex u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
            }
        }
}

std::vector<double> longDoubleMinimumPhase(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<LongComplex> a(x.begin(), x.end());
    longDoubleFft(a, -1);
    // ln|X| of the transform.
    for (auto& v : a)
        v = std::log(std::abs(v));
    // The inverse gives the real cepstrum scaled by n.
    longDoubleFft(a, 1);
    for (size_t i = 0; i < n; ++i)
        a[i] = a[i].real() / static_cast<long double>(n) * (i == 0 || i == n / 2 ? 1.0L : i < n / 2 ? 2.0L : 0.0L);
    // The forward transform of the folded cepstrum is the log spectrum of the minimum-phase
    // version. exp gives the spectrum, and the inverse divided by n gives the real IR.
    longDoubleFft(a, -1);
    for (auto& v : a)
        v = std::exp(v);
    longDoubleFft(a, 1);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<double>(a[i].real() / static_cast<long double>(n));
    return out;
}
} // namespace

TEST(IRMinPhaseTest, MatchesALongDoubleCepstrumOnSteepSpectra)
{
    // Spectra whose log magnitude spans a wide range or moves fast: zeros close to the unit
    // circle, a zero outside it, a fast and a slow decay.
    std::vector<std::vector<double>> signals;
    {
        auto x = buffer();
        x[0] = 1.0;
        // 1 + 0.999z^-5 has five zeros at radius 0.999^(1/5), about 0.9998, which gives very deep
        // notches.
        x[5] = 0.999;
        signals.push_back(x);
    }
    {
        auto x = buffer();
        x[0] = 1.0;
        x[1] = -1.5;
        x[2] = -1.0;
        signals.push_back(x);
    }
    // Decay 100 dies within a few hundred samples. Decay 8000 still has e^-2, about 0.13, of its
    // level at the end of the buffer.
    for (double decay : { 100.0, 8000.0 })
    {
        auto x = buffer();
        const auto n = dsptest::noise(11, kN);
        for (int i = 0; i < kN; ++i)
            x[static_cast<size_t>(i)] = n[static_cast<size_t>(i)] * std::exp(-i / decay);
        signals.push_back(x);
    }
    for (size_t s = 0; s < signals.size(); ++s)
    {
        const auto expected = longDoubleMinimumPhase(signals[s]);
        auto x = signals[s];
        ASSERT_TRUE(ir_min_phase(x.data(), 0.0, kN));
        double peak = 0.0, err = 0.0;
        for (int i = 0; i < kN; ++i)
        {
            peak = std::max(peak, std::abs(expected[static_cast<size_t>(i)]));
            err = std::max(err, std::abs(x[static_cast<size_t>(i)] - expected[static_cast<size_t>(i)]));
        }
        // Must agree to 1e-12 of the peak even on these steep log spectra.
        EXPECT_LT(err / peak, 1e-12) << s;
    }
}

TEST(IRMinPhaseTest, DephaseSmoothsTheHighBinsAndLeavesTheLowOnes)
{
    const auto source = decayingNoise(40);
    auto plain = source, smoothed = source;
    ASSERT_TRUE(ir_min_phase(plain.data(), 0.0, kN));
    // An amount of 10 turns on the smoothing.
    ASSERT_TRUE(ir_min_phase(smoothed.data(), 10.0, kN));
    ASSERT_TRUE(allFinite(smoothed));

    const auto dbPlain = powerDb(plain), dbSmoothed = powerDb(smoothed);
    // Roughness: mean step between neighbouring bins, above 12 kHz and below 100 Hz.
    auto roughness = [](const std::vector<double>& db, size_t from, size_t to) {
        double sum = 0.0;
        for (size_t k = from; k < to; ++k)
            sum += std::abs(db[k + 1] - db[k]);
        // The mean absolute dB step between neighbouring bins.
        return sum / static_cast<double>(to - from);
    };
    // Bins are 48000/16384, about 2.93 Hz, apart: bin 4096 is 12 kHz and bin 34 is about 99.6 Hz.
    const size_t k12k = 4096, k100 = 34;
    // Smoothing must at least halve the roughness above 12 kHz.
    EXPECT_LT(roughness(dbSmoothed, k12k, 8191), 0.5 * roughness(dbPlain, k12k, 8191));
    // Bins 1 to 33 must stay within 1 dB. Bin 0 is not compared.
    for (size_t k = 1; k < k100; ++k)
        EXPECT_NEAR(dbSmoothed[k], dbPlain[k], 1.0) << k;

    // Still minimum phase: the smoothed IR starts at its loudest.
    const auto peakAt = std::max_element(smoothed.begin(), smoothed.end(),
                                         [](double a, double b) { return std::abs(a) < std::abs(b); });
    // Stays minimum phase: the largest sample lies within the first 10.
    EXPECT_LT(peakAt - smoothed.begin(), 10);

    // Amount 0 skips the smoothing altogether; a negative amount does too.
    auto negative = source;
    // A negative amount must give exactly the unsmoothed result.
    ASSERT_TRUE(ir_min_phase(negative.data(), -3.0, kN));
    EXPECT_EQ(negative, plain);
}

TEST(IRMinPhaseTest, DephaseMatchesTheSmoothingReference)
{
    // Against the smoothing worked out in NumPy: passes, pole growth, mirror and fold.
    for (int amount : { 3, 10 })
    {
        auto x = decayingNoise(40);
        // The integer amount is passed as the smoothing amount.
        ASSERT_TRUE(ir_min_phase(x.data(), amount, kN));
        const auto golden = dsptest::readGolden("min_phase_dephase" + std::to_string(amount) + "_decay40.f64");
        ASSERT_EQ(golden.size(), static_cast<size_t>(kN));
        double peak = 0.0, err = 0.0;
        for (int i = 0; i < kN; ++i)
        {
            peak = std::max(peak, std::abs(golden[static_cast<size_t>(i)]));
            err = std::max(err, std::abs(x[static_cast<size_t>(i)] - golden[static_cast<size_t>(i)]));
        }
        // The tolerance is 1e-10, looser than the unsmoothed comparisons.
        EXPECT_LT(err / peak, 1e-10) << amount;
    }
}

TEST(IRMinPhaseTest, RefusesBadArgumentsAndStaysFiniteOnSilence)
{
    // A null buffer is refused.
    EXPECT_FALSE(ir_min_phase(nullptr, 0.0, kN));
    auto x = decayingNoise(0);
    const auto before = x;
    // Only the working buffer's length is served.
    for (int n : { 0, 2040, 8192, kN + 1 })
        for (double amount : { 0.0, 5.0 })
            EXPECT_FALSE(ir_min_phase(x.data(), amount, n)) << n;
    // Refused calls must leave the buffer untouched.
    EXPECT_EQ(x, before);

    for (double amount : { 0.0, 5.0, 10.0 })
    {
        auto silent = buffer();
        // Silence is accepted and must stay finite with a near-zero first sample, even though its
        // log magnitude is unbounded.
        ASSERT_TRUE(ir_min_phase(silent.data(), amount, kN));
        EXPECT_TRUE(allFinite(silent)) << amount;
        EXPECT_LT(std::abs(silent[0]), 1e-9) << amount;
    }
}

TEST(IRMinPhaseThreadTest, ThreadsKeepTheirOwnWorkingArrays)
{
    const auto source = decayingNoise(40);
    auto expectedPlain = source, expectedSmoothed = source;
    // The expected results come from single-threaded runs before the threads start.
    ir_min_phase(expectedPlain.data(), 0.0, kN);
    ir_min_phase(expectedSmoothed.data(), 7.0, kN);

    std::vector<double> a, b;
    // Two threads repeat different amounts three times at once. Exact equality afterwards fails if
    // the calls interleave through shared working storage.
    std::thread t1([&] {
        for (int i = 0; i < 3; ++i)
        {
            a = source;
            ir_min_phase(a.data(), 0.0, kN);
        }
    });
    std::thread t2([&] {
        for (int i = 0; i < 3; ++i)
        {
            b = source;
            ir_min_phase(b.data(), 7.0, kN);
        }
    });
    t1.join();
    t2.join();
    EXPECT_EQ(a, expectedPlain);
    EXPECT_EQ(b, expectedSmoothed);
}

//==============================================================================
TEST(IRAutoTrimTest, MovesTheOnsetToTheStart)
{
    // Each case sets a few samples of a zeroed buffer.
    struct Sample { int index; double value; };
    struct Case
    {
        const char* what;
        std::vector<Sample> in;
        int shift; // expected trim, 0 for unchanged
    };
    // The cases set the rule. The onset is the first sample above 1% of the absolute peak, and the
    // IR is moved to start at the loudest earlier sample, taking the earliest one on ties. A first
    // sample already past 1%, or silence, leaves the buffer unchanged.
    const Case cases[] = {
        { "quiet lead-in before the peak", { { 100, 0.005 }, { 101, 1.0 } }, 100 },
        { "first sample already above 1% of the peak", { { 0, 0.5 }, { 50, 1.0 } }, 0 },
        { "silent buffer", {}, 0 },
        { "loudest quiet sample wins, earliest on ties",
          { { 3, 0.004 }, { 7, 0.008 }, { 9, 0.008 }, { 20, -0.9 }, { 30, 1.0 } }, 7 },
        { "louder content before a quieter gap is never cut",
          { { 5, 0.002 }, { 10, 0.5 }, { 50, 0.009 }, { 100, 1.0 } }, 5 },
        { "negative peak", { { 40, 0.001 }, { 41, -2.0 } }, 40 },
    };
    for (const auto& c : cases)
    {
        auto x = buffer();
        for (const auto& s : c.in)
            x[static_cast<size_t>(s.index)] = s.value;
        // A tiny last sample shows the whole buffer shifts left, with zeros filling the end.
        x[kN - 1] = 1e-6; // the tail moves too, and zeros fill in behind it
        const auto before = x;
        ir_auto_trim(x.data(), kN);
        for (int i = 0; i < kN; ++i)
        {
            // Trimming by shift s means x[i] = before[i+s], and 0 once i+s passes the end.
            const double expected = i + c.shift < kN ? before[static_cast<size_t>(i + c.shift)] : 0.0;
            ASSERT_EQ(x[static_cast<size_t>(i)], expected) << c.what << " at " << i;
        }
    }
}

//==============================================================================
TEST(IRPlotScalingTest, TimePlot)
{
    const double in[] = { 0.0, 0.5, -1.0 };
    float out[3];
    // The outputs are x/1.1 of the peak in a -1..1 range: 0.5 gives 0.4545 and -1 gives -0.9091.
    ASSERT_TRUE(normalizeGraphData(3, in, out, -1.0f, 1.0f));
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.4545f, 1e-4f);
    EXPECT_NEAR(out[2], -0.9091f, 1e-4f);

    // In 0..100, zero maps to the middle, 50.
    ASSERT_TRUE(normalizeGraphData(3, in, out, 0.0f, 100.0f));
    EXPECT_NEAR(out[0], 50.0f, 1e-4f);

    const double zeros[] = { 0.0, 0.0 };
    float z[2] = { 5.0f, 5.0f };
    // All-zero input succeeds and writes zeros over the 5s.
    ASSERT_TRUE(normalizeGraphData(2, zeros, z, -1.0f, 1.0f));
    EXPECT_EQ(z[0], 0.0f);
    EXPECT_EQ(z[1], 0.0f);

    const double bad[] = { 0.5, std::numeric_limits<double>::quiet_NaN() };
    float b[2];
    // A NaN makes the scaling report failure.
    EXPECT_FALSE(normalizeGraphData(2, bad, b, -1.0f, 1.0f));
}

TEST(IRPlotScalingTest, FrequencyPlotIsFlooredAtTheBottomOfTheRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { std::vector<double> in; float lo, hi; std::vector<float> out; bool ok; };
    // The cases show the top bin lands at 85% of the span: 10 dB gives 0.7 in -1..1 and 20 dB
    // gives 170 in 0..200. Low and minus-infinity bins sit at the bottom, and a NaN bin fails the
    // call with NaN written there while the other bins are still scaled.
    const Case cases[] = {
        { { 10.0, -24.0 }, -1.0f, 1.0f, { 0.7f, -1.0f }, true },
        { { 0.0, -3.0, -50.0 }, 0.0f, 1.0f, { -1.0f, -1.0f, -1.0f }, true }, // nothing above 0
        { { 10.0, -60.0, -inf }, -1.0f, 1.0f, { 0.7f, -1.0f, -1.0f }, true }, // floor and silent bin
        { { 20.0, -inf }, 0.0f, 200.0f, { 170.0f, 0.0f }, true },
        { { 10.0, std::numeric_limits<double>::quiet_NaN() }, -1.0f, 1.0f, { 0.7f, 0.0f }, false },
    };
    for (const auto& c : cases)
    {
        // Filled with 123 so every bin must be overwritten.
        std::vector<float> out(c.in.size(), 123.0f);
        EXPECT_EQ(normalizeFrequencyGraphData(static_cast<int>(c.in.size()), c.in.data(), out.data(), c.lo, c.hi), c.ok);
        for (size_t i = 0; i < c.in.size(); ++i)
        {
            if (! c.ok && std::isnan(c.in[i]))
                EXPECT_TRUE(std::isnan(out[i]));
            else
                EXPECT_NEAR(out[i], c.out[i], 1e-4f) << i;
        }
    }
}

//==============================================================================
TEST(IRFadeTest, FadesAtTheLengthAndClearsTheRest)
{
    // A half raised cosine of 64 entries, 0.5 + 0.5*cos(i*pi/64): 1 at 0, 0.5 at 32, below 0.001
    // at 63.
    const double* w = IR_getFadeWindow();
    EXPECT_EQ(w[0], 1.0);
    EXPECT_NEAR(w[32], 0.5, 1e-15);
    EXPECT_NEAR(w[63], 0.5 + 0.5 * std::cos(63.0 * kPi / 64.0), 1e-15);
    EXPECT_LT(w[63], 0.001);

    struct Case { int n; int end; };
    // The fade ends at n, capped at 8192. For n = 2040, samples 1976..2039 are multiplied by the
    // window and everything from 2040 on is cleared.
    for (const Case c : { Case { 2040, 2040 }, Case { 8192, 8192 }, Case { 10000, 8192 }, Case { 16384, 8192 } })
    {
        const auto src = dsptest::noise(21, kN);
        auto x = src;
        windowIrData(x.data(), c.n);
        for (int i = 0; i < kN; ++i)
        {
            double expected = 0.0;
            if (i < c.end - 64)
                expected = src[static_cast<size_t>(i)];
            else if (i < c.end)
                expected = src[static_cast<size_t>(i)] * w[i - (c.end - 64)];
            ASSERT_EQ(x[static_cast<size_t>(i)], expected) << c.n << " at " << i;
        }

        // The two-buffer form leaves the source alone and gives the same in the destination.
        std::vector<double> dst(kN, 7.0);
        const auto srcCopy = src;
        // The two-buffer form reads the source and writes the faded result to the destination.
        windowIrData(src.data(), dst.data(), c.n);
        EXPECT_EQ(src, srcCopy);
        EXPECT_EQ(dst, x) << c.n;
    }
}

TEST(IRFadeTest, ShortLengthsStayInsideTheBuffer)
{
    // Below 64 samples only the tail of the window is used, and a negative length counts as 0.
    for (int n : { 0, 1, 10, 63, -5 })
    {
        auto x = std::vector<double>(kN, 1.0);
        windowIrData(x.data(), n);
        const int m = std::max(n, 0);
        // For n = 10, x[0..9] take window entries 54..63 and the rest of the buffer becomes zero.
        for (int i = 0; i < m; ++i)
            EXPECT_EQ(x[static_cast<size_t>(i)], IR_getFadeWindow()[64 - m + i]) << n;
        for (int i = m; i < kN; ++i)
            ASSERT_EQ(x[static_cast<size_t>(i)], 0.0) << n;
    }
}

TEST(IRReferenceSpectrumTest, ImpulseAndFadeAtTheLength)
{
    // Filled with 9 so all kN bins, not just half, must be written.
    std::vector<double> re(kN, 9.0), im(kN, 9.0);
    auto impulse = buffer();
    impulse[0] = 1.0;
    // A unit impulse has a flat spectrum: exactly 1 real and 0 imaginary in every bin.
    ASSERT_TRUE(refIrFFT(impulse.data(), kN, re.data(), im.data()));
    for (int k = 0; k < kN; ++k)
    {
        ASSERT_EQ(re[static_cast<size_t>(k)], 1.0) << k;
        ASSERT_EQ(im[static_cast<size_t>(k)], 0.0) << k;
    }

    // At 16384 samples the buffer is not faded; below, it is faded in place at its length.
    const auto src = dsptest::noise(8, kN);
    auto full = src;
    ASSERT_TRUE(refIrFFT(full.data(), kN, re.data(), im.data()));
    EXPECT_EQ(full, src);

    auto shortIr = src;
    // At 2040 samples, samples 1976..2039 are faded in place, while the samples past 2040 are left
    // as they were.
    ASSERT_TRUE(refIrFFT(shortIr.data(), 2040, re.data(), im.data()));
    const double* w = IR_getFadeWindow();
    for (int i = 0; i < kN; ++i)
    {
        const double expected = (i >= 1976 && i < 2040) ? src[static_cast<size_t>(i)] * w[i - 1976] : src[static_cast<size_t>(i)];
        ASSERT_EQ(shortIr[static_cast<size_t>(i)], expected) << i;
    }
    std::vector<double> re2(kN), im2(kN);
    // The returned spectrum must equal fft_double of the faded buffer exactly.
    fft_double(kN, 0, shortIr.data(), nullptr, re2.data(), im2.data());
    EXPECT_EQ(re, re2);
    EXPECT_EQ(im, im2);

    // A null input or null output is refused.
    EXPECT_FALSE(refIrFFT(nullptr, kN, re.data(), im.data()));
    EXPECT_FALSE(refIrFFT(shortIr.data(), kN, nullptr, im.data()));
}

//==============================================================================
TEST(IRSilentBufferTest, NoRoutineTurnsSilenceIntoNaNOrInfinity)
{
    // The routines run in turn on one zeroed buffer, so each one also sees another's output for
    // silence.
    auto x = buffer();
    ir_normalize(x.data(), kN);
    EXPECT_TRUE(allFinite(x));
    ir_auto_trim(x.data(), kN);
    EXPECT_TRUE(allFinite(x));
    ASSERT_TRUE(ir_min_phase(x.data(), 10.0, kN));
    EXPECT_TRUE(allFinite(x));

    auto silent = buffer();
    // Types 1 and 2 at extreme cutoffs, 20 kHz and 20 Hz.
    for (uint32_t type : { 1u, 2u })
    {
        TONMIRA_IIRFILTER filter;
        filter.type = type;
        filter.frequency = type == 1 ? 20000.0 : 20.0;
        IR_initIIRStereo(&filter);
        std::vector<double> out(kN);
        IR_iirFilt(&filter, silent.data(), out.data(), kN);
        EXPECT_TRUE(allFinite(out));
    }

    std::vector<float> plot(400);
    std::vector<double> db(400, -std::numeric_limits<double>::infinity());
    // All minus-infinity bins must still scale to finite plot values.
    EXPECT_TRUE(normalizeFrequencyGraphData(400, db.data(), plot.data(), -1.0f, 1.0f));
    EXPECT_TRUE(std::all_of(plot.begin(), plot.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_TRUE(normalizeGraphData(400, silent.data(), plot.data(), -1.0f, 1.0f));

    std::vector<double> re(kN), im(kN);
    // The short-length path fades silence before the transform, and the result must stay finite.
    ASSERT_TRUE(refIrFFT(silent.data(), 2040, re.data(), im.data()));
    EXPECT_TRUE(allFinite(re) && allFinite(im));
}
