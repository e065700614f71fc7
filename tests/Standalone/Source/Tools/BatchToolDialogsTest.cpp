// The windows of the three batch tools of the Tools menu (IR2Syx, IR Phase Invert, Ref IR Batch),
// each opened through its command in the whole main window and driven with real clicks and drops:
// the order of use, the batch with its count, the file in hand and Cancel, and their refusals.

#include "../BatchToolTree.h"
#include "ToolTestRig.h"

#include "Tools/IR2SyxDialog.h"
#include "Tools/IRPhaseInvertDialog.h"
#include "Tools/RefIrBatchDialog.h"

using namespace WorkerTestFiles;

namespace
{
// One tool as the tests see it: its command, window title, action button, and its fields in order
// (the skin names of their boxes; the reference's box takes a file).
struct TOOL
{
    int command;
    const char* title;
    bool hasFormat;
    const char* action;
    std::vector<const char*> boxes;
    const char* snapshot;
};

const TOOL kTools[] = {
    { eCmdIr2Syx, "IR2Syx", true, "convert", { "sourceDirTextBox", "destDirTextBox" }, "tools-ir2syx" },
    { eCmdIrPhaseInvert, "IR Phase Invert", false, "invert", { "sourceDirTextBox", "destDirTextBox" },
      "tools-irphaseinvert" },
    { eCmdRefIrBatch, "Ref IR Batch", true, "convert", { "sourceDirTextBox", "refIrTextBox", "destDirTextBox" },
      "tools-refirbatch" },
};

// The dialog of a tool as the central component holds it, as a batch dialog over any worker.
struct BatchToolRig : ToolRig
{
    explicit BatchToolRig(const TOOL& t) : tool(t), toolWindow(open(t.command)), tree(files.child("source"))
    {
        EXPECT_TRUE(tree.ok);
        dest = files.child("dest");
        dest.createDirectory();
        reference = files.child("refs/Amp.wav");
        EXPECT_TRUE(writeWav(reference, { decayingIr(300, 0.9f, 0.97f) }));
        if (auto* d = central.getIR2SyxDialog(); d != nullptr && t.command == eCmdIr2Syx)
            dialog = d;
        else if (auto* p = central.getIRPhaseInvertDialog(); p != nullptr && t.command == eCmdIrPhaseInvert)
            dialog = p;
        else if (auto* b = central.getBatchCompensationDialog(); b != nullptr && t.command == eCmdRefIrBatch)
            dialog = b;
    }

    juce::Component& component() { return *dialog; }

    // The drop point of a field: the middle of its box.
    juce::Point<int> at(const char* box)
    {
        auto& w = widget(component(), box);
        return w.getBounds().getCentre();
    }

    // Format (when the tool has one), then the folders and the reference dropped on their boxes.
    void prepare()
    {
        if (tool.hasFormat)
        {
            click(component(), "IRFormatSelectLabel");
            chooseFromMenu(2); // "Quelvar", then "Standard"
        }
        for (const auto* box : tool.boxes)
        {
            const auto item = juce::String(box) == "refIrTextBox"      ? reference
                              : juce::String(box) == "destDirTextBox" ? dest
                                                                       : tree.root;
            drop(component(), { item.getFullPathName() }, at(box));
        }
    }

    juce::String text(const char* name)
    {
        if (auto* box = dynamic_cast<juce::TextEditor*>(&widget(component(), name)))
            return box->getText();
        if (auto* label = dynamic_cast<juce::Label*>(&widget(component(), name)))
            return label->getText();
        return {};
    }

    // Starts the batch with the action button and holds its worker after the file of the index.
    template <typename Dialog>
    bool startHeld(Dialog& batch, BatchHold& hold, int index)
    {
        batch.setErrorLogFolder(files.child("desktop"));
        batch.onWorkerStarting = [&hold, index](auto& worker) { hold.after(worker, index); };
        click(component(), tool.action);
        return hold.reached.wait(60000);
    }

    const TOOL& tool;
    juce::DialogWindow* toolWindow;
    BatchToolTree::Tree tree;
    juce::File dest, reference;
    juce::Component* dialog = nullptr;
};

// The batch dialog's side that the tests need, whatever its worker.
template <typename Fn>
void withDialog(BatchToolRig& r, Fn&& fn)
{
    if (auto* d = dynamic_cast<IR2SyxDialog*>(r.dialog))
        fn(*d);
    else if (auto* p = dynamic_cast<IRPhaseInvertDialog*>(r.dialog))
        fn(*p);
    else if (auto* b = dynamic_cast<RefIrBatchDialog*>(r.dialog))
        fn(*b);
    else
        ADD_FAILURE() << "no dialog";
}
} // namespace

