#include "DspTestData.h"
#include "QuelvarReference.h"
#include "RandomSignal.h"

#include <FFT/fft_double.h>
#include <IRCipher.h>
#include <IRConversions.h>
#include <IRUtilities.h>
#include <IRUtilitiesDsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kN = IRConversions::kIrLength;
constexpr double kPi = 3.14159265358979323846;

// The 2048 words of a packed dump, as the device reads them back.
std::vector<uint32_t> wordsOf(const std::vector<uint8_t>& dump, uint8_t model)
{
    std::vector<uint32_t> words(2048, 0u);
    const juce::MemoryBlock block(dump.data(), (size_t) IR_GetDumpSize(model));
    EXPECT_TRUE(IR_UnpackSysexToUint(block, words.data(), nullptr));
    return words;
}

uint32_t bitsOf(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// The spectrum of a reference IR, as the session takes it (the system's forward transform).
void spectrumOf(const std::vector<double>& r, std::vector<double>& re, std::vector<double>& im)
{
    re.assign(kN, 0.0);
    im.assign(kN, 0.0);
    auto copy = r;
    ASSERT_TRUE(fft_double(kN, 0, copy.data(), nullptr, re.data(), im.data()));
}

double energyOf(const std::vector<double>& x)
{
    double e = 0.0;
    for (const double v : x)
        e += v * v;
    return e;
}
} // namespace

TEST(IRConversionsTest, QuelvarConversion)
{
    // An impulse: the head is kept, the residual is zero.
    std::vector<double> x(kN, 0.0);
    x[0] = 1.0;
    EXPECT_TRUE(IRConversions::calcQuelvarData(x.data()));
    EXPECT_EQ(x[0], 1.0);
    for (int n = 1; n < kN; ++n)
        ASSERT_EQ(x[(size_t) n], 0.0) << n;

    const auto k = quelvartest::kaiserLowPass();

    // Zero before 1024: sample 1024 + i is the signal low-passed at sample 64 + 8i (of the
    // part from 1024 on).
    const auto y = decayingNoise(kN, 70, 3000.0);
    std::vector<double> in(kN, 0.0);
    std::copy(y.begin() + 1024, y.end(), in.begin() + 1024);
    auto out = in;
    IRConversions::calcQuelvarData(out.data());
    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ(out[(size_t) n], 0.0);
    for (int i = 0; i < 1016; ++i)
    {
        const int at = 8 * (8 + i); // decimated value 8 + i stands for sample 8 (8 + i)
        double acc = 0;
        for (int j = -512; j <= 512; ++j)
        {
            const int m = at + j;
            if (m >= 0 && m < kN)
                acc += in[(size_t) m] * k[(size_t) (512 - j)];
        }
        ASSERT_NEAR(out[(size_t) (1024 + i)], acc, 1e-12) << i;
    }
    for (int n = 2040; n < kN; ++n)
        ASSERT_EQ(out[(size_t) n], 0.0);

    // Zero from 960 on: the first 1024 samples stay and nothing else.
    auto early = decayingNoise(960, 71);
    early.resize(kN, 0.0);
    auto converted = early;
    IRConversions::calcQuelvarData(converted.data());
    EXPECT_EQ(converted, early);
}

// The residual after the kept head is faded in over samples 960 to 1023 (a raised cosine rising
// from 0) before it is low-passed: worked out from the closed form for a signal that fills the
// buffer, one that lies only inside the fade, and one that starts in the middle of it.
TEST(IRConversionsTest, QuelvarConversionFadesTheResidualInOver960To1023)
{
    const auto whole = decayingNoise(kN, 72, 2500.0);
    std::vector<double> insideFade(kN, 0.0), fromMidFade(kN, 0.0);
    for (int n = 960; n < 1024; ++n)
        insideFade[(size_t) n] = whole[(size_t) n];
    std::copy(whole.begin() + 990, whole.end(), fromMidFade.begin() + 990);

    for (const auto& x : { whole, insideFade, fromMidFade })
    {
        const auto expected = quelvartest::quelvarLayout(x);
        auto converted = x;
        ASSERT_TRUE(IRConversions::calcQuelvarData(converted.data()));
        for (int n = 0; n < 2040; ++n)
            ASSERT_NEAR(converted[(size_t) n], expected[(size_t) n], 1e-12) << n;
        for (int n = 2040; n < kN; ++n)
            ASSERT_EQ(converted[(size_t) n], 0.0) << n;
    }

    // Inside the fade the head is kept as it is, and the tail carries the faded part too.
    auto converted = insideFade;
    IRConversions::calcQuelvarData(converted.data());
    EXPECT_TRUE(std::equal(converted.begin(), converted.begin() + 1024, insideFade.begin()));
    double tail = 0.0;
    for (int n = 1024; n < 2040; ++n)
        tail = std::max(tail, std::abs(converted[(size_t) n]));
    EXPECT_GT(tail, 0.0);
}

