// Sending to the device and the export panel's plot.
//
// DumpWithoutBar / DumpWithBar: a whole IR dump (66 messages, each acknowledged by the device
// emulator) streamed as the application streams it, the streamer on its 1 ms message-thread
// timer and the MIDI processing thread running, the message loop asleep until its next event as
// the application's is; with the bar, the application's progress bar in a window on the desktop
// follows the share of acknowledged messages, which a 10 ms tick reads. The ratio of the two is
// the bar's cost, in wall time: the stream's pace is that of the threads' 1 ms timer and loop,
// not of work.
//
// DumpBarPaired: the same two streams, one after the other in pairs (the order turned round from
// pair to pair), so that both meet the same load; the median of the pairs' ratios, and the bar's
// own time on the message thread as a share of the stream. Ten streams of each run at different
// times differ by several percent between rounds from the machine alone, far more than the bar
// costs.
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
#include "UI/ZELProgressBar.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace juce
{
// The framework's step of its own message loop (what MessageManager::runDispatchLoop repeats):
// dispatches the next message, timer or file-descriptor event, asleep until one comes. The
// public runDispatchLoopUntil polls instead, with a 1 ms sleep whenever nothing is pending,
// which is not how the application waits.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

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
        // The streamer's timer posts every millisecond while the stream runs, and the stream
        // ends in one of its steps: the loop never waits past the end.
        while (proc.streamer.GetTimerState() == eSysexTimerRunning)
        {
            juce::dispatchNextMessageOnSystemQueue(false);
            whileRunning();
        }
        if (proc.streamer.GetTimerState() != eSysexTimerComplete)
            ++failed;
    }

    // One stream's wall time, in milliseconds.
    double timedStream()
    {
        const auto start = juce::Time::getHighResolutionTicks();
        stream([] {});
        return 1e3 * juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - start);
    }

    bool landed() const
    {
        return failed == 0 && proc.streamer.GetTimerState() == eSysexTimerComplete && emu.storedDump(513).has_value();
    }

    DeviceEmulator emu { kModel };
    ZELMidiProcessing proc;
    juce::MemoryBlock blob;
    int failed = 0; // streams that did not end complete
};

// The communication bar of the main window, in a window on the desktop as the application shows
// it: the application's bar on the progress value, which it follows on its own timer while it is
// on screen; a 10 ms tick (the main window's heartbeat's share) sets the value to the
// acknowledged share, and the window's peer paints whatever the bar asks to repaint.
struct Bar : juce::Timer
{
    // The bar, with its paints timed.
    struct TimedBar : ZELProgressBar
    {
        TimedBar(double& v, Bar& o) : ZELProgressBar(v), owner(o) {}
        void paint(juce::Graphics& g) override
        {
            const auto start = juce::Time::getHighResolutionTicks();
            ZELProgressBar::paint(g);
            owner.busy += juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - start);
            ++owner.paints;
        }
        Bar& owner;
    };

    explicit Bar(ZELMidiProcessing& p) : proc(p), bar(value, *this)
    {
        host.setSize(336, 16);
        bar.setLookAndFeel(&look);
        bar.setColour(juce::ProgressBar::foregroundColourId, juce::Colour(0xff4aa8ff));
        bar.setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xff0b0d0f));
        bar.setBounds(host.getLocalBounds());
        host.addAndMakeVisible(bar);
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
        if (auto* peer = host.getPeer())
            peer->performAnyPendingRepaintsNow();
        startTimer(10);
    }
    ~Bar() override
    {
        stopTimer();
        host.removeFromDesktop();
        bar.setLookAndFeel(nullptr);
    }

    void timerCallback() override
    {
        const auto start = juce::Time::getHighResolutionTicks();
        const auto total = proc.streamer.GetMessageCount();
        value = total > 0 ? (double) proc.streamer.GetAcknowledgedCount() / (double) total : -1.0;
        busy += juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - start);
    }

    ZELMidiProcessing& proc;
    TonmiraLookAndFeel look { nullptr };
    double value = 0.0;
    juce::Component host;
    TimedBar bar;
    int paints = 0;
    double busy = 0; // seconds of the message thread in the bar's ticks and paints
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

void BM_Send_DumpBarPaired(benchmark::State& state)
{
    const int pairs = static_cast<int>(state.range(0));
    Link link;
    std::vector<double> with, without, ratios;
    double barBusy = 0, withTotal = 0;
    int paints = 0;
    const auto withBar = [&](bool timed) {
        Bar bar(link.proc);
        const double ms = link.timedStream();
        if (timed)
        {
            with.push_back(ms);
            barBusy += bar.busy;
            withTotal += ms;
            paints += bar.paints;
        }
        return ms;
    };
    for (auto _ : state)
    {
        // One stream of each first, untimed: the bar's first paint lays out its text.
        link.timedStream();
        withBar(false);
        for (int k = 0; k < pairs; ++k)
        {
            double a = 0, b = 0;
            if (k % 2 == 0)
            {
                b = link.timedStream();
                a = withBar(true);
            }
            else
            {
                a = withBar(true);
                b = link.timedStream();
            }
            without.push_back(b);
            ratios.push_back(a / b);
        }
    }
    if (!link.landed())
        state.SkipWithError("a dump did not land");
    state.counters["bar_over_no_bar"] = bench::median(ratios);
    state.counters["with_bar_ms"] = bench::median(with);
    state.counters["without_bar_ms"] = bench::median(without);
    state.counters["bar_busy_pct"] = withTotal > 0 ? 100.0 * 1e3 * barBusy / withTotal : 0.0;
    state.counters["bar_paints"] = with.empty() ? 0.0 : (double) paints / (double) with.size();
    state.SetLabel("streams with and without the bar in turn; the median of the pairs' ratios");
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
        // What the engine thread does as it starts, long before a knob is turned.
        engine.prepareSeriesMix();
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
BENCHMARK(BM_Send_DumpBarPaired)->ArgName("pairs")->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Send_KnobToPlot)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
