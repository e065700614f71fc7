#include "FFT/fft_double.h"
#include "../DspTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

double maxAbs(const std::vector<double>& re, const std::vector<double>& im)
{
    double m = 0.0;
    for (size_t i = 0; i < re.size(); ++i)
        m = std::max(m, std::hypot(re[i], im[i]));
    return m;
}

// Largest error against the reference, relative to the reference's largest magnitude.
double relativeError(const std::vector<double>& re, const std::vector<double>& im,
                     const std::vector<double>& golden)
{
    const size_t n = re.size();
    std::vector<double> gr(golden.begin(), golden.begin() + static_cast<long>(n));
    std::vector<double> gi(golden.begin() + static_cast<long>(n), golden.end());
    double err = 0.0;
    for (size_t i = 0; i < n; ++i)
        err = std::max(err, std::hypot(re[i] - gr[i], im[i] - gi[i]));
    return err / maxAbs(gr, gi);
}
} // namespace

TEST(FftDoubleTest, MatchesNumpyForEverySizeAndDirection)
{
    // Up to the largest size served, 16384, in both directions.
    for (unsigned n : { 2u, 4u, 8u, 16u, 32u, 512u, 2048u, 16384u })
    {
        const auto re = dsptest::noise(1000 + n, n);
        const auto im = dsptest::noise(2000 + n, n);
        std::vector<double> outRe(n), outIm(n);

        const auto forward = dsptest::readGolden("fft_" + std::to_string(n) + "_forward.f64");
        ASSERT_EQ(forward.size(), 2u * n) << n;
        ASSERT_TRUE(fft_double(n, 0, re.data(), im.data(), outRe.data(), outIm.data()));
        EXPECT_LT(relativeError(outRe, outIm, forward), 1e-9) << "forward " << n;

        const auto inverse = dsptest::readGolden("fft_" + std::to_string(n) + "_inverse.f64");
        ASSERT_EQ(inverse.size(), 2u * n) << n;
        ASSERT_TRUE(fft_double(n, 1, re.data(), im.data(), outRe.data(), outIm.data()));
        EXPECT_LT(relativeError(outRe, outIm, inverse), 1e-9) << "inverse " << n;

        // A null imaginary input stands for zeros.
        const auto real = dsptest::readGolden("fft_" + std::to_string(n) + "_forward_real.f64");
        ASSERT_EQ(real.size(), 2u * n) << n;
        ASSERT_TRUE(fft_double(n, 0, re.data(), nullptr, outRe.data(), outIm.data()));
        EXPECT_LT(relativeError(outRe, outIm, real), 1e-9) << "real input " << n;
    }
}

TEST(FftDoubleTest, InPlaceGivesTheSameAsOutOfPlace)
{
    // Every size below 64 points, and two above, since small and large sizes take
    // different first passes.
    for (unsigned n : { 2u, 4u, 8u, 16u, 32u, 512u, 2048u, 16384u })
    {
        auto re = dsptest::noise(1000 + n, n);
        auto im = dsptest::noise(2000 + n, n);
        const auto forward = dsptest::readGolden("fft_" + std::to_string(n) + "_forward.f64");
        ASSERT_TRUE(fft_double(n, 0, re.data(), im.data(), re.data(), im.data()));
        EXPECT_LT(relativeError(re, im, forward), 1e-9) << n;

        auto real = dsptest::noise(1000 + n, n);
        std::vector<double> imag(n, 123.0);
        const auto golden = dsptest::readGolden("fft_" + std::to_string(n) + "_forward_real.f64");
        ASSERT_TRUE(fft_double(n, 0, real.data(), nullptr, real.data(), imag.data()));
        EXPECT_LT(relativeError(real, imag, golden), 1e-9) << n;
    }
}

