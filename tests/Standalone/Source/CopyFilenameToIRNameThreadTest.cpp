/*
 * Tests the worker that writes each file's name, without its extension, into the IR name of a cab
 * dump (.syx) or into the first 64 bytes of an .ir file. The worker runs either on the test's
 * thread with run() or on its own thread with startWorker(). Each test writes files into a
 * temporary folder, runs a worker over them and reads the files back. The tests cover name,
 * padding, format, cab number and samples kept, skipped files and their reasons, how a failed
 * write stops the batch and is reported through showPendingAlerts, cancelling, progress steps, and
 * the global device id staying untouched.
 */
#include "WorkerTestFiles.h"
#include "WorkerTestIrFiles.h"

#include <CopyFilenameToIRNameThread.h>
#include <ScopedFailingWrite.h>
#include <TestSeams.h>
#include <ZELFileUtilities.h>

#include <gtest/gtest.h>

#include <thread>

using namespace WorkerTestFiles;
using WorkerTestIrFiles::DUMP;

namespace
{
// The worker gets the file list, the temporary folder and the address of progress; both members
// outlive any worker made in a test body.
class CopyFilenameToIRNameThreadTest : public ::testing::Test
{
protected:
    std::unique_ptr<CopyFilenameToIRNameThread> makeWorker(const juce::Array<juce::File>& files)
    {
        return std::make_unique<CopyFilenameToIRNameThread>(files, tmp.get(), &progress);
    }

    ScopedTempFolder tmp;
    // Starts at 0.5 rather than 0, so the checks that it ends at 0.0 prove the worker itself reset
    // it.
    std::atomic<double> progress { 0.5 };
};
} // namespace

TEST_F(CopyFilenameToIRNameThreadTest, DumpTakesItsFileNameAndKeepsFormatAndCabNumber)
{
    struct Case
    {
        uint8_t model;
        bool quelvar;
        uint16_t cab;
    };
    // One dump per model, with different cab numbers and the flag both off and on, so format and
    // cab number are checked to survive the rename in each.
    const Case cases[] = { { 7, false, 700 }, { 3, false, 101 }, { 8, true, 512 } };

    for (const auto& c : cases)
    {
        const auto file = tmp.child("Room 2 m" + juce::String(c.model) + ".syx");
        const auto before = WorkerTestIrFiles::cabDump(c.model, "Old", c.quelvar, c.cab);
        ASSERT_TRUE(writeBytes(file, before));
        // Read before the run, so the format, cab number and words after the rename can be
        // compared with the original.
        const auto old = DUMP::read(file);

        auto worker = makeWorker({ file });
        worker->run();
        EXPECT_EQ(worker->getNumIrsRenamed(), 1);

        const auto now = DUMP::read(file);
        ASSERT_TRUE(now.valid); // every checksum holds
        EXPECT_EQ(now.name, file.getFileNameWithoutExtension());
        // The stored name is padded with spaces to 31 characters; for example, Room 2 m7 (9
        // characters) gets 22 spaces.
        EXPECT_EQ(now.paddedName, file.getFileNameWithoutExtension().paddedRight(' ', 31));
        EXPECT_EQ(now.format, old.format);
        EXPECT_EQ(now.cabNumber, old.cabNumber);
        EXPECT_EQ(now.model, c.model);
        EXPECT_EQ(now.size, before.size());
        // Compared from word 8 on, so only the first eight words may change.
        EXPECT_TRUE(std::equal(now.words.begin() + 8, now.words.end(), old.words.begin() + 8)); // samples kept
    }
}

TEST_F(CopyFilenameToIRNameThreadTest, IrFileTakesItsFileNameInItsFirst64Bytes)
{
    const auto file = tmp.child("Big Room.ir");
    const auto before = WorkerTestIrFiles::irFile("Something else entirely");
    ASSERT_TRUE(writeBytes(file, before));

    auto worker = makeWorker({ file });
    worker->run();
    EXPECT_EQ(worker->getNumIrsRenamed(), 1);

    const auto after = bytesOf(file);
    ASSERT_EQ(after.size(), before.size());
    // Eight characters of name plus 56 spaces fill the 64 bytes.
    const std::string expectedName = std::string("Big Room") + std::string(56, ' ');
    EXPECT_EQ(std::string(after.begin(), after.begin() + 64), expectedName);
    // Every byte after the first 64 stays as it was, and the size is unchanged.
    EXPECT_TRUE(std::equal(after.begin() + 64, after.end(), before.begin() + 64));
}

