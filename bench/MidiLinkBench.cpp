// Streaming a whole IR dump (66 messages, each acknowledged) to the device emulator.
// The counter "ack_time" is the time per acknowledged message. Three ways of pacing:
//   Stepped        the streamer step and the MIDI processing step called back to back on one
//                  thread: the cost of the exchange itself, without any pacing (reference).
//   ThreadPaced    the MIDI processing thread running for real (1 ms sleep per loop), the
//                  streamer stepped as soon as a loop pass has finished.
//   TimerAndThread as the application runs it: the streamer on a 1 ms message-thread timer,
//                  the MIDI processing thread with its 1 ms loop.
#include "DeviceEmulator.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr uint8_t kModel = 6;
constexpr int kMessages = 66;

std::vector<uint32_t> benchWords()
{
    std::vector<uint32_t> w(DeviceEmulator::kDumpWords);
    uint32_t x = 12345;
    for (auto& v : w)
        v = (x = x * 1664525u + 1013904223u);
    return w;
}

struct Link
{
    Link()
    {
        ZELSysexMsg::g_deviceId = kModel;
        emu.setUserCabCount(512);
        proc.openMidiIn(juce::String("VANTOR MIDI"));
        proc.openMidiOut(juce::String("VANTOR MIDI"));
    }
    ~Link()
    {
        proc.closeMidi();
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }
    bool load()
    {
        return proc.streamer.SetSysexStream(static_cast<const uint8_t*>(blob.getData()),
                                            static_cast<uint32_t>(blob.getSize()), kModel);
    }
    bool running() const { return proc.streamer.GetTimerState() == eSysexTimerRunning; }

    DeviceEmulator emu { kModel };
    ZELMidiProcessing proc;
    juce::MemoryBlock blob = DeviceEmulator::buildDump(kModel, 513, benchWords());
};

void finish(benchmark::State& state, Link& link)
{
    if (link.proc.streamer.GetTimerState() != eSysexTimerComplete || !link.emu.storedDump(513).has_value())
        state.SkipWithError("the dump did not land");
    state.counters["ack_time"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMessages,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DumpStream_Stepped(benchmark::State& state)
{
    Link link;
    link.proc.SetOutputConnectionState(true);
    for (auto _ : state)
    {
        link.load();
        link.proc.streamer.StartMessageStream(1);
        while (link.running())
        {
            link.proc.streamer.timerCallback();
            link.proc.executeMidiProcessing();
            link.proc.executeMidiProcessing();
        }
    }
    link.proc.streamer.CancelMessageStream();
    finish(state, link);
}

void BM_DumpStream_ThreadPaced(benchmark::State& state)
{
    Link link;
    link.proc.startProcessing(true, true);
    for (auto _ : state)
    {
        link.load();
        link.proc.streamer.StartMessageStream(1);
        while (link.running())
        {
            link.proc.streamer.timerCallback();
            link.proc.waitForLoopPasses(1);
        }
    }
    finish(state, link);
}

void BM_DumpStream_TimerAndThread(benchmark::State& state)
{
    Link link;
    link.proc.startProcessing(true, true);
    for (auto _ : state)
    {
        link.load();
        link.proc.streamer.StartMessageStream(1);
        while (link.running())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    finish(state, link);
}
} // namespace

BENCHMARK(BM_DumpStream_Stepped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DumpStream_ThreadPaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DumpStream_TimerAndThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
