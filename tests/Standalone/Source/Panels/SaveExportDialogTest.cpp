/*
 * Tests the mix export panel as it sits in the main window built by SendTestRig. The tests cover
 * its skin layout, the rule that enables the send and save controls, and how the heartbeat
 * reapplies that rule while an emulated device is queried or its cab names are read. They also
 * cover the default mix name, the plot type pair checked pixel by pixel against the engine's
 * points, and the edit LED, bypass label and help texts. Every test or case builds a fresh rig,
 * loads IRs with load() and drives ticks by hand through timerCallback.
 */
#include "SendTestRig.h"

#include "UI/ZELDrawableButton.h"
#include "UI/ZELGraphComponent.h"
#include "UI/ZELLedComponent.h"

#include <string>
#include <vector>

namespace
{
// These six controls are switched together by the send rule; saveAsFile and the plot buttons
// follow the mixer instead.
const char* const kSendControls[] = { "sendToScratchpad", "auditionToLabel", "scratchpadDropdown", "scratchpadLabel",
                                      "sendToUserCab", "easyCabButton" };

// Repeats unit until the string reaches length, then cuts it to exactly that length;
// repeated("abcdefghij", 27) gives two full units plus "abcdefg".
juce::String repeated(const char* unit, int length)
{
    juce::String s;
    while (s.length() < length)
        s << unit;
    return s.substring(0, length);
}
} // namespace

TEST(SaveExportDialogTest, BuiltFromItsSkinInTheMixOutputBoxAndStartsWithEverythingOff)
{
    SendTestRig r;
    ASSERT_NE(r.panel, nullptr);
    // Bounds are in the parent's coordinates, as getBounds gives them.
    EXPECT_EQ(r.panel->getBounds(), juce::Rectangle<int>(640, 72, 378, 568));
    EXPECT_TRUE(r.panel->isVisible());

    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } places[] = {
        { "mixedIrNameLabel", { 12, 36, 354, 24 } },   { "irPlotLabel", { 7, 68, 220, 20 } },
        { "freqPlotButton", { 250, 68, 56, 20 } },     { "timePlotButton", { 310, 68, 56, 20 } },
        { "irPlot", { 12, 92, 354, 240 } },            { "loadReferenceIR", { 12, 368, 64, 24 } },
        { "referenceIRLabel", { 84, 368, 214, 24 } },  { "muteReferenceIR", { 310, 368, 24, 24 } },
        { "removeReferenceIR", { 342, 368, 24, 24 } }, { "referenceIRQuestion", { 346, 345, 20, 20 } },
        { "auditionToLabel", { 7, 428, 84, 24 } },    { "scratchpadDropdown", { 92, 428, 120, 24 } },
        { "easyCabButton", { 220, 428, 146, 24 } },    { "sendToScratchpad", { 12, 460, 326, 24 } },
        { "sendToUserCab", { 12, 492, 326, 24 } },     { "saveAsFile", { 12, 532, 326, 24 } },
        { "editLed", { 300, 9, 10, 10 } },             { "editLabel", { 314, 6, 52, 16 } },
    };
    // Each control's bounds come from the skin and are relative to its parent.
    for (const auto& p : places)
        EXPECT_EQ(r.control(p.name).getBounds(), p.bounds) << p.name;

    // Nothing to send, save or plot yet; the frequency plot is the one shown.
    for (auto* name : kSendControls)
        EXPECT_FALSE(r.enabled(name)) << name;
    EXPECT_FALSE(r.enabled("saveAsFile"));
    EXPECT_FALSE(r.enabled("freqPlotButton"));
    EXPECT_FALSE(r.enabled("timePlotButton"));
    // The frequency button already shows as on while disabled, because it is the plot type shown.
    EXPECT_EQ(r.painted("freqPlotButton").GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_EQ(r.painted("timePlotButton").GetToggleState(), ZELPaintedButton::eToggleOff);
    EXPECT_EQ(r.panel->getNameLabel()->getText(), "Enter a name for the mixed IR");
    EXPECT_EQ(dynamic_cast<juce::Label&>(r.control("scratchpadLabel")).getText(), "Scratch Pad 1");
    EXPECT_EQ(dynamic_cast<juce::Label&>(r.control("auditionToLabel")).getText(), "Audition to:");
    EXPECT_EQ(dynamic_cast<juce::Label&>(r.control("irPlotLabel")).getText(), "Mix Output Plot (Hz/db)");
    EXPECT_EQ(dynamic_cast<juce::Label&>(r.control("referenceIRLabel")).getText(), "Load an optional Reference IR");
    EXPECT_FALSE(r.control("cabProcessingBypassedLabel").isVisible());
    EXPECT_FALSE(r.control("unmuteReferenceIR").isVisible());
    EXPECT_FALSE(r.panel->getEditLed()->isEnabled()) << "the LED starts dark";
    // With nothing loaded the name cannot be edited; loading turns on double-click editing at once
    // and single-click editing at the next tick.
    EXPECT_FALSE(r.panel->getNameLabel()->isEditableOnSingleClick());

    // Two IRs: the mix is plotted, the name follows the first named slot and can be typed at
    // once, before the heartbeat's next tick; saving may start.
    r.load({ "V30 SM57 cap edge", "G12M R121 2in center" });
    // Loading makes the label editable on double-click straight away, before any tick has run.
    EXPECT_TRUE(r.panel->getNameLabel()->isEditableOnDoubleClick()) << "before the tick";
    r.tick();
    EXPECT_EQ(r.panel->getNameLabel()->getText(), "V30 SM57 cap edge-mix");
    EXPECT_TRUE(r.enabled("saveAsFile"));
    EXPECT_TRUE(r.enabled("timePlotButton"));
    EXPECT_FALSE(r.enabled("freqPlotButton")) << "the plot type shown cannot be pressed";
    EXPECT_TRUE(r.panel->getNameLabel()->isEditableOnSingleClick());
    for (auto* name : kSendControls)
        EXPECT_FALSE(r.enabled(name)) << name << ": no device";
    // 400 points, one for each float in the engine's 1600-byte plot data.
    EXPECT_EQ(r.panel->getPlot()->GetDisplay().GetCount(), 400);
    EXPECT_TRUE(r.panel->getEditLed()->isEnabled()) << "loading changed the mix";

    // Writes an image of the whole central component for inspection.
    saveSnapshot(*r.central, "export-panel");
}

