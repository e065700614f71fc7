/*
 * Tests for TonmiraIrFiles writing, checking and renaming IR files, both .ir files built from
 * 16384 doubles and .syx dumps, and for the engine's rename, which is tied to a session slot. The
 * .ir output is compared byte for byte with a stored golden file, so goldenSamples and the name
 * "Golden Cab 4x12" must stay as they are. FailingReplace makes the replace stage of the ZELFile
 * write path fail, to show that a failed write leaves the old file as it was and adds no other
 * file. HandBuiltDumps builds the .syx dumps from a model, a cab number and a sample format.
 * RecordingAlerts collects the alerts that a failed rename shows.
 */
#include "FakeServices.h"
#include "HandBuiltDumps.h"
#include "ScopedTempFolder.h"
#include "TestSeams.h"

#include <IRFileParser.h>
#include <TonmiraIrFiles.h>
#include <TonmiraProcessing.h>
#include <TonmiraSession.h>
#include <ZELFileUtilities.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Builds the sample set behind the golden file: the first 8192 entries repeat a pattern with
// period 257 between -0.5 and 0.5, and the last 8192 are zero. For example, i = 1 gives (37 - 128)
// / 256 ≈ -0.355, and i = 7 gives (259 % 257 - 128) / 256 = -126 / 256.
std::vector<double> goldenSamples()
{
    std::vector<double> samples(16384, 0.0);
    // The integer cast comes before the subtraction so the unsigned result of % can go negative.
    for (size_t i = 0; i < 8192; ++i)
        samples[i] = static_cast<double>(static_cast<int>((i * 37) % 257) - 128) / 256.0;
    return samples;
}

// The return value of loadFileAsData is ignored, so a file that cannot be read gives the fresh,
// empty block.
juce::MemoryBlock contentsOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// TONMIRA_TEST_DATA_DIR is a compile-time string that is joined to the relative path.
juce::MemoryBlock goldenIrFile() { return contentsOf(juce::File(TONMIRA_TEST_DATA_DIR "/ir_files/golden_cab.ir")); }

// RAII scope for a fault injector: it is installed for its lifetime and fails only the replace
// stage. The tests keep it in an inner block so that only the call inside that block fails.
class FailingReplace : public ZELFileFaultInjector
{
public:
    FailingReplace() { ZELFile_SetFaultInjector(this); }
    // Clearing the injector lets later writes in the same process succeed.
    ~FailingReplace() override { ZELFile_SetFaultInjector(nullptr); }
    bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File&) override { return stage == eZELFileStageReplace; }
};
} // namespace

