// The live FIR filter against JUCE's own FIR and convolution classes: 2048 taps, stereo,
// one second of 48 kHz audio per iteration (48000 samples per channel, the last block short
// where the block size does not divide it), so the time per iteration is the CPU time per
// second of audio. Ours and juce::dsp::Convolution run at every block size from 64 to 1024,
// the convolution prepared for that block size and without added latency; the ratio of the two
// at one block size is the figure. JUCE's FFT runs on FFTW here (bench/CMakeLists.txt). The direct-form juce::dsp::FIR and the whole processor run at
// 512 only.
#include "AudioProcessors/CabinetAudioProcessor.h"
#include "FirFilters/ZelFIRFilter.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kTaps = 2048;
constexpr int kRate = 48000;
constexpr int kBlock = 512;

std::vector<double> benchIr()
{
    std::mt19937 rng(7);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> h(kTaps);
    for (int i = 0; i < kTaps; ++i)
        h[(size_t) i] = d(rng) * std::exp(-i / 300.0) * 0.1;
    return h;
}

// One second of stereo noise.
juce::AudioBuffer<float> noiseSecond()
{
    juce::AudioBuffer<float> b(2, kRate);
    juce::Random r(3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kRate; ++i)
            b.setSample(c, i, r.nextFloat() * 2.0f - 1.0f);
    return b;
}

// Runs one second of audio through process(block) in blocks of the given size.
template <typename Process>
void runSecond(const juce::AudioBuffer<float>& second, juce::AudioBuffer<float>& b, int block, Process&& process)
{
    for (int at = 0; at < kRate; at += block)
    {
        const int n = std::min(block, kRate - at);
        b.setSize(2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            b.copyFrom(c, 0, second, c, at, n);
        process(b);
    }
}

void BM_LiveFir_Ours(benchmark::State& state)
{
    const int block = (int) state.range(0);
    const auto h = benchIr();
    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), kTaps);
    const auto second = noiseSecond();
    juce::AudioBuffer<float> b(2, block);
    for (auto _ : state)
    {
        runSecond(second, b, block, [&](juce::AudioBuffer<float>& x) {
            f.process(x, 0);
            f.process(x, 1);
        });
        benchmark::DoNotOptimize(b.getReadPointer(0));
    }
    state.SetLabel("ZelFIRFilter");
}

void BM_LiveFir_JuceFirFilter(benchmark::State& state)
{
    const auto h = benchIr();
    std::vector<float> hf(h.begin(), h.end());
    juce::dsp::FIR::Coefficients<float>::Ptr coeffs = new juce::dsp::FIR::Coefficients<float>(hf.data(), kTaps);
    juce::dsp::FIR::Filter<float> left(coeffs), right(coeffs);
    const juce::dsp::ProcessSpec processSpec { (double) kRate, (juce::uint32) kBlock, 1 };
    left.prepare(processSpec);
    right.prepare(processSpec);
    const auto second = noiseSecond();
    juce::AudioBuffer<float> b(2, kBlock);
    for (auto _ : state)
    {
        runSecond(second, b, kBlock, [&](juce::AudioBuffer<float>& x) {
            juce::dsp::AudioBlock<float> block(x);
            auto l = block.getSingleChannelBlock(0);
            auto r = block.getSingleChannelBlock(1);
            left.process(juce::dsp::ProcessContextReplacing<float>(l));
            right.process(juce::dsp::ProcessContextReplacing<float>(r));
        });
        benchmark::DoNotOptimize(b.getReadPointer(0));
    }
    state.SetLabel("juce::dsp::FIR::Filter<float>");
}

void BM_LiveFir_JuceConvolution(benchmark::State& state)
{
    const int blockSize = (int) state.range(0);
    const auto h = benchIr();
    juce::AudioBuffer<float> ir(2, kTaps);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kTaps; ++i)
            ir.setSample(c, i, (float) h[(size_t) i]);

    juce::dsp::Convolution conv;
    conv.prepare({ (double) kRate, (juce::uint32) blockSize, 2 });
    conv.loadImpulseResponse(std::move(ir), (double) kRate, juce::dsp::Convolution::Stereo::yes,
                             juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    const auto second = noiseSecond();
    juce::AudioBuffer<float> b(2, blockSize);
    // The impulse response is installed in the background; wait for it.
    for (int tries = 0; tries < 2000 && conv.getCurrentIRSize() != kTaps; ++tries)
    {
        b.setSize(2, blockSize, false, false, true);
        b.clear();
        juce::dsp::AudioBlock<float> block(b);
        conv.process(juce::dsp::ProcessContextReplacing<float>(block));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (conv.getCurrentIRSize() != kTaps)
    {
        state.SkipWithError("the impulse response did not load");
        return;
    }
    // The reference is JUCE on FFTW (bench/CMakeLists.txt): JUCE opens the library when it makes
    // its first transform, and falls back to its own FFT without saying so when it cannot.
    void* fftw = ::dlopen("libfftw3f.so", RTLD_NOW | RTLD_NOLOAD);
    if (fftw == nullptr)
    {
        state.SkipWithError("JUCE's FFT is not on FFTW: libfftw3f.so did not load");
        return;
    }
    ::dlclose(fftw);
    for (auto _ : state)
    {
        runSecond(second, b, blockSize, [&](juce::AudioBuffer<float>& x) {
            juce::dsp::AudioBlock<float> block(x);
            conv.process(juce::dsp::ProcessContextReplacing<float>(block));
        });
        benchmark::DoNotOptimize(b.getReadPointer(0));
    }
    state.SetLabel("juce::dsp::Convolution on FFTW, float, uniform partitions, no added latency");
}

void BM_LiveFir_CabinetProcessor(benchmark::State& state)
{
    const auto h = benchIr();
    CabinetAudioProcessor p;
    p.setPlayConfigDetails(2, 2, kRate, kBlock);
    p.prepareToPlay(kRate, kBlock);
    p.LoadCabIr(h.data(), kTaps);
    p.setParameter(1, 0.9f);
    p.setParameter(0, 1.0f);
    const auto second = noiseSecond();
    juce::AudioBuffer<float> b(2, kBlock);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        runSecond(second, b, kBlock, [&](juce::AudioBuffer<float>& x) { p.processBlock(x, midi); });
        benchmark::DoNotOptimize(b.getReadPointer(0));
    }
    state.SetLabel("CabinetAudioProcessor, filter and gain");
}
} // namespace

BENCHMARK(BM_LiveFir_Ours)->ArgName("block")->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveFir_JuceConvolution)->ArgName("block")->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveFir_JuceFirFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveFir_CabinetProcessor)->Unit(benchmark::kMillisecond);
