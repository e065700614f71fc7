#include "ScopedTempFolder.h"

#include <TonmiraIrFiles.h>
#include <ZELFileUtilities.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<double> goldenSamples()
{
    std::vector<double> samples(16384, 0.0);
    for (size_t i = 0; i < 8192; ++i)
        samples[i] = static_cast<double>(static_cast<int>((i * 37) % 257) - 128) / 256.0;
    return samples;
}

juce::MemoryBlock contentsOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

juce::MemoryBlock goldenIrFile() { return contentsOf(juce::File(TONMIRA_TEST_DATA_DIR "/ir_files/golden_cab.ir")); }

class FailingReplace : public ZELFileFaultInjector
{
public:
    FailingReplace() { ZELFile_SetFaultInjector(this); }
    ~FailingReplace() override { ZELFile_SetFaultInjector(nullptr); }
    bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File&) override { return stage == eZELFileStageReplace; }
};
} // namespace

TEST(TonmiraIrFilesTest, IrFileIsWrittenWithTheIrExtensionAndMatchesTheGoldenFile)
{
    ScopedTempFolder tmp;
    const auto samples = goldenSamples();

    ASSERT_TRUE(TonmiraIrFiles::createEncryptedIRFile(tmp.child("new/folder/Golden.wav").getFullPathName(),
                                                      "Golden Cab 4x12", samples.data(), false));
    EXPECT_EQ(contentsOf(tmp.child("new/folder/Golden.ir")), goldenIrFile());
    EXPECT_FALSE(tmp.child("new/folder/Golden.wav").exists());
    EXPECT_EQ(tmp.child("new/folder").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST(TonmiraIrFilesTest, FailedIrWriteKeepsTheOldFile)
{
    ScopedTempFolder tmp;
    const auto samples = goldenSamples();
    const auto target = tmp.child("cab.ir");
    ASSERT_TRUE(target.replaceWithText("previous contents"));

    {
        FailingReplace failing;
        EXPECT_FALSE(TonmiraIrFiles::createEncryptedIRFile(target.getFullPathName(), "x", samples.data(), false));
    }
    EXPECT_EQ(target.loadFileAsString(), "previous contents");
    EXPECT_EQ(tmp.entries(), juce::StringArray("cab.ir"));

    // A folder in the way of the .ir file.
    ASSERT_TRUE(tmp.child("blocked.ir").createDirectory().wasOk());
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
    ASSERT_TRUE(TonmiraIrFiles::createEncryptedIRFile(file.getFullPathName(), "Old name", samples.data(), false));

    ASSERT_TRUE(TonmiraIrFiles::renameQuelvarIr(samples.data(), "Golden Cab 4x12", file));
    EXPECT_EQ(contentsOf(file), goldenIrFile());

    EXPECT_FALSE(TonmiraIrFiles::renameQuelvarIr(nullptr, "No samples", file));
    EXPECT_EQ(contentsOf(file), goldenIrFile());
}