TEST_F(CopyFilenameToIRNameThreadTest, LongFileNameFillsEachFormatToItsOwnWidth)
{
    // Forty characters: the .ir file holds all of them plus 24 spaces, while the dump holds only
    // the first 31.
    const juce::String stem = "0123456789abcdefghijklmnopqrstuvwxyzABCD"; // 40 characters
    const auto ir = tmp.child(stem + ".ir");
    const auto dump = tmp.child(stem + ".syx");
    ASSERT_TRUE(writeBytes(ir, WorkerTestIrFiles::irFile("x")));
    ASSERT_TRUE(writeBytes(dump, WorkerTestIrFiles::cabDump(6, "x", false)));

    auto worker = makeWorker({ ir, dump });
    worker->run();
    EXPECT_EQ(worker->getNumIrsRenamed(), 2);

    const auto irBytes = bytesOf(ir);
    EXPECT_EQ(std::string(irBytes.begin(), irBytes.begin() + 64), stem.toStdString() + std::string(24, ' '));
    EXPECT_EQ(DUMP::read(dump).name, stem.substring(0, 31));
}

TEST_F(CopyFilenameToIRNameThreadTest, FilesItCannotUseAreSkippedReportedAndLeftAlone)
{
    // Ten files: an empty one, a five-byte .ir, an .ir with one bit of byte 70 flipped, a raw
    // dump, a dump with a capital extension, a good dump, an .ir.txt, one never written, a good
    // .ir, and 10905 bytes of 0x55. Only Good A and Good B may be renamed.
    const juce::Array<juce::File> files = {
        tmp.child("empty.syx"),   tmp.child("five.ir"),   tmp.child("banner.ir"), tmp.child("raw.syx"),
        tmp.child("Upper.SYX"),   tmp.child("Good A.syx"), tmp.child("Quelvar.ir.txt"),
        tmp.child("missing.syx"), tmp.child("Good B.ir"),  tmp.child("garbage.syx"),
    };
    ASSERT_TRUE(writeBytes(files[0], {}));
    ASSERT_TRUE(writeBytes(files[1], { 1, 2, 3, 4, 5 }));
    auto badBanner = WorkerTestIrFiles::irFile("Bad");
    badBanner[70] ^= 0x01;
    ASSERT_TRUE(writeBytes(files[2], badBanner));
    ASSERT_TRUE(writeBytes(files[3], WorkerTestIrFiles::rawDump(3)));
    ASSERT_TRUE(writeBytes(files[4], WorkerTestIrFiles::cabDump(7, "Old", false)));
    ASSERT_TRUE(writeBytes(files[5], WorkerTestIrFiles::cabDump(7, "Old", false)));
    ASSERT_TRUE(writeBytes(files[6], WorkerTestIrFiles::irFile("Old")));
    ASSERT_TRUE(writeBytes(files[8], WorkerTestIrFiles::irFile("Old")));
    ASSERT_TRUE(writeBytes(files[9], std::vector<uint8_t>(10905, 0x55)));

    // Records only the files that exist, so missing.syx has no entry to compare.
    std::map<int, std::vector<uint8_t>> before;
    for (int i = 0; i < files.size(); ++i)
        if (files[i].existsAsFile())
            before[i] = bytesOf(files[i]);

    auto worker = makeWorker(files);
    worker->run();

    EXPECT_EQ(worker->getNumIrsRenamed(), 2);
    EXPECT_EQ(DUMP::read(files[5]).name, "Good A");
    // Good B's name now starts with G instead of Old.
    EXPECT_EQ(bytesOf(files[8])[0], 'G');
    // An extension in capitals is left alone and named, like every other file not renamed.
    for (const auto& [i, bytes] : before)
    {
        if (i != 5 && i != 8)
        {
            EXPECT_EQ(bytesOf(files[i]), bytes) << files[i].getFileName();
        }
    }

    const auto skipped = worker->getSkippedFiles();
    // Each of the eight skipped files appears as its full path followed by a colon, a space and a
    // reason.
    ASSERT_EQ(skipped.size(), 8) << skipped.joinIntoString("\n");
    for (int i : { 0, 1, 2, 3, 4, 6, 7, 9 })
        EXPECT_TRUE(skipped.joinIntoString("\n").contains(files[i].getFullPathName() + ": ")) << i;
    EXPECT_TRUE(skipped.contains(files[4].getFullPathName() + ": the extension is not in lower case"));
    EXPECT_EQ(progress.load(), 0.0);

    // The dialog tells the user which files were left as they were.
    RecordingAlerts alerts;
    // The pending alert is shown only here, on the test's thread; one alert names the skipped
    // files, and two of them are checked.
    worker->showPendingAlerts();
    const auto shown = alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].message.contains("empty.syx"));
    EXPECT_TRUE(shown[0].message.contains("garbage.syx"));
}

