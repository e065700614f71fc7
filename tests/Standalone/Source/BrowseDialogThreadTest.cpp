#include "WorkerTestFiles.h"
#include "WorkerTestEngine.h"
#include "WorkerTestIrFiles.h"

#include <BrowseDialogThread.h>
#include <FakeServices.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace WorkerTestFiles;

namespace
{
struct ScanResult
{
    juce::StringArray names;         // in list order
    std::vector<uint32_t> values;    // in list order
    juce::StringArray tooltips;
};

ScanResult take(BrowseDialogThread& worker)
{
    juce::Array<SLC_ITEM*> items;
    worker.getSLCItems(items);
    ScanResult r;
    for (auto* item : items)
    {
        r.names.add(item->name);
        r.values.push_back(item->value);
        r.tooltips.add(item->tooltip);
        EXPECT_TRUE(item->number.isEmpty());
        EXPECT_FALSE(item->italic);
        EXPECT_FALSE(item->drawIcon);
        EXPECT_TRUE(item->dragEnabled); // the item's own defaults are kept
        delete item;
    }
    return r;
}

// A tree with every kind of file the browser may meet.
class BrowseDialogThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto ir = decayingIr(200);
        ASSERT_TRUE(writeWav(tmp.child("Cab 10.wav"), { ir }));
        ASSERT_TRUE(writeWav(tmp.child("Cab 2.wav"), { ir, ir }, 44100.0, 16));
        ASSERT_TRUE(writeWav(tmp.child("IR.WAV"), { ir }));
        ASSERT_TRUE(writeBytes(tmp.child("Sub/Deeper/Cab 1.wav"), { 1, 2, 3 })); // listed unopened
        ASSERT_TRUE(writeBytes(tmp.child("notes.txt"), { 'x' }));
        ASSERT_TRUE(writeBytes(tmp.child("empty.syx"), {}));
        ASSERT_TRUE(writeBytes(tmp.child("five.syx"), { 0xF0, 0x00, 0x7D, 0x51, 0x07 }));
        ASSERT_TRUE(writeBytes(tmp.child("Sub/good.syx"), WorkerTestIrFiles::cabDump(7, "Good", false)));
        ASSERT_TRUE(writeBytes(tmp.child("Sub/vantor.syx"), WorkerTestIrFiles::cabDump(3, "Vantor", false)));
        ASSERT_TRUE(writeBytes(tmp.child("quelvar.syx"), WorkerTestIrFiles::cabDump(8, "Q", true)));
        ASSERT_TRUE(writeBytes(tmp.child("model1.syx"), WorkerTestIrFiles::cabDump(1, "One", false)));
        auto damaged = WorkerTestIrFiles::cabDump(6, "Damaged", false);
        damaged[100] ^= 0x01; // a data byte of the first data message: its checksum fails
        ASSERT_TRUE(writeBytes(tmp.child("damaged.syx"), damaged));
        auto truncated = WorkerTestIrFiles::cabDump(7, "Cut", false);
        truncated.resize(5000);
        ASSERT_TRUE(writeBytes(tmp.child("truncated.syx"), truncated));
        truncated.resize(12 + 10 * 170); // ends cleanly after ten data messages
        ASSERT_TRUE(writeBytes(tmp.child("Sub/ten messages.syx"), truncated));
        ASSERT_TRUE(writeBytes(tmp.child("Room.Syx"), WorkerTestIrFiles::cabDump(7, "Room", false)));
        ASSERT_TRUE(writeBytes(tmp.child("good.ir"), WorkerTestIrFiles::irFile("Good")));
        auto badBanner = WorkerTestIrFiles::irFile("Bad");
        badBanner[80] ^= 0x20;
        ASSERT_TRUE(writeBytes(tmp.child("badbanner.ir"), badBanner));
        auto shortIr = WorkerTestIrFiles::irFile("Short");
        shortIr.resize(100);
        ASSERT_TRUE(writeBytes(tmp.child("short.ir"), shortIr));
        ASSERT_TRUE(writeBytes(tmp.child("empty.ir"), {}));
        // Named like IRs, but pipes and devices: no IR file of either, and none is read.
        ASSERT_EQ(::mkfifo(tmp.child("Sub/pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(tmp.child("device.wav"), false));
        ASSERT_EQ(::mkfifo(tmp.child("Sub/pipe.syx").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(tmp.child("device.ir"), false));
    }

    ScopedTempFolder tmp;
    FakeServices services;
    WorkerTestIrFiles::ScanEngine engine { services };
};
} // namespace

TEST_F(BrowseDialogThreadTest, KeepsUsableFilesInNaturalOrderOfNames)
{
    BrowseDialogThread worker(&services);
    worker.setSearchData(tmp.get());
    worker.run();

    const auto r = take(worker);
    EXPECT_EQ(r.names, juce::StringArray({ "Cab 1.wav", "Cab 2.wav", "Cab 10.wav", "good.ir", "good.syx", "vantor.syx" }));

    // Values number the kept files in the order the walk found them.
    auto values = r.values;
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5 }));

    EXPECT_EQ(r.tooltips[0], tmp.child("Sub/Deeper/Cab 1.wav").getFullPathName());
    EXPECT_EQ(r.tooltips[4], tmp.child("Sub/good.syx").getFullPathName());
}