TEST(TonmiraIrFilesTest, IrFileIsWrittenWithTheIrExtensionAndMatchesTheGoldenFile)
{
    ScopedTempFolder tmp;
    const auto samples = goldenSamples();

    // The path asks for .wav inside folders that do not exist yet. The call must add the missing
    // folders and write the file with .ir instead.
    ASSERT_TRUE(TonmiraIrFiles::createEncryptedIRFile(tmp.child("new/folder/Golden.wav").getFullPathName(),
                                                      "Golden Cab 4x12", samples.data(), false));
    EXPECT_EQ(contentsOf(tmp.child("new/folder/Golden.ir")), goldenIrFile());
    EXPECT_FALSE(tmp.child("new/folder/Golden.wav").exists());
    // A count of one shows that no temporary file or .wav file is left next to the result.
    EXPECT_EQ(tmp.child("new/folder").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST(TonmiraIrFilesTest, FailedIrWriteKeepsTheOldFile)
{
    ScopedTempFolder tmp;
    const auto samples = goldenSamples();
    const auto target = tmp.child("cab.ir");
    // These known contents are the bytes that must survive the failed replace.
    ASSERT_TRUE(target.replaceWithText("previous contents"));

    {
        FailingReplace failing;
        EXPECT_FALSE(TonmiraIrFiles::createEncryptedIRFile(target.getFullPathName(), "x", samples.data(), false));
    }
    EXPECT_EQ(target.loadFileAsString(), "previous contents");
    // Only cab.ir is left, so the failed write also removed its temporary file.
    EXPECT_EQ(tmp.entries(), juce::StringArray("cab.ir"));

    // A folder in the way of the .ir file.
    ASSERT_TRUE(tmp.child("blocked.ir").createDirectory().wasOk());
    // The .syx path is redirected to blocked.ir, which is a folder. The write must fail and leave
    // the folder in place.
    EXPECT_FALSE(TonmiraIrFiles::createEncryptedIRFile(tmp.child("blocked.syx").getFullPathName(), "x",
                                                       samples.data(), false));
    EXPECT_TRUE(tmp.child("blocked.ir").isDirectory());

    EXPECT_FALSE(TonmiraIrFiles::createEncryptedIRFile({}, "x", samples.data(), false));
    EXPECT_FALSE(TonmiraIrFiles::createEncryptedIRFile(tmp.child("null.ir").getFullPathName(), "x", nullptr, false));
    EXPECT_EQ(tmp.entries(), juce::StringArray({ "blocked.ir", "cab.ir" }));
}

TEST(TonmiraIrFilesTest, WordsAreWrittenLittleEndian)
{
    ScopedTempFolder tmp;
    // 0x04030201 must come out as 01 02 03 04, with the least significant byte first.
    const uint32_t words[] = { 0x04030201u, 0xF7F0A0B0u };
    ASSERT_TRUE(TonmiraIrFiles::writeMinPhaseDataToDisk(tmp.child("words.bin").getFullPathName(), words, 2));
    const uint8_t expected[] = { 0x01, 0x02, 0x03, 0x04, 0xB0, 0xA0, 0xF0, 0xF7 };
    EXPECT_EQ(contentsOf(tmp.child("words.bin")), juce::MemoryBlock(expected, sizeof expected));
}

TEST(TonmiraIrFilesTest, VerifyIrFileComparesTheBannerAndRefusesShortBlocks)
{
    const auto golden = goldenIrFile();
    std::vector<uint32_t> words(28);
    for (size_t w = 0; w < words.size(); ++w)
        words[w] = juce::ByteOrder::littleEndianInt(static_cast<const char*>(golden.getData()) + 4 * w);

    EXPECT_TRUE(TonmiraIrFiles::verifyIrFile(words.data()));
    EXPECT_TRUE(TonmiraIrFiles::verifyIrFile(golden));
    EXPECT_TRUE(TonmiraIrFiles::verifyIrFile(juce::MemoryBlock(golden.getData(), 112)));
    EXPECT_FALSE(TonmiraIrFiles::verifyIrFile(juce::MemoryBlock(golden.getData(), 111)));
    EXPECT_FALSE(TonmiraIrFiles::verifyIrFile(juce::MemoryBlock()));
    EXPECT_FALSE(TonmiraIrFiles::verifyIrFile(static_cast<const uint32_t*>(nullptr)));

    // Flips one bit in each of the 44 bytes held in words 17 to 27. For example, byte 5 hits word
    // 17 + 5/4 = 18 at bit 8 * (5 % 4) = 8. Every flip must make the check fail.
    for (int byte = 0; byte < 44; ++byte)
    {
        auto changed = words;
        changed[static_cast<size_t>(17 + byte / 4)] ^= 1u << (8 * (byte % 4));
        EXPECT_FALSE(TonmiraIrFiles::verifyIrFile(changed.data())) << "banner byte " << byte;
    }
}

TEST(TonmiraIrFilesTest, RenamingAnIrFileRebuildsItFromTheSlotSamples)
{
    ScopedTempFolder tmp;
    const auto samples = goldenSamples();
    const auto file = tmp.child("cab.ir");
    // The file is first written with another name, so that matching the golden file afterwards
    // shows the name was replaced.
    ASSERT_TRUE(TonmiraIrFiles::createEncryptedIRFile(file.getFullPathName(), "Old name", samples.data(), false));

    ASSERT_TRUE(TonmiraIrFiles::renameQuelvarIr(samples.data(), "Golden Cab 4x12", file));
    EXPECT_EQ(contentsOf(file), goldenIrFile());

    // With no samples nothing is rebuilt, and the golden bytes stay.
    EXPECT_FALSE(TonmiraIrFiles::renameQuelvarIr(nullptr, "No samples", file));
    EXPECT_EQ(contentsOf(file), goldenIrFile());
}

//==============================================================================
namespace
{
using namespace HandBuiltDumps;

juce::MemoryBlock cabDump(uint8_t model, uint32_t cab, uint8_t format)
{
    return join(cabDumpMessages(model, cab, sampleWords(format, cab + model)));
}

// Unpacks a dump into 2048 words without asking for the cab number. EXPECT_TRUE reports a failed
// unpack inside the calling test.
std::vector<uint32_t> wordsOf(const juce::MemoryBlock& dump)
{
    std::vector<uint32_t> words(2048);
    EXPECT_TRUE(IR_UnpackSysexToUint(dump, words.data(), nullptr));
    return words;
}
} // namespace

TEST(TonmiraIrFilesTest, SyxFilesAreWrittenOnlyForModelsWithCabIrsAndOnlyWhole)
{
    ScopedTempFolder tmp;
    const auto dump6 = cabDump(6, 515, 0x80);
    const auto dump3 = cabDump(3, 12, 0x80);

    ASSERT_TRUE(TonmiraIrFiles::writeIRToDisk(tmp.child("new folder/six.syx").getFullPathName(),
                                              static_cast<const uint8_t*>(dump6.getData()), 6));
    EXPECT_EQ(contentsOf(tmp.child("new folder/six.syx")), dump6);
    ASSERT_TRUE(TonmiraIrFiles::writeIRToDisk(tmp.child("three.syx").getFullPathName(), dump3, 3));
    EXPECT_EQ(contentsOf(tmp.child("three.syx")), dump3);

    const auto existing = tmp.child("existing.syx");
    ASSERT_TRUE(existing.replaceWithText("keep me"));
    auto damaged = dump3;
    // Flips one bit inside a data message, so the dump no longer checks out.
    damaged[500] = static_cast<char>(damaged[500] ^ 1);
    // Removing the last 13 bytes drops the dump's end message.
    auto shortDump = juce::MemoryBlock(dump3.getData(), dump3.getSize() - 13);

    struct Case
    {
        const char* what;
        juce::MemoryBlock dump;
        uint8_t model;
    };
    const Case cases[] = {
        { "model 2", dump3, 2 },
        { "model 1", dump3, 1 },
        { "model byte differs from the dump", dump3, 6 },
        { "damaged dump", damaged, 3 },
        { "dump without its end", shortDump, 3 },
        { "empty", juce::MemoryBlock(), 3 },
    };
    // Every refused case must also leave the existing file's text untouched.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(TonmiraIrFiles::writeIRToDisk(existing.getFullPathName(), c.dump, c.model)) << c.what;
        EXPECT_EQ(existing.loadFileAsString(), "keep me") << c.what;
    }
    EXPECT_FALSE(TonmiraIrFiles::writeIRToDisk(existing.getFullPathName(), nullptr, 3));
    // A valid model 3 dump is still refused when model 2 is passed in.
    EXPECT_FALSE(TonmiraIrFiles::writeIRToDisk(existing.getFullPathName(), static_cast<const uint8_t*>(dump3.getData()), 2));
    EXPECT_EQ(existing.loadFileAsString(), "keep me");

    // A failure while replacing leaves the old file byte-identical.
    {
        FailingReplace failing;
        // Replacing a finished .syx file with the model 6 dump fails at the replace stage, so the
        // model 3 bytes must stay.
        EXPECT_FALSE(TonmiraIrFiles::writeIRToDisk(tmp.child("three.syx").getFullPathName(), dump6, 6));
    }
    EXPECT_EQ(contentsOf(tmp.child("three.syx")), dump3);
    // These three names alone show that no temporary file survived any of the failed writes.
    EXPECT_EQ(tmp.entries(), juce::StringArray({ "existing.syx", "new folder", "three.syx" }));
}

TEST(TonmiraIrFilesTest, VerifySysexFileTellsUsableQuelvarAndUnusableFiles)
{
    // A raw dump of 8192 identical words, built with rawDumpMessages instead of the cab dump
    // layout.
    auto rawDump = [](uint8_t model) {
        std::vector<uint32_t> words(8192, 0x3F000000u);
        return join(rawDumpMessages(model, words));
    };
    auto wrongChecksum = cabDump(8, 1, 0x80);
    // The flipped bit at byte 100 leaves the dump well formed, but its checksum no longer matches.
    wrongChecksum[100] = static_cast<char>(wrongChecksum[100] ^ 0x02);
    auto rawNoEnd = rawDump(3);
    rawNoEnd.setSize(rawNoEnd.getSize() - 13);
    const auto full = cabDump(3, 5, 0x80);

    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        uint32_t expected;
    };
    // With cab dumps, only format 0xA0 is classed as Quelvar. Formats 0x80 and 0x00 are usable,
    // and model 1 is not usable whatever its format.
    const Case cases[] = {
        { "model 8 Quelvar", cabDump(8, 300, 0xA0), TonmiraIrFiles::eSysexFileQuelvar },
        { "model 8 Standard", cabDump(8, 300, 0x80), TonmiraIrFiles::eSysexFileUsable },
        { "model 3 integer samples", cabDump(3, 5, 0x00), TonmiraIrFiles::eSysexFileUsable },
        { "model 1", cabDump(1, 5, 0x80), TonmiraIrFiles::eSysexFileNotUsable },
        { "model 3 raw dump", rawDump(3), TonmiraIrFiles::eSysexFileUsable },
        { "raw dump without its end", rawNoEnd, TonmiraIrFiles::eSysexFileNotUsable },
        { "wrong checksum", wrongChecksum, TonmiraIrFiles::eSysexFileNotUsable },
        { "without its end", juce::MemoryBlock(full.getData(), full.getSize() - 13), TonmiraIrFiles::eSysexFileNotUsable },
        { "empty", juce::MemoryBlock(), TonmiraIrFiles::eSysexFileNotUsable },
        { "5 bytes", juce::MemoryBlock(full.getData(), 5), TonmiraIrFiles::eSysexFileNotUsable },
        { "111 bytes", juce::MemoryBlock(full.getData(), 111), TonmiraIrFiles::eSysexFileNotUsable },
        { "another message", join({ message(3, 0x64, { 0x7A, 0x00 }) }), TonmiraIrFiles::eSysexFileNotUsable },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TonmiraIrFiles::verifySysexFile(c.file), c.expected) << c.what;
}

