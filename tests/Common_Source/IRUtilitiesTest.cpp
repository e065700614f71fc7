/*
 * Tests the IR helpers: name padding and folding to printable ASCII, bounded file loading, the
 * 32-bit device word layout (name bytes, format byte, samples, raw float blocks), and the IR file
 * image with its name, count, banner, flag, samples and zero padding. The helpers in the anonymous
 * namespace load the golden file from the test data directory, rebuild the samples it was made
 * from, and pick bytes and words out of images. This keeps the layout checks independent of the
 * code under test. Encoding must match the golden file byte for byte, decoding must return its
 * name and samples exactly, and every refused input must leave the outputs unchanged.
 */
#include "ScopedTempFolder.h"

#include <IRUtilities.h>
#include <ZELNameUtilities.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// 32 name bytes of a device IR, unpacked by hand: byte i sits in bits 8*(i%4) of word i/4.
std::string nameBytes(const std::vector<uint32_t>& words)
{
    std::string bytes;
    // Example: words[0] = 0x44434241 gives the bytes 0x41, 0x42, 0x43, 0x44 for i = 0..3, which is
    // "ABCD". The caller must pass at least 8 words.
    for (int i = 0; i < 32; ++i)
        bytes += static_cast<char>((words[static_cast<size_t>(i / 4)] >> (8 * (i % 4))) & 0xFF);
    return bytes;
}

juce::MemoryBlock goldenIrFile()
{
    juce::MemoryBlock block;
    // The result of the load is not checked here, so callers assert the block's size before they
    // use it.
    juce::File(TONMIRA_TEST_DATA_DIR "/ir_files/golden_cab.ir").loadFileAsData(block);
    return block;
}

std::vector<double> goldenSamples()
{
    std::vector<double> samples(IR_FILE_SAMPLE_COUNT);
    // Each value is (i*37 mod 257 - 128)/256, a multiple of 1/256 between -0.5 and 0.5, so it is
    // exact as a float and the decode test can compare with ==. For example, i = 1 gives (37 -
    // 128)/256 = -0.35546875.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<double>(static_cast<int>((i * 37) % 257) - 128) / 256.0;
    return samples;
}

uint32_t wordAt(const juce::MemoryBlock& block, int index)
{
    // Reads the little-endian word that starts at byte 4*index, so word 16 is bytes 64..67. The
    // block must hold at least 4*index + 4 bytes.
    return juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + 4 * index);
}
} // namespace

