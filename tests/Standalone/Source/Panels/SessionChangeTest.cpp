// Session New, Open and Clear all over what the user may have left in the window: a tools drawer
// open, a slot renamed, a transfer to the device under way. Each row says where the rows of the
// window are afterwards, what the session holds, and what the panels show and do.

#include "SendTestRig.h"
#include "../WorkerTestFiles.h"
#include "../WorkerTestIrFiles.h"

#include "Panels/MixDialog.h"
#include "Panels/SelectDialog.h"
#include "Panels/TonmiraMixerSlotComponent.h"
#include "Panels/TonmiraSlotComponent.h"
#include "ScopedTempFolder.h"
#include "TonmiraSessionOpener.h"
#include "UI/ZELLedComponent.h"

namespace
{
enum class Change
{
    newSession,
    openSession,
    clearAll,
};
enum class LeftOpen
{
    drawer,   // strip 2's tools drawer
    renamed,  // slot 1's IR renamed in its file
    transfer, // the mix on its way to a scratchpad
};

const char* nameOf(Change c)
{
    return c == Change::newSession ? "New" : c == Change::openSession ? "Open" : "Clear all";
}
const char* nameOf(LeftOpen l)
{
    return l == LeftOpen::drawer ? "drawer open" : l == LeftOpen::renamed ? "slot renamed" : "transfer running";
}

juce::String slotName(SendTestRig& r, int slot) { return r.central->getSelectDialog()->getSlot(slot)->getNameLabel()->getText(); }

juce::String sessionPath(SendTestRig& r, int slot)
{
    juce::String path;
    r.session->getPath(slot, path);
    return path;
}

void type(PeerDriver& keys, const juce::String& text)
{
    for (auto c : text)
        keys.key(juce::KeyPress((int) c, {}, c));
}

// Loads the files from slot 0 on through the slot's chooser, as Ctrl+1 does.
void choose(SendTestRig& r, const juce::Array<juce::File>& files)
{
    r.shell.choosers.addAnswer(files);
    r.central->hotKeyChooseIRs(0);
    runPendingMessages();
    r.waitForMix();
}
} // namespace

TEST(SessionChangeTest, NewOpenAndClearAllLeaveNothingOfTheSessionThatWent)
{
    const Change changes[] = { Change::newSession, Change::openSession, Change::clearAll };
    const LeftOpen states[] = { LeftOpen::drawer, LeftOpen::renamed, LeftOpen::transfer };
    for (const auto change : changes)
        for (const auto state : states)
        {
            SCOPED_TRACE(juce::String(nameOf(change)) + " with " + nameOf(state));
            SendTestRig r(8);
            r.device.setFirmware(20, 2);
            r.device.setUserCabCount(16);
            ScopedTempFolder files;
            const auto alpha = files.child("alpha.syx"), beta = files.child("beta.wav"), gamma = files.child("gamma.syx");
            ASSERT_TRUE(WorkerTestFiles::writeBytes(alpha, WorkerTestIrFiles::cabDump(8, "Alpha", false)));
            ASSERT_TRUE(WorkerTestFiles::writeWav(beta, { WorkerTestFiles::decayingIr(2400) }));
            ASSERT_TRUE(WorkerTestFiles::writeBytes(gamma, WorkerTestIrFiles::cabDump(8, "Gamma", false)));
            auto& bus = *r.central->getTonmiraCommandTarget();
            auto& mix = *r.central->getMixDialog();
            auto& select = *r.central->getSelectDialog();

            // The other session: Gamma alone in slot 1, saved, then a new one.
            const auto other = files.child("other.cls");
            choose(r, { gamma });
            r.shell.choosers.addAnswer(other);
            bus.ExecuteCommand(eCmdSaveSessionAs);
            ASSERT_TRUE(other.existsAsFile());
            bus.ExecuteCommand(eCmdNewSession);
            choose(r, { alpha, beta });
            ASSERT_EQ(r.panel->getNameLabel()->getText(), "Alpha-mix");
            r.central->toggleAnimationLength(); // every row moves at once
            const int contentHeight = r.central->getSelectMixContainer()->getHeight();

            switch (state)
            {
                case LeftOpen::drawer:
                    bus.ExecuteCommand(eCmdShowIrTools + 1);
                    runPendingMessages();
                    ASSERT_TRUE(r.central->isToolsDrawerOpen(1));
                    ASSERT_EQ(mix.getSlotTopLeftPosition(2).y, mix.getDefaultPosition(2).y + TonmiraDialog::kDrawerHeight);
                    break;
                case LeftOpen::renamed:
                {
                    auto& label = *select.getSlot(0)->getNameLabel();
                    auto* editor = openLabelEditor(label);
                    ASSERT_NE(editor, nullptr);
                    editor->selectAll();
                    PeerDriver keys(*editor);
                    type(keys, "Renamed");
                    keys.key(juce::KeyPress(juce::KeyPress::returnKey));
                    runPendingMessages();
                    ASSERT_EQ(slotName(r, 0), "Renamed");
                    break;
                }
                case LeftOpen::transfer:
                    r.connect();
                    r.click("sendToScratchpad");
                    ASSERT_TRUE(r.panel->isSentByThisPanel());
                    ASSERT_TRUE(r.runUntil([&r] { return r.sendIRRunning(); }));
                    break;
            }

            // The change, the unsaved changes given up.
            r.shell.alerts.threeWayAnswer = ZELAlerts::Answer::No;
            switch (change)
            {
                case Change::newSession: bus.ExecuteCommand(eCmdNewSession); break;
                case Change::openSession:
                    r.shell.choosers.addAnswer(other);
                    bus.ExecuteCommand(eCmdOpenSession);
                    if (auto* opener = r.central->getSessionOpener())
                        opener->waitForSearch();
                    break;
                case Change::clearAll: bus.ExecuteCommand(eCmdRemoveAllIrs); break;
            }
            runPendingMessages();
            if (state == LeftOpen::transfer)
            {
                ASSERT_TRUE(r.finishSendIR());
            }
            r.waitForMix();

            // The layout: no drawer open, every row at its place, the content as high as at first.
            for (int strip = 0; strip < 8; ++strip)
            {
                EXPECT_FALSE(r.central->isToolsDrawerOpen(strip)) << strip;
                EXPECT_EQ(mix.getSlotTopLeftPosition(strip), mix.getDefaultPosition(strip)) << strip;
                EXPECT_EQ(select.getSlot(strip)->getY(), select.getDefaultPosition(strip).y) << strip;
            }
            EXPECT_EQ(r.central->getSelectMixContainer()->getHeight(), contentHeight);

            // The session.
            const bool opened = change == Change::openSession;
            EXPECT_EQ(sessionPath(r, 0), opened ? gamma.getFullPathName() : juce::String());
            EXPECT_EQ(sessionPath(r, 1), "");
            EXPECT_EQ(r.central->getSessionTitle(),
                      opened ? "other" : change == Change::newSession ? "New Session" : "New Session*");

            // The panels: the slots' names, the mix's name, the edit LED (lit for an opened mix,
            // which the device does not hold, whatever a transfer of the earlier one did).
            EXPECT_EQ(slotName(r, 0), opened ? "Gamma" : "");
            EXPECT_EQ(slotName(r, 1), "");
            EXPECT_EQ(r.panel->getNameLabel()->getText(),
                      opened ? juce::String("Gamma-mix") : juce::String(SaveExportDialog::kPlaceholderName));
            EXPECT_EQ(r.panel->getEditLed()->isEnabled(), opened);
            EXPECT_FALSE(r.panel->isSentByThisPanel());
            EXPECT_FALSE(r.picker->isListShown());

            // An empty strip's controls, drawer included, are off and write nothing.
            auto& strip = *mix.getStrip(1);
            EXPECT_FALSE(strip.isEnabled());
            for (auto* knob : { strip.getDelayKnob(), strip.getLowCutKnob(), strip.getHighCutKnob() })
                EXPECT_FALSE(knob->isEnabled());
            const bool modifiedBefore = r.session->hasSessionBeenModified();
            const bool ledBefore = r.panel->getEditLed()->isEnabled();
            strip.getDelayKnob()->broadcastChangeCode(eParamStepUp, true);
            strip.getLevelSlider()->broadcastChangeCode(eParamStepUp, true);
            EXPECT_EQ(r.session->getDelay(1), 0.0);
            EXPECT_EQ(r.session->getLevel(1), 0.0);
            EXPECT_EQ(r.session->hasSessionBeenModified(), modifiedBefore);
            EXPECT_EQ(r.panel->getEditLed()->isEnabled(), ledBefore);
            EXPECT_TRUE(r.shell.alerts.taken().size() <= 1u) << "at most the question about unsaved changes";
        }
}