TEST(FftDoubleTest, ClosedForms)
{
    // Unit impulse: 1 in every bin, and back.
    {
        const unsigned n = 16384;
        std::vector<double> x(n, 0.0), re(n), im(n), backRe(n), backIm(n);
        x[0] = 1.0;
        ASSERT_TRUE(fft_double(n, 0, x.data(), nullptr, re.data(), im.data()));
        for (unsigned k = 0; k < n; ++k)
        {
            ASSERT_NEAR(re[k], 1.0, 1e-15) << k;
            ASSERT_NEAR(im[k], 0.0, 1e-15) << k;
        }
        ASSERT_TRUE(fft_double(n, 1, re.data(), im.data(), backRe.data(), backIm.data()));
        for (unsigned k = 0; k < n; ++k)
        {
            ASSERT_NEAR(backRe[k], k == 0 ? 1.0 : 0.0, 1e-15) << k;
            ASSERT_NEAR(backIm[k], 0.0, 1e-15) << k;
        }
    }
    // cos(2 pi 4 n / 16): 8 in bins 4 and 12.
    {
        std::vector<double> x(16), re(16), im(16);
        for (unsigned i = 0; i < 16; ++i)
            x[i] = std::cos(2.0 * kPi * 4.0 * i / 16.0);
        ASSERT_TRUE(fft_double(16, 0, x.data(), nullptr, re.data(), im.data()));
        for (unsigned k = 0; k < 16; ++k)
        {
            EXPECT_NEAR(re[k], (k == 4 || k == 12) ? 8.0 : 0.0, 1e-12) << k;
            EXPECT_NEAR(im[k], 0.0, 1e-12) << k;
        }
    }
    // e^(2 pi i n / 8): the positive exponent puts 8 in bin 7.
    {
        std::vector<double> xr(8), xi(8), re(8), im(8);
        for (unsigned i = 0; i < 8; ++i)
        {
            xr[i] = std::cos(2.0 * kPi * i / 8.0);
            xi[i] = std::sin(2.0 * kPi * i / 8.0);
        }
        ASSERT_TRUE(fft_double(8, 0, xr.data(), xi.data(), re.data(), im.data()));
        for (unsigned k = 0; k < 8; ++k)
        {
            EXPECT_NEAR(re[k], k == 7 ? 8.0 : 0.0, 1e-12) << k;
            EXPECT_NEAR(im[k], 0.0, 1e-12) << k;
        }
    }
}

TEST(FftDoubleTest, BadInputIsReportedAndLeavesTheOutputAlone)
{
    std::vector<double> in(16, 1.0), re(16, 7.0), im(16, 7.0);
    struct Case { unsigned n; const double* realIn; double* realOut; double* imagOut; const double* imagIn; };
    const Case cases[] = {
        { 0, in.data(), re.data(), im.data(), nullptr },
        { 1, in.data(), re.data(), im.data(), nullptr },
        { 12, in.data(), re.data(), im.data(), nullptr },
        { 32768, in.data(), re.data(), im.data(), nullptr }, // above the largest size served
        { 16, nullptr, re.data(), im.data(), nullptr },
        { 16, in.data(), nullptr, im.data(), nullptr },
        { 16, in.data(), re.data(), nullptr, nullptr },
        { 16, in.data(), re.data(), re.data(), nullptr },   // both outputs in one array
        { 16, in.data(), re.data(), im.data(), im.data() }, // imaginary part in place, real not
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(fft_double(c.n, 0, c.realIn, c.imagIn, c.realOut, c.imagOut)) << c.n;
        for (size_t i = 0; i < 16; ++i)
        {
            ASSERT_EQ(re[i], 7.0);
            ASSERT_EQ(im[i], 7.0);
        }
    }
}

// A twist of e^(2 pi i m n / N) shifts the spectrum down by m bins: the transform of the
// twisted input is NumPy's forward transform of the input read from bin k + m.
TEST(FftDoubleTest, TwistedTransformIsTheTransformOfTheProduct)
{
    for (unsigned n : { 512u, 2048u, 16384u }) // odd and even numbers of bits
    {
        const auto re = dsptest::noise(1000 + n, n);
        const auto im = dsptest::noise(2000 + n, n);
        for (unsigned m : { 1u, 37u, n / 2 })
        {
            std::vector<double> wRe(n), wIm(n), outRe(n), outIm(n);
            for (unsigned i = 0; i < n; ++i)
            {
                const double phase = 2.0 * kPi * static_cast<double>((static_cast<unsigned long long>(m) * i) % n) / n;
                wRe[i] = std::cos(phase);
                wIm[i] = std::sin(phase);
            }
            for (const bool complexInput : { true, false })
            {
                const auto golden = dsptest::readGolden("fft_" + std::to_string(n)
                                                        + (complexInput ? "_forward.f64" : "_forward_real.f64"));
                ASSERT_EQ(golden.size(), 2u * n);
                std::vector<double> shifted(2u * n);
                for (unsigned k = 0; k < n; ++k)
                {
                    shifted[k] = golden[(k + m) % n];
                    shifted[n + k] = golden[n + (k + m) % n];
                }
                ASSERT_TRUE(fft_double_twisted(n, re.data(), complexInput ? im.data() : nullptr, wRe.data(), wIm.data(),
                                               outRe.data(), outIm.data()));
                EXPECT_LT(relativeError(outRe, outIm, shifted), 1e-9) << n << " m " << m << " complex " << complexInput;
            }
        }
    }

}