TEST_F(CopyFilenameToIRNameThreadTest, FailedWriteEndsTheBatchWithTheFileIntactAndAMessage)
{
    const juce::Array<juce::File> files = { tmp.child("A.syx"), tmp.child("B.syx"), tmp.child("C.syx") };
    for (const auto& f : files)
        ASSERT_TRUE(writeBytes(f, WorkerTestIrFiles::cabDump(7, "Old", false)));
    const auto original = bytesOf(files[1]);

    RecordingAlerts alerts;
    {
        // Makes the write stage fail for B.syx only, for the scope of this block.
        ScopedFailingWrite failing(eZELFileStageWrite, files[1]);
        auto worker = makeWorker(files);
        worker->run();
        // Only A is renamed: the failure at B ends the batch, so C is never reached.
        EXPECT_EQ(worker->getNumIrsRenamed(), 1);
        EXPECT_TRUE(alerts.taken().empty()); // never from the worker's thread
        worker->showPendingAlerts();
    }

    const auto shown = alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "An error was encountered while renaming B.syx.");

    EXPECT_EQ(DUMP::read(files[0]).name, "A");
    EXPECT_EQ(bytesOf(files[1]), original);
    EXPECT_EQ(DUMP::read(files[2]).name, "Old"); // no later file touched
    // The failed write leaves no stray files in the folder, only the three originals.
    EXPECT_EQ(tmp.entries(), juce::StringArray({ "A.syx", "B.syx", "C.syx" }));
    EXPECT_EQ(progress.load(), 0.0);
}

TEST_F(CopyFilenameToIRNameThreadTest, AFailedWriteStillReportsTheFilesLeftUnchangedBeforeIt)
{
    const juce::Array<juce::File> files = { tmp.child("garbage.syx"), tmp.child("A.syx"), tmp.child("B.syx") };
    ASSERT_TRUE(writeBytes(files[0], std::vector<uint8_t>(100, 0x55)));
    for (int i : { 1, 2 })
        ASSERT_TRUE(writeBytes(files[i], WorkerTestIrFiles::cabDump(7, "Old", false)));

    // Fails the replace stage for every file, so each write gets as far as replacing before it
    // fails; the injector is removed when the object goes out of scope.
    struct FailAll : ZELFileFaultInjector
    {
        FailAll() { ZELFile_SetFaultInjector(this); }
        ~FailAll() override { ZELFile_SetFaultInjector(nullptr); }
        bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File&) override { return stage == eZELFileStageReplace; }
    };

    RecordingAlerts alerts;
    {
        FailAll failing;
        auto worker = makeWorker(files);
        worker->run();
        // garbage.syx is skipped and A.syx fails and ends the batch, so nothing is renamed.
        EXPECT_EQ(worker->getNumIrsRenamed(), 0);
        worker->showPendingAlerts();
    }
    const auto shown = alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_TRUE(shown[0].message.startsWith("An error was encountered while renaming A.syx.")) << shown[0].message;
    // Files skipped before the failure are listed in the same alert, after the error line.
    EXPECT_TRUE(shown[0].message.contains("These files were left unchanged:\ngarbage.syx")) << shown[0].message;
    EXPECT_EQ(DUMP::read(files[2]).name, "Old");
}