TEST(BatchToolDialogsTest, EachOpensFromItsCommandAndIsUsedFormatThenFieldsThenAction)
{
    for (const auto& tool : kTools)
    {
        BatchToolRig r(tool);
        ASSERT_NE(r.toolWindow, nullptr) << tool.title;
        ASSERT_NE(r.dialog, nullptr) << tool.title;
        EXPECT_EQ(r.toolWindow->getName(), tool.title);
        EXPECT_TRUE(r.toolWindow->isCurrentlyModal());
        EXPECT_TRUE(r.alerts().empty()) << tool.title << " is no longer 'not yet implemented'";

        // Browse waits for the format; the action for every field; Cancel for a batch.
        for (const auto* browse : { "sourceBrowse", "destBrowse" })
            EXPECT_EQ(r.enabled(r.component(), browse), !tool.hasFormat) << tool.title << " " << browse;
        EXPECT_FALSE(r.enabled(r.component(), tool.action)) << tool.title;
        EXPECT_FALSE(r.enabled(r.component(), "cancel")) << tool.title;
        if (tool.hasFormat)
        {
            EXPECT_EQ(r.text("IRFormatSelectLabel"), "    Select an IR format");
            // A drop before the format is refused, as in Viv2Uza.
            r.drop(r.component(), { r.tree.root.getFullPathName() }, r.at("sourceDirTextBox"));
            const auto shown = r.alerts();
            ASSERT_EQ(shown.size(), 1u) << tool.title;
            EXPECT_EQ(shown[0].message, BatchToolForm::kNoFormatText);
        }
        saveSnapshot(r.component(), juce::String(tool.snapshot) + "-idle");

        r.prepare();
        EXPECT_TRUE(r.alerts().empty()) << tool.title;
        for (const auto* box : tool.boxes)
            EXPECT_TRUE(r.text(box).startsWith(r.files.get().getFullPathName())) << tool.title << " " << box;
        EXPECT_TRUE(r.enabled(r.component(), tool.action)) << tool.title;
        EXPECT_FALSE(r.enabled(r.component(), "cancel")) << tool.title;

        // The folders are remembered in the tool's own keys.
        const auto& p = r.prefs();
        const auto source = r.tree.root.getFullPathName(), dest = r.dest.getFullPathName();
        if (tool.command == eCmdIr2Syx)
            EXPECT_TRUE(p.ir2SyxSourceDir == source && p.ir2SyxDestDir == dest);
        else if (tool.command == eCmdIrPhaseInvert)
            EXPECT_TRUE(p.irPhaseInvertSourceDir == source && p.irPhaseInvertDestDir == dest);
        else
            EXPECT_TRUE(p.batchCompSourceDir == source && p.batchCompDestDir == dest
                        && p.batchCompRefIrDir == r.reference.getFullPathName());
    }
}

TEST(BatchToolDialogsTest, ABatchShowsTheFileInHandAndEndsWithItsCountAndLog)
{
    const struct
    {
        int written;
        const char* verb;
    } expected[] = { { 3, "converted" }, { 7, "inverted" }, { 7, "converted" } };
    for (size_t t = 0; t < std::size(kTools); ++t)
    {
        const auto& tool = kTools[t];
        BatchToolRig r(tool);
        r.prepare();
        withDialog(r,
                   [&](auto& dialog)
                   {
                       BatchHold hold;
                       ASSERT_TRUE(r.startHeld(dialog, hold, 1)) << tool.title;

                       // Running: only Cancel, and the bar names the file in hand.
                       dialog.timerCallback(std::remove_reference_t<decltype(dialog)>::eTimerProgress);
                       EXPECT_TRUE(r.enabled(r.component(), "cancel")) << tool.title;
                       EXPECT_FALSE(r.enabled(r.component(), tool.action)) << tool.title;
                       EXPECT_FALSE(r.enabled(r.component(), "sourceBrowse")) << tool.title;
                       EXPECT_GT(dialog.getShownProgress(), 0.0) << tool.title;
                       saveSnapshot(r.component(), juce::String(tool.snapshot) + "-running");

                       hold.resume.signal();
                       r.finishBatch(dialog);
                       const auto log = dialog.getErrorLogFile();
                       EXPECT_EQ(dialog.getCountText(),
                                 juce::String(expected[t].written) + " IRs " + expected[t].verb + ". Some files were not "
                                     + expected[t].verb + "; see " + log.getFullPathName() + ".")
                           << tool.title;
                       EXPECT_TRUE(log.existsAsFile()) << tool.title;
                       EXPECT_TRUE(r.enabled(r.component(), tool.action)) << tool.title;
                       EXPECT_FALSE(r.enabled(r.component(), "cancel")) << tool.title;
                       EXPECT_TRUE(r.tree.sourcesUnchanged()) << tool.title;
                       saveSnapshot(r.component(), juce::String(tool.snapshot) + "-done");

                       // A second run asks once before it replaces what the first wrote; Cancel
                       // starts nothing.
                       r.rig.alerts.answer = false;
                       r.click(r.component(), tool.action);
                       const auto asked = r.alerts();
                       ASSERT_EQ(asked.size(), 1u) << tool.title;
                       EXPECT_EQ(asked[0].title, tool.title);
                       EXPECT_TRUE(asked[0].message.startsWith("Replace existing files?")) << asked[0].message;
                       EXPECT_FALSE(dialog.isProcessing()) << tool.title;
                       EXPECT_TRUE(r.enabled(r.component(), tool.action)) << tool.title;
                   });
    }
}