TEST_F(BrowseDialogThreadTest, ValuesRecordTheWalkOrderNotTheListPlace)
{
    ScopedTempFolder one;
    ASSERT_TRUE(writeBytes(one.child("Cab 10.wav"), {}));
    ASSERT_TRUE(writeBytes(one.child("Cab 2.wav"), {}));

    // The order in which the walk meets the two files, as the file system gives it.
    juce::StringArray walk;
    for (const auto& e : juce::RangedDirectoryIterator(one.get(), true, "*.wav"))
        walk.add(e.getFile().getFileName());

    BrowseDialogThread worker(&services);
    worker.setSearchData(one.get());
    worker.run();
    const auto r = take(worker);

    ASSERT_EQ(r.names, juce::StringArray({ "Cab 2.wav", "Cab 10.wav" }));
    EXPECT_EQ(r.values[0], static_cast<uint32_t>(walk.indexOf("Cab 2.wav")));
    EXPECT_EQ(r.values[1], static_cast<uint32_t>(walk.indexOf("Cab 10.wav")));
}

TEST_F(BrowseDialogThreadTest, ItemsAccumulateUntilTakenAndEachScanNumbersFromZero)
{
    BrowseDialogThread worker(&services);
    worker.setSearchData(tmp.child("Sub"));
    worker.run();
    worker.run();

    const auto r = take(worker);
    EXPECT_EQ(r.names, juce::StringArray({ "Cab 1.wav", "Cab 1.wav", "good.syx", "good.syx", "vantor.syx", "vantor.syx" }));
    auto values = r.values;
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<uint32_t> { 0, 0, 1, 1, 2, 2 }));

    EXPECT_EQ(take(worker).names.size(), 0); // taken
}

TEST_F(BrowseDialogThreadTest, MissingFolderOrNoEngineFindsNothing)
{
    {
        BrowseDialogThread worker(&services);
        worker.setSearchData(tmp.child("no such folder"));
        worker.run();
        EXPECT_EQ(take(worker).names.size(), 0);
    }
    {
        BrowseDialogThread worker(nullptr);
        worker.setSearchData(tmp.get());
        worker.run();
        EXPECT_EQ(take(worker).names.size(), 0);
    }
    {
        FakeServices noEngine;
        BrowseDialogThread worker(&noEngine);
        worker.setSearchData(tmp.get());
        worker.run();
        EXPECT_EQ(take(worker).names.size(), 0);
    }
}

