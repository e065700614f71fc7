// The IR capture dialog against the device emulator: the enable rules step by step, a whole
// capture plotted and kept in a user cab slot or as files, and what a lost link, a failed dump
// or a capture that never ends leave behind.

#include "IRCaptureTestRig.h"

#include "IRUtilities.h"
#include "RepaintCounter.h"
#include "ScopedTempFolder.h"
#include "Tools/ToolDialogSupport.h"
#include "WindowProbes.h"

namespace
{
constexpr const char* kLinkLostAlert = "Tonmira 3 lost communication with the Vantor during the IR capture.";

// The first 500 samples mapped so that 1.1 times their peak magnitude spans -1 to 1.
std::vector<float> expectedPlot(const std::vector<double>& raw)
{
    double peak = 0.0;
    for (int i = 0; i < 500; ++i)
        peak = std::max(peak, std::abs(raw[(size_t) i]));
    std::vector<float> out;
    for (int i = 0; i < 500; ++i)
        out.push_back(peak > 0.0 ? (float) (raw[(size_t) i] / (1.1 * peak)) : 0.0f);
    return out;
}

int countMessages(const std::vector<RecordingAlerts::Shown>& shown, const juce::String& text)
{
    int n = 0;
    for (const auto& s : shown)
        n += s.message == text ? 1 : 0;
    return n;
}

juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return b;
}
} // namespace

// Each step of the workflow opens the controls of the next one and no more; busy and a lost
// link close them again. The sixteen managed controls, in the order of CaptureRig::kManaged.
TEST(IRCaptureDialogTest, EnableRulesFollowTheStepsReached)
{
    struct Row
    {
        const char* what;
        std::function<void(CaptureRig&)> act;
        std::string expected;
    };
    std::vector<int> busyStates;
    const std::vector<Row> rows = {
        { "not connected", [](CaptureRig& r) { r.tick(); }, "1100000000000000" },
        { "connected, model known", [](CaptureRig& r) { r.connectFromDialog(); }, "1111000000000000" },
        { "mode chosen", [](CaptureRig& r) { r.choose("IRCaptureModeLabel", 0); r.finish(); }, "1111110000000000" },
        { "method chosen", [](CaptureRig& r) { r.choose("IRCaptureMethodSelectLabel", 1); r.finish(); },
          "1111111100000000" },
        { "name typed", [](CaptureRig& r) { r.typeName("Cab A"); }, "1111111111110000" },
        { "capturing",
          [](CaptureRig& r) {
              r.device.setCapturePollsBusy(20);
              r.click("capture");
              ASSERT_TRUE(r.tickUntil([&] { return r.dialog->isCaptureInProgress(); }));
          },
          "0000000000000000" },
        { "captured", [](CaptureRig& r) { r.finish(); }, "1111111111111111" },
        { "renamed", [](CaptureRig& r) { r.typeName("Cab B"); }, "1111111111110000" },
        { "name cleared", [](CaptureRig& r) { r.typeName(""); }, "1111111100000000" },
        { "link lost",
          [](CaptureRig& r) {
              r.device.setPresent(false);
              ASSERT_TRUE(r.tickUntil([&] { return !r.comm->isDeviceConnected(); }));
              r.tick();
          },
          "1100000000000000" },
    };
    CaptureRig r;
    for (const auto& row : rows)
    {
        row.act(r);
        EXPECT_EQ(r.states(), row.expected) << row.what;
    }
    const auto shown = r.alerts().taken();
    EXPECT_EQ(countMessages(shown, IRCaptureDialog::kNoName), 1);
    EXPECT_EQ(countMessages(shown, kLinkLostAlert), 0) << "no capture was running";
    // The name survives the link: a reconnection reopens every step but the capture.
    r.device.setPresent(true);
    r.connectFromDialog();
    EXPECT_EQ(r.states(), "1111111100000000");
}

