#include "IRResampler.h"

#include "DspTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kOut = 8192;

const INTERP_TABLE& importTable()
{
    return resample_importTable();
}

std::vector<double> sine(double frequency, double rate, int count)
{
    std::vector<double> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<size_t>(i)] = std::sin(2.0 * kPi * frequency * i / rate);
    return x;
}

// Resamples a full-scale sine from rate to 48 kHz with all the input its outputs can use.
std::vector<double> resampleSine(double frequency, double rate)
{
    const double shift = resample_shiftForRate(rate);
    const int frames = resample_inputFramesNeeded(shift, kOut);
    const auto in = sine(frequency, rate, frames);
    std::vector<double> out(kOut);
    EXPECT_TRUE(resample(in.data(), frames, out.data(), kOut, shift, importTable()));
    return out;
}

// Level in dB of what is left after subtracting the ideal 48 kHz sine, over the outputs clear
// of both ends.
double errorDb(const std::vector<double>& out, double frequency)
{
    double err = 0.0, ref = 0.0;
    for (int i = 512; i < kOut - 512; ++i)
    {
        const double ideal = std::sin(2.0 * kPi * frequency * i / 48000.0);
        const double d = out[static_cast<size_t>(i)] - ideal;
        err += d * d;
        ref += ideal * ideal;
    }
    return 10.0 * std::log10(err / ref);
}

// Level in dB of the outputs clear of both ends, against a full-scale sine.
double levelDb(const std::vector<double>& out)
{
    double p = 0.0;
    for (int i = 512; i < kOut - 512; ++i)
        p += out[static_cast<size_t>(i)] * out[static_cast<size_t>(i)];
    return 10.0 * std::log10(p / (kOut - 1024) / 0.5);
}

// Level in dB of one frequency in the outputs clear of both ends (Blackman-Harris window),
// against a full-scale sine.
double toneDb(const std::vector<double>& out, double frequency)
{
    const int n = kOut - 1024;
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = 2.0 * kPi * i / (n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const double ph = 2.0 * kPi * frequency * (i + 512) / 48000.0;
        re += w * out[static_cast<size_t>(i + 512)] * std::cos(ph);
        im += w * out[static_cast<size_t>(i + 512)] * std::sin(ph);
        wsum += w;
    }
    return 20.0 * std::log10(2.0 * std::hypot(re, im) / wsum);
}
} // namespace

TEST(IRResamplerTest, TableRowsAreUnitGainAndMirrorEachOther)
{
    const auto& t = importTable();
    for (int p = 0; p < RESAMPLER_PHASES; ++p)
    {
        double sum = 0.0;
        for (int k = 0; k < RESAMPLER_TAPS; ++k)
            sum += t.coeffs[p][k];
        ASSERT_NEAR(sum, 1.0, 1e-12) << p;
    }
    EXPECT_EQ(std::max_element(t.coeffs[0], t.coeffs[0] + RESAMPLER_TAPS) - t.coeffs[0], 32);
    // The kernel is symmetric about tap 32: phase p, tap k mirrors phase 2048 - p, tap 63 - k.
    for (int p : { 1, 100, 1024, 2047 })
        for (int k = 0; k < RESAMPLER_TAPS; ++k)
            ASSERT_NEAR(t.coeffs[p][k], t.coeffs[RESAMPLER_PHASES - p][63 - k], 1e-15) << p << " " << k;

    // The window types give different tables; an unknown one gives zeros.
    auto hann = std::make_unique<INTERP_TABLE>();
    calc_interpcoeffs(0.8, eResamplerWindowHann, *hann);
    EXPECT_NE(hann->coeffs[0][10], t.coeffs[0][10]);
    auto unknown = std::make_unique<INTERP_TABLE>();
    calc_interpcoeffs(0.8, 7, *unknown);
    EXPECT_EQ(unknown->coeffs[5][5], 0.0);
}

