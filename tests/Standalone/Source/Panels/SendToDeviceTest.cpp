// Sending a slot's IR or the mix to the device emulator through the real communicator, MIDI
// processing thread and streamer: the cab picker's list and destinations, the bytes the device
// stores, the outcome the user is told, the edit LED and the progress bar.

#include "../DeviceLinkRig.h"
#include "SendTestRig.h"

#include "UI/ZELLedComponent.h"

namespace
{
using Fault = DeviceEmulator::Fault;

// A device set up as a test asks for it.
struct Device
{
    // The model number handed to SendTestRig; firstBytes also takes it to find how many bytes of
    // the engine's dump to compare.
    uint8_t model;
    // Passed as the first argument of setFirmware, with 2 as the second; the picker cases show a
    // Vantor (model 3) listing one scratchpad at 15 and four at 16.
    uint32_t firmware;
    // Scratchpads are numbered after the user cabs: with 100 user cabs, Scratch Pad 2 lands at cab
    // number 101 and Scratch Pad 3 at 102.
    int userCabs;
};

// Every test calls this before connect, so the cab names the connection reads are the ones set
// here.
void setUp(SendTestRig& r, const Device& d)
{
    r.device.setFirmware(d.firmware, 2);
    r.device.setUserCabCount(d.userCabs);
    // All four scratchpads are named whatever the firmware; how many of them the picker lists
    // depends on the device, as the case before firmware 16 shows with one.
    for (int k = 0; k < 4; ++k)
        r.device.setScratchpad(k, { "Pad " + juce::String(k + 1) });
}

// Asks the picker to send and runs until its list shows (the cab names read afresh).
void openList(SendTestRig& r, int index, const juce::String& name)
{
    // The first test asks with index -1 and the name "Crunch   "; the dialog title drops the
    // trailing spaces.
    r.picker->sendIR(index, name);
    // runUntil steps the communicator until the cab names are read again and the list appears; it
    // gives up after 40000 rounds, and the assertion then fails.
    ASSERT_TRUE(r.runUntil([&r] { return r.picker->isListShown(); }));
    // Delivers what showing the list posted before the tests read its cells.
    runPendingMessages();
}

// Collects the number text of each cell that has text, in the order of the cells, so its size is
// the count of entries in the bank on display.
juce::StringArray numbersShown(SendTestRig& r)
{
    juce::StringArray out;
    auto* list = r.picker->getCabList()->GetListCtrl();
    for (int i = 0; i < list->GetNumCells(); ++i)
        if (auto* c = list->GetCell(i); c != nullptr && c->HasText())
        {
            juce::String number, name;
            // The cell gives its number and its name apart; only the number is kept.
            c->GetCellText(number, name);
            out.add(number);
        }
    return out;
}

// The engine's dump vectors can be longer than one dump, so only the first
// getDumpLengthForModel(model) bytes are compared with what the device stored.
juce::MemoryBlock firstBytes(const std::vector<uint8_t>& dump, uint8_t model)
{
    return { dump.data(), (size_t) TonmiraProcessing::getDumpLengthForModel(model) };
}

// True when the bubble is visible and its centre lies less than half the button's width from the
// button's centre. For example, with an 80-wide button centred at x 300, a bubble centred anywhere
// from 261 to 339 passes.
bool bubbleShownAt(SendTestRig& r, const char* button)
{
    auto& bubble = r.panel->getBubble();
    if (!bubble.isVisible())
        return false;
    auto& anchor = r.control(button);
    // The button's bounds are turned into the panel's coordinates before they are compared with
    // the bubble's bounds.
    const auto at = r.panel->getLocalArea(&anchor, anchor.getLocalBounds());
    return std::abs(bubble.getBounds().getCentreX() - at.getCentreX()) < at.getWidth() / 2;
}
} // namespace