// A name typed without Return: the first click on TEST or on CAPTURE is taken, and a capture
// carries the name as typed.
TEST(IRCaptureDialogTest, TheFirstClickAfterTypingANameIsTaken)
{
    for (const char* button : { "test", "capture" })
    {
        SCOPED_TRACE(button);
        CaptureRig r;
        r.connectFromDialog();
        r.choose("IRCaptureModeLabel", 0);
        r.finish();
        r.choose("IRCaptureMethodSelectLabel", 0);
        r.finish();
        r.click("capturedIRNameLabel");
        ASSERT_NE(r.label("capturedIRNameLabel").getCurrentTextEditor(), nullptr);
        r.label("capturedIRNameLabel").getCurrentTextEditor()->selectAll();
        for (auto c : juce::String("Typed Cab"))
            r.mouse->key(juce::KeyPress((int) c, {}, c));
        runPendingMessages();
        EXPECT_TRUE(r.enabled(button)) << "still disabled while the name is typed";

        const auto before = r.controlMessages().size();
        r.click(button);
        r.finish();
        const auto sent = r.controlMessages();
        ASSERT_GT(sent.size(), before) << "the click was lost";
        EXPECT_EQ(sent[before].first, std::string(button) == "test" ? 1 : 2);
        if (std::string(button) == "capture")
        {
            EXPECT_EQ(r.device.getCaptureName(), "Typed Cab");
            EXPECT_EQ(r.dialog->getCapturedIRName().trimEnd(), "Typed Cab");
        }
        EXPECT_EQ(r.label("capturedIRNameLabel").getText(), "Typed Cab");
        EXPECT_TRUE(r.alerts().taken().empty());
    }
}

// Before firmware 18 the device captures with a microphone only: the method is set and stays
// closed, and choosing the mode opens the name.
TEST(IRCaptureDialogTest, OldFirmwareFixesTheMethodToMicOnly)
{
    CaptureRig r(17);
    r.connectFromDialog();
    EXPECT_EQ(r.label("IRCaptureMethodSelectLabel").getText(), "Mic Only");
    EXPECT_EQ(r.states(), "1111000000000000");
    r.click("IRCaptureMethodSelectLabel");
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), r.central->getToolWindow()) << "a menu opened";
    r.choose("IRCaptureModeLabel", 1);
    r.finish();
    EXPECT_EQ(r.states(), "1111011100000000");
    EXPECT_EQ(r.dialog->getSelectedMethod(), IRCaptureDialog::eMethodMicOnly);
    // Standard with Mic Only.
    ASSERT_FALSE(r.controlMessages().empty());
    EXPECT_EQ(r.controlMessages().back(), std::make_pair(7, 1));
}

