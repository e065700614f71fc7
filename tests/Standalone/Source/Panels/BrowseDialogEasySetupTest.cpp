// The EZ setup as the IR browser opens it against the device emulator: Auto-Audition reads the
// current preset, the end of the read opens the dialog whoever asked for it, OK points the
// preset's cabs at the scratchpads chosen, and scratchpads the device has not named yet are
// read first.

#include "BrowseDialogTestRig.h"

#include "UI/Screens/CabEasySetupDlg.h"
#include "UI/ZELLabelComponent.h"

namespace
{
// Preset 5: Cab 1 in stereo (its left cab 1, its right cab 2), Cab 2 in mono on cab 3.
void stereoAndMonoCabs(DeviceEmulator& d)
{
    d.setGrid({ { 108, 1 }, { 109, 2 } });
    d.setEffectStates({ (108u << 24) | 0x03u, (109u << 24) | 0x03u }, 1);
    d.setParams(108, { { 0, 1, "1" }, { 12, 1, "STEREO" }, { 2, 2, "2" } });
    d.setParams(109, { { 0, 3, "3" }, { 12, 0, "Mono" } });
    d.setPatchNumber(5);
    d.setPresetName("Clean Room ");
}

// The value the device holds for a parameter of an effect; -1 when it has none.
int64_t paramValue(const DeviceEmulator& d, uint16_t effect, uint16_t param)
{
    for (const auto& p : d.params(effect))
        if (p.paramId == param)
            return p.value;
    return -1;
}

struct EasyRig : AuditionRig
{
    explicit EasyRig(const std::function<void(DeviceEmulator&)>& faults = {})
        : AuditionRig(3, [faults](DeviceEmulator& d) {
              stereoAndMonoCabs(d);
              if (faults)
                  faults(d);
          })
    {
    }

    CabEasySetupDlg& dialog() { return *r.central.getEasyCabSetupDialog(); }
    bool dialogShown() { return r.central.getEasyCabSetupDialog() != nullptr && dialog().isVisible(); }
    juce::Component& dialogWidget(const char* name)
    {
        auto* c = dialog().getWidget(name);
        if (c == nullptr)
            throw std::runtime_error(std::string("no EZ-setup widget ") + name);
        return *c;
    }
    juce::String dialogText(const char* name)
    {
        auto* label = dynamic_cast<juce::Label*>(&dialogWidget(name));
        return label != nullptr ? label->getText() : juce::String();
    }
    // Auto-Audition switched on, the preset read, the dialog shown.
    bool autoAuditionOpensTheDialog()
    {
        r.click("autoAudition");
        return runUntil([this] { return dialogShown() && !comm->isStateMachineExecuting(); });
    }
    // Picks the item at the position of the menu the press of a widget opened.
    void pickInMenu(juce::Component& at, int position)
    {
        r.click(at);
        ASSERT_TRUE(pumpMessagesUntil([] {
            auto* menu = juce::Component::getCurrentlyModalComponent();
            return menu != nullptr && menu->getName() == "menu";
        })) << "no menu opened";
        auto* menu = juce::Component::getCurrentlyModalComponent();
        for (int i = 0; i <= position; ++i)
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
    }
    // The cabs the device lists before its scratchpads.
    int listedCabs() const { return (int) emu.allCabs().size(); }
};
} // namespace

TEST(BrowseDialogEasySetupTest, AutoAuditionReadsThePresetAndOkPointsItsCabsAtTheChosenScratchpads)
{
    EasyRig e;
    const int presetReads = e.emu.receivedCount(AuditionRig::kPresetName);
    ASSERT_TRUE(e.autoAuditionOpensTheDialog());
    EXPECT_EQ(e.emu.receivedCount(AuditionRig::kPresetName), presetReads + 1);
    EXPECT_TRUE(e.r.browser.isAutoAuditionOn());
    EXPECT_FALSE(e.r.browser.isTransferBusy()) << "the list is free again after the read";

    // The rows the preset uses, in turn, with the cab names the device gave.
    EXPECT_EQ(e.dialogText("labelPresetValue"), "005: Clean Room");
    EXPECT_EQ(e.dialogText("labelCab1LValue"), "F002: Factory Cab 2");
    EXPECT_EQ(e.dialogText("labelCab1RValue"), "F003: Factory Cab 3");
    EXPECT_EQ(e.dialogText("labelCab2LValue"), "F004: Factory Cab 4");
    EXPECT_EQ(e.dialogText("labelCab2RValue"), "(Not used in this preset)");
    EXPECT_FALSE(e.dialogWidget("btnScratchpad4").isEnabled());
    saveSnapshot(e.r.central, "BrowserEasySetup");

    // Cab 1 left to Scratchpad 4; the others keep the scratchpads handed out (2 and 3).
    e.pickInMenu(e.dialogWidget("btnScratchpad1"), 3);
    e.r.click(e.dialogWidget("btnOK"));
    EXPECT_FALSE(e.dialogShown());
    const int pads = e.listedCabs(); // scratchpad k is cab pads + k - 1
    ASSERT_TRUE(e.runUntil([&] { return paramValue(e.emu, 109, 0) == pads + 2 && !e.comm->isStateMachineExecuting(); }));
    EXPECT_EQ(paramValue(e.emu, 108, 0), pads + 3);
    EXPECT_EQ(paramValue(e.emu, 108, 2), pads + 1);
    EXPECT_EQ(paramValue(e.emu, 108, 1), 0);
    EXPECT_EQ(paramValue(e.emu, 108, 3), 0);
    EXPECT_EQ(paramValue(e.emu, 109, 1), 0);
    EXPECT_EQ(paramValue(e.emu, 109, 2), -1) << "Cab 2 right is not used: left alone";
    EXPECT_TRUE(e.r.rig.alerts.taken().empty());
}