TEST(TonmiraIrFilesTest, RenamingASyxFileKeepsFormatCabNumberAndSamples)
{
    ScopedTempFolder tmp;
    RecordingAlerts alerts;
    const auto original = cabDump(6, 513, 0xA0);
    const auto file = tmp.child("quelvar.syx");
    ASSERT_TRUE(file.replaceWithData(original.getData(), original.getSize()));

    // A .syx file carries its own samples, so no slot samples are needed and no alert is shown.
    ASSERT_TRUE(TonmiraIrFiles::renameIr(nullptr, "Fresh name", file));
    EXPECT_TRUE(alerts.taken().empty());

    const auto renamed = contentsOf(file);
    ASSERT_EQ(renamed.getSize(), original.getSize());
    uint16_t cab = 0;
    std::vector<uint32_t> words(2048);
    ASSERT_TRUE(IR_UnpackSysexToUint(renamed, words.data(), &cab));
    EXPECT_EQ(cab, 513);
    // The format byte 0xA0 in word 7 must survive the rename.
    EXPECT_EQ(words[7] >> 24, 0xA0u);
    const auto before = wordsOf(original);
    // Words 8 onwards hold the samples and must be unchanged.
    EXPECT_TRUE(std::equal(words.begin() + 8, words.end(), before.begin() + 8));
    juce::String name;
    ASSERT_TRUE(IR_ParseNameFromUint(words.data(), name));
    EXPECT_EQ(name, "Fresh name");

    // Only the first data message (name words 0 to 7) and the end message change.
    for (size_t i = 0; i < renamed.getSize(); ++i)
    {
        if (renamed[i] != original[i])
        {
            // Bytes 12 to 181 are the first data message, which holds the name words, and the last
            // 13 bytes are the end message. No other byte may differ.
            EXPECT_TRUE((i >= 12 && i < 12 + 170) || i >= renamed.getSize() - 13) << "byte " << i;
        }
    }
    EXPECT_EQ(tmp.entries(), juce::StringArray("quelvar.syx"));

    // An extension in capitals is renamed too: the importer reads such a file.
    const auto capitals = tmp.child("CAPITALS.SYX");
    ASSERT_TRUE(capitals.replaceWithData(original.getData(), original.getSize()));
    ASSERT_TRUE(TonmiraIrFiles::renameIr(nullptr, "In capitals", capitals));
    EXPECT_TRUE(alerts.taken().empty());
    ASSERT_TRUE(IR_UnpackSysexToUint(contentsOf(capitals), words.data(), &cab));
    ASSERT_TRUE(IR_ParseNameFromUint(words.data(), name));
    EXPECT_EQ(name, "In capitals");
}