// A whole capture in Quelvar mode with Mic + DI: what the device is told, the plot of the
// capture, and both files.
TEST(IRCaptureDialogTest, QuelvarCaptureWithMicAndDIIsPlottedAndSavedAsBothFiles)
{
    ScopedTempFolder folder;
    CaptureRig r;
    r.prepare(true, true, "Studio 57 / Cone");
    r.device.setCapturePollsBusy(3);
    r.captureNow();

    // Mode and method (Quelvar 0 | Mic + DI 16), the test-free capture and its polls, the dumps.
    const auto messages = r.controlMessages();
    ASSERT_GE(messages.size(), 5u);
    EXPECT_EQ(messages[0], std::make_pair(7, 0)) << "Quelvar with the method the device had";
    EXPECT_EQ(messages[1], std::make_pair(7, 16)) << "Quelvar with Mic + DI";
    std::vector<int> ops;
    for (const auto& m : messages)
        ops.push_back(m.first);
    EXPECT_EQ(ops, std::vector<int>({ 7, 7, 2, 6, 6, 6, 6, 5 }));
    EXPECT_EQ(r.device.getCaptureName(), "Studio 57 / Cone");
    EXPECT_EQ(r.dialog->getCapturedIRName(), "Studio 57 / Cone                ");

    // The plot: the fixture's first 500 samples, scaled independently.
    const auto expected = expectedPlot(r.rawSamples());
    const auto& plotted = r.dialog->getPlotData();
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR(plotted[(size_t) i], expected[(size_t) i], 1e-6) << i;
    EXPECT_EQ(r.dialog->getPlot()->GetDisplay().GetCount(), 500);
    EXPECT_TRUE(r.notSavedShown());
    EXPECT_FALSE(r.dialog->getOverlay()->isVisible());
    saveSnapshot(*r.dialog, "ir-capture-plotted");

    // SAVE AS FILE proposes the name without the slash in the remembered folder.
    r.saveAs(folder.child("Kept.syx"));
    const auto asked = r.shell.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Save");
    EXPECT_EQ(asked[0].patterns, "*.syx");
    EXPECT_EQ(asked[0].start.getFileName(), "Studio 57  Cone.syx");

    // The .syx is the device's dump as it came; the .ir holds the raw capture.
    const auto syx = bytesOf(folder.child("Kept.syx"));
    // (A dump written to a file carries no slot: cab number 127.)
    const auto dump = DeviceEmulator::buildDump(3, 127, r.cabWords);
    EXPECT_EQ(std::memcmp(syx.getData(), r.comm->getCapturedIRDataSysex(), syx.getSize()), 0);
    ASSERT_EQ(syx.getSize(), 10904u);
    ASSERT_EQ(dump.getSize(), 10904u);
    for (size_t i = 0; i < dump.getSize(); ++i)
        ASSERT_EQ((int) syx[i], (int) dump[i]) << "byte " << i;
    juce::String name;
    std::vector<double> samples(8192);
    ASSERT_EQ(IR_DecodeIrFile(bytesOf(folder.child("Kept.ir")), name, samples.data()), eIRFileReadOk);
    EXPECT_EQ(name, "Studio 57 / Cone");
    const auto raw = r.rawSamples();
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], raw[i], 1e-6) << i;
    EXPECT_FALSE(r.notSavedShown());
    EXPECT_TRUE(r.dialog->getBubble().isVisible());
    EXPECT_EQ(r.dialog->getMRUSaveDir(), folder.get());
    EXPECT_TRUE(r.alerts().taken().empty());
}

// Standard mode writes the .syx alone, and says so.
TEST(IRCaptureDialogTest, StandardCaptureWritesOnlyTheSyxAndSaysSaved)
{
    ScopedTempFolder folder;
    CaptureRig r;
    r.prepare(false, false, "Std");
    r.captureNow();
    EXPECT_EQ(r.controlMessages().front(), std::make_pair(7, 1));
    r.saveAs(folder.child("Std.syx"));
    EXPECT_EQ(folder.entries(), juce::StringArray({ "Std.syx" }));
    EXPECT_FALSE(r.notSavedShown());
    EXPECT_TRUE(r.dialog->getBubble().isVisible());
}

// An empty name proposes "Untitled.syx", never the hidden ".syx"; a cancelled chooser writes
// nothing and keeps the remembered folder.
TEST(IRCaptureDialogTest, ProposedFileNamesAndACancelledChooser)
{
    ScopedTempFolder folder;
    CaptureRig r;
    r.prepare(true, false, "::");
    r.captureNow();
    const auto before = r.dialog->getMRUSaveDir();
    r.shell.choosers.addCancel();
    r.click("saveAsFile");
    r.finish();
    runPendingMessages();
    const auto asked = r.shell.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].start.getFileName(), "Untitled.syx");
    EXPECT_EQ(r.dialog->getMRUSaveDir(), before);
    EXPECT_TRUE(r.notSavedShown());
}

// An existing .ir is asked about: "no" writes only the .syx. A folder where the file should be,
// and a file that may not be written, fail with the Part's message and leave the old files.
TEST(IRCaptureDialogTest, ExistingFilesAreAskedAboutAndFailedWritesKeepTheOldOnes)
{
    ScopedTempFolder folder;
    CaptureRig r;
    r.prepare(true, false, "Keep");
    r.captureNow();

    ASSERT_TRUE(folder.child("Keep.ir").replaceWithText("old ir"));
    r.alerts().answer = false;
    r.saveAs(folder.child("Keep.syx"));
    auto shown = r.alerts().taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "\"Keep.ir\" already exists. Do you want to replace it?");
    EXPECT_EQ(folder.child("Keep.ir").loadFileAsString(), "old ir");
    EXPECT_EQ(folder.child("Keep.syx").getSize(), 10904);

    // A folder stands where the .syx should go.
    r.alerts().answer = true;
    ASSERT_TRUE(folder.child("Dir.syx").createDirectory());
    r.saveAs(folder.child("Dir.syx"));
    shown = r.alerts().taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, ToolDialogs::kSyxWriteFailed);
    EXPECT_TRUE(folder.child("Dir.syx").isDirectory());
    EXPECT_FALSE(folder.child("Dir.ir").exists());

    // A folder stands where the .ir should go: the .syx is written, the .ir fails.
    ASSERT_TRUE(folder.child("Half.ir").createDirectory());
    r.saveAs(folder.child("Half.syx"));
    shown = r.alerts().taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, ToolDialogs::kIrWriteFailed);
    EXPECT_TRUE(folder.child("Half.ir").isDirectory());
    EXPECT_EQ(folder.child("Half.syx").getSize(), 10904);
}

