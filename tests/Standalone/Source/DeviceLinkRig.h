#pragma once

// The real main window and central component talking to the device emulator through the MIDI
// processing singleton and its thread, with the manual clock and recorded alerts. The test
// drives the heartbeat by calling the window's timer callback (the window's own timer is
// stopped) and, after each tick, lets the MIDI thread run until what the tick sent has been
// answered; nothing sleeps.

#include "DeviceEmulator.h"
#include "GuiHarness.h"
#include "IRFileParser.h"
#include "MainAppWindow.h"
#include "MenuText.h"
#include "ShellTestRig.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDialog.h"
#include "TonmiraMenuBarModel.h"
#include "TonmiraSession.h"
#include "UI/ZELLabelComponent.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The framework lets an application object exist only in a program that makes one; this marks
// the test program as such while the object lives.
struct StandaloneMark
{
    StandaloneMark() : saved(juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    ~StandaloneMark() { juce::JUCEApplicationBase::createInstance = saved; }
    juce::JUCEApplicationBase::CreateInstanceFunction saved;
};

// Stands in for the application object, which the window asks to quit: each request is
// counted and handed to the test.
class QuitRequests : private StandaloneMark, public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "test"; }
    const juce::String getApplicationVersion() override { return "0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override
    {
        ++requests;
        if (onQuit)
            onQuit();
    }
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception*, const juce::String&, int) override {}

    int requests = 0;
    std::function<void()> onQuit;
};

// The Connect menu's command of a model.
inline int DeviceLink_ConnectCommand(int model)
{
    switch (model)
    {
        case 3: return eCmdConnectVantor;
        case 6: return eCmdConnectCorvane;
        case 7: return eCmdConnectStellix;
        default: return eCmdConnectBrevik;
    }
}

// Loads one IR into the first slot, so that the session has unsaved changes and the engine a mix:
// an impulse, or the samples given (sample i of the first 200).
inline void DeviceLink_LoadIr(TonmiraDialog& central, const std::function<double(int)>& sample = {})
{
    IR_DATA d;
    d.path = "/irs/impulse.wav";
    d.name = "impulse";
    d.valid = true;
    d.sampleCount = 8192;
    d.fileLength = 8192;
    d.channel = 1;
    d.left[0] = 1.0;
    if (sample)
        for (int i = 0; i < 200; ++i)
            d.left[i] = sample(i);
    juce::Array<IR_DATA*> list;
    list.add(&d);
    central.getSession()->loadIrs(list, 0);
}

class DeviceLinkRig
{
public:
    static constexpr uint32_t kTickMs = 10;

    explicit DeviceLinkRig(uint8_t model, uint32_t firmwareMajor = 20, int userCabs = 100) : device(model)
    {
        device.setFirmware(firmwareMajor, 0);
        device.setUserCabCount(userCabs);
        window = std::make_unique<MainAppWindow>();
        window->holdHeartbeat(); // the test ticks
        central = window->getCentralComponent();
        comm = central->getTonmiraCommunicator();
        midi = ZELMidiProcessing::getInstance();
        noteIcon();
    }

    ~DeviceLinkRig()
    {
        window.reset();
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }

    // One heartbeat: the clock moves on, the window ticks, and what the tick sent is answered.
    void tick(uint32_t advanceMs = kTickMs)
    {
        clock.advance(advanceMs);
        window->timerCallback();
        settle();
        noteIcon();
    }

    // The MIDI thread sends what is queued and takes the replies: three whole passes from now.
    void settle()
    {
        if (midi->IsProccessRunning())
            midi->waitForLoopPasses(3);
    }

    bool tickUntil(const std::function<bool()>& done, int maxTicks = 3000, uint32_t advanceMs = kTickMs)
    {
        for (int i = 0; i < maxTicks; ++i)
        {
            if (done())
                return true;
            tick(advanceMs);
        }
        return done();
    }

    // Ticks until the attempt has ended (the device verified, or nothing requested any more)
    // and no operation runs, plus a few ticks more.
    void tickUntilQuiet(uint32_t advanceMs = kTickMs)
    {
        tickUntil(
            [&] {
                return !comm->isStateMachineExecuting() && !central->isDisconnectPending()
                       && (central->isDeviceVerified() || comm->getRequestedDevice() == ZELSysexMsg::MODEL_NONE);
            },
            6000, advanceMs);
        for (int i = 0; i < 5; ++i)
            tick(advanceMs);
    }

    void choose(int command)
    {
        ASSERT_TRUE(central->getTonmiraCommandTarget()->ExecuteCommand(command));
        noteIcon();
    }

    // Chooses a model from the Connect menu and ticks until the device is verified.
    void connect(int command)
    {
        choose(command);
        ASSERT_TRUE(tickUntil([&] { return central->isDeviceVerified(); })) << "not connected";
        tickUntilQuiet(); // the cab names are read
        alerts().taken();
    }

    RecordingAlerts& alerts() { return shell.alerts; }

    juce::String connectMenu() { return describeMenu(central->getMenuBarModel().getMenuForIndex(0, "Connect")); }

    // The title-bar states shown, each change once.
    void noteIcon()
    {
        const auto icon = window->getTitlebarIcon();
        if (icons.empty() || icons.back() != icon)
            icons.push_back(icon);
    }

    // The function bytes the device was sent, in order.
    std::vector<int> functions() const
    {
        std::vector<int> out;
        for (const auto& m : device.received())
            if (m.getRawDataSize() > 5)
                out.push_back(m.getRawData()[5]);
        return out;
    }

    // Chooses the item at this position of the pop-up menu that is open, with the keys.
    static bool chooseFromOpenMenu(int position)
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        if (menu == nullptr || menu->getName() != "menu")
            return false;
        for (int i = 0; i <= position; ++i)
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
        return true;
    }

    // A skinned label in the central component, as the panels and tool dialogs have.
    std::unique_ptr<ZELLabelComponent> makeLabel(const juce::String& text, int y)
    {
        auto label = std::make_unique<ZELLabelComponent>(central->getTonmiraSkin(), 600, y, 160, 20, "label", text,
                                                         juce::String(), 13.0f, 0xffffffff,
                                                         juce::Justification::centredLeft);
        central->addAndMakeVisible(*label);
        return label;
    }

    ManualClock clock { 100000 };
    DeviceEmulator device;
    ShellTestRig shell;
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog* central = nullptr;
    TonmiraCommunicator* comm = nullptr;
    ZELMidiProcessing* midi = nullptr;
    std::vector<int> icons;
};
