#include "../../Common_Source/DspTestData.h"
#include "../../Common_Source/QuelvarReference.h"
#include "AudioProcessors/CabinetAudioProcessor.h"
#include "CommunicatorRig.h"
#include "FakeServices.h"
#include "IRCipher.h"
#include "Panels/SaveExportDialog.h"
#include "RandomSignal.h"
#include "SeriesReference.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kN = 16384;
constexpr double kPi = 3.14159265358979323846;

double maxDiff(const double* a, const double* b, int n)
{
    double e = 0;
    for (int i = 0; i < n; ++i)
        e = std::max(e, std::abs(a[i] - b[i]));
    return e;
}

// A Standard device IR keeps 2040 samples; an IR that goes on past them is faded out over
// the last 64 it keeps, with the import's half-cosine.
double deviceIrFade(int i)
{
    return i < 1976 ? 1.0 : 0.5 + 0.5 * std::cos((i - 1976) * kPi / 64);
}

void unitEnergy(std::vector<double>& x)
{
    double e = 0;
    for (auto v : x)
        e += v * v;
    for (auto& v : x)
        v /= std::sqrt(e);
}

// The headless engine: the fake shell, a real session and a live processor, no thread.
struct EngineFixture : public ::testing::Test
{
    void SetUp() override
    {
        // Slots start unprocessed unless a test picks a mode.
        services.preferences.defaultProcessingMode = eIrModeNone;
        session = std::make_unique<TonmiraSession>(&services);
        services.session = session.get();
        services.processing = &engine;
        engine.initializeClassVariables(&processor, &services, false);
    }

    void TearDown() override { services.session = nullptr; }

    void load(int slot, const std::vector<double>& samples, int sampleCount = 8192)
    {
        auto record = std::make_unique<IR_DATA>();
        record->path = "/irs/slot" + juce::String(slot) + ".wav";
        record->name = "Slot " + juce::String(slot);
        record->valid = true;
        record->channel = 1;
        record->channelCount = 1;
        record->sampleCount = (uint32_t) sampleCount;
        std::copy(samples.begin(), samples.begin() + (std::ptrdiff_t) std::min<size_t>(samples.size(), kN), record->left);
        session->loadIrs(juce::Array<IR_DATA*> { record.get() }, slot);
        engine.irProcess(slot);
    }

    std::vector<double> processed(int slot)
    {
        std::vector<double> x(kN);
        session->copyIrBuff(slot, eIrBuffProcessed, x.data(), kN);
        return x;
    }

    std::vector<double> normalised(int slot)
    {
        std::vector<double> x(kN);
        session->copyIrBuff(slot, eIrBuffNormalised, x.data(), kN);
        return x;
    }

    bool pass()
    {
        engine.requestLiveMix();
        EXPECT_TRUE(engine.processPendingMix());
        return engine.isCurrentIRMixValid();
    }

    std::vector<double> mix()
    {
        std::vector<double> m;
        engine.getCurrentMix(m);
        return m;
    }

    FakeServices services;
    std::unique_ptr<TonmiraSession> session;
    CabinetAudioProcessor processor;
    TonmiraProcessing engine;
};

} // namespace

using quelvartest::quelvarLayout;
using TonmiraProcessingTest = EngineFixture;

TEST_F(TonmiraProcessingTest, ParallelMixIsTheGainWeightedAverage)
{
    load(0, decayingNoise(8192, 1));
    load(3, decayingNoise(8192, 2));
    session->setLevel(3, -6.0206);
    ASSERT_TRUE(pass());

    const auto x1 = processed(0), x2 = processed(3);
    const double g2 = std::pow(10.0, -6.0206 / 20.0);
    std::vector<double> expected(kN);
    for (int n = 0; n < kN; ++n)
        expected[(size_t) n] = (x1[(size_t) n] + g2 * x2[(size_t) n]) / (1.0 + g2);
    EXPECT_LT(maxDiff(mix().data(), expected.data(), kN), 1e-15);
    EXPECT_EQ(engine.getChangeCode(), eProcessingPlotReady);
}

TEST_F(TonmiraProcessingTest, OneSlotMixes)
{
    load(5, decayingNoise(8192, 3));
    ASSERT_TRUE(pass());
    const auto x = processed(5);
    EXPECT_EQ(mix(), x) << "parallel: the processed IR itself, not normalised";
    session->setLevel(5, -20.0);
    ASSERT_TRUE(pass());
    EXPECT_LT(maxDiff(mix().data(), x.data(), kN), 1e-16) << "whatever its level";

    engine.setSerialMix(true);
    ASSERT_TRUE(pass());
    auto unit = x;
    unitEnergy(unit);
    EXPECT_LT(maxDiff(mix().data(), unit.data(), kN), 1e-15) << "series: scaled to unit energy";
}

TEST_F(TonmiraProcessingTest, WhoTakesPart)
{
    for (int s = 0; s < 3; ++s)
        load(s, decayingNoise(8192, 10 + (unsigned) s));
    const auto x0 = processed(0), x1 = processed(1), x2 = processed(2);

    struct CASE
    {
        const char* what;
        std::function<void(TonmiraSession&)> setUp;
        std::vector<int> included; // empty: no mix
    };
    const std::vector<CASE> cases = {
        { "all three", [](TonmiraSession&) {}, { 0, 1, 2 } },
        { "one muted", [](TonmiraSession& s) { s.setMute(1, true); }, { 0, 2 } },
        { "one soloed", [](TonmiraSession& s) { s.setSolo(2, true); }, { 2 } },
        { "soloed at -68 dB, others unsoloed",
          [](TonmiraSession& s) {
              s.setSolo(2, true);
              s.setLevel(2, -68.0);
          },
          {} },
        { "all muted",
          [](TonmiraSession& s) {
              for (int i = 0; i < 3; ++i)
                  s.setMute(i, true);
          },
          {} },
        { "reference slot never mixes",
          [](TonmiraSession& s) {
              for (int i = 0; i < 3; ++i)
                  s.setMute(i, true);
              s.setMute(8, false);
          },
          {} },
    };
    const std::vector<double>* slots[] = { &x0, &x1, &x2 };

    for (const auto& c : cases)
    {
        for (int i = 0; i < 3; ++i)
        {
            session->setMute(i, false);
            session->setSolo(i, false);
            session->setLevel(i, 0.0);
        }
        // A known mix first, so a failed one shows it keeps the last valid mix.
        ASSERT_TRUE(pass());
        const auto before = mix();

        c.setUp(*session);
        const bool valid = pass();
        EXPECT_EQ(valid, !c.included.empty()) << c.what;
        EXPECT_EQ(engine.getChangeCode(), valid ? eProcessingPlotReady : eProcessingNoPlot) << c.what;
        if (!valid)
        {
            EXPECT_EQ(mix(), before) << c.what;
            continue;
        }
        std::vector<double> expected(kN, 0.0);
        for (int i : c.included)
            for (int n = 0; n < kN; ++n)
                expected[(size_t) n] += (*slots[i])[(size_t) n] / (double) c.included.size();
        EXPECT_LT(maxDiff(mix().data(), expected.data(), kN), 1e-15) << c.what;
    }
}

