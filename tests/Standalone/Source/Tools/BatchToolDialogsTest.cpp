// The windows of the three batch tools of the Tools menu (IR2Syx, IR Phase Invert, Ref IR Batch),
// each opened through its command in the whole main window and driven with real clicks and drops:
// the order of use, the batch with its count, the file in hand and Cancel, and their refusals.

#include "../BatchToolTree.h"
#include "../DeviceLinkRig.h"
#include "ToolTestRig.h"

#include "Tools/IR2SyxDialog.h"
#include "Tools/IRPhaseInvertDialog.h"
#include "Tools/RefIrBatchDialog.h"
#include "Tools/Viv2UzaDialog.h"

#include "ScopedFailingWrite.h"
#include <IRWavLayout.h>

#include <sys/stat.h>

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
                       EXPECT_TRUE(r.barShows(r.component(), juce::Colour(0xff4aa8ff))) << tool.title << ": no fill";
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
                       r.finishBatch(dialog);
                       const auto asked = r.alerts();
                       ASSERT_EQ(asked.size(), 1u) << tool.title << ": " << asked.back().message;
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
                       int started = 0;
                       dialog.onWorkerStarting = [&started](auto&) { ++started; };
                       for (int run = 0; run < 2; ++run)
                       {
                           r.click(r.component(), tool.action);
                           // The batch started. Its worker may already have ended, and on a slow
                           // machine (ThreadSanitizer, a loaded core) the click's own message loop
                           // may even have taken its end: the rest waits for it either way.
                           ASSERT_EQ(started, run + 1) << tool.title << " run " << run;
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

//==============================================================================
// The four batch tools, Viv2Uza too, over the inputs that went wrong: each case a source folder
// of one good IR for the tool and the input of the case, run through the window as the user runs
// it. Every output written parses as a whole file of its kind; the end text and the log lines are
// those of the row. The window closed, or the application quit, while the batch searches or waits
// for the answer to the replace question leaves nothing running and nothing written.
namespace
{
enum Case
{
    cutWav,
    lockedFolder,
    pipeFile,
    oversized,
    readOnlyDestination,
    ownPair,
    quelvarForStandard,
    cancelMidRun,
    cancelAtQuestion,
    pairRunAgain,
    lockedFile,
    destinationGone,
    closeAtQuestion,
    escapeAtQuestion,
    escapeBeforeQuestion,
    cancelWhileSearching,
    closeWhileSearching,
    escapeWhileSearching,
    quitWhileSearching,
    ownQuelvarPair,
    ownQuelvarPairForQuelvar,
    fullDestination,
    destinationMoved,
    logNotWritable,
    cancelPastUnreadFolder,
    onlyUnreadFolders,
    madeDestinationGone,
    kCases
};
const char* const kCaseNames[] = { "a cut WAV",          "a folder that cannot be read",
                                   "a pipe",             "an oversized file",
                                   "a read-only destination", "the application's own .syx and .ir pair",
                                   "a Quelvar dump for a Standard output", "Cancel in the middle",
                                   "Cancel at the replace question", "the pair run again",
                                   "a file that may not be read", "the destination removed after the first file",
                                   "the close button at the replace question", "Escape at the replace question",
                                   "Escape once the batch waits for the answer", "Cancel while searching",
                                   "the close button while searching", "Escape while searching",
                                   "the application quitting while searching",
                                   "the application's own Quelvar pair for a Standard output",
                                   "the application's own Quelvar pair for a Quelvar output",
                                   "the destination full from the second file on",
                                   "the destination moved away while the second file is written",
                                   "a log that cannot be written",
                                   "Cancel while searching, past a folder that cannot be read",
                                   "a source tree of only folders that cannot be read",
                                   "the destination the batch made, removed after the first file" };

// The cases run while the worker searches, held at the source folder.
bool whileSearching(int c)
{
    return c == cancelWhileSearching || c == closeWhileSearching || c == escapeWhileSearching
           || c == quitWhileSearching || c == cancelPastUnreadFolder;
}
// The cases that run the batch twice and act at the replace question of the second run.
bool atQuestion(int c)
{
    return c == cancelAtQuestion || c == closeAtQuestion || c == escapeAtQuestion || c == escapeBeforeQuestion;
}

// Stands for the file system in the cases: folders that may not be listed and a file that may
// not be read (where the tests run with every right), a destination that is full from its second
// write on, a destination moved away (renamed) while its second file is written, and the search
// held at a folder (holdAt, or the first folder it opens inside holdInFirstOf) until the test lets
// it go or the worker is told to stop (the worker is handed to it as it starts). It counts the
// folders the search opens once the worker was told to stop.
struct FAULTS : ZELFileFaultInjector, juce::Thread::Listener
{
    juce::Array<juce::File> lockedFolders;
    juce::File lockedFile, holdAt, holdInFirstOf, fullFolder, movedFolder, movedTo;
    juce::WaitableEvent reached, resume;
    std::atomic<bool> walkedOnMessageThread{ false }, heldInFirst{ false }, stopSent{ false };
    std::atomic<int> openedAfterStop{ 0 };
    int writesToFull = 0, writesToMoved = 0; // the worker's

    bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File& f) override
    {
        if (stage == eZELFileStageWrite)
            return fullFolder != juce::File() && f.isAChildOf(fullFolder) && ++writesToFull > 1;
        if (stage == eZELFileStageOpenRead)
            return f == lockedFile;
        if (stage != eZELFileStageOpenFolder)
            return false;
        if (stopSent)
            ++openedAfterStop;
        if (f == holdAt || (holdInFirstOf != juce::File() && f.isAChildOf(holdInFirstOf) && !heldInFirst.exchange(true)))
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                walkedOnMessageThread = true;
            else
            {
                reached.signal();
                resume.wait();
            }
        }
        return lockedFolders.contains(f);
    }
    void exitSignalSent() override
    {
        stopSent = true;
        resume.signal();
    }
    int failureError(ZEL_FILE_WRITE_STAGE stage, const juce::File&) override
    {
        return stage == eZELFileStageWrite ? ENOSPC : 0;
    }
    void temporaryWritten(const juce::File&, const juce::File& target) override
    {
        if (movedFolder != juce::File() && target.isAChildOf(movedFolder) && ++writesToMoved == 2)
        {
            EXPECT_TRUE(movedFolder.moveFileTo(movedTo));
        }
    }
};