// A reference that is a delayed, scaled impulse a * d[n - 37]: dividing by its spectrum moves the
// IR 37 samples earlier (circularly) and divides it by a, to the regularisation of 1e-6 of the
// strongest bin's power: y[n] = x[(n + 37) mod N] / (a (1 + 1e-6)). The correction then brings it
// to unit energy: x[(n + 37) mod N] / |x|.
TEST(IRConversionsTest, CorrectionByADelayedImpulseMovesTheIrEarlierAndBringsItToUnitEnergy)
{
    constexpr int delay = 37;
    for (const double a : { 0.25, 3.0 })
    {
        std::vector<double> r(kN, 0.0), re, im;
        r[delay] = a;
        spectrumOf(r, re, im);
        const auto x = decayingNoise(kN, 73, 900.0);

        auto divided = x;
        ASSERT_TRUE(IRConversions::applyReferenceIr(divided.data(), re.data(), im.data()));
        for (int n = 0; n < kN; ++n)
            ASSERT_NEAR(divided[(size_t) n], x[(size_t) ((n + delay) % kN)] / (a * (1.0 + 1e-6)), 1e-12)
                << a << " sample " << n;

        auto corrected = x;
        ASSERT_TRUE(IRConversions::correctByReference(corrected.data(), re.data(), im.data()));
        const double norm = std::sqrt(energyOf(x));
        for (int n = 0; n < kN; ++n)
            ASSERT_NEAR(corrected[(size_t) n], x[(size_t) ((n + delay) % kN)] / norm, 1e-12) << a << " sample " << n;
        EXPECT_NEAR(energyOf(corrected), 1.0, 1e-12) << a;
    }
}

// A decaying noise IR corrected by a reference whose spectrum is zero at the Nyquist frequency,
// where the floor holds the division: NumPy's result (scripts/make_dsp_golden.py).
TEST(IRConversionsTest, CorrectionByAReferenceWithANullIsNumPysRegularisedDivision)
{
    const auto golden = dsptest::readGolden("reference_correction_noise31_ref32.f64");
    ASSERT_EQ(golden.size(), (size_t) kN);

    auto x = dsptest::noise(31, kN);
    for (int n = 0; n < kN; ++n)
        x[(size_t) n] *= std::exp(-n / 900.0);
    std::vector<double> r(kN, 0.0), re, im;
    const auto taps = dsptest::noise(32, 300);
    for (int n = 0; n < 300; ++n)
        r[(size_t) n] = taps[(size_t) n] * std::exp(-n / 40.0);
    for (int n = kN - 1; n > 0; --n)
        r[(size_t) n] += r[(size_t) n - 1];
    spectrumOf(r, re, im);

    ASSERT_TRUE(IRConversions::correctByReference(x.data(), re.data(), im.data()));
    double peak = 0.0, error = 0.0;
    for (int n = 0; n < kN; ++n)
    {
        peak = std::max(peak, std::abs(golden[(size_t) n]));
        error = std::max(error, std::abs(x[(size_t) n] - golden[(size_t) n]));
    }
    EXPECT_LT(error, 1e-9 * peak);
}

// A dump's 2048 words worked out by hand: the name in words 0 to 7 (byte i in bits 8 (i % 4) of
// word i / 4, padded with spaces), the format byte in the top byte of word 7 (0x80 Standard,
// 0xA0 Quelvar), then the 2040 samples as float32 words; in Quelvar enciphered by XTEA in blocks
// of two words, block j with the start key plus j: NumPy's words (scripts/make_dsp_golden.py).
TEST(IRConversionsTest, ADumpHoldsTheNameTheFormatAndTheSamplesPlainOrEnciphered)
{
    const auto golden = dsptest::readGolden("quelvar_cipher_words.f64");
    ASSERT_EQ(golden.size(), 2040u);
    std::vector<double> samples(kN, 0.0);
    for (int i = 0; i < 2040; ++i)
        samples[(size_t) i] = ((i * 37) % 2001 - 1000) / 4096.0;

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    version.model = 7;
    for (const int format : { (int) eOutputFormatStandard, (int) eOutputFormatQuelvar })
    {
        std::vector<uint8_t> dump;
        ASSERT_TRUE(IRConversions::packDump(samples.data(), "Cipher", format, eIRExportNone, 0, version, {}, dump));
        const auto words = wordsOf(dump, 7);

        const char* name = "Cipher                         ";
        for (int i = 0; i < 31; ++i)
            ASSERT_EQ((words[(size_t) i / 4] >> (8 * (i % 4))) & 0xFFu, (uint32_t) (uint8_t) name[i]) << i;
        EXPECT_EQ(words[7] >> 24, format == eOutputFormatQuelvar ? 0xA0u : 0x80u);
        for (int i = 0; i < 2040; ++i)
        {
            const uint32_t expected = format == eOutputFormatQuelvar ? (uint32_t) golden[(size_t) i]
                                                                     : bitsOf((float) samples[(size_t) i]);
            ASSERT_EQ(words[(size_t) (8 + i)], expected) << format << " word " << 8 + i;
        }
    }
}