TEST_F(TonmiraProcessingTest, NoSlotsNoMix)
{
    EXPECT_FALSE(pass());
    EXPECT_EQ(engine.getChangeCode(), eProcessingNoPlot);
    EXPECT_FALSE(engine.isCurrentIRMixValid());
}

// The engine's part of the series mix: which slots, short IRs faded at their length, and the
// result at unit energy. The convolution itself is the series convolver's (its own tests).
TEST_F(TonmiraProcessingTest, SeriesMixEqualsDirectConvolution)
{
    struct CASE
    {
        int slots, samples;
    };
    for (auto c : { CASE { 3, 2040 }, CASE { 2, 8192 } })
    {
        SetUp();
        engine.setSerialMix(true);
        std::vector<std::vector<double>> irs;
        for (int s = 0; s < c.slots; ++s)
        {
            load(s, decayingNoise(c.samples, 100 + (unsigned) s, c.samples / 8.0), c.samples);
            auto x = processed(s);
            if (c.samples < 8192)
            {
                // Short IRs are faded over their last 64 samples and cut there.
                for (int i = 0; i < 64; ++i)
                    x[(size_t) (c.samples - 64 + i)] *= 0.5 + 0.5 * std::cos(i * kPi / 64);
                std::fill(x.begin() + c.samples, x.end(), 0.0);
            }
            irs.push_back(x);
        }
        ASSERT_TRUE(pass());
        auto expected = SeriesReference::directChain(irs);
        unitEnergy(expected);
        EXPECT_LT(maxDiff(mix().data(), expected.data(), kN), 1e-12) << c.slots << " slots of " << c.samples;
    }
}

TEST_F(TonmiraProcessingTest, DelayPhaseAndCuts)
{
    auto ir = decayingNoise(8192, 20);
    load(0, ir);
    const auto in = normalised(0);

    struct DELAY
    {
        double ms;
        int samples;
    };
    for (auto d : { DELAY { 1.0, 48 }, DELAY { 0.0104, 0 }, DELAY { 0.0105, 1 }, DELAY { 0.5, 24 } })
    {
        session->setDelay(0, d.ms);
        engine.irProcess(0);
        const auto out = processed(0);
        for (int n = 0; n < d.samples; ++n)
            ASSERT_EQ(out[(size_t) n], 0.0) << d.ms;
        EXPECT_LT(maxDiff(out.data() + d.samples, in.data(), kN - d.samples), 1e-15) << d.ms;
    }
    session->setDelay(0, 0.0);

    session->setPhase(0, true);
    engine.irProcess(0);
    auto out = processed(0);
    for (int n = 0; n < kN; ++n)
        ASSERT_EQ(out[(size_t) n], -in[(size_t) n]);
    session->setPhase(0, false);

    // Cuts at exactly 20 Hz and 20 kHz pass the IR unchanged; 20.5 Hz filters.
    session->setLowCut(0, 20.0);
    session->setHighCut(0, 20000.0);
    engine.irProcess(0);
    EXPECT_EQ(processed(0), in);

    struct CUT
    {
        double low, high;
    };
    for (auto c : { CUT { 20.5, 20000.0 }, CUT { 150.0, 20000.0 }, CUT { 20.0, 5000.0 }, CUT { 80.0, 9000.0 } })
    {
        session->setLowCut(0, c.low);
        session->setHighCut(0, c.high);
        engine.irProcess(0);
        // First-order bilinear sections (as scipy.signal.butter(1, f, fs=48000) designs them),
        // high pass then low pass, from a zero state.
        std::vector<double> expected = in;
        auto section = [&](double b0, double b1, double a1) {
            double xPrev = 0, yPrev = 0;
            for (auto& v : expected)
            {
                const double y = b0 * v + b1 * xPrev - a1 * yPrev;
                xPrev = v;
                yPrev = y;
                v = y;
            }
        };
        if (c.low != 20.0)
        {
            const double k = std::tan(kPi * c.low / 48000.0);
            section(1.0 / (1.0 + k), -1.0 / (1.0 + k), (k - 1.0) / (k + 1.0));
        }
        if (c.high != 20000.0)
        {
            const double k = std::tan(kPi * c.high / 48000.0);
            section(k / (1.0 + k), k / (1.0 + k), (k - 1.0) / (k + 1.0));
        }
        const auto got = processed(0);
        EXPECT_LT(maxDiff(got.data(), expected.data(), kN), 1e-12) << c.low << " " << c.high;
    }
}

TEST_F(TonmiraProcessingTest, ChainStepsAgainstReferences)
{
    // Minimum phase, phase invert, low cut 80 Hz, high cut 9000 Hz and delay 0.5 ms, against
    // NumPy's folded-cepstrum minimum phase and SciPy's first-order Butterworth sections
    // (scripts/make_engine_golden.py).
    {
        auto ir = dsptest::noise(801, 8192);
        for (int i = 0; i < 8192; ++i)
            ir[(size_t) i] *= std::exp(-i / 500.0);
        load(0, ir);
        session->setIrProcessingMode(0, eIrModeMinPhase);
        session->setDephase(0, 0.0);
        session->setPhase(0, true);
        session->setLowCut(0, 80.0);
        session->setHighCut(0, 9000.0);
        session->setDelay(0, 0.5);
        engine.irProcess(0);
        const auto golden = dsptest::readGolden("engine_chain_minphase_invert_80_9000_half_ms.f64");
        ASSERT_EQ(golden.size(), (size_t) kN);
        double peak = 0;
        for (auto v : golden)
            peak = std::max(peak, std::abs(v));
        // The minimum-phase step keeps the system's own value of ln 10 (a drift of about 1e-5).
        EXPECT_LT(maxDiff(processed(0).data(), golden.data(), kN) / peak, 1e-4);
    }

    // Auto trim: a quiet ramp below 1% of the peak, then the IR; the trimmed IR starts at the
    // loudest sample of the ramp.
    {
        std::vector<double> ir(8192, 0.0);
        for (int n = 0; n < 100; ++n)
            ir[(size_t) n] = n * 1e-4;
        const auto tail = decayingNoise(8100, 802, 300.0);
        ir[100] = 1.0;
        for (int n = 101; n < 8100; ++n)
            ir[(size_t) n] = 0.5 * tail[(size_t) n];
        load(1, ir);
        session->setIrProcessingMode(1, eIrModeAutoTrim);
        engine.irProcess(1);
        const auto in = normalised(1), out = processed(1);
        for (int n = 0; n < kN - 99; ++n)
            ASSERT_EQ(out[(size_t) n], in[(size_t) n + 99]) << n;
        for (int n = kN - 99; n < kN; ++n)
            ASSERT_EQ(out[(size_t) n], 0.0) << n;
    }

    // Mode None ignores the dephase amount; Min Phase with a dephase amount smooths.
    {
        load(2, decayingNoise(8192, 803));
        session->setDephase(2, 50.0);
        engine.irProcess(2);
        EXPECT_EQ(processed(2), normalised(2));

        session->setIrProcessingMode(2, eIrModeMinPhase);
        session->setDephase(2, 0.0);
        engine.irProcess(2);
        const auto plain = processed(2);
        session->setDephase(2, 50.0);
        engine.irProcess(2);
        EXPECT_GT(maxDiff(processed(2).data(), plain.data(), kN), 1e-3);
    }
}