// The remembered folder is the folder of the last file chosen, also after a restart.
TEST(IRCaptureDialogTest, TheSaveFolderIsRememberedAcrossARestart)
{
    ScopedTempFolder folder;
    juce::File home;
    {
        CaptureRig r;
        home = r.shell.home.get();
        r.prepare(true, false, "First");
        r.captureNow();
        r.saveAs(folder.child("First.syx"));
        EXPECT_EQ(r.central->getPreferencesFile()->irCaptureSaveDir, folder.get().getFullPathName());
        // The settings are written as the window goes.
        r.window.reset();
        // A second window in the same home folder.
        r.window = std::make_unique<MainAppWindow>();
        r.window->holdHeartbeat();
        r.central = r.window->getCentralComponent();
        r.comm = r.central->getTonmiraCommunicator();
        r.open();
        EXPECT_EQ(r.dialog->getMRUSaveDir(), folder.get());
    }
}

// The slot box: slots are counted from 1 on the screen and from 0 on the device; numbers
// outside the device's slots are refused and the box stays; Escape, the close button and
// Cancel send nothing.
TEST(IRCaptureDialogTest, SlotBoxSendsTheSlotChosenAndRefusesOthers)
{
    CaptureRig r;
    r.prepare(true, false, "Slotted");
    r.captureNow();

    auto send = [&](const juce::String& typed) {
        r.click("sendToUserCab");
        auto* window = r.dialog->getSlotBoxWindow();
        EXPECT_NE(window, nullptr);
        auto& field = r.dialog->getSlotSpinControl()->getField();
        field.setText(typed, false);
        PeerDriver box(*r.dialog->getSlotBox());
        auto* button = r.dialog->getControl("SendButton");
        box.click(r.dialog->getSlotBox()->getLocalArea(button, button->getLocalBounds()).getCentre());
        runPendingMessages();
    };

    EXPECT_EQ(r.label("nameLabel").getText(), "Name label");
    for (const char* refused : { "0", "101", "abc", "" })
    {
        send(refused);
        const auto shown = r.alerts().taken();
        ASSERT_EQ(shown.size(), 1u) << refused;
        EXPECT_EQ(shown[0].message, IRCaptureDialog::kInvalidSlot);
        EXPECT_NE(r.dialog->getSlotBoxWindow(), nullptr) << refused << ": the box closed";
        // Cancel.
        auto* cancel = r.dialog->getControl("CancelButton");
        PeerDriver(*r.dialog->getSlotBox()).click(r.dialog->getSlotBox()->getLocalArea(cancel, cancel->getLocalBounds()).getCentre());
        runPendingMessages();
        EXPECT_EQ(r.dialog->getSlotBoxWindow(), nullptr);
        EXPECT_EQ(r.dialog->getSlotBoxResult(), IRCaptureDialog::eSlotBoxCancel);
    }
    EXPECT_EQ(r.label("nameLabel").getText(), "Slotted");

    // Escape and the close button.
    r.click("sendToUserCab");
    ASSERT_NE(r.dialog->getSlotBoxWindow(), nullptr);
    {
        // The box as the user sees it: a tool window of its own; its check box ticked in the
        // accent, which the line beside it labels; the slot number right-aligned in its field.
        const auto image = WindowProbes::expectToolWindow(*r.dialog->getSlotBoxWindow(), "capture-slot-box", "Tonmira 3");
        auto* window = r.dialog->getSlotBoxWindow();
        auto* toggle = r.dialog->getControl("spinControlToggle");
        auto* info = r.dialog->getControl("infoLabel");
        ASSERT_TRUE(toggle != nullptr && info != nullptr);
        const auto toggleArea = window->getLocalArea(toggle, toggle->getLocalBounds());
        int tick = 0;
        for (int y = toggleArea.getY(); y < toggleArea.getBottom(); ++y)
            for (int x = toggleArea.getX(); x < toggleArea.getRight(); ++x)
                tick += WindowProbes::near(image.getPixelAt(x, y), juce::Colour(0xff4aa8ff), 40) ? 1 : 0;
        EXPECT_GT(tick, 8) << "the tick shows";
        const auto infoArea = window->getLocalArea(info, info->getLocalBounds());
        EXPECT_EQ(infoArea.getCentreY() / 8, toggleArea.getCentreY() / 8) << "the line beside the box labels it";
        EXPECT_LT(toggleArea.getRight(), infoArea.getX());
        auto& field = r.dialog->getSlotSpinControl()->getField();
        field.setText("7", false);
        const auto fieldImage = WindowProbes::paintWindow(field);
        int leftmostInk = fieldImage.getWidth();
        for (int y = 3; y < fieldImage.getHeight() - 3; ++y)
            for (int x = 3; x < fieldImage.getWidth() - 3; ++x)
                if (fieldImage.getPixelAt(x, y).getBrightness() < 0.5f)
                    leftmostInk = std::min(leftmostInk, x);
        EXPECT_GT(leftmostInk, fieldImage.getWidth() / 2) << "the figure stands at the right";
    }
    static_cast<juce::Component*>(r.dialog->getSlotBoxWindow())->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    runPendingMessages();
    EXPECT_EQ(r.dialog->getSlotBoxWindow(), nullptr);
    r.click("sendToUserCab");
    ASSERT_NE(r.dialog->getSlotBoxWindow(), nullptr);
    // A window manager that reports another size for the box (down to the smallest a window may
    // have) while it unmaps it: the next box is as this one was, its buttons inside.
    const auto boxSize = r.dialog->getSlotBoxWindow()->getLocalBounds();
    r.dialog->getSlotBoxWindow()->setSize(128, 128);
    r.dialog->getSlotBoxWindow()->closeButtonPressed();
    runPendingMessages();
    EXPECT_EQ(r.dialog->getSlotBoxWindow(), nullptr);
    EXPECT_EQ(r.dialog->getSlotBoxResult(), IRCaptureDialog::eSlotBoxClosed);
    r.click("sendToUserCab");
    ASSERT_NE(r.dialog->getSlotBoxWindow(), nullptr);
    EXPECT_EQ(r.dialog->getSlotBoxWindow()->getLocalBounds(), boxSize);
    r.dialog->getSlotBoxWindow()->closeButtonPressed();
    runPendingMessages();
    r.finish();
    for (const auto& m : r.controlMessages())
        EXPECT_NE(m.first, 3) << "a refused or closed box sent the capture";

    for (auto [typed, slot] : { std::pair { "1", 0 }, { "100", 99 } })
    {
        send(typed);
        EXPECT_EQ(r.dialog->getSlotBoxWindow(), nullptr) << typed;
        r.finish();
        runPendingMessages();
        EXPECT_EQ(r.device.getCaptureSlot(), slot) << typed;
        EXPECT_EQ(r.controlMessages().back().first, 3);
        EXPECT_TRUE(r.dialog->getBubble().isVisible());
        EXPECT_FALSE(r.notSavedShown()) << "the device holds it: \"IR Saved!\" alone";
        // The value of the last send is offered again.
        EXPECT_EQ(r.dialog->getSlotSpinControl()->getField().getText(), typed);
    }
    EXPECT_TRUE(r.alerts().taken().empty());
}