// The half-bin transforms take their rotation e^(i pi n / N) from small tables, whose products
// must give every factor: a wrong or misplaced entry shows as a wrong bin. The odd bins of the
// 2N-point transform of the input padded with zeros, against a direct sum in long double (every
// bin up to 2048 points, a spread of bins at 16384).
TEST(FftDoubleTest, HalfBinTwistedTransformGivesTheOddBinsOfTheZeroPaddedSpectrum)
{
    for (unsigned n : { 64u, 128u, 2048u, 16384u }) // even and odd numbers of bits, smallest to largest
    {
        const auto re = dsptest::noise(5000 + n, n);
        const auto im = dsptest::noise(6000 + n, n);
        // e^(i pi t / n) for t < 2n.
        std::vector<long double> cr(2u * n), ci(2u * n);
        const long double pi = 3.141592653589793238462643383279502884L;
        for (unsigned t = 0; t < 2u * n; ++t)
        {
            cr[t] = std::cos(pi * t / n);
            ci[t] = std::sin(pi * t / n);
        }
        std::vector<unsigned> bins;
        for (unsigned k = 0; k < n; k += n > 2048 ? 61u : 1u)
            bins.push_back(k);
        bins.push_back(n - 1);
        for (const bool complexInput : { true, false })
        {
            std::vector<double> outRe(n), outIm(n);
            ASSERT_TRUE(fft_double_half_bin_twisted(n, re.data(), complexInput ? im.data() : nullptr, outRe.data(),
                                                    outIm.data()));
            std::vector<double> gotRe, gotIm, expected;
            std::vector<double> expectedIm;
            for (unsigned k : bins)
            {
                long double sr = 0.0L, si = 0.0L;
                for (unsigned j = 0; j < n; ++j)
                {
                    const unsigned t = (unsigned) (((unsigned long long) j * (2u * k + 1u)) % (2u * n));
                    const long double xr = re[j], xi = complexInput ? im[j] : 0.0;
                    sr += xr * cr[t] - xi * ci[t];
                    si += xr * ci[t] + xi * cr[t];
                }
                gotRe.push_back(outRe[k]);
                gotIm.push_back(outIm[k]);
                expected.push_back((double) sr);
                expectedIm.push_back((double) si);
            }
            expected.insert(expected.end(), expectedIm.begin(), expectedIm.end());
            EXPECT_LT(relativeError(gotRe, gotIm, expected), 1e-13) << n << " complex " << complexInput;
        }
    }
}

// Both twisted transforms refuse sizes below the tiled first pass, missing arrays and outputs
// on an input, and write nothing then.
TEST(FftDoubleTest, TwistedTransformsRefuseBadArgumentsAndWriteNothing)
{
    std::vector<double> in(64, 1.0), w(64, 1.0), im(64, 2.0), re(64, 7.0), out(64, 7.0);
    struct Case
    {
        const char* what;
        unsigned n;
        const double *realIn, *imagIn, *twistRe;
        double *realOut, *imagOut;
        bool twistedOnly; // a missing twist array: the half-bin transform has none
    };
    const Case cases[] = {
        { "below the tiled first pass", 32, in.data(), nullptr, w.data(), re.data(), out.data(), false },
        { "not a power of two", 48, in.data(), nullptr, w.data(), re.data(), out.data(), false },
        { "no input", 64, nullptr, nullptr, w.data(), re.data(), out.data(), false },
        { "no twist", 64, in.data(), nullptr, nullptr, re.data(), out.data(), true },
        { "no imaginary output", 64, in.data(), nullptr, w.data(), re.data(), nullptr, false },
        { "real output on the input", 64, in.data(), nullptr, w.data(), in.data(), out.data(), false },
        { "imaginary output on the input", 64, in.data(), im.data(), w.data(), re.data(), im.data(), false },
        { "both outputs in one array", 64, in.data(), nullptr, w.data(), re.data(), re.data(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fft_double_twisted(c.n, c.realIn, c.imagIn, c.twistRe, w.data(), c.realOut, c.imagOut));
        if (!c.twistedOnly)
        {
            EXPECT_FALSE(fft_double_half_bin_twisted(c.n, c.realIn, c.imagIn, c.realOut, c.imagOut));
        }
    }
    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(in[i], 1.0);
        ASSERT_EQ(re[i], 7.0);
        ASSERT_EQ(out[i], 7.0);
        ASSERT_EQ(im[i], 2.0);
    }
}

