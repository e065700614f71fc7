#pragma once

// The whole application in the test process, for the tests of sending to the device: the
// main window with its central component, export panel and cab picker, a device emulator
// behind the MIDI port seam reached through the real MIDI processing thread, the manual
// clock, recorded alerts and scripted choosers.

#include "DeviceEmulator.h"
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "IRFileParser.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "Panels/CabPicker.h"
#include "Panels/SaveExportDialog.h"
#include "ShellTestRig.h"
#include "TestSeams.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDialog.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "UI/ScrollableListCell.h"
#include "UI/Screens/CabListContent.h"
#include "UI/ZELLabelComponent.h"
#include "UI/ZELPaintedButton.h"
#include "UI/ZelScrollableListCtrl.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A decaying noise burst of a cab-like IR, different for each seed.
inline std::unique_ptr<IR_DATA> SendTest_Record(int seed, const juce::String& name, const juce::String& path)
{
    auto d = std::make_unique<IR_DATA>();
    d->path = path;
    d->name = name;
    d->valid = true;
    d->sampleCount = 8192;
    d->fileLength = 8192;
    d->channel = 1;
    juce::Random random(seed);
    for (int i = 0; i < 4000; ++i)
        d->left[i] = (random.nextDouble() * 2.0 - 1.0) * std::exp(-i / (300.0 + 40.0 * seed));
    d->left[3 + seed] += 1.0;
    return d;
}

class SendTestRig
{
public:
    // With the emulator of the model listed as the only device (not yet connected).
    explicit SendTestRig(uint8_t model = 8) : device(model)
    {
        window = std::make_unique<MainAppWindow>();
        window->holdHeartbeat(); // the test ticks
        central = window->getCentralComponent();
        panel = central->getSaveExportDialog();
        picker = central->getCabPicker();
        comm = central->getTonmiraCommunicator();
        engine = central->getTonmiraProcessing();
        session = central->getSession();
        mouse = std::make_unique<PeerDriver>(*central);
        runPendingMessages();
    }

    ~SendTestRig()
    {
        if (auto* midi = ZELMidiProcessing::getInstance())
        {
            midi->streamer.CancelMessageStream();
            window.reset();
            midi->closeMidi();
        }
        ZELSysexMsg::g_deviceId = 254;
    }

    // Loads the IRs into the slots from `first` on (names may be empty) and lets the engine mix.
    void load(const juce::StringArray& names, int first = 0)
    {
        std::vector<std::unique_ptr<IR_DATA>> records;
        juce::Array<IR_DATA*> list;
        for (int k = 0; k < names.size(); ++k)
        {
            records.push_back(SendTest_Record(first + k, names[k], "/irs/ir" + juce::String(first + k) + ".wav"));
            list.add(records.back().get());
        }
        session->loadIrs(list, first);
        auto& bus = *central->getTonmiraCommandTarget();
        bus.ExecuteCommand(eCmdProcessIrs);
        bus.ExecuteCommand(eCmdRefreshUiFromSession);
        waitForMix();
    }

    // Until the engine has mixed what was asked and the panel has plotted it.
    void waitForMix()
    {
        // The request is taken as a pass starts; it is done when that pass has ended.
        const auto before = engine->getPassesEnded();
        engine->requestLiveMix();
        EXPECT_TRUE(pumpMessagesUntil([this, before] {
            return engine->isIdle() && engine->getPassesEnded() > before;
        }));
        runPendingMessages();
        runPendingMessages();
    }

    // Connects as the user does: the model chosen from the Connect menu, then the main window's
    // heartbeat (ticked here, its own timer stopped) opens the ports, identifies and verifies the
    // device and reads its cab names. The send rule then runs once.
    void connect()
    {
        const auto model = device.getModel();
        const int command = model == 6   ? eCmdConnectCorvane
                            : model == 7 ? eCmdConnectStellix
                            : model == 8 ? eCmdConnectBrevik
                                         : eCmdConnectVantor;
        ASSERT_TRUE(central->getTonmiraCommandTarget()->ExecuteCommand(command));
        ASSERT_TRUE(runUntil(
            [this] {
                window->timerCallback();
                return central->isDeviceVerified() && !comm->isStateMachineExecuting();
            },
            MainAppWindow::kTickMs));
        ASSERT_TRUE(comm->isModelSet());
        tick();
    }