TEST_F(TonmiraProcessingTest, ReferenceCorrection)
{
    // The slot holds a response y played through the reference r; correction gives y back.
    std::vector<double> r(8192, 0.0);
    r[0] = 1.0;
    r[1] = 0.6;
    r[2] = -0.2;
    auto y = decayingNoise(600, 30, 60.0);
    y.resize(8192, 0.0);
    std::vector<double> played(8192, 0.0);
    for (int n = 0; n < 8192; ++n)
        for (int k = 0; k <= std::min(n, 2); ++k)
            played[(size_t) n] += r[(size_t) k] * y[(size_t) (n - k)];

    load(8, r);
    load(0, played);
    ASSERT_TRUE(session->isRefIrEnabled());
    auto expected = y;
    expected.resize(kN, 0.0);
    unitEnergy(expected);
    EXPECT_LT(maxDiff(processed(0).data(), expected.data(), kN), 1e-4);

    // A muted reference corrects nothing.
    session->setMute(8, true);
    engine.irProcess(0);
    EXPECT_EQ(processed(0), normalised(0));
    session->setMute(8, false);

    // References with exact nulls (at 0 Hz, at 24 kHz), and a silent one: the result stays
    // finite and the mix stays usable.
    struct CASE
    {
        const char* what;
        std::vector<double> reference;
    };
    for (const auto& c : { CASE { "null at 0 Hz", { 1.0, -1.0 } }, CASE { "null at 24 kHz", { 1.0, 1.0 } },
                           CASE { "silent", { 0.0 } } })
    {
        auto ref = c.reference;
        ref.resize(8192, 0.0);
        load(8, ref);
        load(0, played);
        const auto out = processed(0);
        for (auto v : out)
            ASSERT_TRUE(std::isfinite(v)) << c.what;
        EXPECT_TRUE(pass()) << c.what;
    }
}

TEST_F(TonmiraProcessingTest, PlotOf400Points)
{
    std::vector<double> ir(8192, 0.0);
    ir[0] = 1.0;
    ir[1] = 1.0;
    load(0, ir);
    ASSERT_TRUE(pass());
    ASSERT_EQ(engine.getChangeCode(), eProcessingPlotReady);

    juce::MemoryBlock freq, time;
    engine.getNormalizedLogIRData(freq);
    engine.getNormalizedIRData(time);
    ASSERT_EQ(freq.getSize(), 1600u);
    ASSERT_EQ(time.getSize(), 1600u);
    const auto* f = static_cast<const float*>(freq.getData());
    const auto* t = static_cast<const float*>(time.getData());

    // The processed IR is [1, 1] / sqrt(2): power 1 + cos(w) at each bin, in dB, read at
    // 400 log-spaced points from 20 Hz to 20 kHz between neighbouring bins.
    auto db = [](int bin) { return 10.0 * std::log10(1.0 + std::cos(2.0 * kPi * bin / kN)); };
    std::vector<double> expected(400);
    double top = 0;
    for (int i = 0; i < 400; ++i)
    {
        const double p = 20.0 * std::pow(1000.0, i / 399.0) / (48000.0 / kN);
        const int lo = (int) p;
        expected[(size_t) i] = db(lo) * (1.0 - (p - lo)) + db((int) std::ceil(p)) * (p - lo);
        top = std::max(top, expected[(size_t) i]);
    }
    top += 6.0;
    for (int i = 0; i < 400; ++i)
        ASSERT_NEAR(f[i], 2.0 * (expected[(size_t) i] - (top - 40.0)) / 40.0 - 1.0, 1e-5) << i;

    // The power spectrum behind the plot, against the DFT's sum at a few bins.
    const auto x = decayingNoise(kN, 45, 3000.0);
    juce::MemoryBlock spectrum;
    engine.formatIRDataForPlot(x.data(), spectrum);
    ASSERT_EQ(spectrum.getSize(), 8192u * sizeof(double));
    const auto* power = static_cast<const double*>(spectrum.getData());
    for (int bin : { 0, 1, 7, 1000, 4095, 4096, 8191 })
    {
        double re = 0, im = 0;
        for (int n = 0; n < kN; ++n)
        {
            const double a = 2.0 * kPi * (double) ((long) n * bin % kN) / kN;
            re += x[(size_t) n] * std::cos(a);
            im += x[(size_t) n] * std::sin(a);
        }
        EXPECT_NEAR(power[bin], 10.0 * std::log10(re * re + im * im), 1e-9) << bin;
    }

    // Time plot: the first 400 samples scaled into [-1, 1] with 10% headroom.
    EXPECT_NEAR(t[0], 1.0 / 1.1, 1e-6);
    EXPECT_NEAR(t[1], 1.0 / 1.1, 1e-6);
    EXPECT_NEAR(t[2], 0.0, 1e-6);
    EXPECT_NEAR(t[399], 0.0, 1e-6);
}

TEST_F(TonmiraProcessingTest, NoLiveProcessorNoPlot)
{
    TonmiraProcessing bare;
    bare.initializeClassVariables(nullptr, &services, false);
    load(0, decayingNoise(8192, 40));
    bare.requestLiveMix();
    bare.processPendingMix();
    EXPECT_TRUE(bare.isCurrentIRMixValid());
    EXPECT_EQ(bare.getChangeCode(), eProcessingNoPlot);
}

TEST_F(TonmiraProcessingTest, RequestsCollapseIntoOnePass)
{
    load(0, decayingNoise(8192, 41));
    for (int i = 0; i < 5; ++i)
        engine.requestLiveMix();
    EXPECT_TRUE(engine.processPendingMix());
    EXPECT_FALSE(engine.processPendingMix());
}

