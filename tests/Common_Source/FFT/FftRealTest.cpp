/*
 * Checks the real-input transforms. fft_real_forward turns n real samples into bins 0..n/2, held
 * in separate real and imaginary arrays, using an n-value work array. fft_real_inverse turns such
 * a half spectrum back into n samples. Results are checked against golden files built from the
 * same dsptest::noise input, against closed-form signals, and by a round trip. Bad sizes or null
 * arrays must make both functions return false and leave the outputs untouched.
 */
#include "FFT/fft_double.h"
#include "FFT/fft_real.h"
#include "../DspTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Largest error of bins 0..n/2 against a full n-bin reference (real parts, then imaginary
// parts), relative to the reference's largest magnitude.
double halfSpectrumError(const std::vector<double>& re, const std::vector<double>& im,
                         const std::vector<double>& fullRe, const std::vector<double>& fullIm)
{
    // The peak is taken over all n reference bins, but the error only over the re.size() bins
    // given. This lets a half spectrum of n/2 + 1 bins be checked against the first bins of the
    // full one.
    double err = 0.0, peak = 0.0;
    for (size_t k = 0; k < fullRe.size(); ++k)
        peak = std::max(peak, std::hypot(fullRe[k], fullIm[k]));
    for (size_t k = 0; k < re.size(); ++k)
        err = std::max(err, std::hypot(re[k] - fullRe[k], im[k] - fullIm[k]));
    return err / peak;
}

// Returns the largest absolute difference, walking a by its own size, so b must be at least as
// long.
double maxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double err = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        err = std::max(err, std::abs(a[i] - b[i]));
    return err;
}
} // namespace

TEST(FftRealTest, ForwardMatchesNumpyAndInverseGivesTheSignalBack)
{
    for (unsigned n : { 2u, 4u, 8u, 16u, 32u, 512u, 2048u, 16384u })
    {
        // Uses the same seed as the golden file's input, so the reference spectrum belongs to
        // exactly these samples.
        const auto x = dsptest::noise(1000 + n, n);
        const auto golden = dsptest::readGolden("fft_" + std::to_string(n) + "_forward_real.f64");
        ASSERT_EQ(golden.size(), 2u * n) << n;
        // The golden file holds n real parts followed by n imaginary parts. For n = 16 that is 32
        // doubles, of which bins 0..8 of each half are compared.
        const std::vector<double> goldenRe(golden.begin(), golden.begin() + n);
        const std::vector<double> goldenIm(golden.begin() + n, golden.end());

        // The input is copied so that a later check can show forward leaves its input unchanged.
        auto in = x;
        std::vector<double> re(n / 2 + 1), im(n / 2 + 1), work(n);
        ASSERT_TRUE(fft_real_forward(n, in.data(), re.data(), im.data(), work.data()));
        EXPECT_LT(halfSpectrumError(re, im, goldenRe, goldenIm), 1e-13) << n;
        // Forward must write exactly zero in these two bins, not a rounding residue.
        EXPECT_EQ(im[0], 0.0) << n;
        EXPECT_EQ(im[n / 2], 0.0) << n;
        EXPECT_EQ(in, x) << n;

        // Back from NumPy's half spectrum; the imaginary parts of bins 0 and n/2, which a real
        // signal cannot have, are ignored.
        std::vector<double> backRe(goldenRe.begin(), goldenRe.begin() + n / 2 + 1);
        std::vector<double> backIm(goldenIm.begin(), goldenIm.begin() + n / 2 + 1);
        // The values 3 and -5 are arbitrary and nonzero, so any use of them would show up as an
        // error in out.
        backIm[0] = 3.0;
        backIm[n / 2] = -5.0;
        std::vector<double> out(n);
        // The work array is reused from the forward call without clearing.
        ASSERT_TRUE(fft_real_inverse(n, backRe.data(), backIm.data(), out.data(), work.data()));
        // The forward transform is unscaled, as the cosine's 8 shows. So meeting this bound
        // against x needs the inverse to divide by n itself.
        EXPECT_LT(maxDifference(out, x), 1e-14) << n;
    }
}