struct TABLE_TOOL
{
    int command;
    const char* title;
    const char* verb;
    const char* good;    // the good IR of every case
    const char* kindExt; // the extension the pipe and the oversized file take
};
void PrintTo(const TABLE_TOOL& tool, std::ostream* os) { *os << tool.title; }
const TABLE_TOOL kTableTools[] = {
    { eCmdViv2Uza, "Viv2Uza", "converted", "Good.wav", "wav" },
    { eCmdIr2Syx, "IR2Syx", "converted", "Good.syx", "syx" },
    { eCmdIrPhaseInvert, "IR Phase Invert", "inverted", "Good.wav", "syx" },
    { eCmdRefIrBatch, "Ref IR Batch", "converted", "Good.wav", "syx" },
};

// What a row expects: the outputs (paths under the destination), the end text with {log} for
// the log's path, the log lines with {in} for the source folder, and the boxes shown.
struct ROW
{
    juce::StringArray outputs;
    juce::String end;
    juce::StringArray log;
    int boxes = 0;
};

ROW expectedRow(const TABLE_TOOL& tool, int c)
{
    const juce::String v = tool.verb;
    const bool viv = tool.command == eCmdViv2Uza, ir2syx = tool.command == eCmdIr2Syx,
               invert = tool.command == eCmdIrPhaseInvert, ref = tool.command == eCmdRefIrBatch;
    const juce::String good = invert ? "Good.wav" : "SYX/Good.syx";
    const auto see = [&v](const char* what) { return juce::String(" Some ") + what + " were not " + v + "; see {log}."; };
    switch (c)
    {
        case cutWav:
            if (ir2syx)
                return { { good }, "1 IRs " + v + ".", {} };
            return { invert ? juce::StringArray { "Cut.wav", good } : juce::StringArray { good, "SYX/Cut_L.syx", "SYX/Cut_R.syx" },
                     juce::String(invert ? 2 : 3) + " IRs " + v + ".", {} };
        case lockedFolder:
            return { { good }, "1 IRs " + v + "." + see("files or folders"),
                     { "Folder skipped, cannot be read (permission denied): {in}/locked" } };
        case pipeFile:
            return { { good }, "1 IRs " + v + "." + see("files"),
                     { "Skipped, not a regular file: {in}/Pipe." + juce::String(tool.kindExt) } };
        case oversized:
            return { { good }, "1 IRs " + v + "." + see("files"),
                     { "Skipped, larger than " + juce::String(viv ? "64 MiB" : "256 KiB") + ": {in}/Huge."
                       + tool.kindExt } };
        case readOnlyDestination: return { {}, "Stopped: 0 of 1 IRs " + v + ".", {}, 1 };
        case ownPair:
        case ownQuelvarPair:
        case ownQuelvarPairForQuelvar:
            if (viv)
                return { { good }, "1 IRs " + v + ".", {} };
            if (invert)
                return { { good, "Mix.ir", "Mix.syx" }, "3 IRs " + v + ".", {} };
            return { { good, "SYX/Mix.syx" }, "2 IRs " + v + ".", {} };
        case quelvarForStandard:
            if (viv)
                return { { good }, "1 IRs " + v + ".", {} };
            if (invert)
                return { { good, "Q.syx" }, "2 IRs " + v + ".", {} };
            return { { good }, "1 IRs " + v + "." + see("files"),
                     { "A Quelvar dump cannot be converted to Standard: {in}/Q.syx" } };
        case cancelMidRun:
            return { invert ? juce::StringArray { "A.wav", "B.wav" } : juce::StringArray { "SYX/A.syx", "SYX/B.syx" },
                     "Cancelled: 2 of 5 IRs " + v + ".", {} };
        case cancelAtQuestion: // the second run; Viv2Uza replaces without asking
        case closeAtQuestion:
        case escapeAtQuestion:
            return { { good }, viv ? "1 IRs " + v + "." : juce::String(), {}, viv ? 0 : 1 };
        case escapeBeforeQuestion: // closed before the dialog took up the worker's pause: never asked
            return { { good }, viv ? "1 IRs " + v + "." : juce::String(), {} };
        case lockedFile:
            return { { good }, "1 IRs " + v + "." + see("files"),
                     { "Skipped, cannot be read (permission denied): {in}/Locked." + juce::String(tool.kindExt) } };
        case destinationGone:
        case madeDestinationGone: return { {}, "Stopped: 1 of 5 IRs " + v + ".", {}, 1 };
        case onlyUnreadFolders:
            return { {}, "0 IRs " + v + "." + see("files or folders"),
                     { "Folder skipped, cannot be read (permission denied): {in}/locked" } };
        case cancelWhileSearching:
        case closeWhileSearching:
        case escapeWhileSearching: return { {}, "Cancelled while searching the source folder: 0 IRs " + v + ".", {} };
        case quitWhileSearching: return { {}, {}, {} };
        case cancelPastUnreadFolder:
            return { {}, "Cancelled while searching the source folder: 0 IRs " + v + ". Some folders could not be read; see {log}.",
                     { "Folder skipped, cannot be read (permission denied): {in}/locked" } };
        case fullDestination:
        case destinationMoved:
        {
            // The first file written; the second logged with the reason, the batch stopped there.
            const juce::String second = juce::String("{in}/B.") + (ir2syx ? "syx" : "wav");
            juce::StringArray log { juce::String(invert ? "Error writing the inverted file to disk (" : "Error writing .syx file to disk (")
                                    + (c == fullDestination ? "no space left on device" : "the destination folder no longer exists")
                                    + "). Source IR: " + second };
            if (viv || ref)
                log.add("Error converting IR: " + second);
            const juce::StringArray first { invert ? "A.wav" : "SYX/A.syx" };
            return { c == fullDestination ? first : juce::StringArray(), "Stopped: 1 of 5 IRs " + v + "." + see("files"), log, 1 };
        }
        case logNotWritable: return { { good }, "1 IRs " + v + ". Some files were not " + v + ".", {} };
        case pairRunAgain:
            return { {}, viv ? "1 IRs " + v + "." : juce::String(), {}, viv ? 0 : 1 };
        default: break;
    }
    juce::ignoreUnused(ref);
    return {};
}
} // namespace