TEST(IRNameTest, PadIrNamePadsToTheWidthAndNeverCuts)
{
    const auto forty = juce::String::repeatedString("x", 40);
    struct Case
    {
        juce::String name;
        bool irFile;
        juce::String expected;
    };
    // The width is 32 characters for device names and 64 for IR files. An empty name stays empty
    // in both, and a name at or past the width comes back whole rather than cut. For example,
    // "abc" for a file gains 61 spaces to reach 64.
    const Case cases[] = {
        { "", false, "" },
        { "", true, "" },
        { "A", false, "A" + juce::String::repeatedString(" ", 31) },
        { forty, false, forty },
        { "abc", true, "abc" + juce::String::repeatedString(" ", 61) },
        { juce::String::repeatedString("y", 64), true, juce::String::repeatedString("y", 64) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(padIrName(c.name, c.irFile), c.expected) << c.name << " / " << int(c.irFile);
}

TEST(IRNameTest, NamesBecomePrintableAsciiOneCharacterForOne)
{
    struct Case
    {
        juce::String in, out;
    };
    // Each non-ASCII character becomes a single '_' however many UTF-8 bytes it takes: ö (two
    // bytes) and € (three bytes) each give one '_'. Tab, 0x7F and 0xF7 are replaced the same way.
    const Case cases[] = {
        { "Plain 4x12 V30", "Plain 4x12 V30" },
        { juce::String(juce::CharPointer_UTF8("B\xc3\xb6gner \xe2\x82\xac")), "B_gner _" },
        { "tab\there", "tab_here" },
        { juce::String::charToString(0xF7) + "x" + juce::String::charToString(0x7F), "_x_" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ZELName_ToPrintableAscii(c.in), c.out);
        // The folded result, including the empty one, must always pass the printable check.
        EXPECT_TRUE(ZELName_IsPrintableAscii(ZELName_ToPrintableAscii(c.in)));
    }
}

TEST(IRNameTest, OpenFileLoadsRealFilesAndRefusesTheRest)
{
    ScopedTempFolder tmp;
    const auto good = tmp.child("good.syx");
    ASSERT_TRUE(good.replaceWithText("F0"));
    const auto huge = tmp.child("huge.syx");
    {
        juce::FileOutputStream out(huge);
        ASSERT_TRUE(out.openedOk());
        // This file is one byte over IR_FILE_MAX_BYTES.
        ASSERT_TRUE(out.writeRepeatedByte(0xF0, static_cast<size_t>(IR_FILE_MAX_BYTES) + 1));
    }
    const auto folder = tmp.child("folder.syx");
    ASSERT_TRUE(folder.createDirectory().wasOk());

    juce::MemoryBlock block;
    // The good file holds the two text bytes "F0". The other three cases are a missing path, an
    // oversized file and a directory named like a file.
    EXPECT_TRUE(openFile(good, block));
    EXPECT_EQ(block.getSize(), 2u);
    EXPECT_FALSE(openFile(tmp.child("missing.syx"), block));
    EXPECT_FALSE(openFile(huge, block));
    EXPECT_FALSE(openFile(folder, block));
    EXPECT_EQ(block.getSize(), 2u) << "failed loads leave the block alone";
}

TEST(IRDeviceWordsTest, NameBytesAndFormatAreLaidOutLittleEndian)
{
    std::vector<double> samples(IR_SAMPLE_BUFFER_LENGTH, 0.0);
    // Every word starts as a filler value, so the checks show which bytes the conversion actually
    // wrote.
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0xDEADBEEFu);

    ASSERT_TRUE(IR_ConvertFloatingPtToUint(samples.data(), "ABCDE", words.data()));
    // Name bytes run low byte first: 'A' (0x41) is the lowest byte of word 0, and word 1 holds 'E'
    // followed by three spaces.
    EXPECT_EQ(words[0], 0x44434241u);
    EXPECT_EQ(words[1], 0x20202045u);
    // Bytes 28..30 are padding spaces. Byte 31, the top byte of word 7, is the format byte 0x80,
    // which IR_ParseFormatFromUint reads back.
    EXPECT_EQ(words[7], 0x80202020u);
    EXPECT_EQ(nameBytes(words), std::string("ABCDE") + std::string(26, ' ') + "\x80");

    uint8_t format = 0;
    ASSERT_TRUE(IR_ParseFormatFromUint(words.data(), format));
    EXPECT_EQ(format, 0x80);
}

TEST(IRDeviceWordsTest, NamesKeepThirtyOneCharactersAndReadBackTrimmed)
{
    std::vector<double> samples(IR_SAMPLE_BUFFER_LENGTH, 0.0);
    const auto forty = juce::String("0123456789012345678901234567890123456789");
    struct Case
    {
        juce::String name, readBack;
    };
    // At most 31 characters are stored because byte 31 belongs to the format. Reading back trims
    // spaces at both ends, and é folds to '_'.
    const Case cases[] = {
        { forty, forty.substring(0, 31) },
        { "", "" },
        { "Mesa ", "Mesa" },
        { "  Two spaces", "Two spaces" },
        { juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9")), "Caf_" },
    };
    for (const auto& c : cases)
    {
        std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0);
        ASSERT_TRUE(IR_ConvertFloatingPtToUint(samples.data(), c.name, words.data()));
        // The name starts non-empty so that the empty case proves the parser overwrote it.
        juce::String name("untouched");
        ASSERT_TRUE(IR_ParseNameFromUint(words.data(), name));
        EXPECT_EQ(name, c.readBack) << c.name;
        EXPECT_EQ(nameBytes(words)[31], '\x80');
        // Bytes 0..30 must all be printable ASCII whatever name went in, while byte 31 stays the
        // format byte.
        for (char ch : nameBytes(words).substr(0, 31))
            EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << c.name;
    }
}

TEST(IRDeviceWordsTest, SamplesReadByTheFormatByte)
{
    struct Case
    {
        uint32_t word7, word8;
        double sample0;
    };
    // Sample 0 is word 8, and the format byte at the top of word 7 decides how it is read. Without
    // bit 0x80 the word is a signed integer scaled by 2^-31: 0x40000000 = 2^30 gives 0.5, and
    // 0x80000000 gives -1.0. With bit 0x80 the word is float bits, so 0x40000000 gives 2.0. Format
    // 0x7F lacks the bit, so the word 1 reads as 2^-31.
    const Case cases[] = {
        { 0x00000000u, 0x40000000u, 0.5 },        // integer: 2^30 * 2^-31
        { 0x80000000u, 0x40000000u, 2.0 },        // float 2.0
        { 0x00000000u, 0x80000000u, -1.0 },       // integer -2^31
        { 0xC0000000u, 0xBF800000u, -1.0 },       // any format with bit 0x80 reads floats
        { 0x7F000000u, 0x00000001u, std::ldexp(1.0, -31) },
    };
    for (const auto& c : cases)
    {
        std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0);
        words[7] = c.word7;
        words[8] = c.word8;
        // Four guard entries past the buffer start at 9.0, so any write beyond
        // IR_SAMPLE_BUFFER_LENGTH would show.
        std::vector<double> samples(IR_SAMPLE_BUFFER_LENGTH + 4, 9.0);
        ASSERT_TRUE(IR_ConvertUintToFloatingPt(words.data(), samples.data()));
        EXPECT_EQ(samples[0], c.sample0);
        // Entries from IR_DEVICE_IR_SAMPLES up to the buffer length are zeroed, because the device
        // IR carries fewer samples than the buffer holds.
        for (int i = IR_DEVICE_IR_SAMPLES; i < IR_SAMPLE_BUFFER_LENGTH; ++i)
            EXPECT_EQ(samples[static_cast<size_t>(i)], 0.0);
        EXPECT_EQ(samples[IR_SAMPLE_BUFFER_LENGTH], 9.0) << "samples past 2047 are not touched";
    }
}