// A device may have more than a thousand user cabs: the slot field takes every digit of its
// largest slot number as typed, and a number past it is refused with the message, never cut to
// another slot or held to the last one.
TEST(IRCaptureDialogTest, AFourDigitSlotIsTypedWholeAndOneOutOfRangeIsRefused)
{
    CaptureRig r(20, 1200);
    r.prepare(true, false, "Wide");
    r.captureNow();
    auto typeAndSend = [&](const juce::String& typed) {
        r.click("sendToUserCab");
        ASSERT_NE(r.dialog->getSlotBoxWindow(), nullptr);
        auto& field = r.dialog->getSlotSpinControl()->getField();
        field.grabKeyboardFocus();
        field.selectAll();
        PeerDriver keys(field);
        for (auto c : typed)
            keys.key(juce::KeyPress((int) c, {}, c));
        EXPECT_EQ(field.getText(), typed);
        PeerDriver box(*r.dialog->getSlotBox());
        auto* button = r.dialog->getControl("SendButton");
        box.click(r.dialog->getSlotBox()->getLocalArea(button, button->getLocalBounds()).getCentre());
        runPendingMessages();
    };

    typeAndSend("1300");
    auto shown = r.alerts().taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, IRCaptureDialog::kInvalidSlot);
    ASSERT_NE(r.dialog->getSlotBoxWindow(), nullptr) << "the box stays open";
    EXPECT_EQ(r.dialog->getSlotSpinControl()->getField().getText(), "1300") << "as typed";
    auto* cancel = r.dialog->getControl("CancelButton");
    PeerDriver(*r.dialog->getSlotBox()).click(r.dialog->getSlotBox()->getLocalArea(cancel, cancel->getLocalBounds()).getCentre());
    runPendingMessages();
    r.finish();
    for (const auto& m : r.controlMessages())
        EXPECT_NE(m.first, 3) << "a refused slot sent the capture";

    typeAndSend("1100");
    EXPECT_EQ(r.dialog->getSlotBoxWindow(), nullptr);
    r.finish();
    runPendingMessages();
    EXPECT_EQ(r.device.getCaptureSlot(), 1099);
    EXPECT_EQ(r.controlMessages().back().first, 3);
    EXPECT_TRUE(r.alerts().taken().empty());
}

