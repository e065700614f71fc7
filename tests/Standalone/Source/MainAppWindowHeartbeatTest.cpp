// The main window's heartbeat running on its own timer: it ticks while it has work and stops
// when it has none, and new work wakes it. Time is the test's clock, moved on as the test runs
// the message loop; the device is the emulator behind the MIDI ports.

#include "DeviceEmulator.h"
#include "DeviceLinkRig.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "ShellTestRig.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <gtest/gtest.h>

namespace
{
struct HeartbeatRig
{
    HeartbeatRig()
    {
        emu.setThreadedDelivery(true);
        window = std::make_unique<MainAppWindow>();
        central = window->getCentralComponent();
        comm = central->getTonmiraCommunicator();
        midi = ZELMidiProcessing::getInstance();
    }
    ~HeartbeatRig()
    {
        window.reset();
        emu.setThreadedDelivery(false);
        ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
    }

    // Runs the message loop, the clock moving on 10 ms at a time, until the condition holds.
    bool runUntil(const std::function<bool()>& done, int steps = 3000)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (done())
                return true;
            clock.advance(10);
            if (midi->IsProccessRunning())
                midi->waitForLoopPasses(1);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return done();
    }
    // Runs the loop (clock moving) for a while and tells whether the heartbeat ticked meanwhile.
    bool ticksWithin(int steps)
    {
        const int before = window->getTickCount();
        for (int i = 0; i < steps && window->getTickCount() == before; ++i)
        {
            clock.advance(10);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return window->getTickCount() != before;
    }
    bool beating() const { return window->isTimerRunning(); }

    ShellTestRig shell;
    ManualClock clock;
    DeviceEmulator emu { 3 };
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog* central = nullptr;
    TonmiraCommunicator* comm = nullptr;
    ZELMidiProcessing* midi = nullptr;
};
} // namespace

TEST(MainAppWindowHeartbeatTest, TheHeartbeatStopsWithNothingToDoAndWakesForWork)
{
    HeartbeatRig r;
    // Nothing asked for: the first tick finds nothing to do.
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    EXPECT_EQ(r.window->millisecondsToNextTick(r.clock.nowMs()), 0);
    EXPECT_FALSE(r.ticksWithin(50));

    // A device asked for: the ports are tried, the device identified and verified, its cab names
    // read; then the heartbeat stops again, with the device connected.
    ASSERT_TRUE(r.central->getTonmiraCommandTarget()->ExecuteCommand(eCmdConnectVantor));
    EXPECT_GT(r.window->millisecondsToNextTick(r.clock.nowMs()), 0) << "a device is asked for";
    ASSERT_TRUE(r.runUntil([&] { return r.central->isDeviceVerified() && !r.comm->hasWorkPending(); }));
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    EXPECT_TRUE(r.comm->isDeviceConnected());
    EXPECT_FALSE(r.ticksWithin(50));

    // An operation started from anywhere wakes it, and it stops once the operation has ended.
    ASSERT_TRUE(r.comm->refreshCabNames());
    EXPECT_TRUE(r.ticksWithin(5));
    ASSERT_TRUE(r.runUntil([&] { return !r.comm->hasWorkPending() && !r.beating(); }));

    // The end of a mix is told to the heartbeat: it ticks once (the buttons it keeps) and stops.
    r.central->getTonmiraProcessing()->requestLiveMix();
    EXPECT_TRUE(r.ticksWithin(500));
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));

    // The device unplugged: the MIDI thread's port check wakes the heartbeat, which tells of the
    // lost link once it has tried the ports again, and then stops.
    r.emu.setPresent(false);
    r.clock.advance(1001);
    r.midi->waitForLoopPasses(2);
    EXPECT_TRUE(r.ticksWithin(50)) << "the lost link woke the heartbeat";
    ASSERT_TRUE(r.runUntil([&] { return !r.shell.alerts.taken().empty(); }));
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    EXPECT_EQ(r.comm->getRequestedDevice(), ZELSysexMsg::MODEL_NONE);
}