TEST(BrowseDialogEasySetupTest, TheDontShowBoxStopsAutoAuditionFromReadingThePresetAndCancelSendsNothing)
{
    EasyRig e;
    ASSERT_TRUE(e.autoAuditionOpensTheDialog());
    // A change made before Cancel is dropped.
    e.r.click(e.dialogWidget("checkDontShow"));
    const int sets = e.emu.receivedCount(AuditionRig::kParamSet);
    e.r.key(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(e.dialogShown());
    EXPECT_TRUE(e.r.central.shouldAutoShowEasySetup());

    // Off and on again: the dialog again; now the box and OK.
    e.r.click("autoAudition");
    ASSERT_TRUE(e.autoAuditionOpensTheDialog());
    e.r.click(e.dialogWidget("checkDontShow"));
    e.r.click(e.dialogWidget("btnOK"));
    ASSERT_TRUE(e.runUntil([&] { return !e.comm->isStateMachineExecuting(); }));
    EXPECT_GT(e.emu.receivedCount(AuditionRig::kParamSet), sets);
    EXPECT_FALSE(e.r.central.shouldAutoShowEasySetup());

    // From now on Auto-Audition reads no preset.
    const int presetReads = e.emu.receivedCount(AuditionRig::kPresetName);
    e.r.click("autoAudition");
    e.r.click("autoAudition");
    e.runUntil([] { return false; }, 100);
    EXPECT_TRUE(e.r.browser.isAutoAuditionOn());
    EXPECT_EQ(e.emu.receivedCount(AuditionRig::kPresetName), presetReads);
    EXPECT_FALSE(e.dialogShown());
}

// The export panel's EZ button reads the preset with the mixer shown; the browser, hidden,
// opens the dialog all the same.
TEST(BrowseDialogEasySetupTest, APresetReadStartedElsewhereOpensTheDialogWithTheMixerShown)
{
    EasyRig e;
    e.r.central.toggleMixerBrowser(true);
    ASSERT_TRUE(pumpMessagesUntil([&] { return !e.r.browser.isVisible(); }));
    ASSERT_TRUE(e.comm->loadPresetData());
    ASSERT_TRUE(e.runUntil([&] { return e.dialogShown() && !e.comm->isStateMachineExecuting(); }));
    EXPECT_TRUE(e.dialog().isShowing());
    e.r.click(e.dialogWidget("btnCancel"));
    EXPECT_FALSE(e.dialogShown());
}

// Until the device has named its scratchpads their cab numbers are not known: at the end of the
// preset's read the browser has the cab names read first and opens the dialog when that ends,
// or not at all when it fails.
TEST(BrowseDialogEasySetupTest, ScratchpadsNotYetNamedAreReadBeforeTheDialogOpens)
{
    constexpr uint8_t kCabNames = 0x12;
    for (const bool secondReadFails : { false, true })
    {
        SCOPED_TRACE(secondReadFails ? "the second read fails" : "the second read works");
        EasyRig e([secondReadFails](DeviceEmulator& d) {
            // The read of the cab names that follows the connection is refused.
            d.addFault({ DeviceEmulator::Fault::Kind::Refuse, kCabNames, 1, 0, 1, true });
            if (secondReadFails)
                d.addFault({ DeviceEmulator::Fault::Kind::Refuse, kCabNames, 2, 0, 1, true });
        });
        e.r.rig.alerts.taken();
        const int nameReads = e.emu.receivedCount(kCabNames);
        e.r.click("autoAudition");
        e.runUntil([&] { return e.emu.receivedCount(kCabNames) > nameReads && !e.comm->isStateMachineExecuting(); });
        EXPECT_GT(e.emu.receivedCount(kCabNames), nameReads) << "the names are read after the preset";
        if (secondReadFails)
        {
            e.runUntil([] { return false; }, 100);
            EXPECT_FALSE(e.dialogShown());
            e.r.rig.alerts.taken();
            continue;
        }
        ASSERT_TRUE(e.runUntil([&] { return e.dialogShown(); }));
        EXPECT_EQ(e.dialogText("labelCab1LValue"), "F002: Factory Cab 2");
        e.r.click(e.dialogWidget("btnOK"));
        ASSERT_TRUE(e.runUntil([&] { return paramValue(e.emu, 108, 0) == e.listedCabs(); }));
        EXPECT_TRUE(e.r.rig.alerts.taken().empty());
    }
}
