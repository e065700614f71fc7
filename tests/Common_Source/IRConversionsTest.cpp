#include "QuelvarReference.h"
#include "RandomSignal.h"

#include <IRConversions.h>
#include <IRUtilities.h>
#include <IRUtilitiesDsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kN = IRConversions::kIrLength;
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
