// The heartbeat: one tick of the main window's 10 ms timer with no device, with a verified
// device and nothing to do, and while the device's cab names are being read (a Vantor listing
// 516 cabs), beside one paint of the window's title bar in the same run: the idle tick's figure
// is its ratio to that paint. Each tick also reports the repaints it asked for (repaints per
// tick). And the time from a choice in the Connect menu to "Connected!" with the window's own
// timer, the MIDI thread and the device emulator answering from its own thread, as the
// application runs against it (wall time).

#include "DeviceEmulator.h"
#include "MainAppWindow.h"
#include "RepaintCounter.h"
#include "ScopedHome.h"
#include "TestSeams.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDialog.h"
#include "TonmiraServices.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace
{
// The real window against the emulator, driven by the caller's ticks (its own timer stopped).
struct LinkedWindow
{
    explicit LinkedWindow(bool connect)
    {
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
        device.setFirmware(20, 0);
        device.setUserCabCount(512);
        window = std::make_unique<MainAppWindow>();
        window->stopTimer();
        central = window->getCentralComponent();
        comm = central->getTonmiraCommunicator();
        midi = ZELMidiProcessing::getInstance();
        if (connect)
        {
            central->getTonmiraCommandTarget()->ExecuteCommand(eCmdConnectVantor);
            tickUntil([&] { return central->isDeviceVerified() && !comm->isStateMachineExecuting(); });
        }
        for (int i = 0; i < 10; ++i)
            tickAndSettle();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    ~LinkedWindow()
    {
        window.reset();
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }

    // What the tick sent is answered: the MIDI thread makes three whole passes.
    void settle()
    {
        if (midi->IsProccessRunning())
            midi->waitForLoopPasses(3);
    }
    void tickAndSettle()
    {
        window->timerCallback();
        settle();
    }
    void tickUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000 && !done(); ++i)
            tickAndSettle();
    }

    ScopedHome home;
    RecordingAlerts alerts;
    DeviceEmulator device { 3 };
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog* central = nullptr;
    TonmiraCommunicator* comm = nullptr;
    ZELMidiProcessing* midi = nullptr;
};

enum Situation
{
    eNoDevice = 0,
    eIdle = 1,
    eRefreshingCabNames = 2,
};

void BM_DeviceLink_Tick(benchmark::State& state)
{
    const auto situation = static_cast<Situation>(state.range(0));
    LinkedWindow linked(situation != eNoDevice);
    auto* counter = new RepaintCounter(*linked.window); // the window owns it from here on
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    counter->requests = 0;
    for (auto _ : state)
    {
        if (situation == eRefreshingCabNames)
        {
            state.PauseTiming();
            if (!linked.comm->isStateMachineExecuting())
                linked.comm->refreshCabNames();
            state.ResumeTiming();
        }
        linked.window->timerCallback();
        if (situation == eRefreshingCabNames)
        {
            state.PauseTiming();
            linked.settle();
            state.ResumeTiming();
        }
    }
    state.counters["repaints_per_tick"] =
        static_cast<double>(counter->requests) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    if (situation != eNoDevice && !linked.central->isDeviceVerified())
        state.SkipWithError("the device was not connected");
}
BENCHMARK(BM_DeviceLink_Tick)->Arg(eNoDevice)->Arg(eIdle)->Arg(eRefreshingCabNames)->ArgName("situation");

// One paint of the title bar, as the window paints it when its state changes.
void BM_DeviceLink_TitleBarPaint(benchmark::State& state)
{
    LinkedWindow linked(false);
    auto& window = *linked.window;
    juce::Image image(juce::Image::ARGB, window.getWidth(), window.getTitleBarHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        window.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(16, 13));
    }
}
BENCHMARK(BM_DeviceLink_TitleBarPaint);

// From the menu choice to "Connected!", with the window's own 10 ms timer and the emulator's
// own delivery thread; each run starts a fresh window, as the application starts.
void BM_DeviceLink_MenuChoiceToConnected(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto linked = std::make_unique<LinkedWindow>(false);
        linked->device.setThreadedDelivery(true);
        linked->window->startTimer(MainAppWindow::kTickMs);
        state.ResumeTiming();

        linked->central->getTonmiraCommandTarget()->ExecuteCommand(eCmdConnectVantor);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (!linked->central->isDeviceVerified() && juce::Time::getMillisecondCounterHiRes() - start < 10000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);

        state.PauseTiming();
        if (!linked->central->isDeviceVerified())
            state.SkipWithError("the device was not connected");
        linked->window->stopTimer();
        linked->device.setThreadedDelivery(false);
        linked.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeviceLink_MenuChoiceToConnected)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