namespace
{
// Services whose session getter first runs a hook, once: a test can act while a pass is
// reading the session.
struct HookedServices : public FakeServices
{
    TonmiraSession* getSession() override
    {
        if (hook)
        {
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
        return session;
    }

    std::function<void()> hook;
};

void loadNoise(TonmiraSession& session, int slot, unsigned seed)
{
    auto record = std::make_unique<IR_DATA>();
    record->path = "/irs/h" + juce::String(slot) + ".wav";
    record->valid = true;
    record->channel = 1;
    record->channelCount = 1;
    record->sampleCount = 8192;
    const auto x = decayingNoise(8192, seed);
    std::copy(x.begin(), x.end(), record->left);
    session.loadIrs(juce::Array<IR_DATA*> { record.get() }, slot);
}

// Wires an engine without its thread to a new session whose slot 0 holds processed noise.
std::unique_ptr<TonmiraSession> wireEngine(FakeServices& services, TonmiraProcessing& engine,
                                           CabinetAudioProcessor* processor, unsigned seed)
{
    services.preferences.defaultProcessingMode = eIrModeNone;
    auto session = std::make_unique<TonmiraSession>(&services);
    services.session = session.get();
    services.processing = &engine;
    engine.initializeClassVariables(processor, &services, false);
    loadNoise(*session, 0, seed);
    engine.irProcess(0);
    return session;
}
} // namespace

// An edit made while a pass runs, after the pass has read the session, asks for another
// pass: the plot and the live filter never keep a mix older than the last edit.
TEST(TonmiraProcessingPassTest, RequestMadeDuringAPassIsNotLost)
{
    HookedServices services;
    CabinetAudioProcessor processor;
    TonmiraProcessing engine;
    const auto session = wireEngine(services, engine, &processor, 300);

    engine.requestLiveMix();
    bool ran = false;
    services.hook = [&] {
        ran = true;
        engine.requestLiveMix();
    };
    EXPECT_TRUE(engine.processPendingMix());
    ASSERT_TRUE(ran);
    EXPECT_TRUE(engine.isMixPending());
    EXPECT_TRUE(engine.processPendingMix());
    EXPECT_FALSE(engine.processPendingMix());
}

// Destroying the engine while its thread is inside a long pass waits for the pass to end;
// the thread is never stopped by force in the middle of it.
TEST(TonmiraProcessingThreadTest, DestructionWaitsForThePassUnderWay)
{
    HookedServices services;
    services.preferences.defaultProcessingMode = eIrModeNone;
    auto session = std::make_unique<TonmiraSession>(&services);
    CabinetAudioProcessor processor;
    auto engine = std::make_unique<TonmiraProcessing>();
    services.session = session.get();
    services.processing = engine.get();
    loadNoise(*session, 0, 301);

    std::atomic<bool> inPass { false }, passEnded { false };
    TonmiraProcessing* raw = engine.get();
    services.hook = [&] {
        inPass.store(true);
        // A pass that outlasts any short stop time: it keeps working until well after it
        // has been asked to stop.
        while (!raw->threadShouldExit())
            std::this_thread::yield();
        const auto until = juce::Time::getMillisecondCounterHiRes() + 400.0;
        while (juce::Time::getMillisecondCounterHiRes() < until)
            std::this_thread::yield();
        passEnded.store(true);
    };
    engine->initializeClassVariables(&processor, &services, true);
    engine->requestLiveMix();
    while (!inPass.load())
        std::this_thread::yield();

    engine.reset();
    EXPECT_TRUE(passEnded.load());
}

TEST_F(TonmiraProcessingTest, LiveModeAudition)
{
    processor.setPlayConfigDetails(2, 2, 48000.0, 256);
    processor.prepareToPlay(48000.0, 256);
    load(0, decayingNoise(8192, 50));

    engine.setLiveModeEnabled(true);
    EXPECT_NEAR(processor.getVolume().getLevel(), 0.80367f, 2e-5);
    EXPECT_TRUE(engine.processPendingMix()) << "switching Live Mode on asks for a pass";
    EXPECT_EQ(processor.getParameter(0), 1.0f);
    EXPECT_EQ(processor.getFilter().getActiveTapCount(), 2048);

    // The live filter plays the mix.
    juce::AudioBuffer<float> b(2, 256);
    b.clear();
    b.setSample(0, 0, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock(b, midi);
    const auto m = mix();
    for (int i : { 0, 10, 255 })
        EXPECT_NEAR(b.getSample(0, i), m[(size_t) i] * 0.80367, 1e-5) << i;

    // All muted: the input passes dry; unmuting loads the mix again.
    session->setMute(0, true);
    pass();
    EXPECT_EQ(processor.getParameter(0), 0.0f);
    EXPECT_FALSE(processor.getFilter().isEnabled());
    session->setMute(0, false);
    pass();
    EXPECT_EQ(processor.getParameter(0), 1.0f);

    // Bypass plays the dry input whatever the mix.
    engine.setBypassLiveMode(true, true);
    EXPECT_TRUE(engine.processPendingMix());
    EXPECT_EQ(processor.getParameter(0), 0.0f);
    engine.setBypassLiveMode(false, true);
    EXPECT_TRUE(engine.processPendingMix());
    EXPECT_EQ(processor.getParameter(0), 1.0f);

    engine.setLiveModeEnabled(false);
    EXPECT_EQ(processor.getVolume().getLevel(), 0.0f);
}

TEST_F(TonmiraProcessingTest, PassThroughsWithoutASession)
{
    services.session = nullptr;
    juce::String path = "x";
    engine.session_GetPath(0, path);
    EXPECT_EQ(path, "");
    EXPECT_EQ(engine.session_GetLowCut(0), 0.0);
    EXPECT_EQ(engine.session_GetHighCut(0), 0.0);
    EXPECT_EQ(engine.session_GetDelay(0), 0.0);
    EXPECT_EQ(engine.session_GetDephase(0), 0.0);
    EXPECT_FALSE(engine.session_GetPhase(0));
    EXPECT_EQ(engine.session_GetProcessingMode(0), eIrModeNone);
    EXPECT_FALSE(engine.session_hasMixerIrs());
    EXPECT_EQ(engine.session_GetSession(), nullptr);
    engine.session_SetLevel(0, -3.0);
    EXPECT_FALSE(pass());
    engine.irProcess(0);
}

TEST_F(TonmiraProcessingTest, PassThroughsReachTheSession)
{
    load(2, decayingNoise(8192, 60));
    engine.session_SetLowCut(2, 120.0);
    engine.session_SetHighCut(2, 9000.0);
    engine.session_SetDelay(2, 0.5);
    engine.session_SetDephase(2, 30.0);
    engine.session_SetPhase(2, true);
    engine.session_SetProcessingMode(2, eIrModeAutoTrim);
    EXPECT_EQ(engine.session_GetLowCut(2), 120.0);
    EXPECT_EQ(engine.session_GetHighCut(2), 9000.0);
    EXPECT_EQ(engine.session_GetDelay(2), 0.5);
    EXPECT_EQ(engine.session_GetDephase(2), 30.0);
    EXPECT_TRUE(engine.session_GetPhase(2));
    EXPECT_EQ(engine.session_GetProcessingMode(2), eIrModeAutoTrim);
    EXPECT_TRUE(engine.session_hasMixerIrs());
    juce::String path;
    engine.session_GetPath(2, path);
    EXPECT_EQ(path, "/irs/slot2.wav");
    engine.session_ClearIr(2);
    EXPECT_FALSE(engine.session_hasMixerIrs());
}

TEST_F(TonmiraProcessingTest, ExportFailuresAreReported)
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    version.model = 3;

    // No valid mix.
    EXPECT_FALSE(engine.createNewIr(1, version, sysinfo, "Mix"));

    // A mix that cannot be packed (user cab 300 does not fit model 3's dump): failure, and
    // the previous dump stays.
    load(0, decayingNoise(8192, 80));
    const std::vector<uint8_t> before = engine.getMixedIrSysex();
    engine.setUserCabIndex(300);
    EXPECT_FALSE(engine.createNewIr(5, version, sysinfo, "Mix"));
    EXPECT_EQ(engine.getMixedIrSysex(), before);

    // No session: the unprocessed export fails.
    services.session = nullptr;
    EXPECT_FALSE(engine.packUnprocessedIrToSysex(0, "Raw", 1));
    EXPECT_FALSE(engine.packUnprocessedIrToSysex(12, "Raw", 1));
}

TEST_F(TonmiraProcessingTest, ExportsUnpackToWhatWasMixed)
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    load(0, decayingNoise(8192, 81));
    ASSERT_TRUE(pass());
    const auto mixed = mix();

