// Sending to the device and the export panel's plot.
//
// DumpWithoutBar / DumpWithBar: a whole IR dump (66 messages, each acknowledged by the device
// emulator) streamed as the application streams it, the streamer on its 1 ms message-thread
// timer and the MIDI processing thread running; with the bar, a 10 ms tick also reads the share
// of acknowledged messages into a progress bar of the main window's size, which is painted into
// a window image whenever it asks for a repaint. The ratio of the two is the bar's cost.
//
// KnobToPlot: from a mixer knob's change (a level in parallel mixing, a low cut in series
// mixing, where it changes the slot's chain) with eight slots loaded, to the export panel's plot
// repainted: the engine's pass, the 400 plot points, the plot drawn into an image. Beside one
// 16384-point fft_double of the same run (BM_Remix_OneFft16384); the goal is one 60 Hz frame.
#include "AudioProcessors/CabinetAudioProcessor.h"
#include "BenchSupport.h"
#include "DeviceEmulator.h"
#include "FakeServices.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "UI/ZELGraphComponent.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
constexpr uint8_t kModel = 8;
constexpr int kMessages = 66;

struct Link
{
    Link()
    {
        ZELSysexMsg::g_deviceId = kModel;
        emu.setUserCabCount(512);
        proc.openMidiIn(juce::String("Brevik MIDI"));
        proc.openMidiOut(juce::String("Brevik MIDI"));
        proc.startProcessing(true, true);
        std::vector<uint32_t> words(DeviceEmulator::kDumpWords);
        uint32_t x = 777;
        for (auto& v : words)
            v = (x = x * 1664525u + 1013904223u);
        blob = DeviceEmulator::buildDump(kModel, 513, words);
    }
    ~Link()
    {
        proc.closeMidi();
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }

    void stream(const std::function<void()>& whileRunning)
    {
        proc.streamer.SetSysexStream(static_cast<const uint8_t*>(blob.getData()), static_cast<uint32_t>(blob.getSize()),
                                     kModel);
        proc.streamer.StartMessageStream(1);
        while (proc.streamer.GetTimerState() == eSysexTimerRunning)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            whileRunning();
        }
    }

    bool landed() const
    {
        return proc.streamer.GetTimerState() == eSysexTimerComplete && emu.storedDump(513).has_value();
    }

    DeviceEmulator emu { kModel };
    ZELMidiProcessing proc;
    juce::MemoryBlock blob;
};

// The communication bar of the main window, off screen: a 10 ms tick sets its value to the
// acknowledged share (as the central component's does), and whatever it asks to repaint is
// painted into a window image at the next tick.
struct Bar : juce::Timer
{
    // Notes the repaints the bar asks for; the host owns it.
    struct RepaintWatch : juce::CachedComponentImage
    {
        explicit RepaintWatch(bool& d) : dirty(d) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return dirty = true; }
        bool invalidate(const juce::Rectangle<int>&) override { return dirty = true; }
        void releaseResources() override {}
        bool& dirty;
    };

    explicit Bar(ZELMidiProcessing& p) : proc(p), bar(value)
    {
        host.setSize(336, 16);
        bar.setLookAndFeel(&look);
        bar.setColour(juce::ProgressBar::foregroundColourId, juce::Colour(0xff4aa8ff));
        bar.setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xff0b0d0f));
        bar.setBounds(host.getLocalBounds());
        host.addAndMakeVisible(bar);
        host.setCachedComponentImage(new RepaintWatch(dirty));
        host.setVisible(true);
        image = juce::Image(juce::Image::ARGB, 336, 16, true);
        startTimer(10);
    }
    ~Bar() override
    {
        stopTimer();
        bar.setLookAndFeel(nullptr);
    }

    void timerCallback() override
    {
        const auto total = proc.streamer.GetMessageCount();
        value = total > 0 ? (double) proc.streamer.GetAcknowledgedCount() / (double) total : -1.0;
        if (dirty)
        {
            dirty = false;
            image.clear(image.getBounds());
            juce::Graphics g(image);
            host.paintEntireComponent(g, true);
            ++paints;
        }
    }

    ZELMidiProcessing& proc;
    TonmiraLookAndFeel look { nullptr };
    double value = 0.0;
    bool dirty = true;
    juce::Component host;
    juce::ProgressBar bar;
    juce::Image image;
    int paints = 0;
};

void finish(benchmark::State& state, Link& link)
{
    if (!link.landed())
        state.SkipWithError("the dump did not land");
    state.counters["ack_time"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMessages,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Send_DumpWithoutBar(benchmark::State& state)
{
    Link link;
    for (auto _ : state)
        link.stream([] {});
    finish(state, link);
    state.SetLabel("reference: the stream as the application paces it, no bar");
}

void BM_Send_DumpWithBar(benchmark::State& state)
{
    Link link;
    Bar bar(link.proc);
    for (auto _ : state)
        link.stream([] {});
    finish(state, link);
    state.counters["bar_paints"] = benchmark::Counter((double) bar.paints / (double) state.iterations());
    state.SetLabel("the stream with the bar following the acknowledged share");
}

struct PlotEngine
{
    explicit PlotEngine(bool series) : plot(juce::Image(juce::Image::ARGB, 354, 240, true), { 1, 1, 352, 238 },
                                            0xff4aa8ff, 1.5f, true)
    {
        session = std::make_unique<TonmiraSession>(&services);
        services.session = session.get();
        services.processing = &engine;
        engine.initializeClassVariables(&processor, &services, false);
        for (int s = 0; s < 8; ++s)
        {
            auto record = std::make_unique<IR_DATA>();
            record->path = "/bench/slot" + juce::String(s) + ".wav";
            record->valid = true;
            record->sampleCount = 8192;
            const auto x = bench::decayingNoise(8192, 8192, (unsigned) (s + 11));
            std::copy(x.begin(), x.end(), record->left);
            session->loadIrs(juce::Array<IR_DATA*> { record.get() }, s);
            engine.irProcess(s);
        }
        session->setSerialMix(series);
        image = juce::Image(juce::Image::ARGB, 354, 240, true);
        plot.setBounds(0, 0, 354, 240);
    }

    // What follows one knob change code of strip 3, up to the plot painted.
    void knobChanged(bool series, int step)
    {
        if (series)
        {
            engine.session_SetLowCut(3, 80.0 + (step & 1) * 10.0);
            engine.irProcess(3);
        }
        else
            engine.session_SetLevel(3, -6.0 + (step & 1));
        engine.requestLiveMix();
        engine.processPendingMix();
        juce::MemoryBlock points;
        engine.getNormalizedLogIRData(points);
        plot.ClearGraph();
        plot.DrawGraph(static_cast<const float*>(points.getData()), (int) (points.getSize() / sizeof(float)));
        image.clear(image.getBounds());
        juce::Graphics g(image);
        plot.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(100, 100));
    }

    FakeServices services;
    std::unique_ptr<TonmiraSession> session;
    CabinetAudioProcessor processor;
    TonmiraProcessing engine;
    ZELGraphComponent plot;
    juce::Image image;
};

void BM_Send_KnobToPlot(benchmark::State& state)
{
    const bool series = state.range(0) != 0;
    PlotEngine b(series);
    int step = 0;
    for (auto _ : state)
        b.knobChanged(series, ++step);
    state.SetLabel(series ? "series, a low cut changed: slot chain, mix, plot data, plot painted"
                          : "parallel, a level changed: mix, plot data, plot painted");
}
} // namespace

BENCHMARK(BM_Send_DumpWithoutBar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Send_DumpWithBar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Send_KnobToPlot)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
