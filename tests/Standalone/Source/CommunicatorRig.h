#pragma once

#include "DeviceEmulator.h"
#include "FakeServices.h"
#include "TestSeams.h"
#include "TonmiraCommunicator.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <functional>
#include <memory>
#include <vector>

// A communicator talking to the device emulator through a MIDI processing object of its
// own, with the manual clock. The rig runs the MIDI processing loop itself, in step with
// the main window's tick, so every run is deterministic and time-outs happen only when a
// test moves the clock.
class CommunicatorRig
{
public:
    explicit CommunicatorRig(uint8_t model) : emu(model)
    {
        ZELSysexMsg::g_deviceId = model;
        midi = std::make_unique<ZELMidiProcessing>();
        const juce::String port = model == 8 ? "Brevik MIDI" : "VANTOR MIDI";
        midi->openMidiIn(port);
        midi->openMidiOut(port);
        midi->SetInputConnectionState(true);
        midi->SetOutputConnectionState(true);
        comm = std::make_unique<TonmiraCommunicator>(midi.get());
        comm->setCommandTarget(&bus);
        comm->setChangeCodeObserver([this](int code) { codes.push_back(code); });
    }

    ~CommunicatorRig()
    {
        midi->streamer.CancelMessageStream();
        comm.reset();
        midi->closeMidi();
        midi.reset();
        ZELSysexMsg::g_deviceId = 254;
    }

    bool linkUp() const
    {
        bool input = false, output = false;
        midi->QueryMidiConnections(input, output);
        return input && output;
    }

    // One tick of the main window with the MIDI processing loop around it: what is queued
    // goes out (the emulator answers at once), replies are collected, the ports are checked,
    // the streamer takes its step and the communicator its own (the cancel pass while the
    // link is down).
    void tick()
    {
        midi->executeMidiProcessing();
        midi->executeConnectionState();
        if (midi->streamer.GetTimerState() == eSysexTimerRunning)
        {
            midi->streamer.timerCallback();
            midi->executeMidiProcessing();
            midi->executeMidiProcessing();
        }
        comm->processLoop(! linkUp());
        midi->executeMidiProcessing();
        midi->executeMidiProcessing();
    }

    bool runUntil(const std::function<bool()>& done, int maxTicks = 20000)
    {
        for (int i = 0; i < maxTicks; ++i)
        {
            if (done())
                return true;
            tick();
        }
        return done();
    }

    // Runs until the operation at this priority index has stopped.
    bool finish(int priority, int maxTicks = 20000)
    {
        return runUntil([&] { return ! comm->getOperation(priority).IsEnabled(); }, maxTicks);
    }

    // Runs until the operation has stopped, moving the clock on every tick, so that requests
    // the device leaves unanswered time out and are retried as they would be in real time.
    bool finishWithTime(int priority, uint32_t msPerTick = 250, int maxTicks = 20000)
    {
        return runUntil(
            [&] {
                if (! comm->getOperation(priority).IsEnabled())
                    return true;
                clock.advance(msPerTick);
                return false;
            },
            maxTicks);
    }

    // Lets a request that the device does not answer time out: runs until it is on the
    // wire, then moves the clock past the time-out.
    void timeOutNext(uint8_t function, int alreadySent)
    {
        runUntil([&] { return emu.receivedCount(function) > alreadySent; });
        clock.advance(3001);
    }

    std::vector<int> takeCodes()
    {
        auto out = codes;
        codes.clear();
        return out;
    }

    DeviceEmulator emu;
    ManualClock clock;
    RecordingAlerts alerts;
    RecordingCommandBus bus;
    std::unique_ptr<ZELMidiProcessing> midi;
    std::unique_ptr<TonmiraCommunicator> comm;
    std::vector<int> codes;
};

// Priority indexes of the operations.
enum
{
    kOpWhoAmI = 0,
    kOpQueryDevice = 1,
    kOpAppDisconnect = 2,
    kOpSendIR = 3,
    kOpIRCaptureGUI = 4,
    kOpSetCaptureMode = 5,
    kOpSetCaptureName = 6,
    kOpSetCaptureCabSlot = 7,
    kOpCaptureTest = 8,
    kOpPerformCapture = 9,
    kOpDumpRaw = 10,
    kOpDumpCab = 11,
    kOpSaveToUserCab = 12,
    kOpSaveToDisk = 13,
    kOpHardwareMute = 14,
    kOpRefreshCabNames = 15,
    kOpLoadPreset = 16,
    kOpSetMultipleParams = 17,
};
