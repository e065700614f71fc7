#include "ToolTestRig.h"

#include "CopyFilenameToIRNameThread.h"
#include "Tools/CopyFilenameToIRNameDialog.h"
#include "ScopedFailingWrite.h"
#include "ZELFileUtilities.h"

using namespace WorkerTestFiles;
using WorkerTestIrFiles::DUMP;

namespace
{
struct CopyRig : ToolRig
{
    CopyRig() : toolWindow(open(eCmdCopyFilenameToIrName)), dialog(*central.getCopyFilenameToIRNameDialog())
    {
        tree = files.child("tree");
        tree.createDirectory();
    }

    juce::File put(const juce::String& path, const std::vector<uint8_t>& content)
    {
        const auto f = tree.getChildFile(path);
        EXPECT_TRUE(writeBytes(f, content));
        return f;
    }

    juce::DialogWindow* toolWindow;
    CopyFilenameToIRNameDialog& dialog;
    juce::File tree;
};
} // namespace

TEST(CopyFilenameToIRNameDialogTest, AMixedTreeIsCountedAndEveryFileLeftAloneIsNamed)
{
    CopyRig r;
    ASSERT_NE(r.toolWindow, nullptr);
    EXPECT_EQ(r.toolWindow->getName(), "Copy Filename to IR Name");
    EXPECT_TRUE(r.enabled(r.dialog, "sourceBrowse"));
    EXPECT_FALSE(r.enabled(r.dialog, "rename"));
    EXPECT_FALSE(r.enabled(r.dialog, "cancel"));

    const auto roomA = r.put("Room A.syx", WorkerTestIrFiles::cabDump(7, "Old", true, 3));
    const auto deep = r.put("sub/deeper/Deep Cab.ir", WorkerTestIrFiles::irFile("Old"));
    const auto accented = r.put(juce::CharPointer_UTF8("Caf\xc3\xa9.syx"), WorkerTestIrFiles::cabDump(3, "Old", false));
    std::map<juce::String, std::vector<uint8_t>> untouched = {
        { "Upper.SYX", WorkerTestIrFiles::cabDump(7, "Old", false) },
        { "sub/preset.syx", std::vector<uint8_t> { 0xF0, 0x00, 0x7D, 0x51, 0x07, 0x20, 0x01, 0xF7 } },
        { "sub/foreign.ir", std::vector<uint8_t>(40000, 0x11) },
        { "notes.txt", { 'h', 'i' } },
    };
    for (const auto& [path, content] : untouched)
        r.put(path, content);
    const auto irBefore = bytesOf(deep);

    r.drop(r.dialog, { r.tree.getFullPathName() }, { 20, 80 });
    EXPECT_TRUE(r.enabled(r.dialog, "rename"));
    EXPECT_EQ(r.prefs().copyFilenameToIrNameSourceDir, r.tree.getFullPathName());

    std::vector<double> seen;
    r.dialog.onWorkerStarting = [&r, &seen](CopyFilenameToIRNameThread& worker) {
        worker.setFileFinishedCallback([&r, &seen](int) { seen.push_back(r.dialog.getSharedProgress()); });
    };
    r.click(r.dialog, "rename");
    EXPECT_FALSE(r.enabled(r.dialog, "rename"));
    EXPECT_FALSE(r.enabled(r.dialog, "sourceBrowse"));
    EXPECT_TRUE(r.enabled(r.dialog, "cancel"));
    r.finishBatch(r.dialog);

    EXPECT_EQ(r.dialog.getRenamedText(), "3 IRs renamed.");
    EXPECT_EQ(DUMP::read(roomA).name, "Room A");
    EXPECT_EQ(DUMP::read(roomA).format, 0xA0);
    EXPECT_EQ(DUMP::read(accented).name, "Caf_") << "names outside ASCII are written with '_'";
    const auto irAfter = bytesOf(deep);
    EXPECT_EQ(std::string(irAfter.begin(), irAfter.begin() + 64), juce::String("Deep Cab").paddedRight(' ', 64).toStdString());
    EXPECT_TRUE(std::equal(irAfter.begin() + 64, irAfter.end(), irBefore.begin() + 64));
    for (const auto& [path, content] : untouched)
        EXPECT_EQ(bytesOf(r.tree.getChildFile(path)), content) << path;

    // Progress below full while running, back to empty after.
    ASSERT_EQ(seen.size(), 6u) << "the .txt file is not searched for";
    for (double p : seen)
        EXPECT_LT(p, 1.0);
    EXPECT_EQ(r.dialog.getShownProgress(), 0.0);
    EXPECT_TRUE(r.enabled(r.dialog, "rename"));
    EXPECT_FALSE(r.enabled(r.dialog, "cancel"));

    // After the count, the files left unchanged, each by its path in the folder with the reason.
    const auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].message, "These files were left unchanged:\n"
                                "Upper.SYX: the extension is not in lower case\n"
                                "sub/foreign.ir: not an IR file of this program\n"
                                "sub/preset.syx: not a device IR dump");
    saveSnapshot(r.dialog, "tools-copyfilename-done");
}

