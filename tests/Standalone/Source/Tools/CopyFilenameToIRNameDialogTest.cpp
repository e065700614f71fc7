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
    auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "The SOURCE directory does not contain any .syx or .ir files.");
    EXPECT_EQ(r.dialog.getWorker(), nullptr);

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
            EXPECT_EQ(r.dialog.getRenamedText(), "2 IRs renamed.");
        }
        for (int i = 0; i < all.size(); ++i)
            EXPECT_EQ(DUMP::read(all[i]).name, i < 2 ? "IR " + juce::String(i) : juce::String("Old")) << i;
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