    struct CASE
    {
        uint8_t model;
        int bytes;
    };
    for (auto c : { CASE { 3, 10904 }, CASE { 7, 10905 } })
    {
        version.model = c.model;
        services.preferences.outputFormat = eOutputFormatStandard;
        ASSERT_TRUE(engine.createNewIr(1, version, sysinfo, "Mixed Cab")) << (int) c.model;
        juce::MemoryBlock dump(engine.getMixedIrSysex().data(), (size_t) c.bytes);
        uint32_t words[2048] = {};
        uint16_t cab = 0;
        ASSERT_TRUE(IR_UnpackSysexToUint(dump, words, &cab)) << (int) c.model;
        juce::String name;
        ASSERT_TRUE(IR_ParseNameFromUint(words, name));
        EXPECT_EQ(name.trim(), "Mixed Cab");
        // Words 8.. carry the first 2040 samples of the mix as floats, faded out at the end
        // since the mix goes on.
        for (int i = 0; i < 2040; ++i)
        {
            float f;
            std::memcpy(&f, &words[8 + i], 4);
            ASSERT_EQ(f, (float) (mixed[(size_t) i] * deviceIrFade(i))) << i;
        }
    }

    // Quelvar: the format byte says so and the samples are enciphered.
    services.preferences.outputFormat = eOutputFormatQuelvar;
    version.model = 3;
    ASSERT_TRUE(engine.createNewIr(2, version, sysinfo, "Mixed Cab"));
    juce::MemoryBlock dump(engine.getMixedIrSysex().data(), 10904);
    uint32_t words[2048] = {};
    uint16_t cab = 0;
    ASSERT_TRUE(IR_UnpackSysexToUint(dump, words, &cab));
    uint8_t format = 0;
    ASSERT_TRUE(IR_ParseFormatFromUint(words, format));
    EXPECT_EQ(format, 0xA0);

    // The unprocessed slot in the Standard format: the first 2040 samples as loaded, faded
    // out at the end since the IR goes on.
    services.preferences.outputFormat = eOutputFormatStandard;
    ZELSysexMsg::g_deviceId.store(3);
    ASSERT_TRUE(engine.packUnprocessedIrToSysex(0, "Raw", 1));
    juce::MemoryBlock raw(engine.getUnprocessedIrSysex().data(), 10904);
    ASSERT_TRUE(IR_UnpackSysexToUint(raw, words, &cab));
    std::vector<double> loaded(kN);
    session->copyIrBuff(0, eIrBuffLoaded, loaded.data(), kN);
    for (int i = 0; i < 2040; ++i)
    {
        float f;
        std::memcpy(&f, &words[8 + i], 4);
        ASSERT_EQ(f, (float) (loaded[(size_t) i] * deviceIrFade(i))) << i;
    }

    // A device IR's own 2040 samples go back as they came: nothing after them to fade.
    auto deviceIr = decayingNoise(2040, 82, 300.0);
    load(1, deviceIr, 2040);
    ASSERT_TRUE(engine.packUnprocessedIrToSysex(1, "Device", 1));
    juce::MemoryBlock device(engine.getUnprocessedIrSysex().data(), 10904);
    ASSERT_TRUE(IR_UnpackSysexToUint(device, words, &cab));
    for (int i = 0; i < 2040; ++i)
    {
        float f;
        std::memcpy(&f, &words[8 + i], 4);
        ASSERT_EQ(f, (float) deviceIr[(size_t) i]) << i;
    }

    // The same slot in the Quelvar format: its 8192 samples faded at 8192 and scaled to unit
    // energy, then converted; enciphered, block j with the start key plus j.
    services.preferences.outputFormat = eOutputFormatQuelvar;
    ASSERT_TRUE(engine.packUnprocessedIrToSysex(0, "Raw", 1));
    juce::MemoryBlock quelvar(engine.getUnprocessedIrSysex().data(), 10904);
    ASSERT_TRUE(IR_UnpackSysexToUint(quelvar, words, &cab));
    ASSERT_TRUE(IR_ParseFormatFromUint(words, format));
    EXPECT_EQ(format, 0xA0);
    uint32_t key[4];
    std::memcpy(key, IR_CipherStartKey(), sizeof(key));
    for (int j = 0; j < 1020; ++j)
    {
        IR_Decipher(&words[8 + 2 * j], key);
        for (auto& kw : key)
            ++kw;
    }
    std::vector<double> shaped(kN, 0.0);
    double energy = 0;
    for (int i = 0; i < 8192; ++i)
    {
        const double fade = i < 8128 ? 1.0 : 0.5 + 0.5 * std::cos((i - 8128) * kPi / 64);
        shaped[(size_t) i] = loaded[(size_t) i] * fade;
        energy += shaped[(size_t) i] * shaped[(size_t) i];
    }
    for (auto& v : shaped)
        v /= std::sqrt(energy);
    const auto expected = quelvarLayout(shaped);
    double peak = 0;
    for (auto v : expected)
        peak = std::max(peak, std::abs(v));
    for (int i = 0; i < 2040; ++i)
    {
        float f;
        std::memcpy(&f, &words[8 + i], 4);
        ASSERT_NEAR(f, expected[(size_t) i], 1e-6 * peak) << i;
    }
    ZELSysexMsg::g_deviceId.store(254);
}

TEST(TonmiraProcessingDumpLengthTest, ByModel)
{
    struct CASE
    {
        uint8_t model;
        int length;
    };
    for (auto c : { CASE { 3, 10904 }, CASE { 6, 10905 }, CASE { 7, 10905 }, CASE { 8, 10905 }, CASE { 254, 0 },
                    CASE { 1, 0 } })
        EXPECT_EQ(TonmiraProcessing::getDumpLengthForModel(c.model), c.length) << (int) c.model;
}