// The transform's last pass forms scale (E + W X) and its conjugate part as it writes X, with W
// given as arrays or, for the half-bin transform, W = e^(i pi k / N) from its small tables:
// against NumPy's forward transform X, with E and W worked out here.
TEST(FftDoubleTest, TwistAddIsTheTwistedTransformPlusTheOtherSpectrum)
{
    struct Function
    {
        const char* name;
        bool halfBin;
        double tolerance; // the arrays hold W rounded to doubles; the tables' products are closer
    };
    const Function functions[] = { { "fft_double_twist_add", false, 1e-9 },
                                   { "fft_double_half_bin_twist_add", true, 1e-13 } };
    // Each function on (n, input, working arrays, E, W when given as arrays, scale, outputs).
    const auto run = [](const Function& f, unsigned n, const double* re, const double* im, double* workRe,
                        double* workIm, const double* eRe, const double* eIm, const double* wRe, const double* wIm,
                        double scale, double* out1, double* out2) {
        return f.halfBin ? fft_double_half_bin_twist_add(n, re, im, workRe, workIm, eRe, eIm, scale, out1, out2)
                         : fft_double_twist_add(n, re, im, workRe, workIm, eRe, eIm, wRe, wIm, scale, out1, out2);
    };
    const long double pi = 3.141592653589793238462643383279502884L;
    for (const auto& f : functions)
    {
        SCOPED_TRACE(f.name);
        for (unsigned n : { 2048u, 16384u }) // odd and even numbers of bits
        {
            const auto re = dsptest::noise(1000 + n, n);
            const auto im = dsptest::noise(2000 + n, n);
            const auto eRe = dsptest::noise(3000 + n, n);
            const auto eIm = dsptest::noise(4000 + n, n);
            std::vector<double> wRe(n), wIm(n);
            for (unsigned i = 0; i < n; ++i)
            {
                wRe[i] = std::cos(kPi * i / n);
                wIm[i] = std::sin(kPi * i / n);
            }
            const double scale = 0.25;
            for (const bool complexInput : { true, false })
            {
                const auto golden = dsptest::readGolden("fft_" + std::to_string(n)
                                                        + (complexInput ? "_forward.f64" : "_forward_real.f64"));
                ASSERT_EQ(golden.size(), 2u * n);
                std::vector<double> expected(2u * n);
                for (unsigned k = 0; k < n; ++k)
                {
                    const long double wr = std::cos(pi * k / n), wi = std::sin(pi * k / n);
                    const long double xr = golden[k], xi = golden[n + k];
                    expected[k] = (double) (scale * (eRe[k] + wr * xr - wi * xi));
                    expected[n + k] = (double) (-scale * (eIm[k] + wr * xi + wi * xr));
                }
                std::vector<double> workRe(n), workIm(n), out1(n), out2(n);
                ASSERT_TRUE(run(f, n, re.data(), complexInput ? im.data() : nullptr, workRe.data(), workIm.data(),
                                eRe.data(), eIm.data(), wRe.data(), wIm.data(), scale, out1.data(), out2.data()));
                EXPECT_LT(relativeError(out1, out2, expected), f.tolerance) << n << " complex " << complexInput;

                // Without the second output the first is the same.
                std::vector<double> alone(n);
                ASSERT_TRUE(run(f, n, re.data(), complexInput ? im.data() : nullptr, workRe.data(), workIm.data(),
                                eRe.data(), eIm.data(), wRe.data(), wIm.data(), scale, alone.data(), nullptr));
                EXPECT_EQ(alone, out1);
            }
        }
    }

    // Sizes whose last pass is not a pass over the whole array, missing arrays and working
    // arrays on another array are refused, and nothing is written.
    std::vector<double> in(2048, 1.0), w(2048, 1.0), a(2048, 5.0), b(2048, 6.0), out(2048, 7.0);
    struct Case
    {
        unsigned n;
        double *workRe, *workIm;
        const double *eRe, *twistRe;
        double* out1;
    };
    const Case cases[] = {
        { 1024, a.data(), b.data(), in.data(), w.data(), out.data() }, // last pass not over the whole array
        { 3000, a.data(), b.data(), in.data(), w.data(), out.data() },
        { 2048, a.data(), b.data(), in.data(), nullptr, out.data() },  // no twist (given as arrays only)
        { 2048, a.data(), b.data(), in.data(), w.data(), nullptr },
        { 2048, a.data(), a.data(), in.data(), w.data(), out.data() }, // both working arrays in one
        { 2048, a.data(), b.data(), a.data(), w.data(), out.data() },  // a working array read as E
        { 2048, a.data(), b.data(), in.data(), w.data(), b.data() },   // a working array as the output
    };
    for (const auto& f : functions)
        for (const auto& c : cases)
        {
            if (f.halfBin && c.twistRe == nullptr)
                continue;
            EXPECT_FALSE(run(f, c.n, in.data(), nullptr, c.workRe, c.workIm, c.eRe, in.data(), c.twistRe, w.data(), 1.0,
                             c.out1, nullptr))
                << f.name << " " << c.n;
        }
    for (size_t i = 0; i < 2048; ++i)
    {
        ASSERT_EQ(a[i], 5.0);
        ASSERT_EQ(b[i], 6.0);
        ASSERT_EQ(out[i], 7.0);
    }
}