TEST(CopyFilenameToIRNameDialogTest, AWriteFailureIsToldAndAnEmptyFolderStartsNothing)
{
    CopyRig r;
    // A folder without IR files.
    r.put("readme.txt", { 'x' });
    r.rig.choosers.addAnswer(r.tree);
    r.click(r.dialog, "sourceBrowse");
    const auto asked = r.rig.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ZELFileChoosers::Kind::Folder);
    EXPECT_EQ(asked[0].title, "Select a source folder.");
    r.click(r.dialog, "rename");
    r.finishBatch(r.dialog);
    auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "The SOURCE directory does not contain any .syx or .ir files.");
    // Nothing started: no count, and the dialog is idle.
    EXPECT_FALSE(r.dialog.isProcessing());
    EXPECT_EQ(r.dialog.getRenamedText(), "");
    EXPECT_TRUE(r.enabled(r.dialog, "rename"));
    EXPECT_FALSE(r.enabled(r.dialog, "cancel"));

    // The write of the second file fails: the batch ends there and says so; that file is whole.
    const auto a = r.put("A.syx", WorkerTestIrFiles::cabDump(7, "Old", false));
    const auto b = r.put("B.syx", WorkerTestIrFiles::cabDump(7, "Old", false));
    const auto bBefore = bytesOf(b);
    {
        ScopedFailingWrite failing(eZELFileStageReplace, b);
        r.click(r.dialog, "rename");
        r.finishBatch(r.dialog);
    }
    EXPECT_EQ(r.dialog.getRenamedText(), "1 IRs renamed.");
    shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "An error was encountered while renaming B.syx.");
    EXPECT_EQ(DUMP::read(a).name, "A");
    EXPECT_EQ(bytesOf(b), bBefore);
}

TEST(CopyFilenameToIRNameDialogTest, DropsCancelAndClosingStopTheBatch)
{
    for (bool close : { false, true })
    {
        CopyRig r;
        juce::Array<juce::File> all;
        for (int i = 0; i < 5; ++i)
            all.add(r.put("IR " + juce::String(i) + ".syx", WorkerTestIrFiles::cabDump(7, "Old", false)));

        // Several items, a file, a folder outside the field: refused or ignored.
        r.drop(r.dialog, { r.tree.getFullPathName(), all[0].getFullPathName() }, { 20, 80 });
        r.drop(r.dialog, { all[0].getFullPathName() }, { 20, 80 });
        r.drop(r.dialog, { r.tree.getFullPathName() }, { 20, 150 });
        const auto shown = r.alerts();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].message, "Please drop only one folder.");
        EXPECT_EQ(shown[1].message, "Please select a folder instead of a file.");
        EXPECT_FALSE(r.enabled(r.dialog, "rename"));
        r.drop(r.dialog, { r.tree.getFullPathName() }, { 20, 80 });
        ASSERT_TRUE(r.enabled(r.dialog, "rename"));

        BatchHold hold;
        r.dialog.onWorkerStarting = [&hold](CopyFilenameToIRNameThread& worker) { hold.after(worker, 1); };
        r.click(r.dialog, "rename");
        ASSERT_TRUE(hold.reached.wait(60000));
        // No folder drop is taken while the batch runs.
        r.drop(r.dialog, { r.files.get().getFullPathName() }, { 20, 80 });
        EXPECT_EQ(r.dialog.getSourceFolder(), r.tree);
        if (close)
        {
            r.pressEscape(r.dialog);
            EXPECT_EQ(r.central.getToolWindow(), nullptr);
            EXPECT_FALSE(r.dialog.isProcessing());
        }
        else
        {
            r.click(r.dialog, "cancel");
            hold.resume.signal();
            r.finishBatch(r.dialog);
            EXPECT_EQ(r.dialog.getRenamedText(), "Cancelled: 2 of 5 IRs renamed.");
        }
        for (int i = 0; i < all.size(); ++i)
            EXPECT_EQ(DUMP::read(all[i]).name, i < 2 ? "IR " + juce::String(i) : juce::String("Old")) << i;
    }
}

