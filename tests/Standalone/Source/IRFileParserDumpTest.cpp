/*
 * Builds sysex dumps by hand, writes each to a temporary file and imports it through IRFileParser,
 * checking what lands in the IR_DATA. Cab dumps of four models, in float and integer sample
 * formats, must give back their name and exactly their 2040 samples. Raw dumps must give back all
 * 8192 samples and no name. A Quelvar dump and a set of damaged variants of one good dump must
 * each be refused with their error code, named after the file and with no samples. A final check
 * that the undamaged dump imports shows that each refusal comes from its damage.
 */
#include "HandBuiltDumps.h"
#include "IRFileParser.h"
#include "ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// The bits of the float as one 32-bit word, copied with memcpy, which is how a float-format dump
// stores a sample.
uint32_t floatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

// Float samples that single precision holds exactly.
float floatSample(int i) { return (float) ((i * 31) % 201 - 100) / 128.0f; }
// The low 16 bits are always zero, so the value divided by 2^31 is exact in a double; for i = 0 it
// is 0 - 0x40000000, read as -1073741824, which imports as -0.5.
int32_t intSample(int i) { return (int32_t) (((uint32_t) ((i * 7919) % 65536) << 16) - 0x40000000u); }

// A device IR: the name in words 0 to 7 (little-endian bytes, format byte last), then 2040
// samples as floats (format with bit 0x80) or as integers.
std::vector<uint32_t> deviceIr(const char* name, uint8_t format)
{
    // 2048 words: 8 words of name and format, then 2040 samples from word 8.
    std::vector<uint32_t> words(2048, 0);
    for (int i = 0; i < 32; ++i)
    {
        // Byte 31 is the top byte of word 7 and holds the format; a name shorter than 31 bytes is
        // padded with spaces, and anything past byte 30 is dropped.
        uint8_t byte = i == 31 ? format : (uint8_t) ' ';
        if (i < 31 && i < (int) std::strlen(name))
            byte = (uint8_t) name[i];
        // Byte i goes into word i / 4 at shift 8 * (i % 4); for byte 31 that is word 7, shift 24.
        words[(size_t) (i / 4)] |= (uint32_t) byte << (8 * (i % 4));
    }
    for (int i = 0; i < 2040; ++i)
        words[(size_t) (8 + i)] = (format & 0x80) != 0 ? floatWord(floatSample(i)) : (uint32_t) intSample(i);
    return words;
}

juce::File writeFile(const ScopedTempFolder& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const juce::File f = folder.child(name);
    if (bytes.isEmpty())
        f.create(); // replaceWithData deletes the file for no bytes
    else
        f.replaceWithData(bytes.getData(), bytes.getSize());
    return f;
}

std::unique_ptr<IR_DATA> parseOne(const juce::File& file)
{
    // A parser over a list holding this one path, so the first parseNextFile call reads this file.
    IRFileParser parser { juce::StringArray(file.getFullPathName()) };
    auto data = std::make_unique<IR_DATA>();
    // EXPECT rather than ASSERT, so the data is still returned when parsing fails and the caller
    // checks valid itself.
    EXPECT_TRUE(parser.parseNextFile(*data));
    return data;
}
} // namespace

TEST(IRFileParserDumpTest, CabDumpsOfEveryModelImportTheirSamplesAndName)
{
    ScopedTempFolder folder;
    for (int modelNumber : { 3, 6, 7, 8 })
        for (int formatNumber : { 0x80, 0x00 })
        {
            const auto model = (uint8_t) modelNumber;
            const auto format = (uint8_t) formatNumber;
            const juce::String label = "m" + juce::String(model) + "_f" + juce::String(format);
            SCOPED_TRACE(label);
            const juce::String name = "Dump Cab " + juce::String(model);
            const auto dump = HandBuiltDumps::join(
                HandBuiltDumps::cabDumpMessages(model, 5, deviceIr(name.toRawUTF8(), format)));
            const auto data = parseOne(writeFile(folder, label + ".syx", dump));

            ASSERT_TRUE(data->valid) << data->error;
            EXPECT_EQ(data->error, (uint32_t) eIrErrorNone);
            EXPECT_EQ(data->fileType, (uint32_t) eIrFileSyx);
            EXPECT_EQ(data->name, name);
            EXPECT_TRUE(data->nameEditable);
            EXPECT_FALSE(data->highResolution);
            EXPECT_FALSE(data->rawDump);
            EXPECT_FALSE(data->stereo);
            EXPECT_EQ(data->channel, 1u);
            EXPECT_EQ(data->sampleCount, 2040u);
            EXPECT_EQ(data->channelCount, 1u);
            EXPECT_EQ(data->fileLength, 0u);
            for (int i = 0; i < 2040; ++i)
            {
                // Integer samples are expected divided by 2^31 and float samples exactly as
                // written, so a plain equality test holds.
                const double expected = (format & 0x80) != 0 ? (double) floatSample(i) : intSample(i) / 2147483648.0;
                ASSERT_EQ(data->left[i], expected) << i;
            }
            // Nothing is written past the dump's 2040 samples in the 16384-sample buffer.
            for (int i = 2040; i < 16384; ++i)
                ASSERT_EQ(data->left[i], 0.0) << i;
            for (int i = 0; i < 16384; i += 13)
                ASSERT_EQ(data->right[i], 0.0) << i;
        }
}