// The engine thread remixes while the message thread exports, reads the validity flag and
// the plot, and requests more mixes.
TEST(TonmiraProcessingThreadTest, EngineThreadAndExportsShareNothingUnlocked)
{
    FakeServices services;
    auto session = std::make_unique<TonmiraSession>(&services);
    CabinetAudioProcessor processor;
    TonmiraProcessing engine;
    services.session = session.get();
    services.processing = &engine;

    for (int s = 0; s < 2; ++s)
    {
        auto record = std::make_unique<IR_DATA>();
        record->path = "/irs/t" + juce::String(s) + ".wav";
        record->valid = true;
        record->sampleCount = 2040;
        const auto x = decayingNoise(2040, 90 + (unsigned) s, 200.0);
        std::copy(x.begin(), x.end(), record->left);
        session->loadIrs(juce::Array<IR_DATA*> { record.get() }, s);
    }
    engine.initializeClassVariables(&processor, &services, true);
    engine.irProcess(0);
    engine.irProcess(1);
    engine.setLiveModeEnabled(true);

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    std::atomic<bool> stop { false };
    std::thread audio([&] {
        juce::AudioBuffer<float> b(2, 128);
        juce::MidiBuffer midi;
        while (!stop.load())
        {
            b.clear();
            b.setSample(0, 0, 1.0f);
            processor.processBlock(b, midi);
        }
    });

    int valid = 0;
    for (int i = 0; i < 40; ++i)
    {
        session->setSerialMix(i % 2 == 0);
        engine.requestLiveMix();
        engine.createNewIr(1, version, sysinfo, "Mix");
        valid += engine.isCurrentIRMixValid() ? 1 : 0;
        juce::MemoryBlock plot;
        engine.getNormalizedLogIRData(plot);
        std::vector<double> x(16384);
        x[0] = 1.0;
        IRConversions::calcQuelvarData(x.data());
    }
    // Let the engine thread take what is pending (it polls every 10 ms); the bound is far
    // beyond a pass even on a loaded machine under a sanitizer.
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    while (engine.isMixPending() && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    stop.store(true);
    audio.join();
    engine.stopThread(-1);
    EXPECT_GT(valid, 0);
    EXPECT_FALSE(engine.isMixPending());
}

// Exports of the mix and of a slot as loaded, handed to the communicator and sent to the
// device emulator: what lands in the device's slot unpacks to what was mixed.
TEST(TonmiraProcessingDeviceTest, ExportsSentToTheDeviceUnpackToWhatWasMixed)
{
    for (uint8_t model : { uint8_t(3), uint8_t(8) })
    {
        SCOPED_TRACE((int) model);
        CommunicatorRig rig(model);
        rig.emu.setFirmware(20, 0);
        const int userCabs = 64;
        rig.emu.setUserCabCount(userCabs);
        ASSERT_TRUE(rig.comm->whoAmI());
        ASSERT_TRUE(rig.finish(kOpWhoAmI));
        ASSERT_TRUE(rig.comm->queryDevice());
        ASSERT_TRUE(rig.finish(kOpQueryDevice));

        FakeServices services;
        services.preferences.defaultProcessingMode = eIrModeNone;
        services.communicator = rig.comm.get();
        auto session = std::make_unique<TonmiraSession>(&services);
        CabinetAudioProcessor processor;
        TonmiraProcessing engine;
        services.session = session.get();
        services.processing = &engine;
        engine.initializeClassVariables(&processor, &services, false);

        std::vector<std::vector<double>> loaded;
        for (int s = 0; s < 2; ++s)
        {
            auto record = std::make_unique<IR_DATA>();
            record->path = "/irs/d" + juce::String(s) + ".wav";
            record->name = "D" + juce::String(s);
            record->valid = true;
            record->channel = 1;
            record->channelCount = 1;
            record->sampleCount = 8192;
            const auto x = decayingNoise(8192, 900 + (unsigned) s, 2500.0);
            std::copy(x.begin(), x.end(), record->left);
            loaded.emplace_back(x.begin(), x.end());
            session->loadIrs(juce::Array<IR_DATA*> { record.get() }, s);
            engine.irProcess(s);
        }
        engine.requestLiveMix();
        ASSERT_TRUE(engine.processPendingMix());
        std::vector<double> mixed;
        engine.getCurrentMix(mixed);
        // Every export fades the mix out at 8192 samples.
        auto faded = mixed;
        for (int i = 0; i < 64; ++i)
            faded[(size_t) (8128 + i)] *= 0.5 + 0.5 * std::cos(i * kPi / 64);
        std::fill(faded.begin() + 8192, faded.end(), 0.0);

        ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
        ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
        rig.comm->getDeviceInfo(version);
        rig.comm->getSystemInfo(sysinfo);

        // Sends what was packed and returns the words stored in the slot.
        auto send = [&](const uint8_t* dump, uint32_t cab) {
            EXPECT_EQ(engine.transmitSysex(dump), TonmiraProcessing::TRANSMIT::Started);
            // While it runs a second transfer is refused, and the user is told by the sender.
            EXPECT_FALSE(SaveExportDialog::transmitToDevice(engine, dump));
            const auto refused = rig.alerts.taken();
            EXPECT_EQ(refused.size(), 1u);
            for (const auto& shown : refused)
                EXPECT_EQ(shown.message, "The IR transfer did not complete: the transfer could not be started.");
            EXPECT_TRUE(rig.finish(kOpSendIR));
            EXPECT_EQ(rig.comm->getSendIROutcome(), eSendIRComplete);
            const auto stored = rig.emu.storedDump(cab);
            return stored.has_value() ? stored->words : std::vector<uint32_t>();
        };
        auto nameOf = [](const std::vector<uint32_t>& words, uint8_t& format) {
            char bytes[32];
            for (int i = 0; i < 32; ++i)
                bytes[i] = (char) ((words[(size_t) (i / 4)] >> (8 * (i % 4))) & 0xFF);
            format = (uint8_t) bytes[31];
            return juce::String(juce::CharPointer_ASCII(bytes), 31).trimEnd();
        };
        auto floatAt = [](uint32_t w) {
            float f;
            std::memcpy(&f, &w, 4);
            return f;
        };

        struct CASE
        {
            TONMIRA_OUTPUT_FORMAT_ID format;
            int type;
            uint32_t cab;
        };
        for (auto c : { CASE { eOutputFormatStandard, 2, (uint32_t) userCabs + 1 },
                        CASE { eOutputFormatQuelvar, 5, 7u } })
        {
            SCOPED_TRACE((int) c.format);
            services.preferences.outputFormat = (int) c.format;
            engine.setUserCabIndex(7);
            ASSERT_TRUE(engine.createNewIr(c.type, version, sysinfo, "Mixed Cab"));
            const auto words = send(engine.getMixedIrSysex().data(), c.cab);
            ASSERT_EQ(words.size(), 2048u);
            uint8_t format = 0;
            EXPECT_EQ(nameOf(words, format), "Mixed Cab");
            if (c.format == eOutputFormatStandard)
            {
                EXPECT_EQ(format, 0x80);
                for (int i = 0; i < 2040; ++i)
                    ASSERT_EQ(floatAt(words[(size_t) (8 + i)]), (float) (mixed[(size_t) i] * deviceIrFade(i))) << i;
                continue;
            }

            // Quelvar: deciphered, block j with the start key plus j.
            EXPECT_EQ(format, 0xA0);
            std::vector<uint32_t> plain(words.begin() + 8, words.end());
            uint32_t key[4];
            std::memcpy(key, IR_CipherStartKey(), sizeof(key));
            for (size_t j = 0; j < plain.size() / 2; ++j)
            {
                IR_Decipher(&plain[2 * j], key);
                for (auto& kw : key)
                    ++kw;
            }
            const auto expected = quelvarLayout(faded);
            double peak = 0;
            for (auto v : expected)
                peak = std::max(peak, std::abs(v));
            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ(floatAt(plain[(size_t) i]), (float) mixed[(size_t) i]) << i;
            for (int i = 1024; i < 2040; ++i)
                ASSERT_NEAR(floatAt(plain[(size_t) i]), expected[(size_t) i], 1e-6 * peak) << i;
        }

        // A slot as loaded, in the Standard format, to scratchpad 3.
        services.preferences.outputFormat = eOutputFormatStandard;
        ASSERT_TRUE(engine.packUnprocessedIrToSysex(1, "Raw Cab", 3));
        const auto raw = send(engine.getUnprocessedIrSysex().data(), (uint32_t) userCabs + 2);
        ASSERT_EQ(raw.size(), 2048u);
        uint8_t format = 0;
        EXPECT_EQ(nameOf(raw, format), "Raw Cab");
        for (int i = 0; i < 2040; ++i)
            ASSERT_EQ(floatAt(raw[(size_t) (8 + i)]), (float) (loaded[1][(size_t) i] * deviceIrFade(i))) << i;
        EXPECT_TRUE(rig.alerts.taken().empty());
    }
}

//==============================================================================
// A silent slot in a series mix silences the mix, and silence is no IR to send: the mix is
// not valid, the last valid one stays for the plot, and nothing can be exported.
TEST_F(TonmiraProcessingTest, SilentMixesAreNotValid)
{
    std::vector<double> impulse(8192, 0.0);
    impulse[10] = 1.0;
    load(1, impulse);
    ASSERT_TRUE(pass());
    const auto lastValid = mix();

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = 7;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    services.preferences.outputFormat = eOutputFormatStandard;

    struct CASE
    {
        const char* what;
        bool series;
        std::function<void()> setUp;
    };
    const CASE cases[] = {
        { "series, a silent slot before", true, [&] { load(0, std::vector<double>(8192, 0.0)); } },
        { "series, a silent slot after", true, [&] { load(5, std::vector<double>(8192, 0.0)); } },
        { "series, a stereo file whose channel is not chosen yet", true,
          [&] {
              auto record = std::make_unique<IR_DATA>();
              record->path = "/irs/stereo.wav";
              record->valid = true;
              record->stereo = true;
              record->channel = 3;
              record->channelCount = 2;
              record->sampleCount = 8192;
              record->left[0] = 0.5;
              record->right[0] = -0.5;
              session->loadIrs({ record.get() }, 6);
              engine.irProcess(6);
          } },
        { "parallel, only a silent slot", false,
          [&] {
              session->setMute(1, true);
              load(2, std::vector<double>(8192, 0.0));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        load(1, impulse);
        engine.setSerialMix(c.series);
        ASSERT_TRUE(pass());
        c.setUp();
        EXPECT_FALSE(pass());
        EXPECT_EQ(engine.getChangeCode(), eProcessingNoPlot);
        EXPECT_EQ(mix(), lastValid);
        EXPECT_FALSE(engine.createNewIr(1, version, sysinfo, "Silence"));
    }

    // A silent slot beside a sounding one in parallel adds nothing, and the mix stands.
    SetUp();
    load(1, impulse);
    load(2, std::vector<double>(8192, 0.0));
    EXPECT_TRUE(pass());
}

// A value that is not a number in a slot's processed IR reaches neither the mix, the plot,
// an export nor the live filter: the mix is refused and the last valid one stays.
TEST_F(TonmiraProcessingTest, NotANumberInASlotReachesNothing)
{
    processor.setPlayConfigDetails(1, 1, 48000.0, 64);
    processor.prepareToPlay(48000.0, 64);
    load(0, decayingNoise(8192, 60));
    engine.setLiveModeEnabled(true);
    ASSERT_TRUE(engine.processPendingMix());
    const auto good = mix();
    juce::MemoryBlock plotBefore;
    engine.getNormalizedLogIRData(plotBefore);

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = 7;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    for (bool series : { false, true })
    {
        SCOPED_TRACE(series ? "series" : "parallel");
        engine.setSerialMix(series);
        auto x = processed(0);
        x[77] = std::nan("");
        session->writeIrBuff(0, eIrBuffProcessed, x.data(), kN);

        EXPECT_FALSE(pass());
        EXPECT_EQ(engine.getChangeCode(), eProcessingNoPlot);
        EXPECT_EQ(mix(), good);
        juce::MemoryBlock plot;
        engine.getNormalizedLogIRData(plot);
        EXPECT_EQ(plot, plotBefore);
        services.preferences.outputFormat = eOutputFormatStandard;
        EXPECT_FALSE(engine.createNewIr(1, version, sysinfo, "NaN"));

        // The failed pass let the input through dry; the filter's taps are left as they were:
        // with the cab stage on again, an impulse brings back the last good mix.
        EXPECT_EQ(processor.getParameter(0), 0.0f);
        processor.setParameter(CabinetAudioProcessor::eParamCabinetEnable, 1.0f);
        juce::AudioBuffer<float> b(1, 64);
        b.clear();
        juce::MidiBuffer midi;
        for (int block = 0; block < 40; ++block) // clears the filter's memory of the last round
        {
            b.clear();
            processor.processBlock(b, midi);
        }
        b.clear();
        b.setSample(0, 0, 1.0f);
        processor.processBlock(b, midi);
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR(b.getSample(0, i), good[(size_t) i] * 0.80367, 1e-5) << i;
        engine.irProcess(0);
    }
}

// Live Mode off is silence: its own mute, whatever the last pass left the cab stage at.
TEST_F(TonmiraProcessingTest, LiveModeOffIsSilentAndEachPassResetsTheLevel)
{
    processor.setPlayConfigDetails(2, 2, 48000.0, 64);
    processor.prepareToPlay(48000.0, 64);
    load(0, decayingNoise(8192, 61));
    juce::MidiBuffer midi;
    auto playNoise = [&] {
        juce::AudioBuffer<float> b(2, 64);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                b.setSample(c, i, 0.5f * std::sin(0.3f * (float) i + (float) c));
        processor.processBlock(b, midi);
        return b.getMagnitude(0, 64);
    };

    EXPECT_EQ(playNoise(), 0.0f) << "Live Mode starts off";
    engine.setLiveModeEnabled(true);
    ASSERT_TRUE(engine.processPendingMix());
    EXPECT_GT(playNoise(), 0.0f);

    // Whatever sets the level in between, the next pass sets it back.
    processor.setParameter(CabinetAudioProcessor::eParamVolumeLevel, 0.5f);
    ASSERT_TRUE(pass());
    EXPECT_NEAR(processor.getVolume().getLevel(), 0.80367f, 2e-5);

    // A pass without a valid mix passes the input dry; switching off then still silences.
    session->setMute(0, true);
    EXPECT_FALSE(pass());
    EXPECT_EQ(processor.getParameter(0), 0.0f);
    EXPECT_GT(playNoise(), 0.0f);
    engine.setLiveModeEnabled(false);
    EXPECT_EQ(playNoise(), 0.0f);

    // A pass after the switch-off leaves it off: the audition looks at the flag.
    session->setMute(0, false);
    EXPECT_TRUE(pass());
    engine.auditionMix(true);
    EXPECT_EQ(processor.getVolume().getLevel(), 0.0f);
    EXPECT_EQ(playNoise(), 0.0f);

    engine.setLiveModeEnabled(true);
    ASSERT_TRUE(engine.processPendingMix());
    EXPECT_GT(playNoise(), 0.0f);
}

// The switch and the audition take one lock: however a switch-off falls against a pass on
// the engine thread, once both are done the output is silent and the level 0.
TEST(TonmiraProcessingThreadTest, LiveModeSwitchedOffDuringPassesStaysOff)
{
    FakeServices services;
    CabinetAudioProcessor processor;
    TonmiraProcessing engine;
    const auto session = wireEngine(services, engine, &processor, 62);

    for (int round = 0; round < 50; ++round)
    {
        engine.setLiveModeEnabled(true);
        std::atomic<bool> stop { false };
        std::thread passes([&] {
            while (!stop.load())
            {
                engine.requestLiveMix();
                engine.processPendingMix();
            }
        });
        engine.setLiveModeEnabled(false);
        stop.store(true);
        passes.join();
        ASSERT_EQ(processor.getVolume().getLevel(), 0.0f) << round;
        ASSERT_TRUE(processor.isOutputMuted()) << round;
    }
}

// Reference correction against its closed form for references with exact nulls in their
// spectra. With the slot an impulse, X = 1 and the corrected spectrum is
// conj(R) / (|R|^2 + 1e-6 max |R|^2); the slot holds its inverse transform at unit energy.
TEST_F(TonmiraProcessingTest, ReferenceCorrectionWithNullsMatchesTheRegularisedClosedForm)
{
    std::vector<double> impulse(8192, 0.0);
    impulse[0] = 1.0;
    struct CASE
    {
        const char* what;
        std::vector<double> reference;
    };
    for (const auto& c : { CASE { "null at 0 Hz", { 1.0, -1.0 } }, CASE { "null at 24 kHz", { 1.0, 1.0 } },
                           CASE { "nulls at 0 Hz and 12 kHz", { 1.0, 0.0, 0.0, 0.0, -1.0 } } })
    {
        SCOPED_TRACE(c.what);
        auto ref = c.reference;
        ref.resize(8192, 0.0);
        load(8, ref);
        load(0, impulse);

        // R[k] = sum r[m] e^(+2 pi i m k / N), the transform's own sign.
        std::vector<double> rRe(kN, 0.0), rIm(kN, 0.0);
        double peak = 0;
        for (int k = 0; k < kN; ++k)
        {
            for (size_t m = 0; m < c.reference.size(); ++m)
            {
                const double a = 2.0 * kPi * (double) ((long) m * k % kN) / kN;
                rRe[(size_t) k] += c.reference[m] * std::cos(a);
                rIm[(size_t) k] += c.reference[m] * std::sin(a);
            }
            peak = std::max(peak, rRe[(size_t) k] * rRe[(size_t) k] + rIm[(size_t) k] * rIm[(size_t) k]);
        }
        // y[n] = (1/N) sum Y[k] e^(-2 pi i n k / N) at the first samples and a few far ones.
        const int at[] = { 0, 1, 2, 3, 4, 5, 8, 100, 4000, 8191, 16383 };
        std::vector<double> expected;
        for (int n : at)
        {
            double acc = 0;
            for (int k = 0; k < kN; ++k)
            {
                const double d = rRe[(size_t) k] * rRe[(size_t) k] + rIm[(size_t) k] * rIm[(size_t) k] + 1e-6 * peak;
                const double yRe = rRe[(size_t) k] / d, yIm = -rIm[(size_t) k] / d;
                const double a = -2.0 * kPi * (double) ((long) n * k % kN) / kN;
                acc += yRe * std::cos(a) - yIm * std::sin(a);
            }
            expected.push_back(acc / kN);
        }
        // The whole corrected IR's energy, by Parseval, for the scale of the unit-energy result.
        double energy = 0;
        for (int k = 0; k < kN; ++k)
        {
            const double m2 = rRe[(size_t) k] * rRe[(size_t) k] + rIm[(size_t) k] * rIm[(size_t) k];
            const double d = m2 + 1e-6 * peak;
            energy += m2 / (d * d);
        }
        energy /= kN;

        const auto out = processed(0);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(out[(size_t) at[i]], expected[i] / std::sqrt(energy), 1e-9) << "sample " << at[i];
    }
}

// The cut filters' records and the packed dumps are the engine's own: a slot's cut applied
// from one thread while another reprocesses, and a dump read while another export packs,
// each take the lock that guards them.
TEST(TonmiraProcessingThreadTest, CutFiltersAndDumpsAreReadAndWrittenUnderTheirLocks)
{
    FakeServices services;
    services.preferences.outputFormat = eOutputFormatStandard;
    TonmiraProcessing engine;
    const auto session = wireEngine(services, engine, nullptr, 63);
    session->setLowCut(0, 120.0);
    session->setHighCut(0, 6000.0);
    engine.irProcess(0);

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = 7;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    std::atomic<bool> stop { false };
    std::thread other([&] {
        std::vector<double> x(kN, 0.0);
        while (!stop.load())
        {
            x[0] = 1.0;
            engine.irApplyLowCut(x.data(), 0);
            engine.irApplyHighCut(x.data(), 0);
            const auto dump = engine.getMixedIrSysex();
            EXPECT_EQ(dump.size(), 10905u);
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        engine.irProcess(0);
        EXPECT_TRUE(engine.createNewIr(1, version, sysinfo, "Mix " + juce::String(i)));
    }
    stop.store(true);
    other.join();
    juce::String name;
    std::vector<uint32_t> words(2048);
    ASSERT_TRUE(IR_UnpackSysexToUint(juce::MemoryBlock(engine.getMixedIrSysex().data(), 10905), words.data(), nullptr));
    ASSERT_TRUE(IR_ParseNameFromUint(words.data(), name));
    EXPECT_EQ(name, "Mix 19");
}