//==============================================================================
// The search of the source folder, on the worker: each row a tree (or the search held at the
// folder while the user cancels or closes the window), run through the window as the user runs
// it, with the end text and the boxes it gives.
namespace
{
// Stands for the file system: folders that may not be listed (where the tests run with every
// right), and the search held at the first folder it opens inside holdInFirstOf until the test
// lets it go or the worker is told to stop. It counts the folders the search opens once the
// worker was told to stop.
struct SearchFaults : ZELFileFaultInjector, juce::Thread::Listener
{
    SearchFaults() { ZELFile_SetFaultInjector(this); }
    ~SearchFaults() override { ZELFile_SetFaultInjector(nullptr); }

    bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File& f) override
    {
        if (stage != eZELFileStageOpenFolder)
            return false;
        if (stopSent)
            ++openedAfterStop;
        if (holdInFirstOf != juce::File() && f.isAChildOf(holdInFirstOf) && !held.exchange(true))
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                walkedOnMessageThread = true;
            else
            {
                reached.signal();
                resume.wait();
            }
        }
        return locked.contains(f);
    }
    void exitSignalSent() override
    {
        stopSent = true;
        resume.signal();
    }

    juce::Array<juce::File> locked;
    juce::File holdInFirstOf;
    juce::WaitableEvent reached, resume;
    std::atomic<bool> walkedOnMessageThread { false }, held { false }, stopSent { false };
    std::atomic<int> openedAfterStop { 0 };
};

enum SearchCase
{
    nothingFound,
    onlyUnreadableFolders,
    unreadableBesideAnIr,
    sourceUnreadable,
    cancelWhileSearching,
    closeWhileSearching,
    kSearchCases
};

struct SEARCH_ROW
{
    const char* name;
    juce::String end;      // the count line afterwards
    juce::String boxTitle; // the one box afterwards, none when empty
    juce::String boxText;  // {tree} for the source folder's path
    bool goodRenamed;      // Good.syx, beside the tree's folders, took its name
};

SEARCH_ROW searchRow(int c)
{
    const juce::String none = "The SOURCE directory does not contain any .syx or .ir files.";
    switch (c)
    {
        case nothingFound: return { "no IR file in the tree", "", "Error", none, false };
        case onlyUnreadableFolders:
            return { "only folders that cannot be read", "0 IRs renamed.", "Warning",
                     "These folders could not be read:\nlocked: permission denied\nsealed: permission denied", false };
        case unreadableBesideAnIr:
            return { "a folder that cannot be read beside an IR", "1 IRs renamed.", "Warning",
                     "These folders could not be read:\nlocked: permission denied", true };
        case sourceUnreadable:
            return { "the source folder cannot be read", "0 IRs renamed.", "Warning",
                     "These folders could not be read:\n{tree}: permission denied", false };
        case cancelWhileSearching:
            return { "Cancel while searching", "Cancelled while searching the source folder: 0 IRs renamed.", "", "",
                     false };
        case closeWhileSearching:
            return { "the window closed while searching", "Cancelled while searching the source folder: 0 IRs renamed.",
                     "", "", false };
        default: break;
    }
    return {};
}