TEST(SaveExportDialogTest, TheSendControlsNeedAVerifiedIdleDeviceAValidMixAndNoCabNameRefresh)
{
    using Rig = SendTestRig;
    // connect decides whether the rig connects before arrange alters the state. send is the
    // expected state of all six send controls, and save the expected state of saveAsFile, the time
    // plot button and single-click name editing.
    const struct
    {
        const char* what;
        bool connect;
        std::function<void(Rig&)> arrange;
        bool send, save;
    } cases[] = {
        { "a verified device, nothing running", true, [](Rig&) {}, true, true },
        { "no device verified", false,
          [](Rig& r) {
              // The connection is reported as up without connect(), so the link exists but no
              // device was ever verified.
              ZELSysexMsg::g_deviceId = 3;
              r.panel->updateMidiConnection(true);
          },
          false, true },
        { "the MIDI link down", true, [](Rig& r) { r.panel->updateMidiConnection(false); }, false, true },
        { "a model that holds no cab IRs", true, [](Rig&) { ZELSysexMsg::g_deviceId = 254; }, false, true },
        { "a transfer under way", true,
          [](Rig& r) {
              // Packing slot 0 and starting its transmission leaves a transfer in progress when
              // the rule is applied.
              ASSERT_TRUE(r.engine->packUnprocessedIrToSysex(0, "A", eIRExportScratchpad1));
              ASSERT_EQ(r.engine->transmitSysex(r.engine->getUnprocessedIrSysex().data()), TonmiraProcessing::TRANSMIT::Started);
          },
          false, true },
        { "the cab names being read", true, [](Rig& r) { ASSERT_TRUE(r.comm->refreshCabNames()); }, false, true },
        { "the mix silent", true,
          [](Rig& r) {
              r.session->setMute(0, true);
              // Muting the only IR leaves a mix that is not valid; the expectations keep saving on
              // and turn only the sends off.
              r.waitForMix();
              ASSERT_FALSE(r.engine->isCurrentIRMixValid());
          },
          false, true },
        { "no IR loaded", true,
          [](Rig& r) { r.central->getTonmiraCommandTarget()->ExecuteCommand(eCmdRemoveIr + 0); }, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh rig per case keeps one case's device, transfer or mute from leaking into the
        // next.
        SendTestRig r(3);
        r.load({ "A" });
        if (c.connect)
            r.connect();
        c.arrange(r);
        // Applies the rule directly, so the result does not depend on when the heartbeat ticks.
        r.panel->updateButtonEnableStatus();
        for (auto* name : kSendControls)
            EXPECT_EQ(r.enabled(name), c.send) << name;
        EXPECT_EQ(r.panel->areSendControlsEnabled(), c.send);
        EXPECT_EQ(r.enabled("saveAsFile"), c.save);
        EXPECT_EQ(r.enabled("timePlotButton"), c.save) << "the plot buttons follow the mixer";
        EXPECT_EQ(r.panel->getNameLabel()->isEditableOnSingleClick(), c.save);
        // Cancels any message stream a case started before its rig is destroyed.
        if (auto* midi = ZELMidiProcessing::getInstance())
            midi->streamer.CancelMessageStream();
    }
}

// The heartbeat runs the send rule on every tick: while the device's version and values are
// being read the sends stay off at every tick, and come on once the device is verified.
TEST(SaveExportDialogTest, TheSendsStayOffAtEveryTickOfTheDevicesQuery)
{
    SendTestRig r(3);
    r.load({ "A" });
    // The system values come half a second after the version, so that the query lasts.
    r.device.addFault({ DeviceEmulator::Fault::Kind::Late, 0x47, 0, 0, 500 });
    // Starts the device query; the late fault above keeps it running over many ticks.
    ASSERT_TRUE(r.central->getTonmiraCommandTarget()->ExecuteCommand(eCmdConnectVantor));
    int queryTicks = 0, queryTicksWithSends = 0;
    ASSERT_TRUE(r.runUntil(
        [&] {
            // The heartbeat is driven by hand at each step of runUntil, which is given the tick
            // period.
            r.window->timerCallback();
            // Only ticks where the model is already known but the query is still running are
            // counted. That is the stretch where a half-finished device could look ready.
            if (r.central->isQuerying() && r.comm->isModelSet())
            {
                ++queryTicks;
                queryTicksWithSends += r.enabled("sendToScratchpad") || r.enabled("sendToUserCab") ? 1 : 0;
            }
            return r.central->isDeviceVerified() && !r.comm->isStateMachineExecuting();
        },
        MainAppWindow::kTickMs));
    // More than 20 such ticks shows the late reply really stretched the query.
    EXPECT_GT(queryTicks, 20) << "the version was known while the query went on";
    EXPECT_EQ(queryTicksWithSends, 0);
    // One more tick after verification lets the rule turn the sends on.
    r.window->timerCallback();
    EXPECT_TRUE(r.enabled("sendToScratchpad"));
}

// The cab names are read before every send to a user cab; however that read ends (its end code,
// a refusal, the device lost and connected again), the sends come back on.
TEST(SaveExportDialogTest, TheSendsComeBackAfterACabNameReadHoweverItEnded)
{
    const struct
    {
        const char* what;
        std::function<void(SendTestRig&)> end;
    } cases[] = {
        { "read to its end", [](SendTestRig& r) { ASSERT_TRUE(r.runUntil([&] { return !r.comm->isStateMachineExecuting(); })); } },
        { "refused by the device",
          [](SendTestRig& r) {
              // The device refuses the read; the refusal is reported as exactly one alert.
              r.device.addFault({ DeviceEmulator::Fault::Kind::Refuse, 0x12, 0, 0, 1, true });
              ASSERT_TRUE(r.runUntil([&] { return !r.comm->isStateMachineExecuting(); }));
              EXPECT_EQ(r.shell.alerts.taken().size(), 1u) << "the refusal";
          } },
        { "the device lost and connected again",
          [](SendTestRig& r) {
              r.device.setPresent(false);
              ASSERT_TRUE(r.runUntil(
                  [&] {
                      r.window->timerCallback();
                      // Ticks until the connection gives up on the missing device and its
                      // requested model falls back to MODEL_NONE.
                      return r.comm->getRequestedDevice() == ZELSysexMsg::MODEL_NONE;
                  },
                  MainAppWindow::kTickMs));
              EXPECT_EQ(r.shell.alerts.taken().size(), 1u) << "the loss";
              r.device.setPresent(true);
              r.connect();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SendTestRig r(3);
        r.load({ "A" });
        r.connect();
        // After connecting, one tick applies the rule and turns the sends on.
        r.window->timerCallback();
        ASSERT_TRUE(r.enabled("sendToScratchpad"));
        ASSERT_TRUE(r.comm->refreshCabNames());
        // The next tick sees the cab-name read running and turns the sends off.
        r.window->timerCallback();
        EXPECT_FALSE(r.enabled("sendToScratchpad")) << "while the names are read";
        c.end(r);
        // Several ticks after the read ends let the heartbeat reapply the rule.
        for (int i = 0; i < 3; ++i)
            r.window->timerCallback();
        for (auto* name : kSendControls)
            EXPECT_TRUE(r.enabled(name)) << name;
    }
}

TEST(SaveExportDialogTest, TheDefaultNameIsTheLowestNamedSlotsCutTo31WithMix)
{
    const struct
    {
        const char* what;
        juce::StringArray names;
        int first;
        juce::String expected;
    } cases[] = {
        { "37 characters are cut to 27", { repeated("abcdefghij", 37) }, 0, repeated("abcdefghij", 27) + "-mix" },
        { "27 characters fit", { repeated("0123456789", 27) }, 0, repeated("0123456789", 27) + "-mix" },
        { "28 characters are cut to 27", { repeated("ABCDEFGHIJ", 28) }, 0, repeated("ABCDEFGHIJ", 27) + "-mix" },
        { "slots 2 and 5 named, slot 0 without a name", { "", "", "Slot two", "", "", "Slot five" }, 0,
          "Slot two-mix" },
        { "no slot named", { "", "" }, 3, "-mix" },
    };
    // The name is cut to 27 characters and "-mix" is appended, so the text never exceeds 31. A
    // 37-character name becomes 27 + 4 = 31.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SendTestRig r;
        // Names go into consecutive slots starting at first, and an empty name leaves its slot
        // unnamed. In the fourth case "Slot two" in slot 2 is therefore the lowest named slot.
        r.load(c.names, c.first);
        EXPECT_EQ(r.panel->getNameLabel()->getText(), c.expected);
        EXPECT_LE(r.panel->getNameLabel()->getText().length(), 31);
    }

    // A typed name stays when IRs are loaded; removing the last IR brings the placeholder back.
    SendTestRig r;
    r.load({ "First" });
    // Set without notification, as a typed name; the later load must not overwrite it.
    r.panel->getNameLabel()->setText("My mix", juce::dontSendNotification);
    r.load({ "Second" }, 1);
    EXPECT_EQ(r.panel->getNameLabel()->getText(), "My mix");
    auto& bus = *r.central->getTonmiraCommandTarget();
    bus.ExecuteCommand(eCmdRemoveIr + 0);
    // After both IRs are removed the mixer is empty, so the placeholder text and a dark LED
    // return.
    bus.ExecuteCommand(eCmdRemoveIr + 1);
    EXPECT_EQ(r.panel->getNameLabel()->getText(), "Enter a name for the mixed IR");
    EXPECT_FALSE(r.panel->getEditLed()->isEnabled()) << "an empty mixer has nothing unsent";
}

TEST(SaveExportDialogTest, ThePlotTypesActAsAPairAndThePlotFollowsTheEnginesPoints)
{
    SendTestRig r;
    r.load({ "A", "B" });
    r.tick();
    auto& plot = *r.panel->getPlot();
    const auto graph = plot.GetGraphRect();
    // The graph area sits one pixel inside the plot's 354x240 bounds on every side.
    EXPECT_EQ(graph, juce::Rectangle<int>(1, 1, 352, 238));

    // The curve crosses each probed column within one pixel of the engine's point there. The
    // engine takes a request as its pass starts and tells the panel at the pass's end, so the
    // plot may still be on its way when no mix is pending any more.
    auto misses = [&](bool frequency) {
        std::vector<std::string> out;
        juce::MemoryBlock data;
        if (frequency)
            r.engine->getNormalizedLogIRData(data);
        else
            r.engine->getNormalizedIRData(data);
        // 400 floats of 4 bytes each; any other size is reported as a single miss instead of being
        // read.
        if (data.getSize() != 1600u)
            return std::vector<std::string> { "the engine gave " + std::to_string(data.getSize()) + " bytes" };
        const auto* points = static_cast<const float*>(data.getData());
        const auto image = paintComponent(plot);
        const float half = (float) graph.getHeight() / 2.0f;
        for (int i : { 20, 80, 150, 200, 260, 330, 390 })
        {
            // Point i of 400 lies i/399 of the way across the graph; for i = 200, x = 1 + 352 *
            // 200 / 399 ≈ 177.4.
            const float x = (float) graph.getX() + (float) graph.getWidth() * (float) i / 399.0f;
            // A value of 0 maps to the middle row and positive values map upward, clamped to the
            // graph. With half = 119, a point of 0.5 gives y = 1 + 119 - 59.5 = 60.5.
            const float y = (float) graph.getY() + juce::jlimit(0.0f, (float) graph.getHeight(), half - points[i] * half);
            // The curve's pixels in that column: one of them lies within a pixel of the point.
            const int column = juce::jlimit(graph.getX(), graph.getRight() - 1, (int) std::floor(x));
            float nearest = 1.0e9f;
            for (int py = graph.getY(); py < graph.getBottom(); ++py)
            {
                const auto c = image.getPixelAt(column, py);
                // Curve pixels are those whose blue exceeds their red by more than 0.25.
                if (c.getFloatBlue() - c.getFloatRed() > 0.25f)
                    nearest = juce::jmin(nearest, std::abs((float) py + 0.5f - y));
            }
            if (nearest > 1.0f)
                out.push_back("point " + std::to_string(i) + (frequency ? " frequency" : " time") + " at y "
                              + std::to_string(y) + ": nearest curve pixel " + std::to_string(nearest) + " away");
        }
        return out;
    };
    auto probe = [&](bool frequency) {
        // Retries until the plot has caught up with the engine, then reports whatever misses
        // remain.
        pumpMessagesUntil([&] { return misses(frequency).empty(); });
        for (const auto& miss : misses(frequency))
            ADD_FAILURE() << miss;
    };
    probe(true);

    // Pressing TIME: it stays on and can no longer be pressed, FREQ comes back, the time
    // background shows and the next plot is of the time response.
    r.click("timePlotButton");
    // The click asks the engine for a new plot; the wait lets that pass finish.
    r.waitForMix();
    EXPECT_EQ(r.painted("timePlotButton").GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_FALSE(r.enabled("timePlotButton"));
    EXPECT_EQ(r.painted("freqPlotButton").GetToggleState(), ZELPaintedButton::eToggleOff);
    EXPECT_TRUE(r.enabled("freqPlotButton"));
    probe(false);
    saveSnapshot(*r.panel, "export-panel-time");
    r.tick();
    // A tick reapplies the full rule and must not re-enable the button for the type already shown.
    EXPECT_FALSE(r.enabled("timePlotButton")) << "the send rule keeps the shown type pressed";

    r.click("freqPlotButton");
    r.waitForMix();
    EXPECT_EQ(r.painted("freqPlotButton").GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_FALSE(r.enabled("freqPlotButton"));
    EXPECT_TRUE(r.enabled("timePlotButton"));
    probe(true);

    // No valid mix: the plot is empty.
    r.central->getTonmiraCommandTarget()->ExecuteCommand(eCmdPlotClear);
    // The clear command empties the plot's display, leaving 0 points.
    EXPECT_EQ(plot.GetDisplay().GetCount(), 0);
}

TEST(SaveExportDialogTest, TheEditLedFollowsCommands1068And1069AndProcessingBypassedShowsInLiveMode)
{
    SendTestRig r;
    auto& bus = *r.central->getTonmiraCommandTarget();
    // The LED's enabled state follows the on and off commands directly, without a tick.
    bus.ExecuteCommand(eCmdUpdateEditLedOn);
    EXPECT_TRUE(r.panel->getEditLed()->isEnabled());
    // Samples the centre of the 10x10 LED.
    const auto lit = paintComponent(r.control("editLed")).getPixelAt(5, 5);
    bus.ExecuteCommand(eCmdUpdateEditLedOff);
    EXPECT_FALSE(r.panel->getEditLed()->isEnabled());
    const auto dark = paintComponent(r.control("editLed")).getPixelAt(5, 5);
    EXPECT_GT(lit.getBrightness(), dark.getBrightness() + 0.3f) << "lit amber, dark grey";

    // PROCESSING BYPASSED: only in Live Mode, when the mix is not valid or the bypass is on.
    r.load({ "A" });
    auto& label = r.control("cabProcessingBypassedLabel");
    const struct
    {
        bool live, bypass;
        bool shown;
    } cases[] = { { false, false, false }, { false, true, false }, { true, false, false }, { true, true, true } };
    // With one valid IR loaded, only Live Mode together with bypass shows the label.
    for (const auto& c : cases)
    {
        r.central->enableLiveMode(c.live);
        r.engine->setBypassLiveMode(c.bypass, false);
        // The label's visibility is re-evaluated only when the plot is updated.
        r.central->updatePlot(false);
        EXPECT_EQ(label.isVisible(), c.shown) << c.live << c.bypass;
    }
    // With bypass off, removing the only IR makes the mix invalid, which alone shows the label in
    // Live Mode.
    r.engine->setBypassLiveMode(false, false);
    bus.ExecuteCommand(eCmdRemoveIr + 0);
    r.waitForMix();
    EXPECT_TRUE(label.isVisible()) << "Live Mode without a valid mix";
    r.central->enableLiveMode(false);
}

TEST(SaveExportDialogTest, HelpButtonsExplainEachPart)
{
    SendTestRig r;
    const struct
    {
        const char* button;
        const char* starts;
        const char* ends;
    } cases[] = {
        { "scratchpadQuestion", "The Scratchpad allows you to audition a mix in the Vantor without over-writing",
          "This feature is only available in the standalone version of Tonmira." },
        { "sendToUserCabQuestion", "The Vantor stores User Cabs in its own memory slots.\n\nPress the \"Send Mix to "
                                   "User Cab #\" button",
          "only available in the standalone version of Tonmira." },
        { "saveAsFileQuestion", "Press the \"Save Mix to File\" button to save your cab mix to your computer.",
          "TIP: You may also want to save your entire Session from the Tonmira main menu." },
        { "referenceIRQuestion", "An IR created using a power amp will bear the tonal coloration",
          "under TOOLS.  IRs captured using the new DI-box-based \"Method 2\" are created without the tonal "
          "coloration of a power amp. See Help | IR Capture Guide for details." },
    };
    for (const auto& c : cases)
    {
        // Each help button raises exactly one info alert with an empty title; only the start and
        // end of its text are compared.
        r.click(c.button);
        const auto shown = r.shell.alerts.taken();
        ASSERT_EQ(shown.size(), 1u) << c.button;
        EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Info);
        EXPECT_TRUE(shown[0].title.isEmpty());
        EXPECT_TRUE(shown[0].message.startsWith(c.starts)) << shown[0].message;
        EXPECT_TRUE(shown[0].message.endsWith(c.ends)) << shown[0].message;
    }
}