// While a device is asked for, the heartbeat ticks as its identification needs: between
// attempts to open the ports it waits for the next, once a second; with the ports up and the
// device not identified yet (no operation running, say between who-am-I and the version's
// query) it ticks every period; with nothing asked for it sleeps.
TEST(MainAppWindowHeartbeatTest, WhileADeviceIsAskedForTheHeartbeatTicksAsItsIdentificationNeeds)
{
    HeartbeatRig r;
    r.emu.setPresent(false);
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    r.window->holdHeartbeat(); // the test ticks from here on
    r.comm->setRequestedDevice(3);
    ZELSysexMsg::g_deviceId = 3;
    struct Case
    {
        uint32_t after; // since the last attempt to open the ports
        int expected;
    };
    struct State
    {
        const char* what;
        std::function<void()> enter;
        std::vector<Case> cases;
    };
    const State states[] = {
        { "ports absent", [&] { EXPECT_FALSE(r.window->openMidiConnenctions()); },
          { { 0, 1001 }, { 300, 701 }, { 995, 10 }, { 1000, 10 }, { 1001, 10 }, { 5000, 10 } } },
        { "ports up, no model yet",
          [&] {
              r.emu.setPresent(true);
              EXPECT_TRUE(r.window->openMidiConnenctions());
          },
          { { 0, 10 }, { 300, 10 }, { 5000, 10 } } },
        { "ports up, who-am-I answered, the version not yet", [&] { r.comm->setModelNumber(3); },
          { { 0, 10 }, { 300, 10 } } },
        { "nothing asked for any more",
          [&] {
              r.comm->setRequestedDevice(ZELSysexMsg::MODEL_NONE);
              ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
          },
          { { 300, 0 } } },
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE(state.what);
        state.enter();
        const auto attempt = r.clock.nowMs();
        EXPECT_FALSE(r.comm->hasWorkPending());
        for (const Case c : state.cases)
            EXPECT_EQ(r.window->millisecondsToNextTick(attempt + c.after), c.expected) << c.after;
    }
}

// A wake that comes while the quit asks about unsaved changes is answered by a tick within a
// tick period once the question has been answered: whether the question was asked from the close
// button or by a tick (a box opened inside a tick, which the wake's own tick waits for).
TEST(MainAppWindowHeartbeatTest, AWakeWhileTheQuitAsksGivesATickOnceTheQuestionIsAnswered)
{
    HeartbeatRig r;
    QuitRequests app;
    int answeredAt = 0; // the ticks run when the question had been answered
    app.onQuit = [&] {
        r.window->isOkToQuit();
        answeredAt = r.window->getTickCount();
    };
    DeviceLink_LoadIr(*r.central); // unsaved changes
    ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    auto& alerts = r.shell.alerts;
    alerts.taken();
    alerts.answer = false; // Cancel: the application goes on
    alerts.whileAsking = [&](const RecordingAlerts::Shown&) {
        r.window->wakeHeartbeat();
        runPendingMessages();
    };
    const juce::ScopeGuard forget { [&] { alerts.whileAsking = nullptr; } };

    struct Row
    {
        const char* what;
        std::function<void()> quit;
    };
    const Row rows[] = {
        { "asked from the close button", [&] { r.window->closeButtonPressed(); } },
        { "asked by a tick", [&] { r.window->closeApplication(false); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(r.beating());
        const int requests = app.requests;
        row.quit();
        ASSERT_TRUE(r.runUntil([&] { return app.requests > requests && !r.window->isQuitAsking(); }));
        const auto asked = alerts.taken();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].message, "The session has unsaved changes. Would you like to quit Tonmira 3?");
        // The tick has come already, or is due within a tick period.
        const bool due = r.window->getTickCount() > answeredAt
                         || (r.beating() && r.window->getTimerInterval() == MainAppWindow::kTickMs);
        EXPECT_TRUE(due) << "the wake was lost";
        EXPECT_TRUE(r.runUntil([&] { return r.window->getTickCount() > answeredAt; }));
        ASSERT_TRUE(r.runUntil([&] { return !r.beating(); }));
    }
}