// A raw dump is a captured IR at full rate: all 8192 samples count and it can be exported
// in the high-resolution format, as a WAV file can.
TEST(IRFileParserDumpTest, RawDumpsImportAllTheirSamplesWithoutAName)
{
    ScopedTempFolder folder;
    // Each float sample is divided by 4, which keeps it exact in single precision.
    std::vector<uint32_t> words(8192);
    for (int i = 0; i < 8192; ++i)
        words[(size_t) i] = floatWord(floatSample(i) / 4.0f);
    // A raw dump has no format byte: a sample whose top byte happens to read 0xA0 is a sample.
    words[7] = 0xA0123456u;
    const auto data = parseOne(writeFile(folder, "raw.syx", HandBuiltDumps::join(HandBuiltDumps::rawDumpMessages(6, words))));

    ASSERT_TRUE(data->valid) << data->error;
    EXPECT_TRUE(data->rawDump);
    EXPECT_TRUE(data->name.isEmpty());
    EXPECT_TRUE(data->nameEditable);
    EXPECT_EQ(data->sampleCount, 8192u);
    EXPECT_TRUE(data->highResolution);
    EXPECT_EQ(data->channelCount, 1u);
    for (int i = 0; i < 8192; ++i)
    {
        float f;
        std::memcpy(&f, &words[(size_t) i], sizeof(f));
        ASSERT_EQ(data->left[i], (double) f) << i;
    }
    for (int i = 8192; i < 16384; ++i)
        ASSERT_EQ(data->left[i], 0.0) << i;
}

TEST(IRFileParserDumpTest, QuelvarAndDamagedDumpsAreRefusedWithTheirCode)
{
    ScopedTempFolder folder;
    using namespace HandBuiltDumps;
    const auto good = cabDumpMessages(3, 7, deviceIr("Good", 0x80));
    const juce::MemoryBlock goodBytes = join(good);

    auto flipped = good;
    flipped[10][20] ^= 0x01; // a data byte: that message's checksum no longer matches
    auto badCheck = good;
    badCheck[5][20] ^= 0x01; // a data byte, resealed: only the end message's check word fails
    reseal(badCheck[5]);
    auto noEnd = good;
    noEnd.pop_back();
    auto twoStarts = good;
    twoStarts.insert(twoStarts.begin() + 1, good.front());
    // A raw dump whose last message is removed, so it has no end message.
    auto raw = rawDumpMessages(8, std::vector<uint32_t>(8192, floatWord(0.25f)));
    raw.pop_back();
    // A single well-formed message whose function is not a dump.
    const juce::MemoryBlock otherKind = join({ message(3, 0x64, { 1, 2, 3 }) });
    juce::MemoryBlock oversized(goodBytes);
    // 300 KiB of zero bytes after a complete good dump.
    oversized.append(juce::MemoryBlock(300 * 1024, true).getData(), 300 * 1024);

    struct Case
    {
        const char* file;
        juce::MemoryBlock bytes;
        IR_FILE_ERROR_CODE error;
    };
    const Case cases[] = {
        { "quelvar.syx", join(cabDumpMessages(6, 512, deviceIr("Hi Res", 0xA0))), eIrErrorQuelvarSyx },
        { "flipped.syx", join(flipped), eIrErrorInvalidData },
        { "check_word.syx", join(badCheck), eIrErrorInvalidData },
        { "no_end.syx", join(noEnd), eIrErrorInvalidData },
        { "two_starts.syx", join(twoStarts), eIrErrorInvalidData },
        { "raw_no_end.syx", join(raw), eIrErrorInvalidData },
        { "half.syx", juce::MemoryBlock(goodBytes.getData(), goodBytes.getSize() / 2), eIrErrorInvalidData },
        { "first_111.syx", juce::MemoryBlock(goodBytes.getData(), 111), eIrErrorInvalidData },
        { "five.syx", juce::MemoryBlock(goodBytes.getData(), 5), eIrErrorInvalidData },
        { "empty.syx", juce::MemoryBlock(), eIrErrorInvalidData },
        { "other_kind.syx", otherKind, eIrErrorInvalidData },
        { "oversized.syx", oversized, eIrErrorInvalidData },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const auto data = parseOne(writeFile(folder, c.file, c.bytes));
        EXPECT_FALSE(data->valid);
        EXPECT_EQ(data->error, (uint32_t) c.error);
        // Even a refused file is named after the file, and the name stays editable.
        EXPECT_EQ(data->name, c.file);
        EXPECT_TRUE(data->nameEditable);
        EXPECT_EQ(data->fileType, (uint32_t) eIrFileSyx);
        for (int i = 0; i < 16384; i += 11)
            ASSERT_EQ(data->left[i], 0.0) << i;
    }

    // The good dump itself imports, so the cases above fail for their damage alone.
    EXPECT_TRUE(parseOne(writeFile(folder, "good.syx", goodBytes))->valid);
}
