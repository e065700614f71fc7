// Remix latency from a change to plot-ready data, in units of one 16384-point fft_double on
// well-placed arrays measured in the same run (BM_Remix_OneFft16384):
//   ParallelMix            eight slots mixed in parallel;
//   SeriesMix8             eight slots in series, nothing changed since the last pass: every
//                          slot spectrum and pair product is kept, the cheapest series remix;
//   SeriesMix8MuteToggled  slot 4 muted and unmuted in turn: both slot sets' pair products
//                          stay kept, so this is the same cheap path;
//   SeriesMix8AllNew       every slot's processed IR new each pass (two sets in turn), as after
//                          loading IRs or toggling the reference: what a user waits for;
//   RechainAndMix8         eight minimum-phase slot chains, each IR changed, then the series mix.
// Also the Quelvar conversion of one IR.
#include "AudioProcessors/CabinetAudioProcessor.h"
#include "BenchSupport.h"
#include "FFT/fft_double.h"
#include "FakeServices.h"
#include "IRConversions.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kN = 16384;

struct BenchEngine
{
    explicit BenchEngine(bool series)
    {
        session = std::make_unique<TonmiraSession>(&services);
        services.session = session.get();
        services.processing = &engine;
        engine.initializeClassVariables(&processor, &services, false);
        // What the engine thread does as it starts, which the application does long before
        // the first mix a user waits for: not a part of any pass timed here.
        engine.prepareSeriesMix();
        std::mt19937 rng(5);
        std::normal_distribution<double> d(0.0, 1.0);
        for (int s = 0; s < 8; ++s)
        {
            auto record = std::make_unique<IR_DATA>();
            record->path = "/bench/slot" + juce::String(s) + ".wav";
            record->valid = true;
            record->sampleCount = 8192;
            for (int i = 0; i < 8192; ++i)
                record->left[i] = d(rng) * std::exp(-i / 800.0);
            session->loadIrs(juce::Array<IR_DATA*> { record.get() }, s);
            session->setLowCut(s, 80.0);
            session->setHighCut(s, 9000.0);
            session->setDelay(s, 0.1);
            engine.irProcess(s);
        }
        session->setSerialMix(series);
    }

    void remix()
    {
        engine.requestLiveMix();
        engine.processPendingMix();
    }

    FakeServices services;
    std::unique_ptr<TonmiraSession> session;
    CabinetAudioProcessor processor;
    TonmiraProcessing engine;
};

void BM_Remix_OneFft16384(benchmark::State& state)
{
    bench::PlacedArrays a(4, kN, bench::Placement::staggered);
    std::mt19937 rng(1);
    std::normal_distribution<double> d(0.0, 1.0);
    for (int i = 0; i < kN; ++i)
        a[0][i] = d(rng);
    for (auto _ : state)
    {
        fft_double(kN, 0, a[0], a[1], a[2], a[3]);
        benchmark::DoNotOptimize(a[2]);
        benchmark::ClobberMemory();
    }
    state.SetLabel("reference: one complex fft_double of 16384 points, staggered arrays");
}

void BM_Remix_ParallelMix(benchmark::State& state)
{
    BenchEngine b(false);
    for (auto _ : state)
        b.remix();
    state.SetLabel("eight slots, mix + plot");
}

void BM_Remix_SeriesMix8(benchmark::State& state)
{
    BenchEngine b(true);
    for (auto _ : state)
        b.remix();
    state.SetLabel("eight slots in series, nothing changed: every spectrum and pair kept, mix + plot");
}

void BM_Remix_SeriesMix8MuteToggled(benchmark::State& state)
{
    BenchEngine b(true);
    bool muted = false;
    for (auto _ : state)
    {
        muted = !muted;
        b.session->setMute(3, muted);
        b.remix();
    }
    state.SetLabel("series, slot 4 muted and unmuted in turn: the pairs of both sets stay kept, mix + plot");
}

void BM_Remix_SeriesMix8AllNew(benchmark::State& state)
{
    BenchEngine b(true);
    // Two sets of processed IRs written into the slots in turn: every slot's IR is new.
    std::vector<double> sets[2][8];
    for (int set = 0; set < 2; ++set)
        for (int s = 0; s < 8; ++s)
            sets[set][s] = bench::decayingNoise(kN, kN, (unsigned) (50 * set + s + 1), 1500.0);
    int set = 0;
    for (auto _ : state)
    {
        set ^= 1;
        for (int s = 0; s < 8; ++s)
            b.session->writeIrBuff(s, eIrBuffProcessed, sets[set][s].data(), kN);
        b.remix();
    }
    state.SetLabel("series, every slot's IR new each pass, mix + plot");
}

void BM_Remix_RechainAndMix8(benchmark::State& state)
{
    BenchEngine b(true);
    bool longer = false;
    for (auto _ : state)
    {
        // A delay that changes every time, so every slot's IR (and spectrum) is new.
        longer = !longer;
        for (int s = 0; s < 8; ++s)
        {
            b.session->setDelay(s, longer ? 0.125 : 0.1);
            b.engine.irProcess(s);
        }
        b.remix();
    }
    state.SetLabel("eight minimum-phase slot chains, each IR changed, then series mix + plot");
}

void BM_Export_QuelvarConversion(benchmark::State& state)
{
    BenchEngine b(false);
    std::vector<double> ir(kN), x(kN);
    std::mt19937 rng(2);
    std::normal_distribution<double> d(0.0, 1.0);
    for (int i = 0; i < 8192; ++i)
        ir[(size_t) i] = d(rng) * std::exp(-i / 800.0);
    for (auto _ : state)
    {
        x = ir;
        IRConversions::calcQuelvarData(x.data());
        benchmark::DoNotOptimize(x.data());
    }
    state.SetLabel("kept decimated outputs only");
}

void BM_Export_QuelvarFullConvolution(benchmark::State& state)
{
    std::vector<double> in(kN + 1024, 0.0), out(kN + 1024);
    std::mt19937 rng(2);
    std::normal_distribution<double> d(0.0, 1.0);
    for (int i = 0; i < 8192; ++i)
        in[(size_t) i] = d(rng) * std::exp(-i / 800.0);
    for (auto _ : state)
    {
        IRConversions::directConvolve(in.data(), kN, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("every output of the low-pass, as a whole-buffer convolution would");
}
} // namespace

BENCHMARK(BM_Remix_OneFft16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_ParallelMix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_SeriesMix8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_SeriesMix8MuteToggled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_SeriesMix8AllNew)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_RechainAndMix8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Export_QuelvarConversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Export_QuelvarFullConvolution)->Unit(benchmark::kMicrosecond);