// Each case sets up a fresh emulator, connects, opens the list with index -1, then checks the
// numbering, the two banks and the destination of each entry.
TEST(SendToDeviceTest, ThePickerNumbersTheCabsTheDeviceNamesAndMapsEachEntryToItsSlot)
{
    const struct
    {
        const char* what;
        Device device;
        int users, pads;
        const char *first, *last, *padPrefix;
    } cases[] = {
        { "Vantor, 100 user cabs, four scratchpads", { 3, 16, 100 }, 100, 4, "U001  ", "U100  ", "S00" },
        { "Brevik, 512 user cabs", { 8, 3, 512 }, 512, 4, "U001  ", "U512  ", "S00" },
        // One width of numbers for the whole list, so that the names stand in one column.
        { "Brevik, 64 user cabs", { 8, 3, 64 }, 64, 4, "U001  ", "U064  ", "S00" },
        { "Brevik, 1024 user cabs", { 8, 3, 1024 }, 1024, 4, "U0001  ", "U1024  ", "S000" },
        { "Vantor before firmware 16: one scratchpad", { 3, 15, 100 }, 100, 1, "U001  ", "U100  ", "S00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SendTestRig r(c.device.model);
        setUp(r, c.device);
        r.load({ "Mix" });
        r.connect();
        openList(r, -1, "Crunch   ");

        auto& list = *r.picker->getCabList();
        EXPECT_TRUE(list.isVisible());
        // The list holds the user cabs first, then the scratchpads.
        EXPECT_EQ(list.GetEntryCount(), c.users + c.pads);
        EXPECT_EQ(list.GetDialogTitle(), "Please Select a destination for 'Crunch'");
        auto numbers = numbersShown(r);
        ASSERT_EQ(numbers.size(), c.users + c.pads);
        EXPECT_EQ(numbers[0], c.first);
        // jmax keeps the index at 0 if a case lists no user cabs.
        EXPECT_EQ(numbers[juce::jmax(0, c.users - 1)], c.last);
        // Scratchpad k sits at entry users + k and is numbered prefix, k + 1 and two spaces, such
        // as "S003  ", or "S0003  " with 1024 user cabs.
        for (int k = 0; k < c.pads; ++k)
            EXPECT_EQ(numbers[c.users + k], c.padPrefix + juce::String(k + 1) + "  ");

        // The banks hold what is listed.
        list.DisplayBank(CabListContent::eSelectorUser);
        EXPECT_EQ(numbersShown(r).size(), c.users);
        list.DisplayBank(CabListContent::eSelectorScratchpad);
        EXPECT_EQ(numbersShown(r).size(), c.pads);

        // User cabs go to their slot; S00k to scratchpad k; nothing past the list; a scratchpad
        // never to a user cab slot.
        for (int i = 0; i < c.users; i += juce::jmax(1, c.users / 7))
            EXPECT_EQ(r.picker->getIrExportType(i), eIRExportUserCab) << i;
        // The user cabs above are sampled every users / 7 entries, for example 0, 14, 28 and on to
        // 98 for 100 cabs; jmax keeps the step at 1 for fewer than seven.
        for (int k = 0; k < c.pads; ++k)
            EXPECT_EQ(r.picker->getIrExportType(c.users + k), eIRExportScratchpad1 + k) << k;
        // One past the last entry and -1 both map to no destination.
        EXPECT_EQ(r.picker->getIrExportType(c.users + c.pads), eIRExportNone);
        EXPECT_EQ(r.picker->getIrExportType(-1), eIRExportNone);
        EXPECT_TRUE(r.shell.alerts.taken().empty());
    }

    // With no user cab names listed (a list shorter than the device's count), the first entry is
    // S001, a scratchpad: it can never overwrite a user cab.
    const struct
    {
        // The static form takes the counts directly. For example, index 102 with 100 user cabs and
        // 4 pads is 2 past the user cabs, so it maps to Scratch Pad 3.
        int index, users, pads, type;
    } rules[] = {
        { 0, 0, 4, eIRExportScratchpad1 }, { 3, 0, 4, eIRExportScratchpad4 }, { 4, 0, 4, eIRExportNone },
        { 0, 0, 1, eIRExportScratchpad1 }, { 1, 0, 1, eIRExportNone },        { 99, 100, 1, eIRExportUserCab },
        { 100, 100, 1, eIRExportScratchpad1 }, { 101, 100, 1, eIRExportNone }, { 102, 100, 4, eIRExportScratchpad3 },
    };
    for (const auto& rule : rules)
        EXPECT_EQ(CabPicker::getIrExportType(rule.index, rule.users, rule.pads), rule.type)
            << rule.index << " of " << rule.users << " + " << rule.pads;
}

// Two models, each with both output formats, set in the preferences before the IRs are loaded and
// mixed.
TEST(SendToDeviceTest, SlotThreeToU005AndTheMixToScratchPad2ArriveAsTheEnginePackedThem)
{
    const struct
    {
        Device device;
        int format;
    } cases[] = {
        { { 3, 16, 100 }, 1 },
        { { 3, 16, 100 }, 2 },
        { { 8, 3, 64 }, 1 },
        { { 8, 3, 64 }, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("model " + juce::String(c.device.model) + " format " + juce::String(c.format));
        SendTestRig r(c.device.model);
        setUp(r, c.device);
        r.central->getPreferencesFile()->outputFormat = c.format;
        // Slot 2 has an empty name; slot 3, "Slot Three", is the one sent.
        r.load({ "Zero", "One", "", "Slot Three", "Four" });
        r.connect();
        EXPECT_TRUE(r.panel->getEditLed()->isEnabled());

        // Slot 3 as loaded, to U005 (cab number 4), chosen by a double-click after 600 ms.
        openList(r, 3, "Slot Three");
        // Every double-click in these tests comes at least 501 ms after the list opened.
        r.clock.advance(600);
        r.doubleClickCab(4);
        EXPECT_FALSE(r.picker->isListShown());
        ASSERT_TRUE(r.finishSendIR());
        EXPECT_EQ(r.comm->getSendIROutcome(), eSendIRComplete);
        // The stored bytes match getUnprocessedIrSysex, which is the slot's IR as loaded and not
        // the mix.
        EXPECT_EQ(r.stored(4), firstBytes(r.engine->getUnprocessedIrSysex(), c.device.model));
        EXPECT_TRUE(r.panel->getEditLed()->isEnabled()) << "a slot's IR is not the mix";
        EXPECT_FALSE(r.panel->getBubble().isVisible()) << "not sent from this panel";

        // The mix to Scratch Pad 2, chosen in the scratchpad menu of the export panel.
        r.tick();
        ASSERT_TRUE(r.enabled("sendToScratchpad"));
        r.click("scratchpadLabel");
        // The second item of the menu is chosen, which the label shows as "Scratch Pad 2" and the
        // engine holds as index 2.
        ASSERT_TRUE(DeviceLinkRig::chooseFromOpenMenu(1));
        EXPECT_EQ(dynamic_cast<juce::Label&>(r.control("scratchpadLabel")).getText(), "Scratch Pad 2");
        EXPECT_EQ(r.engine->getScratchPadIndexSaveExport(), 2);
        r.click("sendToScratchpad");
        EXPECT_FALSE(r.enabled("sendToScratchpad")) << "off while the transfer runs";
        ASSERT_TRUE(r.finishSendIR());
        EXPECT_EQ(r.comm->getSendIROutcome(), eSendIRComplete);
        // Scratch Pad 2 is stored at userCabs + 1: cab 101 on the Vantor, 65 on the Brevik with 64
        // user cabs.
        EXPECT_EQ(r.stored((uint32_t) c.device.userCabs + 1),
                  firstBytes(r.engine->getMixedIrSysex(), c.device.model));
        // The mix is named after slot 0 with "-mix" appended, padded with spaces to 32 characters.
        EXPECT_EQ(r.panel->getMixedIrName(), juce::String("Zero-mix").paddedRight(' ', 32));
        EXPECT_TRUE(bubbleShownAt(r, "sendToScratchpad"));
        EXPECT_FALSE(r.panel->getEditLed()->isEnabled()) << "the mix on the device is the mix shown";
        EXPECT_TRUE(r.shell.alerts.taken().empty());
    }
}

TEST(SendToDeviceTest, TheMixToAUserCabThroughThePickerShowsTheBubbleAtItsButton)
{
    SendTestRig r(8);
    setUp(r, { 8, 3, 64 });
    r.load({ "Alpha", "Beta" });
    r.connect();
    r.click("sendToUserCab");
    ASSERT_TRUE(r.runUntil([&r] { return r.picker->isListShown(); }));
    EXPECT_EQ(r.picker->getCabList()->GetDialogTitle(), "Please Select a destination for 'Alpha-mix'");
    EXPECT_FALSE(r.panel->isSentByThisPanel()) << "nothing was handed over yet";
    saveSnapshot(*r.central, "cab-picker-over-main-window");

    r.clock.advance(501);
    r.doubleClickCab(1);
    EXPECT_TRUE(r.panel->isSentByThisPanel());
    ASSERT_TRUE(r.finishSendIR());
    EXPECT_EQ(r.stored(1), firstBytes(r.engine->getMixedIrSysex(), 8));
    EXPECT_TRUE(bubbleShownAt(r, "sendToUserCab"));
    EXPECT_FALSE(r.panel->getEditLed()->isEnabled());
    saveSnapshot(*r.central, "transfer-complete");
    EXPECT_TRUE(r.shell.alerts.taken().empty());
}

// Each fault strikes at message 30. The time-out and unplugged cases move the clock 250 ms per
// round so that the communicator's waiting can run out; the device error needs no clock.
TEST(SendToDeviceTest, AFailedTransferIsNeverToldAsCompleteAndLeavesTheLedLit)
{
    const struct
    {
        const char* what;
        std::function<void(SendTestRig&)> arrange;
        uint32_t msPerRound;
        SEND_IR_OUTCOME outcome;
        const char* alert;
    } cases[] = {
        { "device error at message 30", [](SendTestRig& r) { r.device.addFault({ Fault::Kind::StatusResult, -1, 0, 30, 3 }); },
          0, eSendIRDeviceError, "The IR transfer did not complete: the device reported an error." },
        { "time-out at message 30", [](SendTestRig& r) { r.device.addFault({ Fault::Kind::Drop, -1, 0, 30 }); }, 250,
          eSendIRTimeOut, "The IR transfer did not complete: the device did not answer in time." },
        { "unplugged at message 30", [](SendTestRig& r) { r.device.addFault({ Fault::Kind::Vanish, -1, 0, 30 }); }, 250,
          eSendIRDisconnected, "The IR transfer did not complete: the connection to the device was lost." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SendTestRig r(3);
        setUp(r, { 3, 16, 100 });
        r.load({ "Faulty" });
        r.connect();
        c.arrange(r);
        r.click("sendToScratchpad");
        EXPECT_TRUE(r.panel->isSentByThisPanel());
        ASSERT_TRUE(r.finishSendIR(c.msPerRound));
        EXPECT_EQ(r.comm->getSendIROutcome(), c.outcome);
        EXPECT_FALSE(r.panel->getBubble().isVisible());
        EXPECT_EQ(r.panel->getBubbleAnchor(), SaveExportDialog::eAnchorNone);
        EXPECT_FALSE(r.panel->isSentByThisPanel());
        EXPECT_TRUE(r.panel->getEditLed()->isEnabled());
        const auto shown = r.shell.alerts.taken();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].message, c.alert);
        // Nothing is stored at cab 100, the number that follows 100 user cabs and so the first
        // scratchpad's.
        EXPECT_FALSE(r.device.storedDump(100).has_value());

        // The heartbeat goes on (and, after a loss, tries the ports again): what the transfer
        // said is not said a second time.
        for (int i = 0; i < 300; ++i)
        {
            // Three hundred ticks of the heartbeat, each a step of kTickMs on the clock, with the
            // device's due replies delivered every time.
            r.clock.advance(MainAppWindow::kTickMs);
            r.window->timerCallback();
            r.device.deliverDue();
            runPendingMessages();
        }
        EXPECT_TRUE(r.shell.alerts.taken().empty());
    }
}

TEST(SendToDeviceTest, AStartRefusedWhileAnotherTransferRunsIsToldAndTheOtherDoesNotDarkenTheLed)
{
    SendTestRig r(3);
    setUp(r, { 3, 16, 100 });
    r.load({ "Mine", "Other" });
    r.connect();
    r.click("sendToUserCab");
    ASSERT_TRUE(r.runUntil([&r] { return r.picker->isListShown(); }));

    // Meanwhile slot 1 is being sent; the user's choice finds the link busy.
    ASSERT_TRUE(r.engine->packUnprocessedIrToSysex(1, "Other", eIRExportScratchpad3));
    ASSERT_EQ(r.engine->transmitSysex(r.engine->getUnprocessedIrSysex().data()), TonmiraProcessing::TRANSMIT::Started);
    r.clock.advance(600);
    r.doubleClickCab(6);
    auto shown = r.shell.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "The IR transfer did not complete: the transfer could not be started.");
    EXPECT_EQ(r.panel->getBubbleAnchor(), SaveExportDialog::eAnchorNone);
    EXPECT_FALSE(r.panel->isSentByThisPanel());

    ASSERT_TRUE(r.finishSendIR());
    EXPECT_EQ(r.comm->getSendIROutcome(), eSendIRComplete) << "the other transfer";
    EXPECT_FALSE(r.device.storedDump(5).has_value());
    // Cab 102 is Scratch Pad 3 after 100 user cabs: the other transfer completed.
    EXPECT_TRUE(r.device.storedDump(102).has_value());
    EXPECT_TRUE(r.panel->getEditLed()->isEnabled());
    EXPECT_FALSE(r.panel->getBubble().isVisible());
    EXPECT_TRUE(r.shell.alerts.taken().empty());
}