// One test a tool: each runs within the test program's time limit also where the threads are
// checked, and the tools run side by side.
class BatchToolFaultTable : public ::testing::TestWithParam<TABLE_TOOL>
{
};

TEST_P(BatchToolFaultTable, EveryFaultWritesWholeFilesAndSaysWhatHappened)
{
    const auto& tool = GetParam();
    for (int c = 0; c < kCases; ++c)
    {
        SCOPED_TRACE(juce::String(tool.title) + ", " + kCaseNames[c]);
        FAULTS faults;
        ToolRig r;
        auto* window = r.open(tool.command);
        ASSERT_NE(window, nullptr);
        const auto in = r.files.child("in"), out = r.files.child("out"), desktop = r.files.child("desktop");
        ASSERT_TRUE(in.createDirectory() && out.createDirectory());

        // The good IR of the tool and the input of the case.
        const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) { return writeBytes(in.getChildFile(name), bytes); };
        const auto dump = [](const juce::String& name, bool quelvar) { return WorkerTestIrFiles::cabDump(7, name, quelvar); };
        ASSERT_TRUE(juce::String(tool.good).endsWith(".wav") ? writeWav(in.getChildFile(tool.good), { decayingIr(500) })
                                                             : write(tool.good, dump("Good", false)));
        std::unique_ptr<ScopedFailingWrite> failing;
        switch (c)
        {
            case cutWav:
            {
                ASSERT_TRUE(writeWav(in.getChildFile("Cut.wav"), { decayingIr(900), decayingIr(900, -0.5f) }, 48000.0, 16));
                auto bytes = bytesOf(in.getChildFile("Cut.wav"));
                bytes.resize(bytes.size() - 1802); // 450 frames and half of one gone
                ASSERT_TRUE(write("Cut.wav", bytes));
                break;
            }
            case onlyUnreadFolders:
                // Nothing beside the folder: the IRs are all in it.
                ASSERT_TRUE(in.getChildFile(tool.good).deleteFile());
                [[fallthrough]];
            case lockedFolder:
                ASSERT_TRUE(writeWav(in.getChildFile("locked/Hidden.wav"), { decayingIr(100) }));
                ASSERT_TRUE(write("locked/Hidden.syx", dump("Hidden", false)));
                ASSERT_EQ(::chmod(in.getChildFile("locked").getFullPathName().toRawUTF8(), 0), 0);
                // As a user without rights sees it, also where the tests run with every right.
                faults.lockedFolders.add(in.getChildFile("locked"));
                ZELFile_SetFaultInjector(&faults);
                break;
            case lockedFile:
            {
                const auto locked = in.getChildFile(juce::String("Locked.") + tool.kindExt);
                ASSERT_TRUE(locked.hasFileExtension("wav") ? writeWav(locked, { decayingIr(100) })
                                                           : writeBytes(locked, dump("Locked", false)));
                ASSERT_EQ(::chmod(locked.getFullPathName().toRawUTF8(), 0), 0);
                faults.lockedFile = locked;
                ZELFile_SetFaultInjector(&faults);
                break;
            }
            case pipeFile:
                ASSERT_EQ(::mkfifo(in.getChildFile(juce::String("Pipe.") + tool.kindExt).getFullPathName().toRawUTF8(), 0600), 0);
                break;
            case oversized:
            {
                // Sparse: the size is all that counts.
                juce::FileOutputStream huge(in.getChildFile(juce::String("Huge.") + tool.kindExt));
                ASSERT_TRUE(huge.openedOk());
                ASSERT_TRUE(huge.setPosition(juce::String(tool.kindExt) == "wav" ? 64 * 1024 * 1024 : 256 * 1024));
                huge.writeByte(0);
                break;
            }
            case readOnlyDestination:
                ASSERT_EQ(::chmod(out.getFullPathName().toRawUTF8(), 0555), 0);
                failing = std::make_unique<ScopedFailingWrite>(eZELFileStageOpenTemp);
                break;
            case ownPair:
            case pairRunAgain:
            {
                // Save Mix to File's pair of one mix: the dump and the .ir file.
                BatchToolTree::SessionEngine session;
                session.load(0, in.getChildFile(tool.good));
                ASSERT_TRUE(write("Mix.syx", session.exportMix(eOutputFormatStandard, 7, "Mix")));
                juce::MemoryBlock ir;
                std::vector<double> samples(16384, 0.0);
                session.session->copyIrBuff(0, eIrBuffProcessed, samples.data(), 16384);
                ASSERT_TRUE(IR_EncodeIrFile("Mix", samples.data(), false, ir));
                ASSERT_TRUE(in.getChildFile("Mix.ir").replaceWithData(ir.getData(), ir.getSize()));
                break;
            }
            case ownQuelvarPair:
            case ownQuelvarPairForQuelvar:
            {
                // Save Mix to File's pair of one mix in Quelvar, written by the application's writers.
                BatchToolTree::SessionEngine session;
                session.load(0, in.getChildFile(tool.good));
                ASSERT_TRUE(session.saveMixToFile(eOutputFormatQuelvar, 7, "Mix", in.getChildFile("Mix.syx")));
                break;
            }
            case quelvarForStandard: ASSERT_TRUE(write("Q.syx", dump("Q", true))); break;
            case logNotWritable:
                // Where the log should go, a file: no line of it can be written.
                ASSERT_TRUE(writeBytes(desktop, { 'x' }));
                ASSERT_EQ(::mkfifo(in.getChildFile(juce::String("Pipe.") + tool.kindExt).getFullPathName().toRawUTF8(), 0600), 0);
                break;
            case cancelPastUnreadFolder:
                ASSERT_TRUE(write("locked/Hidden.syx", dump("Hidden", false)));
                ASSERT_EQ(::chmod(in.getChildFile("locked").getFullPathName().toRawUTF8(), 0), 0);
                faults.lockedFolders.add(in.getChildFile("locked"));
                break;
            case cancelWhileSearching:
            case closeWhileSearching:
            case escapeWhileSearching:
            case quitWhileSearching:
                // Folders beside the one the search is held in, each with a file: a search told
                // to stop opens none of them.
                for (const char* name : { "a/notes.txt", "b/notes.txt", "c/notes.txt" })
                    ASSERT_TRUE(write(name, { 'x' }));
                break;
            case fullDestination:
            case destinationMoved:
                if (c == fullDestination)
                    faults.fullFolder = out;
                else
                {
                    faults.movedFolder = out;
                    faults.movedTo = r.files.child("moved");
                }
                ZELFile_SetFaultInjector(&faults);
                [[fallthrough]];
            case madeDestinationGone:
                // Not there until the batch's first write makes it.
                ASSERT_TRUE(out.deleteRecursively());
                [[fallthrough]];
            case cancelMidRun:
            case destinationGone:
                for (const char* name : { "A", "B", "C", "D" })
                    ASSERT_TRUE(writeWav(in.getChildFile(juce::String(name) + ".wav"), { decayingIr(300) })
                                && write((juce::String(name) + ".syx").toRawUTF8(), dump(name, false)));
                // One kind of the four per tool: WAV files or dumps.
                for (const char* name : { "A", "B", "C", "D" })
                    in.getChildFile(juce::String(name) + (tool.command == eCmdIr2Syx ? ".wav" : ".syx")).deleteFile();
                break;
            default: break;
        }

        const juce::Time longAgo(2001, 0, 1, 0, 0);
        // The window as the user sets it up: the format (Standard unless the case says Quelvar),
        // the folders, the reference.
        const auto run = [&](auto& dialog)
        {
            dialog.setErrorLogFolder(desktop);
            auto& form = dialog.getForm();
            form.formatChosen(c == ownQuelvarPairForQuelvar ? eOutputFormatQuelvar : eOutputFormatStandard);
            form.takeChoice(0, in);
            if (tool.command == eCmdRefIrBatch)
            {
                const auto reference = r.files.child("refs/Amp.wav");
                EXPECT_TRUE(writeWav(reference, { decayingIr(300, 0.9f, 0.97f) }));
                form.takeChoice(1, reference);
            }
            form.takeChoice(tool.command == eCmdRefIrBatch ? 2 : 1, out);
            using Dialog = std::decay_t<decltype(dialog)>;
            const juce::String action = tool.command == eCmdIrPhaseInvert ? "invert" : "convert";
            const auto firstRun = [&]
            {
                r.click(dialog, action);
                r.finishBatch(dialog);
            };
            // The window closed as the user closes it: its close button, or Escape.
            const auto closeWindow = [&](bool byEscape)
            {
                if (byEscape)
                    r.pressEscape(dialog);
                else if (auto* close = window->getCloseButton())
                {
                    PeerDriver(*close).click(close->getLocalBounds().getCentre());
                    runPendingMessages();
                }
            };
            if (atQuestion(c) || c == pairRunAgain)
            {
                firstRun();
                r.alerts();
                // What the first run wrote gets a time of long ago: written again, it would have a new one.
                for (const auto& name : filesUnder(out))
                    out.getChildFile(name).setLastModificationTime(longAgo);
                // Closed while the question is open, the user's answer comes too late to start anything.
                r.rig.alerts.answer = c == closeAtQuestion || c == escapeAtQuestion;
                if (c == closeAtQuestion || c == escapeAtQuestion)
                    r.rig.alerts.whileAsking = [&](const RecordingAlerts::Shown&) { closeWindow(c == escapeAtQuestion); };
            }
            if (c == cancelMidRun || c == destinationGone || c == madeDestinationGone)
                dialog.onWorkerStarting = [c, &out](auto& worker)
                {
                    worker.setFileFinishedCallback([&worker, c, &out](int index) {
                        if (c == cancelMidRun && index == 1)
                            worker.setRunFlag(false); // as Cancel does, with the second file done
                        if ((c == destinationGone || c == madeDestinationGone) && index == 0)
                        {
                            EXPECT_TRUE(out.deleteRecursively());
                        }
                    });
                };
            if (whileSearching(c) || c == escapeBeforeQuestion)
            {
                // The search held at the first folder it opens in the source folder (the source
                // folder itself before the replace question, the folder that cannot be read) until
                // the test lets it go, or the worker is told to stop.
                if (c == escapeBeforeQuestion)
                    faults.holdAt = in;
                else if (c == cancelPastUnreadFolder)
                    faults.holdAt = in.getChildFile("locked");
                else
                    faults.holdInFirstOf = in;
                ZELFile_SetFaultInjector(&faults);
                dialog.onWorkerStarting = [&faults](auto& worker) { worker.addListener(&faults); };
                r.click(dialog, action);
                if (!faults.reached.wait(60000))
                {
                    ADD_FAILURE() << "the search did not start";
                    return juce::String();
                }
            }
            if (c == escapeBeforeQuestion)
            {
                // The worker stops to wait for the answer; the window closes before the dialog asks.
                faults.resume.signal();
                dialog.getWorker()->waitForThreadToExit(-1);
                closeWindow(true);
                r.finishBatch(dialog);
            }
            else if (whileSearching(c))
            {
                // Busy from the first moment: the walk is the worker's, the bar shows it busy
                // and Cancel is there.
                EXPECT_FALSE(faults.walkedOnMessageThread);
                EXPECT_TRUE(dialog.isProcessing());
                dialog.timerCallback(Dialog::eTimerProgress);
                EXPECT_EQ(dialog.getShownProgress(), -1.0);
                EXPECT_TRUE(r.widget(dialog, "progressBar").isVisible());
                EXPECT_TRUE(r.enabled(dialog, "cancel"));
                EXPECT_FALSE(r.enabled(dialog, action));
                // Stripes on the accent fill.
                EXPECT_TRUE(r.barShows(dialog, juce::Colour(0xff24405c)));
                if (c == cancelWhileSearching)
                    saveSnapshot(dialog, "tools-" + juce::String(tool.title).removeCharacters(" ").toLowerCase()
                                             + "-searching");
                if (c == quitWhileSearching)
                {
                    // As the application shuts down: the main window goes with its tool windows.
                    r.window.reset();
                    ZELFile_SetFaultInjector(nullptr);
                    return juce::String();
                }
                if (c == cancelWhileSearching || c == cancelPastUnreadFolder)
                {
                    r.click(dialog, "cancel");
                    faults.resume.signal();
                }
                else
                    closeWindow(c == escapeWhileSearching);
                r.finishBatch(dialog);
                // The walk ended at the first file it met once told to stop: the folder it was
                // held in holds one, before any other folder.
                EXPECT_EQ(faults.openedAfterStop.load(), 0) << "folders opened after the search was stopped";
            }
            else
                firstRun();
            if (c == cancelMidRun)
                saveSnapshot(dialog, "tools-" + juce::String(tool.title).removeCharacters(" ").toLowerCase()
                                         + "-cancelled");
            if (c == cancelPastUnreadFolder)
                saveSnapshot(dialog, "tools-" + juce::String(tool.title).removeCharacters(" ").toLowerCase()
                                         + "-cancelled-searching");
            if (c == fullDestination)
                saveSnapshot(dialog, "tools-" + juce::String(tool.title).removeCharacters(" ").toLowerCase()
                                         + "-full");
            ZELFile_SetFaultInjector(nullptr);
            r.rig.alerts.whileAsking = nullptr;
            // Nothing is left running, and nothing waits to be taken up.
            EXPECT_FALSE(dialog.isProcessing());
            EXPECT_FALSE(dialog.isTimerRunning(Dialog::eTimerPoll) || dialog.isTimerRunning(Dialog::eTimerProgress));
            return dialog.getCountText();
        };
        juce::String end;
        if (auto* d = r.central.getViv2UzaDialog(); tool.command == eCmdViv2Uza)
            end = run(*d);
        else if (auto* s = r.central.getIR2SyxDialog(); tool.command == eCmdIr2Syx)
            end = run(*s);
        else if (auto* p = r.central.getIRPhaseInvertDialog(); tool.command == eCmdIrPhaseInvert)
            end = run(*p);
        else if (auto* b = r.central.getBatchCompensationDialog(); tool.command == eCmdRefIrBatch)
            end = run(*b);
        failing.reset();
        ::chmod(out.getFullPathName().toRawUTF8(), 0755);
        ::chmod(in.getChildFile("locked").getFullPathName().toRawUTF8(), 0755);
        // Moved away in the middle of its second file: what it holds is what the batch wrote
        // before, whole, and no temporary file.
        if (c == destinationMoved)
        {
            const auto moved = r.files.child("moved");
            const juce::String first = tool.command == eCmdIrPhaseInvert ? "A.wav" : "SYX/A.syx";
            EXPECT_EQ(filesUnder(moved).joinIntoString("\n"), first);
            const auto data = contentsOf(moved.getChildFile(first));
            juce::MemoryInputStream stream(data, false);
            EXPECT_TRUE(first.endsWith(".syx") ? IR_UnpackSysexToUint(data, nullptr, nullptr)
                                               : IR_ReadWavLayout(stream, (juce::int64) data.getSize()).frames > 0);
        }

        auto row = expectedRow(tool, c);
        row.outputs.sort(false);
        const auto shown = r.alerts();
        const auto logFile = desktop.getChildFile(juce::String("Tonmira-")
                                                  + (tool.command == eCmdViv2Uza        ? "Viv2Uza"
                                                     : tool.command == eCmdIr2Syx       ? "IR2Syx"
                                                     : tool.command == eCmdIrPhaseInvert ? "IRPhaseInvert"
                                                                                        : "RefIRBatch")
                                                  + "-Batch-Errors.log");
        auto log = BatchToolTree::logLines(logFile);
        juce::StringArray expectedLog;
        for (auto line : row.log)
            expectedLog.add(line.replace("{in}", in.getFullPathName()));
        EXPECT_EQ(end, row.end.replace("{log}", logFile.getFullPathName()));
        EXPECT_EQ(log.joinIntoString("\n"), expectedLog.joinIntoString("\n"));
        EXPECT_EQ((int) shown.size(), row.boxes);
        if (c == readOnlyDestination && !shown.empty())
        {
            EXPECT_EQ(shown[0].message, "The destination folder \"" + out.getFullPathName()
                                            + "\" cannot be written: it is read-only, or you do not have "
                                              "permission to write in it. The batch was stopped.");
        }
        if ((c == destinationGone || c == madeDestinationGone || c == destinationMoved) && !shown.empty())
        {
            EXPECT_EQ(shown[0].message, "The destination folder \"" + out.getFullPathName()
                                            + "\" cannot be written: it no longer exists. The batch was stopped.");
        }
        if (c == fullDestination && !shown.empty())
        {
            EXPECT_EQ(shown[0].message, "The destination folder \"" + out.getFullPathName()
                                            + "\" cannot be written: No space left on device. The batch was stopped.");
        }
        if ((c == cancelAtQuestion || c == closeAtQuestion || c == escapeAtQuestion) && !shown.empty())
        {
            EXPECT_EQ(shown[0].message, "Replace existing files?\n\n\"" + out.getChildFile(row.outputs[0]).getFullPathName()
                                            + "\" already exists and would be replaced.");
        }
        if (c == pairRunAgain && !shown.empty())
        {
            EXPECT_TRUE(shown[0].message.startsWith(juce::String("Replace existing files?\n\n")
                                                    + (tool.command == eCmdIrPhaseInvert ? "3" : "2")
                                                    + " files already exist"))
                << shown[0].message;
        }

        // The outputs, each a whole file of its kind.
        if (c != pairRunAgain)
        {
            EXPECT_EQ(filesUnder(out).joinIntoString("\n"), row.outputs.joinIntoString("\n"));
        }
        // Nothing the first run wrote was written again, but by Viv2Uza, which replaces without asking.
        if (atQuestion(c))
        {
            for (const auto& name : filesUnder(out))
            {
                EXPECT_EQ(out.getChildFile(name).getLastModificationTime() == longAgo, tool.command != eCmdViv2Uza)
                    << name;
            }
        }
        for (const auto& name : filesUnder(out))
        {
            const auto file = out.getChildFile(name);
            const auto data = contentsOf(file);
            if (file.hasFileExtension("syx"))
                EXPECT_TRUE(IR_UnpackSysexToUint(data, nullptr, nullptr) || IR_UnpackRawSysexToUint(data, nullptr))
                    << name;
            else if (file.hasFileExtension("ir"))
            {
                juce::String irName;
                std::vector<double> samples(8192);
                EXPECT_EQ(IR_DecodeIrFile(data, irName, samples.data()), eIRFileReadOk) << name;
            }
            else
            {
                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatReader> reader(
                    wav.createReaderFor(new juce::MemoryInputStream(data, false), true));
                ASSERT_NE(reader, nullptr) << name;
                // Its sizes say what it holds: the RIFF size, and the data size the whole frames.
                const auto* p = static_cast<const uint8_t*>(data.getData());
                EXPECT_EQ((size_t) juce::ByteOrder::littleEndianInt(p + 4) + 8, data.getSize()) << name;
                juce::MemoryInputStream stream(data, false);
                const auto layout = IR_ReadWavLayout(stream, (juce::int64) data.getSize());
                EXPECT_FALSE(layout.dataCut) << name;
                EXPECT_EQ(reader->lengthInSamples, layout.frames) << name;
            }
        }
        // The app's own pair: the dump converted bit for bit, the .ir file the same IR.
        if ((c == ownPair || c == ownQuelvarPairForQuelvar) && tool.command == eCmdIr2Syx)
        {
            EXPECT_EQ(bytesOf(out.getChildFile("SYX/Mix.syx")), bytesOf(in.getChildFile("Mix.syx")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTool, BatchToolFaultTable, ::testing::ValuesIn(kTableTools),
                         [](const ::testing::TestParamInfo<TABLE_TOOL>& tool) {
                             return juce::String(tool.param.title).retainCharacters(
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString();
                         });

// The dumps a tool writes are for one model, and its header names it: IR2Syx's are for the device
// verified as the window opens (a Stellix without one, and while the device on the line has not
// said who it is: never a model 0 nor the records of the device before it), Viv2Uza's and Ref IR
// Batch's always for a Stellix.
TEST(BatchToolDialogsTest, TheHeaderNamesTheModelTheDumpsAreWrittenFor)
{
    enum class Link
    {
        None,
        Verified,
        NotYetIdentified,            // the ports open, its Who Am I unanswered
        NotYetIdentifiedAfterAnother // as above, after a Vantor was verified and left
    };
    const struct
    {
        const char* what;
        uint8_t model;
        Link link;
        const char* ir2Syx;
    } cases[] = {
        { "a Vantor verified", 3, Link::Verified, "Vantor" },
        { "a Corvane verified", 6, Link::Verified, "Corvane" },
        { "a Stellix verified", 7, Link::Verified, "Stellix" },
        { "no device", 3, Link::None, "Stellix" },
        { "a Corvane on the line, not yet identified", 6, Link::NotYetIdentified, "Stellix" },
        { "a Corvane on the line after a Vantor, not yet identified", 6, Link::NotYetIdentifiedAfterAnother, "Stellix" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DeviceLinkRig r(c.link == Link::NotYetIdentifiedAfterAnother ? ZELSysexMsg::MODEL_VANTOR : c.model);
        if (c.link == Link::Verified)
            r.connect(DeviceLink_ConnectCommand(c.model));
        if (c.link == Link::NotYetIdentified || c.link == Link::NotYetIdentifiedAfterAnother)
        {
            if (c.link == Link::NotYetIdentifiedAfterAnother)
                r.connect(eCmdConnectVantor);
            // The device on the line keeps its answer to Who Am I.
            const int asked = r.device.receivedCount(SYSEX_WHO_AM_I);
            r.device.addFault({ DeviceEmulator::Fault::Kind::Hold, SYSEX_WHO_AM_I });
            r.choose(DeviceLink_ConnectCommand(c.model));
            ASSERT_TRUE(r.tickUntil([&] {
                if (r.comm->getRequestedDevice() == c.model)
                    r.device.setModel(c.model);
                return r.device.receivedCount(SYSEX_WHO_AM_I) > asked;
            }));
            r.tick();
            ASSERT_TRUE(r.comm->isDeviceConnected());
            ASSERT_FALSE(r.central->isDeviceVerified());
        }
        const struct
        {
            int command;
            juce::String header;
        } tools[] = {
            { eCmdIr2Syx, "Convert .syx and .ir IRs to " + juce::String(c.ir2Syx) + " Sysex IRs." },
            { eCmdViv2Uza, "Convert WAV IRs to Stellix Sysex IRs." },
            { eCmdRefIrBatch, "Correct IRs with a reference IR and convert them to Stellix Sysex IRs." },
        };
        for (const auto& tool : tools)
        {
            ASSERT_TRUE(r.central->getTonmiraCommandTarget()->ExecuteCommand(tool.command));
            runPendingMessages();
            auto* window = r.central->getToolWindow();
            ASSERT_NE(window, nullptr);
            auto* label = dynamic_cast<juce::Label*>(ToolDialogs::findChild(*window->getContentComponent(), "descriptionLabel"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getText(), tool.header);
            delete window;
            runPendingMessages();
        }
    }
}
