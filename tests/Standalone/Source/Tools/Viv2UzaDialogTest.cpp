/*
 * Tests the Viv2Uza conversion dialog, opened through its command in a modal tool window. The rig
 * gives it source and destination folders of its own and sends its error log into the test's
 * temporary folder. The dialog takes its inputs in order: a format must be chosen before the
 * browse buttons and drops work, and both folders must be set before Convert is enabled. The batch
 * runs on a Viv2UzaThread worker. Tests reach it through onWorkerStarting, either to read progress
 * or to hold it with BatchHold, and finishBatch waits for the worker and runs the dialog's poll.
 */
#include "ToolTestRig.h"

#include "Tools/Viv2UzaDialog.h"
#include "Viv2UzaThread.h"
#include "WindowProbes.h"

using namespace WorkerTestFiles;

namespace
{
// The exact text of the warning shown when something is dropped before a format is chosen.
const juce::String kNoFormat = "Please select an output format before selecting source and destination folders.";

// The Viv2Uza dialog opened from its command, with folders of the test's own.
struct Viv2UzaRig : ToolRig
{
    // Members are set in declaration order, so open() creates the tool window before
    // getViv2UzaDialog is asked for the dialog. The ToolRig base, and so central, is already built
    // by then.
    Viv2UzaRig() : toolWindow(open(eCmdViv2Uza)), dialog(*central.getViv2UzaDialog())
    {
        source = files.child("source");
        dest = files.child("dest");
        source.createDirectory();
        dest.createDirectory();
        // The error log goes to a folder inside the temporary files, where the log test reads it
        // back.
        dialog.setErrorLogFolder(files.child("desktop"));
    }

    void chooseFormat(const juce::String& name)
    {
        click(dialog, "IRFormatSelectLabel");
        // The menu lists "Quelvar", then "Standard".
        chooseFromMenu(name == "Quelvar" ? 1 : 2);
    }

    // Format, then both folders dropped on their fields.
    void prepare()
    {
        chooseFormat("Standard");
        // The point (20, 140) lands on the source field and (20, 200) on the destination field;
        // the drop table below relies on the same points.
        drop(dialog, { source.getFullPathName() }, { 20, 140 });
        drop(dialog, { dest.getFullPathName() }, { 20, 200 });
        // Convert is enabled only once the format and both folders are set. This ASSERT stops only
        // the helper.
        ASSERT_TRUE(enabled(dialog, "convert"));
    }

    juce::String text(const juce::String& name)
    {
        // A widget that is not a TextEditor yields an empty string.
        if (auto* box = dynamic_cast<juce::TextEditor*>(&widget(dialog, name)))
            return box->getText();
        return {};
    }

    juce::DialogWindow* toolWindow;
    Viv2UzaDialog& dialog;
    juce::File source, dest;
};

// A mono channel from decayingIr; different scales give channels that differ.
std::vector<float> impulse(float scale) { return decayingIr(1200, scale); }
} // namespace