// A lost link during a capture is told once, and the dialog unlocks; a capture that ends with
// the communicator's error (a corrupt dump, a poll past its deadline) only unlocks: nothing is
// plotted or written from it.
TEST(IRCaptureDialogTest, FailuresDuringACaptureUnlockAndKeepNothingStale)
{
    ScopedTempFolder folder;
    CaptureRig r;
    r.prepare(true, false, "Faults");
    // A capture kept from before: "NOT SAVED" shows with its plot.
    r.captureNow();
    EXPECT_TRUE(r.notSavedShown());

    // The link goes while the device is capturing.
    r.device.setCapturePollsBusy(1000);
    r.click("capture");
    ASSERT_TRUE(r.tickUntil([&] { return r.dialog->isCaptureInProgress(); }));
    EXPECT_TRUE(r.dialog->getOverlay()->isVisible());
    saveSnapshot(*r.dialog, "ir-capture-overlay");
    r.device.setPresent(false);
    for (int i = 0; i < 300; ++i)
        r.tick();
    auto shown = r.alerts().taken();
    EXPECT_EQ(countMessages(shown, kLinkLostAlert), 1);
    EXPECT_EQ(shown.size(), 1u) << "the loss was told twice";
    EXPECT_FALSE(r.dialog->getOverlay()->isVisible());
    EXPECT_FALSE(r.dialog->isCaptureInProgress());
    EXPECT_EQ(r.dialog->getPlot()->GetDisplay().GetCount(), 0);
    EXPECT_FALSE(r.notSavedShown()) << "no capture shows: nothing is said to be unsaved";

    // Back on the line; the poll never ends and the communicator gives up after 60 s.
    r.device.setPresent(true);
    r.connectFromDialog();
    r.click("capture");
    ASSERT_TRUE(r.tickUntil([&] { return r.dialog->isCaptureInProgress(); }));
    ASSERT_TRUE(r.tickUntil([&] { return !r.dialog->isCaptureInProgress(); }, 20000, 100));
    shown = r.alerts().taken();
    EXPECT_EQ(countMessages(shown, kLinkLostAlert), 0);
    EXPECT_FALSE(r.dialog->getOverlay()->isVisible());
    EXPECT_FALSE(r.dialog->isBusy());
    EXPECT_EQ(r.dialog->getPlot()->GetDisplay().GetCount(), 0);
    EXPECT_FALSE(r.notSavedShown());
    r.tick();
    EXPECT_EQ(r.states(), "1111111111110000");

    // A raw dump whose message says something else fails its check word: no plot.
    r.device.setCapturePollsBusy(0);
    r.device.addFault({ DeviceEmulator::Fault::Kind::Corrupt, 0x40, 0, 0, 8, false, 5 });
    r.captureNow();
    r.alerts().taken();
    EXPECT_EQ(r.dialog->getPlot()->GetDisplay().GetCount(), 0);
    EXPECT_FALSE(r.notSavedShown());
    EXPECT_FALSE(r.enabled("saveAsFile"));

    // A good capture, then a cab dump that fails: no file, "NOT SAVED" stays.
    r.device.clearFaults();
    r.captureNow();
    EXPECT_TRUE(r.notSavedShown());
    r.device.addFault({ DeviceEmulator::Fault::Kind::Corrupt, 0x40, 0, 0, 8, false, 5 });
    r.saveAs(folder.child("Bad.syx"));
    r.alerts().taken();
    EXPECT_TRUE(r.shell.choosers.asked().empty()) << "the chooser opened for a failed dump";
    EXPECT_EQ(folder.entries(), juce::StringArray());
    EXPECT_TRUE(r.notSavedShown());
    EXPECT_TRUE(r.enabled("saveAsFile"));
}

