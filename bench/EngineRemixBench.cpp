// Remix latency from a mixer change to plot-ready data, side by side with one 16384-point
// fft_double in the same run: a parallel mix, a series mix of eight slots, and a re-chain
// of eight slots followed by the mix. Also the Quelvar conversion of one IR.
#include "AudioProcessors/CabinetAudioProcessor.h"
#include "FFT/fft_double.h"
#include "FakeServices.h"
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
    std::vector<double> re(kN), im(kN), outRe(kN), outIm(kN);
    std::mt19937 rng(1);
    std::normal_distribution<double> d(0.0, 1.0);
    for (auto& v : re)
        v = d(rng);
    for (auto _ : state)
    {
        fft_double(kN, 0, re.data(), im.data(), outRe.data(), outIm.data());
        benchmark::DoNotOptimize(outRe.data());
    }
    state.SetLabel("reference: one fft_double of 16384 points");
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
    state.SetLabel("eight slots in series after a mixer change (slot spectra kept), mix + plot");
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
    state.SetLabel("series, slot 4 muted and unmuted in turn (7 and 8 slots), mix + plot");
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
        b.engine.calcQuelvarData(x.data());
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
        TonmiraProcessing::directConvolve(in.data(), kN, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("every output of the low-pass, as a whole-buffer convolution would");
}
} // namespace

BENCHMARK(BM_Remix_OneFft16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_ParallelMix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_SeriesMix8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_SeriesMix8MuteToggled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remix_RechainAndMix8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Export_QuelvarConversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Export_QuelvarFullConvolution)->Unit(benchmark::kMicrosecond);