TEST(FftRealTest, ClosedForms)
{
    // cos(2 pi 4 n / 16): 8 in bin 4 of bins 0..8; sin(2 pi 3 n / 16): 8i in bin 3 (positive
    // exponent: the conjugate of NumPy's).
    std::vector<double> c(16), s(16), re(9), im(9), work(16);
    for (unsigned i = 0; i < 16; ++i)
    {
        c[i] = std::cos(2.0 * kPi * 4.0 * i / 16.0);
        s[i] = std::sin(2.0 * kPi * 3.0 * i / 16.0);
    }
    ASSERT_TRUE(fft_real_forward(16, c.data(), re.data(), im.data(), work.data()));
    for (unsigned k = 0; k <= 8; ++k)
    {
        EXPECT_NEAR(re[k], k == 4 ? 8.0 : 0.0, 1e-13) << k;
        EXPECT_NEAR(im[k], 0.0, 1e-13) << k;
    }
    ASSERT_TRUE(fft_real_forward(16, s.data(), re.data(), im.data(), work.data()));
    for (unsigned k = 0; k <= 8; ++k)
    {
        EXPECT_NEAR(re[k], 0.0, 1e-13) << k;
        EXPECT_NEAR(im[k], k == 3 ? 8.0 : 0.0, 1e-13) << k;
    }

    // A flat spectrum is a unit impulse.
    std::vector<double> flatRe(8193, 1.0), flatIm(8193, 0.0), impulse(16384), bigWork(16384);
    // Here 8193 is 16384 / 2 + 1 bins of ones. The inverse adds 16384 unit terms at sample 0 and
    // divides by 16384, giving 1 there and cancelling to 0 everywhere else.
    ASSERT_TRUE(fft_real_inverse(16384, flatRe.data(), flatIm.data(), impulse.data(), bigWork.data()));
    for (unsigned i = 0; i < 16384; ++i)
        ASSERT_NEAR(impulse[i], i == 0 ? 1.0 : 0.0, 1e-15) << i;
}

TEST(FftRealTest, BadArgumentsAreRefusedAndLeaveTheOutputAlone)
{
    // Every output starts at 7, so any write made by a refused call shows.
    std::vector<double> in(16, 1.0), re(9, 7.0), im(9, 7.0), work(16, 7.0), out(16, 7.0);
    struct Case { unsigned n; double* in; double* re; double* im; double* work; };
    // Rejects sizes 0 and 1, non-powers of two, and sizes above 16384, plus a null in each array
    // position in turn.
    const Case cases[] = {
        { 0, in.data(), re.data(), im.data(), work.data() },
        { 1, in.data(), re.data(), im.data(), work.data() },
        { 12, in.data(), re.data(), im.data(), work.data() },
        { 32768, in.data(), re.data(), im.data(), work.data() }, // above the largest size served
        { 16, nullptr, re.data(), im.data(), work.data() },
        { 16, in.data(), nullptr, im.data(), work.data() },
        { 16, in.data(), re.data(), nullptr, work.data() },
        { 16, in.data(), re.data(), im.data(), nullptr },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(fft_real_forward(c.n, c.in, c.re, c.im, c.work)) << c.n;
        // The inverse takes out in place of in, using null only where in is null, so each row also
        // tests a missing inverse argument.
        EXPECT_FALSE(fft_real_inverse(c.n, c.re, c.im, c.in == nullptr ? nullptr : out.data(), c.work)) << c.n;
        for (double v : re)
            ASSERT_EQ(v, 7.0);
        for (double v : im)
            ASSERT_EQ(v, 7.0);
        for (double v : out)
            ASSERT_EQ(v, 7.0);
    }
}