// Three blocks, each with its own rig, so no state carries from one to the next.
TEST(SendToDeviceTest, CancelsLostLinksAndFailedRefreshesSendNothingAndLeaveNoStaleState)
{
    // Cancel: command 1073 clears the anchor; nothing goes out.
    {
        SendTestRig r(8);
        setUp(r, { 8, 3, 64 });
        r.load({ "A" });
        r.connect();
        r.click("sendToUserCab");
        ASSERT_TRUE(r.runUntil([&r] { return r.picker->isListShown(); }));
        const int sent = r.device.receivedCount();
        r.clock.advance(600);
        // The point is in the central component's coordinates, outside the dialog; the click
        // closes the list as a cancel.
        r.mouse->click({ 20, 300 }); // outside the dialog
        runPendingMessages();
        EXPECT_FALSE(r.picker->isListShown());
        EXPECT_FALSE(r.picker->getCabList()->isVisible());
        EXPECT_EQ(r.panel->getBubbleAnchor(), SaveExportDialog::eAnchorNone);
        // The condition is never met, so exactly 50 rounds run, which gives the communicator the
        // chance to send anything left queued.
        r.runUntil([] { return false; }, 0, 50);
        EXPECT_EQ(r.device.receivedCount(), sent);
        EXPECT_EQ(r.device.storedDumpCount(), 0);
    }
    // The link lost while the list shows: closed as a cancel; nothing is sent.
    {
        SendTestRig r(8);
        setUp(r, { 8, 3, 64 });
        r.load({ "A" });
        r.connect();
        openList(r, 0, "A");
        r.device.setPresent(false);
        // Steps of 250 ms let the communicator notice that the device has gone.
        ASSERT_TRUE(r.runUntil([&r] { return !r.comm->isDeviceConnected(); }, 250));
        // The tick hands the lost link to the panel and picker, and the list closes.
        r.tick();
        EXPECT_FALSE(r.picker->isListShown());
        EXPECT_FALSE(r.picker->getCabList()->isVisible());
        EXPECT_EQ(r.device.storedDumpCount(), 0);
    }
    // A refresh that fails: the flags clear, Send works again, and a later refresh of the
    // connection does not open the list unasked.
    {
        SendTestRig r(8);
        setUp(r, { 8, 3, 64 });
        r.load({ "A" });
        r.connect();
        // The read of the cab names is refused, so the refresh that the send starts fails.
        r.device.addFault({ Fault::Kind::Refuse, SYSEX_CABNAME, 0, 0, 1, true });
        r.click("sendToUserCab");
        ASSERT_TRUE(r.runUntil([&r] { return !r.comm->isStateMachineExecuting(); }));
        runPendingMessages();
        EXPECT_FALSE(r.picker->isWaitingForCabNames());
        EXPECT_FALSE(r.picker->isListShown());
        EXPECT_EQ(r.shell.alerts.taken().size(), 1u) << "the communicator's own alert";
        r.tick();
        EXPECT_TRUE(r.enabled("sendToUserCab"));
        EXPECT_TRUE(r.enabled("sendToScratchpad"));
        // A refresh started by the communicator itself, not by the picker: the list must stay
        // hidden, as the picker is no longer waiting for names.
        ASSERT_TRUE(r.comm->refreshCabNames());
        ASSERT_TRUE(r.runUntil([&r] { return !r.comm->isStateMachineExecuting(); }));
        runPendingMessages();
        EXPECT_FALSE(r.picker->isListShown());
    }
}