// The interleaved input holds the same values as the split arrays NumPy transformed.
TEST(FftDoubleTest, InterleavedTransformMatchesNumpy)
{
    for (unsigned n : { 512u, 2048u, 16384u }) // odd and even numbers of bits
    {
        const auto re = dsptest::noise(1000 + n, n);
        const auto im = dsptest::noise(2000 + n, n);
        std::vector<double> in(2u * n), outRe(n), outIm(n);
        for (unsigned i = 0; i < n; ++i)
        {
            in[2 * i] = re[i];
            in[2 * i + 1] = im[i];
        }
        const auto golden = dsptest::readGolden("fft_" + std::to_string(n) + "_forward.f64");
        ASSERT_EQ(golden.size(), 2u * n);
        ASSERT_TRUE(fft_double_interleaved(n, in.data(), outRe.data(), outIm.data()));
        EXPECT_LT(relativeError(outRe, outIm, golden), 1e-9) << n;
    }

    // Sizes below the tiled first pass, missing arrays and outputs on the input (either half of
    // its 2n values) or on each other are refused, and nothing is written.
    std::vector<double> in(128, 1.0), re(64, 7.0), im(64, 7.0);
    EXPECT_FALSE(fft_double_interleaved(32, in.data(), re.data(), im.data()));
    EXPECT_FALSE(fft_double_interleaved(48, in.data(), re.data(), im.data()));
    EXPECT_FALSE(fft_double_interleaved(64, nullptr, re.data(), im.data()));
    EXPECT_FALSE(fft_double_interleaved(64, in.data(), nullptr, im.data()));
    EXPECT_FALSE(fft_double_interleaved(64, in.data(), re.data(), re.data()));
    EXPECT_FALSE(fft_double_interleaved(64, in.data(), in.data(), im.data()));
    EXPECT_FALSE(fft_double_interleaved(64, in.data(), re.data(), in.data() + 64));
    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(re[i], 7.0);
        ASSERT_EQ(im[i], 7.0);
    }
    for (double v : in)
        ASSERT_EQ(v, 1.0);
}

TEST(FftDoubleTest, BitHelpers)
{
    struct Case { unsigned n; bool pow2; };
    for (const Case c : { Case { 0, false }, Case { 1, false }, Case { 2, true }, Case { 3, false },
                          Case { 16384, true }, Case { 16385, false }, Case { 0x80000000u, true } })
        EXPECT_EQ(IsPowerOfTwo(c.n), c.pow2) << c.n;
    EXPECT_EQ(NumberOfBitsNeeded(2), 1u);
    EXPECT_EQ(NumberOfBitsNeeded(16384), 14u);
    EXPECT_EQ(NumberOfBitsNeeded(24), 3u);
    EXPECT_EQ(ReverseBits(1, 14), 8192u);
    EXPECT_EQ(ReverseBits(0b0011, 4), 0b1100u);
    EXPECT_EQ(ReverseBits(0b1011, 3), 0b110u);
    const int value = 0;
    EXPECT_TRUE(CheckPointer(&value, "x"));
    EXPECT_FALSE(CheckPointer(nullptr, "x"));
}