TEST(TonmiraIrFilesTest, FailedRenamesAlertAndLeaveTheFileAsItWas)
{
    ScopedTempFolder tmp;
    RecordingAlerts alerts;
    const auto samples = goldenSamples();
    const auto dump = cabDump(3, 7, 0x80);

    const auto truncated = tmp.child("truncated.syx");
    ASSERT_TRUE(truncated.replaceWithData(dump.getData(), dump.getSize() - 13));
    const auto empty = tmp.child("empty.syx");
    ASSERT_TRUE(empty.create().wasOk());
    const auto tiny = tmp.child("tiny.syx");
    ASSERT_TRUE(tiny.replaceWithData(dump.getData(), 5));
    const auto folder = tmp.child("folder.syx");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto wav = tmp.child("cab.wav");
    ASSERT_TRUE(wav.replaceWithText("RIFF"));
    // A 1 MiB file of zero bytes.
    const auto huge = tmp.child("huge.syx");
    {
        juce::FileOutputStream out(huge);
        ASSERT_TRUE(out.writeRepeatedByte(0, 1 << 20));
    }
    // This listing is the state that every failed case must leave the folder in.
    juce::StringArray before = tmp.entries();

    struct Case
    {
        const char* what;
        juce::File file;
        const double* samples;
    };
    const Case cases[] = {
        { "dump without its end", truncated, nullptr },
        { "empty file", empty, nullptr },
        { "5 bytes", tiny, nullptr },
        { "a folder", folder, nullptr },
        { "a WAV file", wav, samples.data() },
        { "a huge file", huge, nullptr },
        { "no file", juce::File(), samples.data() },
        { "missing file", tmp.child("missing.syx"), nullptr },
        { ".ir without slot samples", tmp.child("missing.ir"), nullptr },
    };
    for (const auto& c : cases)
    {
        const auto contents = c.file.existsAsFile() ? contentsOf(c.file) : juce::MemoryBlock();
        EXPECT_FALSE(TonmiraIrFiles::renameIr(c.samples, "New", c.file)) << c.what;
        const auto shown = alerts.taken();
        // Each refusal shows exactly one alert, and taken() clears the list for the next case.
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].message, "The IR cannot be renamed.");
        if (c.file.existsAsFile())
        {
            EXPECT_EQ(contentsOf(c.file).toString(), contents.toString()) << c.what;
        }
    }
    EXPECT_EQ(tmp.entries(), before);
}