TEST(SessionChangeTest, NewAndOpenStopWhenTheSaveTheyOfferedDidNotHappen)
{
    // Save answered to the question about unsaved changes, then the save cancelled or refused:
    // the session stays as it was, unsaved changes and all.
    const struct
    {
        const char* what;
        int command;
        bool saveFails;
    } cases[] = {
        { "New, save cancelled", eCmdNewSession, false },
        { "New, save refused", eCmdNewSession, true },
        { "Open, save cancelled", eCmdOpenSession, false },
        { "Open, save refused", eCmdOpenSession, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SendTestRig r(8);
        ScopedTempFolder files;
        const auto alpha = files.child("alpha.syx");
        ASSERT_TRUE(WorkerTestFiles::writeBytes(alpha, WorkerTestIrFiles::cabDump(8, "Alpha", false)));
        choose(r, { alpha });
        ASSERT_TRUE(r.session->hasSessionBeenModified());

        r.shell.alerts.threeWayAnswer = ZELAlerts::Answer::Yes;
        if (c.saveFails)
        {
            const auto taken = files.child("taken.cls");
            ASSERT_TRUE(taken.createDirectory()); // a folder where the file should go
            r.shell.choosers.addAnswer(taken);
        }
        else
            r.shell.choosers.addCancel();
        // Were the command to go on, Open would take this document.
        r.shell.choosers.addAnswer(files.child("never.cls"));
        const auto askedBefore = r.shell.choosers.asked().size();
        r.central->getTonmiraCommandTarget()->ExecuteCommand(c.command);
        runPendingMessages();

        EXPECT_EQ(sessionPath(r, 0), alpha.getFullPathName());
        EXPECT_TRUE(r.session->hasSessionBeenModified());
        EXPECT_EQ(r.central->getSessionTitle(), "New Session*");
        EXPECT_EQ(r.shell.choosers.asked().size(), askedBefore + 1) << "the save's chooser, none after it";
        const auto shown = r.shell.alerts.taken();
        ASSERT_EQ(shown.size(), c.saveFails ? 2u : 1u);
        EXPECT_EQ(shown[0].message, "The session has unsaved changes. Would you like to save them first?");
    }
}