TEST(IRDeviceWordsTest, SamplesRoundTripExactlyThroughWords)
{
    std::vector<double> samples(IR_SAMPLE_BUFFER_LENGTH);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<double>(static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * std::exp(-0.002 * static_cast<double>(i))));
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS);
    ASSERT_TRUE(IR_ConvertFloatingPtToUint(samples.data(), "Round trip", words.data()));
    std::vector<double> back(IR_SAMPLE_BUFFER_LENGTH);
    ASSERT_TRUE(IR_ConvertUintToFloatingPt(words.data(), back.data()));
    for (int i = 0; i < IR_DEVICE_IR_SAMPLES; ++i)
        ASSERT_EQ(back[static_cast<size_t>(i)], samples[static_cast<size_t>(i)]) << i;

    std::vector<double> raw(IR_RAW_BLOCK_WORDS);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<double>(static_cast<float>(1.0 / (1.0 + static_cast<double>(i))));
    std::vector<uint32_t> rawWords(IR_RAW_BLOCK_WORDS);
    // A raw block has no name or format byte: word i is the float bits of raw[i], so raw[0] = 1.0
    // gives 0x3F800000.
    ASSERT_TRUE(IR_ConvertFloatingPtMinPhaseDataToUint(raw.data(), rawWords.data()));
    EXPECT_EQ(rawWords[0], 0x3F800000u);
    std::vector<double> rawBack(IR_RAW_BLOCK_WORDS);
    ASSERT_TRUE(IR_ConvertUintDataToFloatingPt(rawWords.data(), rawBack.data()));
    EXPECT_EQ(rawBack, raw);
}