TEST(IRResamplerTest, PositionsAdvanceByTheRateRatio)
{
    // A ramp read back through the interpolator gives the input position of each output.
    std::vector<double> ramp(kOut);
    for (int i = 0; i < kOut; ++i)
        ramp[static_cast<size_t>(i)] = i;
    std::vector<double> out(kOut);

    ASSERT_TRUE(resample(ramp.data(), out.data(), resample_shiftForRate(44100.0), kOut, importTable()));
    EXPECT_NEAR(resample_shiftForRate(44100.0), 0.08125, 1e-15);
    EXPECT_NEAR(out[kOut - 1], 8191 * 0.91875, 1e-3); // 7525.48
    EXPECT_NEAR(out[4000], 4000 * 0.91875, 1e-3);

    // Equal rates: one input sample per output, but still the 64-tap low pass, not a copy.
    std::vector<double> impulse(256, 0.0);
    impulse[100] = 1.0;
    std::vector<double> lp(256);
    ASSERT_TRUE(resample(impulse.data(), lp.data(), 0.0, 256, importTable()));
    EXPECT_NEAR(lp[100], importTable().coeffs[0][32], 1e-15);
    EXPECT_LT(lp[100], 1.0);
    for (int d = 1; d < 32; ++d)
        EXPECT_NEAR(lp[static_cast<size_t>(100 + d)], lp[static_cast<size_t>(100 - d)], 1e-15) << d;

    // Output 0 uses only the upper half of the kernel, on inputs 0 to 31.
    std::vector<double> ones(64, 1.0);
    double half = 0.0;
    for (int k = 32; k < 64; ++k)
        half += importTable().coeffs[0][k];
    ASSERT_TRUE(resample(ones.data(), 64, lp.data(), 1, 0.0, importTable()));
    EXPECT_NEAR(lp[0], half, 1e-15);
}

TEST(IRResamplerTest, PassbandIsFlatFromEveryImportRate)
{
    struct Case { double rate; double frequency; double maxErrorDb; };
    const Case cases[] = {
        // From 44.1 kHz the phase is taken at the table step below the position (an error that
        // grows 6 dB per octave), and the band ends at 0.8 of 22.05 kHz.
        { 44100.0, 100.0, -100.0 }, { 44100.0, 1000.0, -85.0 }, { 44100.0, 10000.0, -65.0 },
        { 44100.0, 15000.0, -60.0 }, { 44100.0, 16000.0, -50.0 },
        // Faster inputs read the kernel between phases; the band ends at 0.8 of 24 kHz.
        { 88200.0, 1000.0, -120.0 }, { 88200.0, 10000.0, -100.0 }, { 88200.0, 17000.0, -75.0 },
        { 96000.0, 1000.0, -120.0 }, { 96000.0, 10000.0, -100.0 }, { 96000.0, 17000.0, -75.0 },
        { 192000.0, 1000.0, -120.0 }, { 192000.0, 10000.0, -100.0 }, { 192000.0, 17000.0, -75.0 },
    };
    for (const auto& c : cases)
        EXPECT_LT(errorDb(resampleSine(c.frequency, c.rate), c.frequency), c.maxErrorDb)
            << c.rate << " Hz input, " << c.frequency << " Hz tone";
}

TEST(IRResamplerTest, ContentAboveTheOutputBandIsRejected)
{
    // Every tone above 24 kHz in a faster input must not fold back into the 48 kHz output.
    struct Case { double rate; double frequency; };
    const Case cases[] = {
        { 88200.0, 24500.0 }, { 88200.0, 30000.0 }, { 88200.0, 43000.0 },
        { 96000.0, 24500.0 }, { 96000.0, 36000.0 }, { 96000.0, 47000.0 },
        { 192000.0, 24500.0 }, { 192000.0, 40000.0 }, { 192000.0, 70000.0 }, { 192000.0, 95000.0 },
    };
    for (const auto& c : cases)
        EXPECT_LT(levelDb(resampleSine(c.frequency, c.rate)), -75.0) << c.rate << " Hz input, " << c.frequency << " Hz tone";

    // From 44.1 kHz the image of a 15 kHz tone (at 29.1 kHz, folding to 18.9 kHz) stays out.
    const auto out = resampleSine(15000.0, 44100.0);
    EXPECT_NEAR(toneDb(out, 15000.0), 0.0, 0.01);
    EXPECT_LT(toneDb(out, 18900.0), -75.0);
}

TEST(IRResamplerTest, OutputsPastTheEndOfTheInputAreSilence)
{
    // 8192 input samples at 96 kHz fill only the first 4096 outputs: the rest is silence, not
    // a window held on the last input samples.
    const double shift = resample_shiftForRate(96000.0);
    EXPECT_EQ(shift, -1.0);
    const auto in = sine(1000.0, 96000.0, kOut);
    std::vector<double> out(kOut, 9.0);
    ASSERT_TRUE(resample(in.data(), out.data(), shift, kOut, importTable()));
    for (int i = 100; i < 4000; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(i)], std::sin(2.0 * kPi * 1000.0 * i / 48000.0), 1e-4) << i;
    for (int i = 4096 + 32; i < kOut; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], 0.0) << i;

    // With the frames it needs, the whole output is the signal.
    EXPECT_EQ(resample_inputFramesNeeded(shift, kOut), 2 * 8191 + 64 + 1);
    const auto full = resampleSine(1000.0, 96000.0);
    for (int i = 100; i < kOut - 40; ++i)
        ASSERT_NEAR(full[static_cast<size_t>(i)], std::sin(2.0 * kPi * 1000.0 * i / 48000.0), 1e-4) << i;

    // Slower inputs: the end of the input fades into silence the same way.
    std::vector<double> ones(100, 1.0);
    std::vector<double> tail(200, 9.0);
    ASSERT_TRUE(resample(ones.data(), 100, tail.data(), 200, resample_shiftForRate(44100.0), importTable()));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(std::isfinite(tail[static_cast<size_t>(i)]));
    for (int i = static_cast<int>((100 + 32) / 0.91875) + 1; i < 200; ++i)
        ASSERT_EQ(tail[static_cast<size_t>(i)], 0.0) << i;
}