// One row, from a fresh window; a failed assertion ends the row only.
void runSearchRow(int c)
{
    const auto row = searchRow(c);
    SearchFaults faults;
    CopyRig r;

    r.put("readme.txt", { 'x' });
    r.put("sub/notes.txt", { 'y' });
    std::vector<juce::File> hidden;
    juce::File good;
    if (c == onlyUnreadableFolders || c == unreadableBesideAnIr || c == sourceUnreadable)
    {
        hidden.push_back(r.put("locked/Hidden.syx", WorkerTestIrFiles::cabDump(7, "Old", false)));
        faults.locked.add(r.tree.getChildFile("locked"));
    }
    if (c == onlyUnreadableFolders)
    {
        hidden.push_back(r.put("sealed/deep/Deep.ir", WorkerTestIrFiles::irFile("Old")));
        faults.locked.add(r.tree.getChildFile("sealed"));
    }
    if (c == sourceUnreadable)
        faults.locked.add(r.tree);
    if (c != nothingFound && c != onlyUnreadableFolders)
        good = r.put("Good.syx", WorkerTestIrFiles::cabDump(7, "Old", false));
    std::vector<std::vector<uint8_t>> hiddenBefore;
    for (const auto& f : hidden)
        hiddenBefore.push_back(bytesOf(f));

    r.drop(r.dialog, { r.tree.getFullPathName() }, { 20, 80 });
    ASSERT_TRUE(r.enabled(r.dialog, "rename"));
    if (c == cancelWhileSearching || c == closeWhileSearching)
    {
        // Folders beside the one the search is held in, each with a file: a search told to stop
        // opens none of them.
        for (const char* name : { "a/notes.txt", "b/notes.txt", "c/notes.txt" })
            r.put(name, { 'x' });
        faults.holdInFirstOf = r.tree;
        r.dialog.onWorkerStarting = [&faults](CopyFilenameToIRNameThread& worker) { worker.addListener(&faults); };
    }
    r.click(r.dialog, "rename");

    if (c == cancelWhileSearching || c == closeWhileSearching)
    {
        // Busy from the first moment: the walk is the worker's, the bar shows it busy and
        // Cancel is there.
        ASSERT_FALSE(faults.walkedOnMessageThread) << "the folder was searched on the message thread";
        ASSERT_TRUE(faults.reached.wait(60000)) << "the search did not start";
        EXPECT_TRUE(r.dialog.isProcessing());
        r.dialog.timerCallback(CopyFilenameToIRNameDialog::eTimerProgress);
        EXPECT_EQ(r.dialog.getShownProgress(), -1.0);
        EXPECT_TRUE(r.widget(r.dialog, "progressBar").isVisible());
        EXPECT_TRUE(r.enabled(r.dialog, "cancel"));
        EXPECT_FALSE(r.enabled(r.dialog, "rename"));
        EXPECT_FALSE(r.enabled(r.dialog, "sourceBrowse"));
        // Stripes on the accent fill.
        EXPECT_TRUE(r.barShows(r.dialog, juce::Colour(0xff24405c)));
        if (c == cancelWhileSearching)
        {
            saveSnapshot(r.dialog, "tools-copyfilename-searching");
            r.click(r.dialog, "cancel");
            faults.resume.signal();
            r.finishBatch(r.dialog);
            saveSnapshot(r.dialog, "tools-copyfilename-search-cancelled");
        }
        else
        {
            r.pressEscape(r.dialog);
            EXPECT_EQ(r.central.getToolWindow(), nullptr);
        }
        // The walk ended at the first file it met once told to stop: the folder it was held in
        // holds one, before any other folder.
        if (auto* worker = r.dialog.getWorker())
            worker->waitForThreadToExit(-1);
        EXPECT_EQ(faults.openedAfterStop.load(), 0) << "folders opened after the search was stopped";
    }
    else
        r.finishBatch(r.dialog);

    // Nothing is left running, and nothing waits to be taken up.
    EXPECT_FALSE(r.dialog.isProcessing());
    EXPECT_FALSE(r.dialog.isTimerRunning(CopyFilenameToIRNameDialog::eTimerPoll)
                 || r.dialog.isTimerRunning(CopyFilenameToIRNameDialog::eTimerProgress));
    EXPECT_FALSE(r.widget(r.dialog, "progressBar").isVisible());
    EXPECT_EQ(r.dialog.getRenamedText(), row.end);
    EXPECT_FALSE(r.enabled(r.dialog, "cancel"));
    EXPECT_TRUE(r.enabled(r.dialog, "rename"));
    const auto shown = r.alerts();
    if (row.boxTitle.isEmpty())
        EXPECT_TRUE(shown.empty());
    else
    {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
        EXPECT_EQ(shown[0].title, row.boxTitle);
        EXPECT_EQ(shown[0].message, row.boxText.replace("{tree}", r.tree.getFullPathName()));
    }
    if (good != juce::File())
    {
        EXPECT_EQ(DUMP::read(good).name, row.goodRenamed ? "Good" : "Old");
    }
    for (size_t i = 0; i < hidden.size(); ++i)
        EXPECT_EQ(bytesOf(hidden[i]), hiddenBefore[i]) << hidden[i].getFullPathName();
    if (c == onlyUnreadableFolders)
        saveSnapshot(r.dialog, "tools-copyfilename-folders-not-read");
}
} // namespace

TEST(CopyFilenameToIRNameDialogTest, TheSearchRunsOnTheWorkerAndItsOutcomeIsTold)
{
    for (int c = 0; c < kSearchCases; ++c)
    {
        SCOPED_TRACE(searchRow(c).name);
        runSearchRow(c);
    }
}

TEST(CopyFilenameToIRNameDialogTest, TheHelpButtonExplainsTheTool)
{
    CopyRig r;
    r.click(r.dialog, "question");
    const auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Info);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message,
              "Copy Filename To IR Name is a batch renaming utility. Click the BROWSE... button to select a source "
              "folder containing .syx and/or .ir IRs. Then click the RENAME button to rename all the IRs in the folder "
              "using the IR's filename as the new IR name.");
}