TEST(BatchToolDialogsTest, CancelOrClosingTheWindowStopsAfterTheFileInHand)
{
    for (const auto& tool : kTools)
        for (const bool close : { false, true })
        {
            BatchToolRig r(tool);
            r.prepare();
            withDialog(r,
                       [&](auto& dialog)
                       {
                           BatchHold hold;
                           ASSERT_TRUE(r.startHeld(dialog, hold, 2)) << tool.title;
                           if (close)
                           {
                               r.pressEscape(r.component());
                               EXPECT_EQ(r.central.getToolWindow(), nullptr);
                               EXPECT_FALSE(dialog.isProcessing()) << tool.title;
                           }
                           else
                           {
                               r.click(r.component(), "cancel");
                               hold.resume.signal();
                               r.finishBatch(dialog);
                           }
                           // Nothing of the files after the third was written.
                           const auto& list = dialog.getFileList();
                           ASSERT_GT(list.size(), 3) << tool.title;
                           for (int i = 3; i < list.size(); ++i)
                           {
                               const auto stem = list[i].getFileNameWithoutExtension();
                               for (const auto& name : filesUnder(r.dest))
                                   EXPECT_FALSE(juce::File(name).getFileNameWithoutExtension().startsWith(stem))
                                       << tool.title << ": " << name;
                           }
                           EXPECT_TRUE(r.tree.sourcesUnchanged()) << tool.title;
                       });
        }
}

TEST(BatchToolDialogsTest, PhaseInvertRefusesTheSameFolderForSourceAndDestination)
{
    BatchToolRig r(kTools[1]);
    auto* dialog = r.central.getIRPhaseInvertDialog();
    ASSERT_NE(dialog, nullptr);
    // The same folder, once by its own name and once through a link to it.
    const auto link = r.files.child("link");
    ASSERT_TRUE(r.tree.root.createSymbolicLink(link, true));
    for (const auto& dest : { r.tree.root, link })
    {
        r.drop(r.component(), { r.tree.root.getFullPathName() }, r.at("sourceDirTextBox"));
        r.drop(r.component(), { dest.getFullPathName() }, r.at("destDirTextBox"));
        r.click(r.component(), "invert");
        const auto shown = r.alerts();
        ASSERT_EQ(shown.size(), 1u) << dest.getFullPathName();
        EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].message, IRPhaseInvertDialog::kSameFolderText);
        EXPECT_EQ(dialog->getWorker(), nullptr);
        EXPECT_TRUE(r.tree.sourcesUnchanged());
    }
}