TEST(Viv2UzaDialogTest, FormatFirstThenFoldersThenConvertAndTheToggleAreExclusive)
{
    Viv2UzaRig r;
    ASSERT_NE(r.toolWindow, nullptr);
    EXPECT_EQ(r.toolWindow->getName(), "Viv2Uza");
    EXPECT_TRUE(r.toolWindow->isCurrentlyModal());
    // Before a format is chosen, neither folder can be browsed and no batch can start or be
    // cancelled.
    for (auto* name : { "sourceBrowse", "destBrowse", "convert", "cancel" })
        EXPECT_FALSE(r.enabled(r.dialog, name)) << name;
    // The leading spaces are part of the placeholder text.
    EXPECT_EQ(r.dialog.getFormatText(), "    Select an IR format");

    r.chooseFormat("Standard");
    EXPECT_EQ(r.dialog.getFormatText(), "Standard");
    EXPECT_EQ(r.dialog.getOutputFormat(), eOutputFormatStandard);
    EXPECT_TRUE(r.enabled(r.dialog, "sourceBrowse"));
    EXPECT_TRUE(r.enabled(r.dialog, "destBrowse"));
    EXPECT_FALSE(r.enabled(r.dialog, "convert"));

    // At most one of the two toggles is on.
    auto& minPhase = dynamic_cast<juce::ToggleButton&>(r.widget(r.dialog, "minPhaseToggle"));
    auto& autoTrim = dynamic_cast<juce::ToggleButton&>(r.widget(r.dialog, "autoTrimToggle"));
    r.click(r.dialog, "minPhaseToggle");
    EXPECT_EQ(r.dialog.getIrProcessingMode(), eIrModeMinPhase);
    // Turning Auto Trim on clears Min Phase, and the processing mode follows the last toggle set.
    r.click(r.dialog, "autoTrimToggle");
    EXPECT_FALSE(minPhase.getToggleState());
    EXPECT_TRUE(autoTrim.getToggleState());
    EXPECT_EQ(r.dialog.getIrProcessingMode(), eIrModeAutoTrim);

    // A cancelled chooser changes nothing; a chosen folder is shown and remembered.
    r.rig.choosers.addCancel();
    r.click(r.dialog, "sourceBrowse");
    EXPECT_FALSE(r.dialog.isSourceChosen());
    r.rig.choosers.addAnswer(r.source);
    r.click(r.dialog, "sourceBrowse");
    r.rig.choosers.addAnswer(r.dest);
    r.click(r.dialog, "destBrowse");
    // Three questions were asked: the cancelled source, the source, then the destination.
    const auto asked = r.rig.choosers.asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, ZELFileChoosers::Kind::Folder);
    EXPECT_EQ(asked[0].title, "Select a source folder.");
    // The folder chooser still carries the .wav pattern.
    EXPECT_EQ(asked[0].patterns, "*.wav");
    EXPECT_EQ(asked[2].title, "Select a destination folder.");
    EXPECT_EQ(r.text("sourceDirTextBox"), r.source.getFullPathName());
    EXPECT_EQ(r.text("destDirTextBox"), r.dest.getFullPathName());
    EXPECT_EQ(r.prefs().viv2UzaSourceDir, r.source.getFullPathName());
    EXPECT_EQ(r.prefs().viv2UzaDestDir, r.dest.getFullPathName());
    EXPECT_TRUE(r.enabled(r.dialog, "convert"));
    // Cancel stays disabled while no batch runs.
    EXPECT_FALSE(r.enabled(r.dialog, "cancel"));

    // A folder without .wav files: nothing starts.
    ASSERT_TRUE(writeBytes(r.source.getChildFile("only.syx"), WorkerTestIrFiles::cabDump(7, "X", false)));
    r.click(r.dialog, "convert");
    // With no worker running, finishBatch runs the poll once and returns when its timer has
    // stopped.
    r.finishBatch(r.dialog);
    const auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "The SOURCE directory does not contain any .wav files.");
    // The refused start writes nothing and leaves the dialog ready to try again.
    EXPECT_TRUE(filesUnder(r.dest).isEmpty());
    EXPECT_FALSE(r.dialog.isProcessing());
    EXPECT_TRUE(r.enabled(r.dialog, "convert"));
    saveSnapshot(r.dialog, "tools-viv2uza-ready");
}

TEST(Viv2UzaDialogTest, DropsTakeOneFolderOnItsField)
{
    Viv2UzaRig r;
    const auto other = r.files.child("other");
    other.createDirectory();
    const auto file = r.files.child("a.wav");
    ASSERT_TRUE(writeWav(file, { impulse(0.5f) }));

    // Before a format is chosen every drop is refused.
    r.drop(r.dialog, { r.source.getFullPathName() }, { 20, 140 });
    auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    // This warning has an empty title, unlike the "Error" alert for a source without .wav files.
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message, kNoFormat);
    EXPECT_FALSE(r.dialog.isSourceChosen());

    r.chooseFormat("Quelvar");
    EXPECT_EQ(r.dialog.getOutputFormat(), eOutputFormatQuelvar);
    // The rows run in order and their effects add up: only the last two drops choose a folder. A
    // drop between the fields, or of a path that does not exist, is ignored silently. Two folders
    // are refused with a warning, both on a field and at (300, 20). A file is refused with its own
    // warning.
    const struct
    {
        juce::StringArray items;
        juce::Point<int> at;
        juce::String message; // empty: none
        bool source, dest;    // chosen afterwards
    } cases[] = {
        { { other.getFullPathName() }, { 20, 170 }, {}, false, false }, // between the fields
        { { r.source.getFullPathName(), other.getFullPathName() }, { 20, 140 }, "Please drop only one folder.", false,
          false },
        { { r.source.getFullPathName(), other.getFullPathName() }, { 300, 20 }, "Please drop only one folder.", false,
          false },
        { { file.getFullPathName() }, { 20, 140 }, "Please select a folder instead of a file.", false, false },
        { { r.files.child("gone").getFullPathName() }, { 20, 140 }, {}, false, false },
        { { r.source.getFullPathName() }, { 20, 140 }, {}, true, false },
        { { r.dest.getFullPathName() }, { 20, 200 }, {}, true, true },
    };
    for (const auto& c : cases)
    {
        r.drop(r.dialog, c.items, c.at);
        // Each read takes the alerts shown since the previous read, so every row sees only its
        // own.
        shown = r.alerts();
        if (c.message.isEmpty())
            EXPECT_TRUE(shown.empty()) << c.items.joinIntoString("|");
        else
        {
            ASSERT_EQ(shown.size(), 1u) << c.items.joinIntoString("|");
            EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
            EXPECT_EQ(shown[0].message, c.message);
        }
        EXPECT_EQ(r.dialog.isSourceChosen(), c.source) << c.items.joinIntoString("|");
        EXPECT_EQ(r.dialog.isDestChosen(), c.dest) << c.items.joinIntoString("|");
    }
    // The fields keep the last folders that were accepted.
    EXPECT_EQ(r.text("sourceDirTextBox"), r.source.getFullPathName());
    EXPECT_EQ(r.text("destDirTextBox"), r.dest.getFullPathName());
    EXPECT_EQ(r.dialog.getSourceFolder(), r.source);
}