    // One round of the main window's tick as far as sending is concerned.
    void tick()
    {
        panel->updateMidiConnection(comm->isDeviceConnected());
        panel->updateButtonEnableStatus();
        picker->updateButtonEnableStatus();
    }

    // Steps the communicator and delivers what the MIDI thread, the streamer and the engine
    // post, until done() holds. Each round moves the clock by msPerRound.
    bool runUntil(const std::function<bool()>& done, uint32_t msPerRound = 0, int maxRounds = 40000)
    {
        auto* midi = ZELMidiProcessing::getInstance();
        for (int i = 0; i < maxRounds; ++i)
        {
            if (done())
                return true;
            comm->processLoop(!comm->isDeviceConnected());
            if (comm->isRequestInFlight() && midi->IsProccessRunning())
                midi->waitForLoopPasses(1, 50);
            dispatchMessagesFor(1);
            if (msPerRound > 0)
                clock.advance(msPerRound);
            device.deliverDue();
            onRound();
        }
        return done();
    }

    bool sendIRRunning() const { return comm->getSendIROutcome() == eSendIRRunning; }
    bool finishSendIR(uint32_t msPerRound = 0)
    {
        const bool ended = runUntil([this] { return !sendIRRunning() && !comm->isStateMachineExecuting(); },
                                    msPerRound);
        runPendingMessages();
        runPendingMessages();
        return ended;
    }

    juce::Component& control(const char* name)
    {
        auto* c = panel->getControl(name);
        EXPECT_NE(c, nullptr) << name;
        return c != nullptr ? *c : *panel;
    }
    ZELPaintedButton& painted(const char* name) { return dynamic_cast<ZELPaintedButton&>(control(name)); }
    bool enabled(const char* name) { return control(name).isEnabled(); }

    // A click on a control of the panel, through the window.
    void click(const char* name)
    {
        auto& c = control(name);
        mouse->click(central->getLocalArea(&c, c.getLocalBounds()).getCentre());
        runPendingMessages();
    }

    // The cell of the cab list showing the entry, and a double-click on it.
    ScrollableListCell* cabCell(int entry)
    {
        auto* list = picker->getCabList()->GetListCtrl();
        for (int i = 0; i < list->GetNumCells(); ++i)
            if (auto* c = list->GetCell(i); c != nullptr && c->HasText() && (int) c->GetValue() == entry)
                return c;
        return nullptr;
    }
    void doubleClickCab(int entry)
    {
        auto* cell = cabCell(entry);
        ASSERT_NE(cell, nullptr) << entry;
        auto* list = picker->getCabList()->GetListCtrl();
        list->ScrollCellIntoView(list->GetCellIndex(cell));
        mouse->doubleClick(central->getLocalArea(cell, cell->getLocalBounds()).getCentre());
        runPendingMessages();
    }

    // The bytes the device stored for a cab number, as they came over the wire.
    juce::MemoryBlock stored(uint32_t cabNumber) const
    {
        juce::MemoryBlock out;
        if (const auto dump = device.storedDump(cabNumber))
            for (const auto& m : dump->messages)
                out.append(m.getRawData(), (size_t) m.getRawDataSize());
        return out;
    }

    std::function<void()> onRound = [] {};
    ManualClock clock;
    DeviceEmulator device;
    ShellTestRig shell;
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog* central = nullptr;
    SaveExportDialog* panel = nullptr;
    CabPicker* picker = nullptr;
    TonmiraCommunicator* comm = nullptr;
    TonmiraProcessing* engine = nullptr;
    TonmiraSession* session = nullptr;
    std::unique_ptr<PeerDriver> mouse;
};