// A capture that cannot be plotted says so, and cannot be kept.
TEST(IRCaptureDialogTest, ANaNInTheCaptureIsReportedAndNothingCanBeKept)
{
    CaptureRig r;
    auto raw = r.rawWords;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&raw[10], &nan, sizeof nan);
    r.device.setCaptureData(r.cabWords, raw);
    r.prepare(true, false, "NaN");
    r.captureNow();
    const auto shown = r.alerts().taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, IRCaptureDialog::kPlotFailed);
    EXPECT_TRUE(r.dialog->hasPlotError());
    EXPECT_EQ(r.states(), "1111111111110000");
}

// What the dialog shows: the overlay over everything while capturing, the curve after it, and
// the diagram of the method chosen.
TEST(IRCaptureDialogTest, PixelsShowTheOverlayTheCurveAndTheMethodsDiagram)
{
    CaptureRig r;
    const juce::Point<int> diBox(436 + 196, 108 + 90); // inside the DI box of the Mic + DI diagram
    auto pixel = [&](juce::Point<int> p) { return paintComponent(*r.dialog).getPixelAt(p.x, p.y); };
    const auto micOnly = pixel(diBox);
    r.connectFromDialog();
    r.choose("IRCaptureModeLabel", 0);
    r.finish();
    r.choose("IRCaptureMethodSelectLabel", 1);
    r.finish();
    EXPECT_NE(pixel(diBox), micOnly) << "the diagram did not change";
    saveSnapshot(*r.dialog, "ir-capture-mic-di");
    r.typeName("Pixels");

    const juce::Point<int> overlayCard(500, 230);
    const auto before = pixel(overlayCard);
    r.device.setCapturePollsBusy(20);
    r.click("capture");
    ASSERT_TRUE(r.tickUntil([&] { return r.dialog->isCaptureInProgress(); }));
    EXPECT_NE(pixel(overlayCard), before);
    r.finish();
    EXPECT_EQ(pixel(overlayCard), before);

    // The curve crosses the plot's middle in the line colour somewhere along it.
    const auto image = paintComponent(*r.dialog);
    const auto* plot = r.dialog->getPlot();
    const auto area = plot->getBounds();
    int lit = 0;
    for (int x = area.getX() + 2; x < area.getRight() - 2; ++x)
        for (int y = area.getY() + 2; y < area.getBottom() - 2; ++y)
        {
            const auto c = image.getPixelAt(x, y);
            lit += c.getBlue() > 200 && c.getRed() < 120 ? 1 : 0;
        }
    EXPECT_GT(lit, 100);
}