TEST(BatchToolDialogsTest, RefIrBatchRefusesAReferenceItCannotReadOrThatIsSilent)
{
    BatchToolRig r(kTools[2]);
    auto* dialog = r.central.getBatchCompensationDialog();
    ASSERT_NE(dialog, nullptr);
    const auto silent = r.files.child("refs/Silent.wav"), garbage = r.files.child("refs/Garbage.syx"),
               stereo = r.files.child("refs/Stereo.wav");
    ASSERT_TRUE(writeWav(silent, { std::vector<float>(500, 0.0f) }));
    ASSERT_TRUE(writeBytes(garbage, { 0xF0, 0x00, 0x7D, 0x51, 0x07, 0x7A, 0xF7 }));
    ASSERT_TRUE(writeWav(stereo, { decayingIr(200, 0.5f, 0.9f), decayingIr(300, -0.6f, 0.95f) }));
    r.prepare();

    // Chosen with the chooser or dropped, a reference that cannot serve is refused and the field
    // keeps the one before.
    const auto before = r.text("refIrTextBox");
    r.rig.choosers.addAnswer(silent);
    r.click(r.component(), "refIrBrowse");
    r.drop(r.component(), { garbage.getFullPathName() }, r.at("refIrTextBox"));
    r.drop(r.component(), { r.files.child("refs").getFullPathName() }, r.at("refIrTextBox"));
    r.drop(r.component(), { silent.getFullPathName(), garbage.getFullPathName() }, r.at("refIrTextBox"));
    const auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, RefIrBatchDialog::referenceRefusal(RefIrBatchThread::ReferenceResult::silent, silent));
    EXPECT_TRUE(shown[0].message.contains("is silent"));
    EXPECT_EQ(shown[1].message,
              RefIrBatchDialog::referenceRefusal(RefIrBatchThread::ReferenceResult::unreadable, garbage));
    EXPECT_TRUE(shown[1].message.contains("cannot be read"));
    EXPECT_EQ(shown[2].message, "Please select a file instead of a folder.");
    EXPECT_EQ(shown[3].message, "Please drop only one file.");
    EXPECT_EQ(r.text("refIrTextBox"), before);
    const auto asked = r.rig.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ZELFileChoosers::Kind::Open);
    EXPECT_EQ(asked[0].title, "Select a reference IR.");
    EXPECT_EQ(asked[0].start, r.reference) << "the chooser starts at the reference last chosen";

    // A stereo reference: the user says which channel; the box says which one is in use.
    r.rig.alerts.threeWayAnswer = ZELAlerts::Answer::No;
    r.drop(r.component(), { stereo.getFullPathName() }, r.at("refIrTextBox"));
    const auto question = r.alerts();
    ASSERT_EQ(question.size(), 1u);
    EXPECT_TRUE(question[0].message.contains("stereo")) << question[0].message;
    EXPECT_EQ(dialog->getReferenceChannel(), 2);
    EXPECT_EQ(r.text("refIrTextBox"), stereo.getFullPathName() + "  (right channel)");

    // A reference that went silent on disk after it was chosen stops the tool before the batch.
    ASSERT_TRUE(writeWav(stereo, { decayingIr(200, 0.5f, 0.9f), std::vector<float>(300, 0.0f) }));
    r.click(r.component(), "convert");
    const auto refused = r.alerts();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].message, RefIrBatchDialog::referenceRefusal(RefIrBatchThread::ReferenceResult::silent, stereo));
    EXPECT_EQ(dialog->getWorker(), nullptr);
    EXPECT_TRUE(filesUnder(r.dest).isEmpty());
}

// With the destination inside the source folder (IR2Syx and Ref IR Batch into the source folder
// itself, their dumps under SYX/; IR Phase Invert into a subfolder), a second run reads the same
// sources as the first and writes the same files again: what the first run wrote is not taken
// for new sources and copied one folder deeper.
TEST(BatchToolDialogsTest, ARunAgainWithTheDestinationInsideTheSourceWritesTheSameFiles)
{
    for (const auto& tool : kTools)
    {
        BatchToolRig r(tool);
        r.dest = tool.command == eCmdIrPhaseInvert ? r.tree.root.getChildFile("inverted") : r.tree.root;
        ASSERT_TRUE(r.dest.createDirectory());
        r.prepare();
        withDialog(r,
                   [&](auto& dialog)
                   {
                       dialog.setErrorLogFolder(r.files.child("desktop"));
                       juce::StringArray afterFirst;
                       juce::String firstCount;
                       for (int run = 0; run < 2; ++run)
                       {
                           r.click(r.component(), tool.action);
                           // The batch started: its worker may already have ended (a loaded
                           // machine can run it before this line), but its end is not taken yet.
                           ASSERT_TRUE(dialog.isTimerRunning(std::decay_t<decltype(dialog)>::eTimerPoll))
                               << tool.title << " run " << run;
                           r.finishBatch(dialog);
                           if (run == 0)
                           {
                               afterFirst = filesUnder(r.tree.root);
                               firstCount = dialog.getCountText();
                               EXPECT_TRUE(r.alerts().empty()) << tool.title;
                           }
                           else
                           {
                               // The second run asked once before replacing, and was allowed to.
                               EXPECT_EQ(r.alerts().size(), 1u) << tool.title;
                           }
                       }
                       EXPECT_EQ(filesUnder(r.tree.root).joinIntoString("\n"), afterFirst.joinIntoString("\n")) << tool.title;
                       EXPECT_EQ(dialog.getCountText(), firstCount) << tool.title;
                       EXPECT_TRUE(firstCount.startsWith(tool.command == eCmdIr2Syx ? "3 IRs" : "7 IRs"))
                           << tool.title << ": " << firstCount;
                       EXPECT_TRUE(r.tree.sourcesUnchanged()) << tool.title;
                   });
    }
}