TEST(IRDeviceWordsTest, NullPointersAreRefused)
{
    std::vector<double> samples(IR_RAW_BLOCK_WORDS);
    std::vector<uint32_t> words(IR_RAW_BLOCK_WORDS);
    juce::String name;
    uint8_t format = 0;
    // Every conversion and parse reports a null buffer by returning false.
    EXPECT_FALSE(IR_ConvertFloatingPtToUint(nullptr, "x", words.data()));
    EXPECT_FALSE(IR_ConvertFloatingPtToUint(samples.data(), "x", nullptr));
    EXPECT_FALSE(IR_ConvertUintToFloatingPt(nullptr, samples.data()));
    EXPECT_FALSE(IR_ConvertUintToFloatingPt(words.data(), nullptr));
    EXPECT_FALSE(IR_ConvertFloatingPtMinPhaseDataToUint(nullptr, words.data()));
    EXPECT_FALSE(IR_ConvertUintDataToFloatingPt(words.data(), nullptr));
    EXPECT_FALSE(IR_ParseNameFromUint(nullptr, name));
    EXPECT_FALSE(IR_ParseFormatFromUint(nullptr, format));
    EXPECT_FALSE(IR_SetNameInUint(nullptr, "x"));
}

TEST(IRFileImageTest, NameAtTheStartOfAnIrFile)
{
    struct Case
    {
        std::string bytes;
        bool ok;
        juce::String name;
    };
    // The name is the first 64 bytes of the file. Trailing spaces and NUL bytes are cut, but
    // leading spaces are kept, unlike the device-word parser. A block shorter than 64 bytes fails
    // and leaves the name as it was.
    const Case cases[] = {
        { "Mesa5" + std::string(59, ' '), true, "Mesa5" },
        { "  Lead" + std::string(58, ' '), true, "  Lead" },
        { "Short" + std::string(59, '\0'), true, "Short" },
        { std::string(64, ' '), true, "" },
        { std::string(63, 'x'), false, "" },
        { "", false, "" },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock block(c.bytes.data(), c.bytes.size());
        juce::String name("untouched");
        EXPECT_EQ(IR_ParseNameFromIR(block, name), c.ok) << c.bytes;
        EXPECT_EQ(name, c.ok ? c.name : juce::String("untouched")) << c.bytes;
    }
}

TEST(IRFileImageTest, EncodingMatchesTheGoldenFileByteForByte)
{
    const auto golden = goldenIrFile();
    // IR_FILE_BYTES is the full image, 8365 words, as the layout test checks.
    ASSERT_EQ(golden.getSize(), static_cast<size_t>(IR_FILE_BYTES));

    const auto samples = goldenSamples();
    juce::MemoryBlock file;
    // Passing false for the flag yields a flag word of 0, as the layout test shows, which the
    // golden file must also hold.
    ASSERT_TRUE(IR_EncodeIrFile("Golden Cab 4x12", samples.data(), false, file));
    EXPECT_EQ(file, golden);
}

TEST(IRFileImageTest, LayoutOfNameCountBannerFlagAndPadding)
{
    const auto samples = goldenSamples();
    const auto seventy = juce::String::repeatedString("0123456789", 7);

    juce::MemoryBlock longName, shortName, flagged, emptyName;
    ASSERT_TRUE(IR_EncodeIrFile(seventy, samples.data(), false, longName));
    ASSERT_TRUE(IR_EncodeIrFile("abc", samples.data(), false, shortName));
    ASSERT_TRUE(IR_EncodeIrFile("abc", samples.data(), true, flagged));
    ASSERT_TRUE(IR_EncodeIrFile("", samples.data(), false, emptyName));

    // Name field: a longer name is cut at 64 bytes and a shorter one is padded with spaces. An
    // empty name is written as 64 zero bytes rather than spaces, unlike padIrName.
    EXPECT_EQ(std::string(static_cast<const char*>(longName.getData()), 64), seventy.substring(0, 64).toStdString());
    EXPECT_EQ(std::string(static_cast<const char*>(shortName.getData()), 64), "abc" + std::string(61, ' '));
    EXPECT_EQ(std::string(static_cast<const char*>(emptyName.getData()), 64), std::string(64, '\0'));

    for (const auto* file : { &longName, &shortName, &emptyName })
    {
        // Layout of the 8365 words: name words 0..15, count word 16, banner bytes 68..111 (words
        // 17..27), flag word 28, and zero words 29..43. Then come 8192 sample words 44..8235 from
        // byte 176, and 129 zero words 8236..8364.
        ASSERT_EQ(file->getSize(), 8365u * 4u);
        EXPECT_EQ(wordAt(*file, 16), 8192u);
        EXPECT_EQ(std::string(static_cast<const char*>(file->getData()) + 68, 44),
                  "Orvane Audio Systems Tonmira 3 IR enciphered");
        EXPECT_EQ(wordAt(*file, 28), 0u);
        for (int w = 29; w <= 43; ++w)
            EXPECT_EQ(wordAt(*file, w), 0u) << w;
        for (int w = 8236; w <= 8364; ++w)
            ASSERT_EQ(wordAt(*file, w), 0u) << w;
    }
    // Passing true for the flag writes 1 into word 28.
    EXPECT_EQ(wordAt(flagged, 28), 1u);

    // The same samples under different names give the same sample words.
    EXPECT_EQ(std::memcmp(static_cast<const char*>(longName.getData()) + 176,
                          static_cast<const char*>(shortName.getData()) + 176, 32768),
              0);
    juce::MemoryBlock unused;
    // Null samples are refused.
    EXPECT_FALSE(IR_EncodeIrFile("x", nullptr, false, unused));
}