// The update runs on every tick: a tick that changes nothing touches no control.
TEST(IRCaptureDialogTest, AnIdleTickSetsNothingAndRepaintsNothing)
{
    CaptureRig r;
    r.prepare(true, true, "Idle");
    r.captureNow();
    r.tick();
    auto* counter = new RepaintCounter(*r.dialog);
    counter->requests = 0; // installing it repaints once
    for (int i = 0; i < 50; ++i)
    {
        r.tick();
        EXPECT_EQ(counter->requests, 0) << "tick " << i;
    }
    r.dialog->setCachedComponentImage(nullptr);
}

// The dialog's device menu goes through the Connect menu's way: a connected Corvane is
// disconnected before the Vantor is connected.
TEST(IRCaptureDialogTest, TheDeviceMenuDisconnectsACorvaneBeforeConnectingAVantor)
{
    CaptureRig r(20, 100, 6);
    r.connectFromDialog(1);
    EXPECT_EQ(r.label("deviceSelectLabel").getText(), "Corvane");
    EXPECT_EQ(r.label("connectionStatusLabel").getText(), "Connected!");
    const auto before = r.functions().size();
    r.device.setModel(3);
    r.choose("deviceSelectLabel", 0);
    ASSERT_TRUE(r.tickUntil([&] { return r.central->isDeviceVerified() && r.central->getDeviceId() == 3; }));
    r.tickUntilQuiet();
    // The Corvane is told goodbye before the Vantor is asked who it is.
    const auto sent = r.functions();
    const auto from = sent.begin() + (long) before;
    const auto goodbye = std::find(from, sent.end(), 0x42), whoAmI = std::find(from, sent.end(), 0x00);
    ASSERT_NE(goodbye, sent.end());
    ASSERT_NE(whoAmI, sent.end());
    EXPECT_LT(goodbye - from, whoAmI - from);
    EXPECT_EQ(r.label("deviceSelectLabel").getText(), "Vantor");
    EXPECT_EQ(r.label("connectionStatusLabel").getText(), "Connected!");
}

// The guide, asked for from the Help menu and from the dialog's link, with a browser that opens
// it and with none: without one a box says so and names the guide, which lies beside the
// executable. A guide that is not there is told as missing, and no browser is started.
TEST(IRCaptureDialogTest, TheGuideWithoutABrowserIsToldWithItsPath)
{
    CaptureRig r;
    const auto guide = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                           .getSiblingFile("Tonmira3-IR-Capture-Guide.html");
    ASSERT_TRUE(guide.existsAsFile()) << "the build puts the guide beside the tests";
    const auto noBrowser = "No web browser could open the IR Capture Guide:\n\n" + guide.getFullPathName();

    const std::function<void()> asks[] = {
        [&] { ASSERT_TRUE(r.central->getTonmiraCommandTarget()->ExecuteCommand(eCmdIrCaptureGuide)); },
        [&] { r.click("IRCaptureGuideLinkLabel"); },
    };
    for (const auto& ask : asks)
        for (const bool browserOpens : { true, false })
        {
            SCOPED_TRACE(browserOpens ? "a browser opens it" : "no browser");
            ScriptedWebBrowser browser(browserOpens);
            r.alerts().taken();
            ask();
            runPendingMessages();
            ASSERT_EQ(browser.asked.size(), 1u);
            EXPECT_EQ(browser.asked[0], guide);
            const auto shown = r.alerts().taken();
            if (browserOpens)
                EXPECT_TRUE(shown.empty());
            else
            {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].title, "Error");
                EXPECT_EQ(shown[0].message, noBrowser);
                EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
            }
        }

    ScriptedWebBrowser browser(true);
    const auto missing = guide.getSiblingFile("no-such-guide.html");
    IRCaptureDialog::launchGuide(missing);
    runPendingMessages();
    EXPECT_TRUE(browser.asked.empty());
    const auto shown = r.alerts().taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "The IR Capture Guide could not be found:\n\n" + missing.getFullPathName());
}