TEST(Viv2UzaDialogTest, TwoStereoFilesGiveFourWholeDumpsAndTheCount)
{
    Viv2UzaRig r;
    // Two stereo files make four dumps, one per channel with an _L or _R suffix. The sub folder is
    // mirrored under SYX.
    ASSERT_TRUE(writeWav(r.source.getChildFile("a.wav"), { impulse(0.5f), impulse(0.4f) }));
    ASSERT_TRUE(writeWav(r.source.getChildFile("sub/b.wav"), { impulse(0.3f), impulse(0.2f) }));
    r.prepare();

    // The progress the bar shows while the batch runs, read after each file.
    std::vector<double> seen;
    // The hook is installed before Convert, so the callback is on the worker before its first
    // file. It fires once per source file, which gives two readings here.
    r.dialog.onWorkerStarting = [&r, &seen](Viv2UzaThread& worker) {
        worker.setFileFinishedCallback([&r, &seen](int) { seen.push_back(r.dialog.getSharedProgress()); });
    };
    EXPECT_FALSE(r.widget(r.dialog, "progressBar").isVisible()) << "no bar while idle";
    r.click(r.dialog, "convert");
    EXPECT_TRUE(r.widget(r.dialog, "progressBar").isVisible());
    EXPECT_FALSE(r.enabled(r.dialog, "convert"));
    EXPECT_TRUE(r.enabled(r.dialog, "cancel"));
    // The format cannot be changed while the batch runs.
    EXPECT_FALSE(r.widget(r.dialog, "IRFormatSelectLabel").isEnabled());
    r.finishBatch(r.dialog);

    EXPECT_EQ(r.dialog.getConvertedText(), "4 IRs converted.");
    EXPECT_EQ(filesUnder(r.dest),
              juce::StringArray({ "SYX/a_L.syx", "SYX/a_R.syx", "SYX/sub/b_L.syx", "SYX/sub/b_R.syx" }));
    for (const auto& name : filesUnder(r.dest))
        EXPECT_EQ(r.dest.getChildFile(name).getSize(), 10905) << name;
    ASSERT_EQ(seen.size(), 2u);
    for (double p : seen)
        EXPECT_LT(p, 1.0);
    // After the batch the shown progress falls back to 0 and the bar hides.
    EXPECT_EQ(r.dialog.getShownProgress(), 0.0);
    EXPECT_FALSE(r.widget(r.dialog, "progressBar").isVisible()) << "the count tells the outcome, not a bar at 0%";
    EXPECT_TRUE(r.enabled(r.dialog, "convert"));
    EXPECT_FALSE(r.enabled(r.dialog, "cancel"));
    EXPECT_TRUE(r.alerts().empty());
    saveSnapshot(r.dialog, "tools-viv2uza-done");

    // The next showing starts with an empty count.
    r.pressEscape(r.dialog);
    EXPECT_EQ(r.central.getToolWindow(), nullptr);
    // Reopening shows the same dialog object, so r.dialog is still valid. Its count is cleared and
    // its format is kept.
    r.open(eCmdViv2Uza);
    EXPECT_EQ(r.dialog.getConvertedText(), "");
    EXPECT_EQ(r.dialog.getFormatText(), "Standard") << "the dialog keeps its choices";
}