TEST(SendToDeviceTest, LiveModeAndAnEmptyNameRefuseTheSendsAndEzStartsLoadPreset)
{
    SendTestRig r(8);
    setUp(r, { 8, 3, 64 });
    r.load({ "A" });
    r.connect();

    // With live mode on, each of the three buttons shows the same untitled alert and starts
    // nothing.
    r.central->enableLiveMode(true);
    ASSERT_TRUE(r.engine->getLiveModeEnabled());
    for (auto* button : { "sendToScratchpad", "sendToUserCab", "easyCabButton" })
    {
        r.click(button);
        const auto shown = r.shell.alerts.taken();
        ASSERT_EQ(shown.size(), 1u) << button;
        EXPECT_TRUE(shown[0].title.isEmpty());
        EXPECT_EQ(shown[0].message, "Please disable Live Mode before sending a mix to the connected device or "
                                    "enabling Auto Audition.");
    }
    EXPECT_FALSE(r.comm->isStateMachineExecuting());
    r.central->enableLiveMode(false);

    // With an empty name, the two sends are refused with an Error alert before any transfer
    // starts.
    r.panel->getNameLabel()->setText({}, juce::dontSendNotification);
    for (auto* button : { "sendToScratchpad", "sendToUserCab" })
    {
        r.click(button);
        const auto shown = r.shell.alerts.taken();
        ASSERT_EQ(shown.size(), 1u) << button;
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].message, "You must specify a name for the new IR.");
    }
    EXPECT_FALSE(r.comm->isStateMachineExecuting());
    EXPECT_EQ(r.device.storedDumpCount(), 0);

    // The EZ button reads the current preset (the EZ-setup dialog follows its end code).
    std::vector<int> codes;
    // The observer records every change code during the EZ read; exactly two are expected, 36 then
    // 37.
    r.comm->setChangeCodeObserver([&codes](int code) { codes.push_back(code); });
    r.click("easyCabButton");
    ASSERT_TRUE(r.runUntil([&r] { return !r.comm->isStateMachineExecuting(); }));
    EXPECT_EQ(codes, (std::vector<int> { 36, 37 }));
}