TEST_F(BrowseDialogThreadTest, ACancelledScanExaminesNoFurtherFileAndKeepsItsItems)
{
    BrowseDialogThread worker(&services);
    worker.setSearchData(tmp.get());

    // A cancel made before the body runs is not undone by it.
    worker.setRunFlag(false);
    worker.run();
    juce::String current;
    worker.getCurrentFilename(current);
    EXPECT_TRUE(current.isEmpty());
    EXPECT_EQ(take(worker).names.size(), 0);

    // Cancelled after the third file: exactly three files examined.
    worker.setRunFlag(true);
    juce::StringArray examined;
    worker.setFileExaminedCallback([&](const juce::File& f) {
        examined.add(f.getFileName());
        if (examined.size() == 3)
            worker.setRunFlag(false);
    });
    worker.run();
    EXPECT_EQ(examined.size(), 3);
    worker.getCurrentFilename(current);
    EXPECT_EQ(current, examined[2]);
    const auto r = take(worker);
    for (const auto& name : r.names)
        EXPECT_TRUE(examined.contains(name)) << name;
}

// The progress text's name costs the scan nothing per file: it hands a name over only when the
// text has asked for one since, that of the next file it examines (the first file's at the start),
// and once it has ended the last file it examined, kept or not.
TEST_F(BrowseDialogThreadTest, TheNameShownIsOfAFileExaminedSinceItWasLastAskedFor)
{
    BrowseDialogThread worker(&services);
    worker.setSearchData(tmp.get());
    juce::StringArray examined, shown;
    worker.setFileExaminedCallback([&](const juce::File& f) {
        examined.add(f.getFileName());
        if (examined.size() == 3 || examined.size() == 6)
        {
            juce::String name;
            worker.getCurrentFilename(name);
            shown.add(name);
        }
    });
    worker.run();
    ASSERT_GE(examined.size(), 8);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], examined[0]);
    EXPECT_EQ(shown[1], examined[3]);
    juce::String last;
    worker.getCurrentFilename(last);
    EXPECT_EQ(last, examined[examined.size() - 1]);

    // A second scan starts with its own first file.
    examined.clear();
    shown.clear();
    worker.setSearchData(tmp.child("Sub"));
    worker.run();
    ASSERT_GE(shown.size(), 1);
    EXPECT_EQ(shown[0], examined[0]);
}

TEST_F(BrowseDialogThreadTest, LoadFileReplacesTheBlockAndRefusesWhatItCannotRead)
{
    juce::MemoryBlock block("stale", 5);
    EXPECT_TRUE(BrowseDialogThread::loadFile(tmp.child("five.syx"), block));
    EXPECT_EQ(block.getSize(), 5u);
    EXPECT_TRUE(BrowseDialogThread::loadFile(tmp.child("empty.syx"), block));
    EXPECT_EQ(block.getSize(), 0u);

    block.replaceAll("stale", 5);
    EXPECT_FALSE(BrowseDialogThread::loadFile(tmp.child("missing.syx"), block));
    EXPECT_EQ(block.getSize(), 0u);
    EXPECT_FALSE(BrowseDialogThread::loadFile(tmp.child("Sub"), block));

    juce::MemoryBlock huge(static_cast<size_t>(BrowseDialogThread::kMaxScannedFileBytes) + 1);
    ASSERT_TRUE(tmp.child("huge.syx").replaceWithData(huge.getData(), huge.getSize()));
    EXPECT_FALSE(BrowseDialogThread::loadFile(tmp.child("huge.syx"), block));
}

TEST_F(BrowseDialogThreadTest, ScanThreadRunsInTheBackgroundAndHandsItsItemsOver)
{
    // Run as the browser does: start, poll, take once stopped.
    BrowseDialogThread worker(&services);
    worker.setSearchData(tmp.get());
    ASSERT_TRUE(worker.startWorker());
    juce::String current;
    worker.getCurrentFilename(current); // may be any name while it runs
    worker.waitForThreadToExit(-1);
    EXPECT_EQ(take(worker).names.size(), 6);
}