TEST(Viv2UzaDialogTest, CancelOrCloseDuringABatchLeaveOnlyWholeFiles)
{
    for (bool close : { false, true })
    {
        Viv2UzaRig r;
        // Six mono files, m0 to m5.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(writeWav(r.source.getChildFile("m" + juce::String(i) + ".wav"), { impulse(0.5f) }));
        r.prepare();

        // The worker waits after its second file until the test has pressed Cancel or closed
        // the window.
        BatchHold hold;
        r.dialog.onWorkerStarting = [&hold](Viv2UzaThread& worker) { hold.after(worker, 1); };
        r.click(r.dialog, "convert");
        // The 60-second bound turns a stuck worker into a failure instead of a hang.
        ASSERT_TRUE(hold.reached.wait(60000));
        // The progress timer is run by hand, so the shown value is updated while the worker is
        // held.
        r.dialog.timerCallback(Viv2UzaDialog::eTimerProgress);
        EXPECT_TRUE(r.widget(r.dialog, "progressBar").isVisible()) << "the bar shows while converting";
        EXPECT_GT(r.dialog.getShownProgress(), 0.0);
        EXPECT_LT(r.dialog.getShownProgress(), 1.0);

        if (close)
        {
            // Closing stops the batch before the window's caller goes on.
            r.pressEscape(r.dialog);
            // Closing makes the worker's threadShouldExit true, which ends BatchHold's wait
            // without a resume.
            EXPECT_EQ(r.central.getToolWindow(), nullptr);
            EXPECT_FALSE(r.dialog.isProcessing());
        }
        else
        {
            r.click(r.dialog, "cancel");
            // The worker is let go only after Cancel, so it sees the request before its third file
            // and stops at 2 of 6.
            hold.resume.signal();
            r.finishBatch(r.dialog);
            EXPECT_EQ(r.dialog.getConvertedText(), "Cancelled: 2 of 6 IRs converted.");
            EXPECT_FALSE(r.enabled(r.dialog, "cancel"));
            EXPECT_TRUE(r.enabled(r.dialog, "convert"));
        }
        const auto written = filesUnder(r.dest);
        // Either way, only the two files finished before the stop are present, and each is whole.
        EXPECT_EQ(written, juce::StringArray({ "SYX/m0.syx", "SYX/m1.syx" })) << "close " << close;
        for (const auto& name : written)
            EXPECT_EQ(r.dest.getChildFile(name).getSize(), 10905) << name;
    }
}

TEST(Viv2UzaDialogTest, FilesThatCouldNotBeConvertedNameTheLog)
{
    Viv2UzaRig r;
    // A stereo "Cab.wav" and a mono "Cab_L.wav" both make "Cab_L.syx": the second is not written.
    ASSERT_TRUE(writeWav(r.source.getChildFile("Cab.wav"), { impulse(0.5f), impulse(0.4f) }));
    ASSERT_TRUE(writeWav(r.source.getChildFile("Cab_L.wav"), { impulse(0.3f) }));
    r.prepare();
    r.click(r.dialog, "convert");
    r.finishBatch(r.dialog);

    // The log file is named in the desktop folder the rig set up.
    const auto log = r.files.child("desktop").getChildFile("Tonmira-Viv2Uza-Batch-Errors.log");
    EXPECT_EQ(r.dialog.getConvertedText(),
              "2 IRs converted. Some files were not converted; see " + log.getFullPathName() + ".");
    // The log names the source file whose dump was not written.
    EXPECT_TRUE(log.loadFileAsString().contains(r.source.getChildFile("Cab_L.wav").getFullPathName()));
    saveSnapshot(r.dialog, "tools-viv2uza-log");
}

// The dialog's choices show as the user made them: the format menu ticks the format chosen; a
// check box clicked takes no keyboard focus (no focus ring after a click) and its caption stands
// 8 pixels right of its box.
TEST(Viv2UzaDialogTest, TheFormatMenuTicksTheChoiceAndCheckBoxesShowNoFocusAfterAClick)
{
    Viv2UzaRig r;
    r.chooseFormat("Standard");
    r.click(r.dialog, "IRFormatSelectLabel");
    // The dialog's form holds the format menu while it is open.
    ASSERT_NE(r.dialog.getForm().getFormatMenu(), nullptr);
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it(*r.dialog.getForm().getFormatMenu()); it.next();)
        if (it.getItem().isTicked)
            ticked.add(it.getItem().text);
    EXPECT_EQ(ticked.joinIntoString(","), "Standard");
    // The menu is dismissed and messages are pumped so that it is no longer modal for the clicks
    // that follow.
    juce::PopupMenu::dismissAllActiveMenus();
    runPendingMessages();

    auto& toggle = dynamic_cast<juce::ToggleButton&>(r.widget(r.dialog, "minPhaseToggle"));
    r.click(r.dialog, "minPhaseToggle");
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_FALSE(toggle.hasKeyboardFocus(true)) << "a click leaves no focus ring";
    const auto image = WindowProbes::paintWindow(toggle);
    saveImageSnapshot(image, "tools-checkbox-ticked");
    // The box's right edge and the caption's first ink.
    int boxRight = -1, textLeft = toggle.getWidth();
    for (int x = 0; x < toggle.getWidth(); ++x)
        for (int y = 0; y < toggle.getHeight(); ++y)
            if (image.getPixelAt(x, y).getAlpha() > 100)
            {
                if (x < 24)
                    boxRight = std::max(boxRight, x);
                else
                    textLeft = std::min(textLeft, x);
            }
    EXPECT_GE(textLeft - boxRight - 1, 7) << "the caption stands off its box";
    EXPECT_LE(textLeft - boxRight - 1, 10);
}