TEST(SendToDeviceTest, TheBarFollowsTheAcknowledgedShareUpToFull)
{
    SendTestRig r(8);
    setUp(r, { 8, 3, 64 });
    r.load({ "A" });
    r.connect();
    // The replies come late, so with 10 ms per round the bar is sampled many times during the one
    // transfer.
    r.device.addFault({ Fault::Kind::Late, -1, 0, 0, 30 });
    std::vector<double> seen;
    bool shot = false;
    // Runs after each round of runUntil: it updates the progress, records the share while the bar
    // is visible, and takes one snapshot once the share passes one half.
    r.onRound = [&r, &seen, &shot] {
        r.central->updateCommProgress();
        if (r.central->isCommProgressBarVisible())
            seen.push_back(r.central->getCommProgress());
        if (!shot && !seen.empty() && seen.back() > 0.5)
        {
            shot = true;
            saveSnapshot(*r.central, "transfer-half-way");
        }
    };
    r.click("sendToScratchpad");
    ASSERT_TRUE(r.finishSendIR(10));
    EXPECT_EQ(r.comm->getSendIROutcome(), eSendIRComplete);
    // More than 66 samples, so the bar moved in many steps and not in one jump.
    ASSERT_GT(seen.size(), 66u);
    EXPECT_GE(seen.front(), 0.0) << "a share from the start, not a busy bar";
    EXPECT_LT(seen.front(), 0.1);
    // The share never goes back while the transfer runs.
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]) << i;
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    EXPECT_FALSE(r.central->isCommProgressBarVisible()) << "hidden once the transfer ended";
}