TEST(IRFileImageTest, DecodingGivesBackNameAndSamplesExactly)
{
    std::vector<double> samples(IR_FILE_SAMPLE_COUNT, 7.0);
    juce::String name;
    // The decoded name loses the space padding the encoder added, and every sample compares
    // exactly against the values that built the file.
    ASSERT_EQ(IR_DecodeIrFile(goldenIrFile(), name, samples.data()), eIRFileReadOk);
    EXPECT_EQ(name, "Golden Cab 4x12");
    EXPECT_EQ(samples, goldenSamples());
}

TEST(IRFileImageTest, CorruptIrFilesAreRefusedWithoutTouchingTheOutputs)
{
    const auto golden = goldenIrFile();
    // Each copy keeps the first size bytes of the golden image.
    auto truncated = [&](size_t size) { return juce::MemoryBlock(golden.getData(), size); };
    auto withByte = [&](size_t index, uint8_t value) {
        auto copy = golden;
        copy[index] = static_cast<char>(value);
        return copy;
    };
    auto longer = golden;
    longer.append("x", 1);

    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        IR_FILE_READ_RESULT expected;
    };
    // At 111 bytes the banner (bytes 68..111) is incomplete, 176 is the header alone, and 32943 is
    // one byte short of 176 + 32768. Byte 111 is the last banner byte. Byte 64 is the low byte of
    // the count word, so 8192 = 0x2000 becomes 0x2001 = 8193.
    const Case cases[] = {
        { "empty", juce::MemoryBlock(), eIRFileReadTooShort },
        { "5 bytes", truncated(5), eIRFileReadTooShort },
        { "111 bytes", truncated(111), eIRFileReadTooShort },
        { "header only", truncated(176), eIRFileReadTooShort },
        { "last sample word cut", truncated(32943), eIRFileReadTooShort },
        { "one byte too many", longer, eIRFileReadTooLong },
        { "banner byte changed", withByte(68 + 43, 'x'), eIRFileReadBadBanner },
        { "sample count 8193", withByte(64, 0x01), eIRFileReadBadCount },
    };
    for (const auto& c : cases)
    {
        // The outputs start at known values so that every refusal can be shown to leave them
        // unchanged.
        std::vector<double> samples(IR_FILE_SAMPLE_COUNT, 7.0);
        juce::String name("untouched");
        EXPECT_EQ(IR_DecodeIrFile(c.file, name, samples.data()), c.expected) << c.what;
        EXPECT_EQ(name, "untouched") << c.what;
        EXPECT_EQ(samples, std::vector<double>(IR_FILE_SAMPLE_COUNT, 7.0)) << c.what;
    }

    // The trailing zero words are not needed to read the samples.
    std::vector<double> samples(IR_FILE_SAMPLE_COUNT);
    juce::String name;
    // 32944 bytes is the 176-byte header plus the 32768 sample bytes, which is all the decoder
    // needs.
    EXPECT_EQ(IR_DecodeIrFile(truncated(32944), name, samples.data()), eIRFileReadOk);
    // A null sample buffer is refused even when the file itself is valid.
    EXPECT_EQ(IR_DecodeIrFile(golden, name, nullptr), eIRFileReadBadArguments);
}