TEST(IRResamplerTest, SilenceAndBadArguments)
{
    std::vector<double> zeros(kOut, 0.0), out(kOut, 9.0);
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        ASSERT_TRUE(resample(zeros.data(), out.data(), resample_shiftForRate(rate), kOut, importTable()));
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == 0.0; })) << rate;
    }

    std::fill(out.begin(), out.end(), 9.0);
    EXPECT_FALSE(resample(nullptr, out.data(), 0.0, kOut, importTable()));
    EXPECT_FALSE(resample(zeros.data(), nullptr, 0.0, kOut, importTable()));
    EXPECT_FALSE(resample(zeros.data(), kOut, out.data(), kOut, 1.0, importTable()));  // rate 0
    EXPECT_FALSE(resample(zeros.data(), kOut, out.data(), kOut, 1.5, importTable()));
    EXPECT_FALSE(resample(zeros.data(), kOut, out.data(), kOut, std::nan(""), importTable()));
    EXPECT_FALSE(resample(zeros.data(), -1, out.data(), kOut, 0.0, importTable()));
    EXPECT_EQ(out[0], 9.0);
    EXPECT_EQ(resample_inputFramesNeeded(1.0, kOut), 0);
}

TEST(IRResamplerTest, StretchedKernelEndsAtItsLastTap)
{
    // A table that is zero but for phase 1, tap 0: the stretched kernel is a narrow bump at
    // its very start and nothing at its end. Output 1 of a step of 33 / (33 - 1/4096) puts
    // input 33 half a phase before the end of the last tap and the kernel's start before the
    // input: that output must be silence, not a weight borrowed from the kernel's start.
    auto table = std::make_unique<INTERP_TABLE>();
    for (auto& row : table->coeffs)
        std::fill(row, row + RESAMPLER_TAPS, 0.0);
    table->coeffs[1][0] = 1.0;

    const double step = 33.0 / (33.0 - 1.0 / 4096.0);
    std::vector<double> ones(100, 1.0);
    std::vector<double> out(2, 9.0);
    ASSERT_TRUE(resample(ones.data(), 100, out.data(), 2, 1.0 - step, *table));
    EXPECT_EQ(out[1], 0.0);
}

// The interpolator was rewritten for speed; its outputs must stay those of the straightforward
// version (weights read from the table one by one and summed in order), captured once from
// it, within 1e-13 of the output's peak: from slower, equal and faster rates, with all the
// input the outputs use and with as many inputs as outputs (silence past the input).
TEST(IRResamplerTest, OutputsStayThoseOfTheStraightforwardInterpolator)
{
    const double rates[] = { 22050, 44100, 48000, 50000, 88200, 96000, 176400, 192000, 352800 };
    const int nOut = 4096;
    for (double rate : rates)
    {
        for (int variant = 0; variant < 2; ++variant)
        {
            const std::string name = "resampler/resample_" + std::to_string((int) rate) + (variant == 0 ? "_full" : "_short") + ".f64";
            SCOPED_TRACE(name);
            const auto golden = dsptest::readGolden(name);
            ASSERT_EQ(golden.size(), (size_t) nOut);
            const double shift = resample_shiftForRate(rate);
            const int nIn = variant == 0 ? resample_inputFramesNeeded(shift, nOut) : nOut;
            const auto in = dsptest::noise(1000 + (uint64_t) rate + (uint64_t) variant, (size_t) nIn);
            std::vector<double> out(nOut);
            ASSERT_TRUE(resample(in.data(), nIn, out.data(), nOut, shift, resample_importTable()));
            double peak = 0.0, diff = 0.0;
            for (int i = 0; i < nOut; ++i)
            {
                peak = std::max(peak, std::abs(golden[(size_t) i]));
                diff = std::max(diff, std::abs(out[(size_t) i] - golden[(size_t) i]));
            }
            EXPECT_LE(diff, 1e-13 * peak);
        }
    }
}