TEST_F(BrowseDialogThreadTest, TheListingTakenAsFilesIsTheItemsWithOneFolderPathPerFolder)
{
    // Names and folders beyond ASCII: the folder's part of a path is cut by its bytes.
    const auto folder = juce::String::fromUTF8("Sub/Kabinett \xc3\x9c/");
    const auto cab1 = juce::String::fromUTF8("Cab \xc3\xa4 1.wav"), cab2 = juce::String::fromUTF8("Cab \xc3\xa4 2.wav");
    ASSERT_TRUE(writeBytes(tmp.child(folder + cab1), {}));
    ASSERT_TRUE(writeBytes(tmp.child(folder + cab2), {}));

    BrowseDialogThread worker(&services);
    worker.setSearchData(tmp.get());
    worker.run();
    const auto items = take(worker);
    worker.run();
    worker.run(); // files accumulate until taken, as items do
    std::vector<SLC_FILE_ITEM> files;
    worker.takeFiles(files);

    ASSERT_EQ(files.size(), 2u * static_cast<size_t>(items.names.size()));
    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto& file = files[i];
        const int item = static_cast<int>(i / 2); // each file twice, the earlier scan's first
        EXPECT_EQ(file.name, items.names[item]);
        EXPECT_EQ(file.value, items.values[(size_t) item]);
        EXPECT_EQ(file.getPath(), items.tooltips[item]);
        EXPECT_TRUE(juce::File(file.getPath()).existsAsFile()) << file.getPath();
        EXPECT_TRUE(file.folder.endsWith("/"));
    }

    // The files of one folder share one string for its path.
    const auto folderOf = [&](const juce::String& name) {
        const auto found = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name == name; });
        return found != files.end() ? found->folder : juce::String();
    };
    const auto first = folderOf(cab1);
    const auto second = folderOf(cab2);
    EXPECT_EQ(first, tmp.child(folder + cab1).getParentDirectory().getFullPathName() + "/");
    EXPECT_EQ(first.getCharPointer().getAddress(), second.getCharPointer().getAddress());

    // Taken: nothing left; a listing taken into one that holds files is appended to it.
    std::vector<SLC_FILE_ITEM> again;
    worker.takeFiles(again);
    EXPECT_TRUE(again.empty());
    worker.setSearchData(tmp.child("Sub/Deeper"));
    worker.run();
    worker.takeFiles(files);
    ASSERT_EQ(files.size(), 2u * static_cast<size_t>(items.names.size()) + 1u);
    EXPECT_EQ(files.back().getPath(), tmp.child("Sub/Deeper/Cab 1.wav").getFullPathName());
}

// The scan measures each name for the list that will show it, with the measure of its own
// search: files held from an earlier scan are measured again with the new one, and a name
// outside printable ASCII, or a scan without a measure, leaves the width to the list (-1).
TEST_F(BrowseDialogThreadTest, EachFileComesWithItsNameMeasuredByTheScansMeasure)
{
    // Every advance one unit (or two), a font one pixel high: a name measures its length
    // with the "W" after it.
    const auto uniform = [](float advance) {
        return std::make_shared<const ZELAsciiWidths>(std::vector<float>(95 * 96, advance), 0.0f, 1.0f, 1.0f);
    };
    const auto cab = juce::String::fromUTF8("Cab \xc3\xa4 1.wav");
    ASSERT_TRUE(writeBytes(tmp.child("Sub/" + cab), {}));

    BrowseDialogThread worker(&services);
    worker.setSearchData(tmp.child("Sub"), uniform(1.0f));
    worker.run();
    worker.setSearchData(tmp.child("Sub"), uniform(2.0f));
    worker.run();
    std::vector<SLC_FILE_ITEM> files;
    worker.takeFiles(files);
    ASSERT_FALSE(files.empty());
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(file.nameWidth, file.name == cab ? -1 : 2 * (file.name.length() + 1));
    }

    worker.setSearchData(tmp.child("Sub"));
    worker.run();
    files.clear();
    worker.takeFiles(files);
    ASSERT_FALSE(files.empty());
    for (const auto& file : files)
        EXPECT_EQ(file.nameWidth, -1) << file.name;
}