// The export of an IR in Quelvar: faded out at 8192 samples (the last 64 before it), the Quelvar
// layout of that from its closed form, enciphered; deciphered block by block with the start key
// plus the block's number it gives those samples back. In Standard: the first 2040 samples, the
// last 64 of them faded out, since the IR goes on after them.
TEST(IRConversionsTest, TheExportFadesConvertsAndEnciphersAsTheDeviceReadsIt)
{
    const auto x = decayingNoise(kN, 74, 3000.0);
    auto faded = x;
    for (int n = 8192 - 64; n < kN; ++n)
        faded[(size_t) n] *= n < 8192 ? 0.5 + 0.5 * std::cos((n - 8128) * kPi / 64) : 0.0;
    const auto layout = quelvartest::quelvarLayout(faded);

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    version.model = 6;
    std::vector<uint8_t> quelvar, standard;
    ASSERT_TRUE(IRConversions::exportIr(x.data(), eOutputFormatQuelvar, eIRExportNone, 0, version, {}, "Q", quelvar));
    ASSERT_TRUE(IRConversions::exportIr(x.data(), eOutputFormatStandard, eIRExportNone, 0, version, {}, "S", standard));

    auto words = wordsOf(quelvar, 6);
    EXPECT_EQ(words[7] >> 24, 0xA0u);
    uint32_t key[4];
    std::memcpy(key, IR_CipherStartKey(), sizeof(key));
    for (size_t j = 0; j < 1020; ++j)
    {
        IR_Decipher(&words[8 + 2 * j], key);
        for (auto& k : key)
            ++k;
    }
    for (int i = 0; i < 2040; ++i)
    {
        float f;
        std::memcpy(&f, &words[(size_t) (8 + i)], 4);
        ASSERT_NEAR(f, layout[(size_t) i], 1e-6 * std::abs(layout[(size_t) i]) + 1e-12) << i;
    }

    words = wordsOf(standard, 6);
    EXPECT_EQ(words[7] >> 24, 0x80u);
    for (int i = 0; i < 2040; ++i)
    {
        const double fade = i < 1976 ? 1.0 : 0.5 + 0.5 * std::cos((i - 1976) * kPi / 64);
        ASSERT_EQ(words[(size_t) (8 + i)], bitsOf((float) (x[(size_t) i] * fade))) << i;
    }
}

// The batch workers call the conversions from threads of their own while the engine exports and
// corrects its slots: calls at once, each on its own buffers, give what each gives alone.
TEST(IRConversionsThreadTest, CallsAtOnceGiveWhatEachGivesAlone)
{
    struct RESULT
    {
        std::vector<uint8_t> standard, quelvar;
        std::vector<double> corrected;
        bool ok = false;
    };
    std::vector<double> refRe(kN), refIm(kN);
    {
        auto reference = decayingNoise(kN, 5, 30.0);
        ASSERT_TRUE(refIrFFT(reference.data(), kN, refRe.data(), refIm.data()));
    }
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    version.model = 7;
    const ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo {};
    const auto convert = [&](unsigned seed)
    {
        RESULT r;
        const auto ir = decayingNoise(kN, seed, 900.0);
        const auto name = "IR " + juce::String(seed);
        r.corrected = ir;
        r.ok = IRConversions::exportIr(ir.data(), eOutputFormatStandard, eIRExportNone, 0, version, sysinfo, name,
                                       r.standard)
               && IRConversions::exportIr(ir.data(), eOutputFormatQuelvar, eIRExportUserCab, (uint16_t) seed, version,
                                          sysinfo, name, r.quelvar)
               && IRConversions::correctByReference(r.corrected.data(), refRe.data(), refIm.data());
        return r;
    };

    constexpr int kThreads = 4;
    std::vector<RESULT> alone;
    for (int t = 0; t < kThreads; ++t)
    {
        alone.push_back(convert(100 + (unsigned) t));
        ASSERT_TRUE(alone.back().ok);
    }

    std::vector<std::vector<RESULT>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i)
                together[(size_t) t].push_back(convert(100 + (unsigned) t));
        });
    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        for (const auto& r : together[(size_t) t])
        {
            ASSERT_TRUE(r.ok) << t;
            EXPECT_EQ(r.standard, alone[(size_t) t].standard) << t;
            EXPECT_EQ(r.quelvar, alone[(size_t) t].quelvar) << t;
            EXPECT_EQ(r.corrected, alone[(size_t) t].corrected) << t;
        }
}