//==============================================================================
// The engine's rename takes the slot's samples from the session, and only for the slot's
// own file: rebuilding any other .ir file from them would give it another IR's samples.
TEST(TonmiraIrFilesTest, EngineRenamesAnIrFileOnlyFromTheSlotThatHoldsIt)
{
    ScopedTempFolder tmp;
    RecordingAlerts alerts;
    FakeServices services;
    // The session is placed in services so that the engine can reach it through services.
    auto session = std::make_unique<TonmiraSession>(&services);
    services.session = session.get();
    TonmiraProcessing engine;
    engine.initializeClassVariables(nullptr, &services, false);

    const auto samples = goldenSamples();
    const auto slotFile = tmp.child("slot.ir");
    ASSERT_TRUE(TonmiraIrFiles::createEncryptedIRFile(slotFile.getFullPathName(), "Old name", samples.data(), false));
    const auto otherFile = tmp.child("other.ir");
    // These samples differ from the golden set, so a file rebuilt from slot 3's samples would no
    // longer match otherContents.
    std::vector<double> otherSamples(16384, 0.0);
    otherSamples[0] = 0.25;
    ASSERT_TRUE(TonmiraIrFiles::createEncryptedIRFile(otherFile.getFullPathName(), "Other", otherSamples.data(), false));
    const auto otherContents = contentsOf(otherFile);

    // Parses the slot file so that its record can be loaded into slot 3. The rename then has both
    // a file and samples for that slot.
    IRFileParser parser { juce::StringArray(slotFile.getFullPathName()) };
    parser.parseFiles();
    juce::Array<IR_DATA*> records;
    parser.getIrData(records);
    ASSERT_TRUE(records[0]->valid);
    session->loadIrs(records, 3);

    // The slot's own file: rebuilt from the slot's samples with the new name.
    auto file = slotFile;
    ASSERT_TRUE(engine.renameIr(3, "Golden Cab 4x12", file));
    EXPECT_TRUE(alerts.taken().empty());
    EXPECT_EQ(contentsOf(slotFile), goldenIrFile());

    // Another slot, an empty slot, another file, no slot: refused with the alert, nothing written.
    struct Case
    {
        const char* what;
        int slot;
        juce::File file;
    };
    const Case cases[] = {
        { "another file", 3, otherFile },
        { "an empty slot", 4, otherFile },
        { "an empty slot holding nothing", 4, slotFile },
        { "no slot", 9, slotFile },
    };
    for (const auto& c : cases)
    {
        auto target = c.file;
        EXPECT_FALSE(engine.renameIr(c.slot, "Wrong", target)) << c.what;
        EXPECT_EQ(alerts.taken().size(), 1u) << c.what;
        // The Quelvar rename is refused for the same cases. It shows no alert, since the alert
        // list is checked only after renameIr.
        EXPECT_FALSE(engine.renameQuelvarIr(c.slot, "Wrong", target)) << c.what;
    }
    EXPECT_EQ(contentsOf(otherFile), otherContents);
    EXPECT_EQ(contentsOf(slotFile), goldenIrFile());

    // Without a session nothing is rebuilt.
    services.session = nullptr;
    EXPECT_FALSE(engine.renameQuelvarIr(3, "No session", file));
    EXPECT_EQ(contentsOf(slotFile), goldenIrFile());
    // The session is put back so that the .syx rename below runs with a session in place.
    services.session = session.get();

    // A .syx file is renamed whatever the slot.
    const auto dump = cabDump(7, 42, 0x80);
    auto syx = tmp.child("cab.syx");
    ASSERT_TRUE(syx.replaceWithData(dump.getData(), dump.getSize()));
    // Slot 0 holds nothing, yet the .syx file is still renamed, because its samples come from the
    // file itself.
    ASSERT_TRUE(engine.renameIr(0, "Seven", syx));
    juce::String name;
    ASSERT_TRUE(IR_ParseNameFromSysex(contentsOf(syx), name));
    EXPECT_EQ(name, "Seven");
    EXPECT_TRUE(alerts.taken().empty());
}