TEST_F(CopyFilenameToIRNameThreadTest, CancelLeavesTheRestUntouched)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < 20; ++i)
    {
        files.add(tmp.child("Cab " + juce::String(i) + ".syx"));
        ASSERT_TRUE(writeBytes(files.getLast(), WorkerTestIrFiles::cabDump(7, "Old", false)));
    }

    auto worker = makeWorker(files);
    // The callback fires after file index 4, so five files finish before the cleared run flag
    // stops the worker.
    worker->setFileFinishedCallback([&](int index) {
        if (index == 4)
            worker->setRunFlag(false);
    });
    ASSERT_TRUE(worker->startWorker());
    // With -1 the wait has no time limit.
    worker->waitForThreadToExit(-1);

    EXPECT_EQ(worker->getNumIrsRenamed(), 5);
    EXPECT_EQ(worker->getPhase(), CopyFilenameToIRNameThread::Phase::cancelled);
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(DUMP::read(files[i]).name, i < 5 ? files[i].getFileNameWithoutExtension() : juce::String("Old")) << i;
    EXPECT_EQ(progress.load(), 0.0);
    // Still twenty entries, so cancelling leaves no extra files.
    EXPECT_EQ(tmp.entries().size(), 20);
}

TEST_F(CopyFilenameToIRNameThreadTest, ProgressFollowsTheListAndStaysBelowOne)
{
    // b.txt is not renamed, yet it still counts as a step, so four steps of a quarter each are
    // seen.
    juce::Array<juce::File> files = { tmp.child("a.syx"), tmp.child("b.txt"), tmp.child("c.syx"), tmp.child("d.syx") };
    for (const auto& f : files)
        ASSERT_TRUE(writeBytes(f, WorkerTestIrFiles::cabDump(7, "Old", false)));

    auto worker = makeWorker(files);
    std::vector<double> seen;
    worker->setFileFinishedCallback([&](int) { seen.push_back(progress.load()); });
    worker->run();
    // After the last file, progress is held at 0.9999 instead of reaching 1.0.
    EXPECT_EQ(seen, (std::vector<double> { 0.25, 0.5, 0.75, 0.9999 }));
    EXPECT_EQ(worker->getNumIrsRenamed(), 3);
}

TEST_F(CopyFilenameToIRNameThreadTest, RenamingDumpsOfEveryModelLeavesTheConnectedModelAlone)
{
    juce::Array<juce::File> files;
    for (uint8_t model : { uint8_t(3), uint8_t(6), uint8_t(7), uint8_t(8) })
    {
        files.add(tmp.child("Model " + juce::String(model) + ".syx"));
        ASSERT_TRUE(writeBytes(files.getLast(), WorkerTestIrFiles::cabDump(model, "Old", false)));
    }
    // Saves the global id and sets it to MODEL_NONE, so the loop below sees any change the worker
    // makes while it runs.
    const auto saved = ZELSysexMsg::g_deviceId.load();
    ZELSysexMsg::g_deviceId.store(ZELSysexMsg::MODEL_NONE);

    auto worker = makeWorker(files);
    ASSERT_TRUE(worker->startWorker());
    int changes = 0;
    // Polls for as long as the thread runs and counts every sighting of an id other than
    // MODEL_NONE.
    while (worker->isThreadRunning())
    {
        changes += ZELSysexMsg::g_deviceId.load() != ZELSysexMsg::MODEL_NONE ? 1 : 0;
        std::this_thread::yield(); // leave the core to the worker on a busy machine
    }
    worker->waitForThreadToExit(-1);

    EXPECT_EQ(changes, 0);
    EXPECT_EQ(worker->getNumIrsRenamed(), 4);
    for (const auto& f : files)
        EXPECT_EQ(DUMP::read(f).name, f.getFileNameWithoutExtension());
    // Puts back the id saved before the test, so later tests see the same global state.
    ZELSysexMsg::g_deviceId.store(saved);
}
