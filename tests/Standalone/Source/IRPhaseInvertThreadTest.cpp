// The IR Phase Invert batch over the tree of every kind of IR file: each copy read back with the
// framework's WAV reader, the project's dump and .ir readers and the test's own decipherer, and
// compared with the source times -1, sample for sample, everything else unchanged.

#include "BatchToolTree.h"
#include "HandWav.h"

#include <IRFileParser.h>
#include <IRPhaseInvertThread.h>
#include <ToolBatchThread.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

using namespace WorkerTestFiles;
using WorkerTestIrFiles::DUMP;

namespace
{
struct WAV
{
    double rate = 0.0;
    int channels = 0, bits = 0;
    bool floating = false;
    std::vector<std::vector<float>> samples;

    static WAV read(const juce::File& file)
    {
        WAV w;
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
        if (reader == nullptr)
            return w;
        w.rate = reader->sampleRate;
        w.channels = (int) reader->numChannels;
        w.bits = (int) reader->bitsPerSample;
        w.floating = reader->usesFloatingPointData;
        juce::AudioBuffer<float> buffer(w.channels, (int) reader->lengthInSamples);
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        for (int c = 0; c < w.channels; ++c)
            w.samples.emplace_back(buffer.getReadPointer(c), buffer.getReadPointer(c) + buffer.getNumSamples());
        return w;
    }
};

void expectNegatedWav(const juce::File& source, const juce::File& copy)
{
    const auto a = WAV::read(source), b = WAV::read(copy);
    ASSERT_GT(a.channels, 0) << source.getFullPathName();
    EXPECT_EQ(b.rate, a.rate);
    EXPECT_EQ(b.channels, a.channels);
    EXPECT_EQ(b.bits, a.bits);
    EXPECT_EQ(b.floating, a.floating);
    ASSERT_EQ(b.samples.size(), a.samples.size());
    for (size_t c = 0; c < a.samples.size(); ++c)
    {
        ASSERT_EQ(b.samples[c].size(), a.samples[c].size());
        for (size_t i = 0; i < a.samples[c].size(); ++i)
            ASSERT_EQ(b.samples[c][i], -a.samples[c][i]) << source.getFileName() << " channel " << c << " sample " << i;
    }
    // The header is the source's, byte for byte.
    const auto x = bytesOf(source), y = bytesOf(copy);
    ASSERT_EQ(x.size(), y.size());
    EXPECT_TRUE(std::equal(x.begin(), x.begin() + 44, y.begin()));
}

float floatOf(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}
} // namespace

TEST(IRPhaseInvertThreadTest, EveryIrGetsANegatedCopyInItsOwnFormatAndPlace)
{
    ScopedTempFolder tmp;
    BatchToolTree::Tree tree(tmp.child("in"));
    ASSERT_TRUE(tree.ok);
    const auto out = tmp.child("out");
    std::atomic<double> progress { 0.0 };
    const auto files = ToolBatchThread::findFiles(tree.root, IRPhaseInvertThread::kPatterns, true);
    ASSERT_EQ(files.size(), 9);

    IRPhaseInvertThread worker(files, tree.root, out, &progress);
    worker.setErrorLogFolder(tmp.child("desktop"));
    worker.run();

    EXPECT_EQ(worker.getNumIrsConverted(), 7);
    EXPECT_EQ(worker.getNumFilesNotConverted(), 2);
    EXPECT_EQ(filesUnder(out), juce::StringArray({ "Corvane Raw.syx", "Mono 48k.wav", "Stereo 44k.wav", "Vantor Cab.syx",
                                                   "sub/Mono 96k.wav", "sub/Own.ir", "sub/Stellix Q.syx" }));
    EXPECT_TRUE(tree.sourcesUnchanged());
    EXPECT_EQ(BatchToolTree::logLines(worker.getErrorLogFile()),
              juce::StringArray(juce::Array<juce::String> { "Invalid IR file: " + tree.brokenDump.getFullPathName(),
                                                            "Invalid IR file: " + tree.foreignIr.getFullPathName() }));

    // WAV files: 24-bit mono at 48 kHz, 16-bit stereo at 44.1 kHz, 32-bit float at 96 kHz.
    for (const auto& wav : { tree.monoWav, tree.stereoWav, tree.floatWav })
        expectNegatedWav(wav, out.getChildFile(wav.getRelativePathFrom(tree.root)));

    // Dumps keep model, cab number, name and format byte: a Standard model-3 dump (cab 17) and a
    // Quelvar model-7 dump (cab 700), whose samples are compared deciphered.
    for (const auto& [source, copy] : { std::pair { tree.standardDump, "Vantor Cab.syx" },
                                        std::pair { tree.quelvarDump, "sub/Stellix Q.syx" } })
    {
        const auto was = DUMP::read(source), now = DUMP::read(out.getChildFile(copy));
        ASSERT_TRUE(was.valid && now.valid) << copy;
        EXPECT_EQ(now.size, was.size) << copy;
        EXPECT_EQ(now.model, was.model) << copy;
        EXPECT_EQ(now.cabNumber, was.cabNumber) << copy;
        EXPECT_EQ(now.paddedName, was.paddedName) << copy;
        EXPECT_EQ(now.format, was.format) << copy;
        if (was.format == 0xA0)
        {
            const auto negated = now.decipheredSamples(), plain = was.decipheredSamples();
            for (size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(negated[i], -plain[i]) << copy << " " << i;
        }
        else
            for (int i = 0; i < 2040; ++i)
                ASSERT_EQ(now.sample(i), -was.sample(i)) << copy << " " << i;
    }
    EXPECT_EQ(DUMP::read(tree.quelvarDump).cabNumber, 700);

    // The raw capture: its 8192 samples negated, its start message as it was.
    juce::MemoryBlock raw = contentsOf(out.getChildFile("Corvane Raw.syx"));
    std::vector<uint32_t> rawWords(8192);
    ASSERT_TRUE(IR_UnpackRawSysexToUint(raw, rawWords.data()));
    EXPECT_EQ((uint8_t) raw[4], 6);
    for (size_t i = 0; i < rawWords.size(); ++i)
        ASSERT_EQ(floatOf(rawWords[i]), -floatOf(tree.rawWords[i])) << i;
    const auto rawBefore = tree.before.at(tree.rawDump.getFullPathName());
    EXPECT_TRUE(std::equal(rawBefore.begin(), rawBefore.begin() + 12, static_cast<const uint8_t*>(raw.getData())));

    // The .ir file: the same name and header, its samples negated.
    juce::String name;
    std::vector<double> samples(8192);
    ASSERT_EQ(IR_DecodeIrFile(contentsOf(out.getChildFile("sub/Own.ir")), name, samples.data()), eIRFileReadOk);
    EXPECT_EQ(name, "My own IR");
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(samples[(size_t) i], -tree.irSamples[(size_t) i]) << i;
    const auto irBefore = tree.before.at(tree.ownIr.getFullPathName()), irAfter = bytesOf(out.getChildFile("sub/Own.ir"));
    ASSERT_EQ(irAfter.size(), irBefore.size());
    EXPECT_TRUE(std::equal(irBefore.begin(), irBefore.begin() + 176, irAfter.begin()));
}

// Integer samples at the most negative value have no opposite: they become the most positive.
// 8-bit samples are unsigned around 128.
TEST(IRPhaseInvertThreadTest, TheMostNegativeIntegerSampleBecomesTheMostPositive)
{
    struct CASE
    {
        int bits;
        std::vector<uint8_t> sample, inverted;
    };
    const CASE cases[] = {
        { 8, { 0x00 }, { 0xFF } },                          // -128 -> +127
        { 8, { 0x80 }, { 0x80 } },                          // 0
        { 8, { 0xFF }, { 0x01 } },                          // +127 -> -127
        { 16, { 0x00, 0x80 }, { 0xFF, 0x7F } },             // -32768 -> +32767
        { 16, { 0x01, 0x00 }, { 0xFF, 0xFF } },             // 1 -> -1
        { 24, { 0x00, 0x00, 0x80 }, { 0xFF, 0xFF, 0x7F } }, // most negative 24-bit
        { 32, { 0x00, 0x00, 0x00, 0x80 }, { 0xFF, 0xFF, 0xFF, 0x7F } },
        { 32, { 0x02, 0x00, 0x00, 0x00 }, { 0xFE, 0xFF, 0xFF, 0xFF } },
    };
    for (const auto& c : cases)
    {
        // A plain PCM WAV of one sample, laid out by hand.
        const int bytes = c.bits / 8;
        juce::MemoryOutputStream wav;
        wav.write("RIFF", 4);
        wav.writeInt(36 + bytes);
        wav.write("WAVEfmt ", 8);
        wav.writeInt(16);
        wav.writeShort(1);
        wav.writeShort(1);
        wav.writeInt(48000);
        wav.writeInt(48000 * bytes);
        wav.writeShort((short) bytes);
        wav.writeShort((short) c.bits);
        wav.write("data", 4);
        wav.writeInt(bytes);
        wav.write(c.sample.data(), c.sample.size());
        juce::MemoryBlock image(wav.getData(), wav.getDataSize());

        ASSERT_TRUE(IRPhaseInvertThread::invertImage(juce::File("/x/one.WAV"), image)) << c.bits;
        ASSERT_EQ(image.getSize(), 44u + (size_t) bytes);
        const auto* p = static_cast<const uint8_t*>(image.getData()) + 44;
        EXPECT_EQ(std::vector<uint8_t>(p, p + bytes), c.inverted) << c.bits << " bits";
    }

    // Integer samples in a device dump (format byte without bit 0x80).
    std::vector<uint32_t> words(2048, 0u);
    words[7] = 0x00u << 24;
    words[8] = 0x80000000u;
    words[9] = 5u;
    juce::MemoryBlock dump;
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Cab_Dump(words.data(), ZELSysexMsg::CAB_NUMBER(2), 8, dump));
    ASSERT_TRUE(IRPhaseInvertThread::invertImage(juce::File("/x/int.syx"), dump));
    std::vector<uint32_t> back(2048);
    uint16_t cab = 0;
    ASSERT_TRUE(IR_UnpackSysexToUint(dump, back.data(), &cab));
    EXPECT_EQ(cab, 2);
    EXPECT_EQ(back[8], 0x7FFFFFFFu);
    EXPECT_EQ(back[9], (uint32_t) -5);
    EXPECT_EQ(back[10], 0u);

    // What is not an IR this tool reads is left alone.
    juce::MemoryBlock text("not an IR", 9);
    for (const auto* name : { "/x/a.wav", "/x/a.syx", "/x/a.ir", "/x/a.txt" })
    {
        EXPECT_FALSE(IRPhaseInvertThread::invertImage(juce::File(name), text)) << name;
        EXPECT_EQ(text, juce::MemoryBlock("not an IR", 9));
    }
}

// A recording whose recorder was not finalised claims more samples than the file holds. The copy
// holds exactly the whole frames of the source, negated, and its RIFF and data sizes say so: the
// size of the copy less 8, and the frames' bytes (a pad byte after an odd count).
TEST(IRPhaseInvertThreadTest, ACutRecordingGivesACopyOfItsWholeFramesWithSizesThatSaySo)
{
    ScopedTempFolder tmp;
    // The case: a 16-bit stereo file of 9000 frames cut 2 bytes into frame 8368.
    const auto full = tmp.child("full.wav");
    ASSERT_TRUE(writeWav(full, { decayingIr(9000, 0.7f, 0.9995f), decayingIr(9000, -0.4f, 0.999f) }, 48000.0, 16));
    const auto fullBytes = bytesOf(full);
    size_t fullDataStart = 0;
    for (size_t i = 12; i + 8 <= fullBytes.size() && fullDataStart == 0; ++i)
        if (std::memcmp(&fullBytes[i], "data", 4) == 0)
            fullDataStart = i + 8;
    ASSERT_GT(fullDataStart, 0u);

    const auto hand = [](int bits, int channels, size_t sampleBytes, int64_t dataSize, int64_t riffSize)
    {
        HandWav w;
        w.bits = bits;
        w.channels = channels;
        for (size_t i = 0; i < sampleBytes; ++i)
            w.samples.push_back((uint8_t) (i * 37 + 11));
        w.dataSize = dataSize;
        w.riffSize = riffSize;
        const auto block = w.bytes();
        const auto* p = static_cast<const uint8_t*>(block.getData());
        return std::vector<uint8_t>(p, p + block.getSize());
    };
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t dataStart;
        int bytesPerFrame, bytesPerSample;
        int64_t frames;
    } cases[] = {
        { "cut 16-bit stereo", std::vector<uint8_t>(fullBytes.begin(), fullBytes.begin() + (long) fullDataStart + 33470),
          fullDataStart, 4, 2, 8367 },
        { "sizes left at 0xFFFFFFFF, 24-bit", hand(24, 1, 1001, 0xFFFFFFFF, 0xFFFFFFFF), 44, 3, 3, 333 },
        { "data size too large, odd 8-bit", hand(8, 1, 301, 5000, -1), 44, 1, 1, 301 },
        { "RIFF size ending before the data", hand(16, 1, 600, -1, 4), 44, 2, 2, 300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::MemoryBlock image(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(IRPhaseInvertThread::invertImage(juce::File("/x/cut.wav"), image));

        const auto length = (size_t) c.frames * (size_t) c.bytesPerFrame;
        const auto size = c.dataStart + length + (length & 1);
        ASSERT_EQ(image.getSize(), size);
        const auto* y = static_cast<const uint8_t*>(image.getData());
        const auto le32 = [](const uint8_t* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; };
        EXPECT_EQ(le32(y + 4), (uint32_t) (size - 8));
        EXPECT_EQ(le32(y + c.dataStart - 4), (uint32_t) length);
        // The rest of the header as it was.
        EXPECT_TRUE(std::equal(y + 8, y + c.dataStart - 4, c.bytes.begin() + 8));
        // The samples negated (8-bit: unsigned around 128), the pad byte 0.
        for (size_t i = 0; i < length; i += (size_t) c.bytesPerSample)
        {
            int64_t v = 0, w = 0;
            for (int b = 0; b < c.bytesPerSample; ++b)
            {
                v |= (int64_t) c.bytes[c.dataStart + i + (size_t) b] << (8 * b);
                w |= (int64_t) y[c.dataStart + i + (size_t) b] << (8 * b);
            }
            const int bits = 8 * c.bytesPerSample;
            const auto signedOf = [bits](int64_t x)
            { return bits == 8 ? x - 128 : (x >> (bits - 1)) != 0 ? x - ((int64_t) 1 << bits) : x; };
            v = signedOf(v);
            w = signedOf(w);
            ASSERT_EQ(w, std::min(-v, ((int64_t) 1 << (bits - 1)) - 1)) << "byte " << i;
        }
        if (length & 1)
        {
            EXPECT_EQ(y[size - 1], 0);
        }

        // The framework's reader takes the copy as it stands, every frame of it.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader(
            format.createReaderFor(new juce::MemoryInputStream(image, false), true));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, c.frames);

        // The copy is whole: inverted twice, it comes back byte for byte.
        auto twice = image;
        ASSERT_TRUE(IRPhaseInvertThread::invertImage(juce::File("/x/cut.wav"), twice));
        ASSERT_TRUE(IRPhaseInvertThread::invertImage(juce::File("/x/cut.wav"), twice));
        EXPECT_EQ(twice, image);
    }
}

namespace
{
// 16-bit mono frames: frame i is (i mod 250 + 1) * 64, which the importer reads as that over 32768.
int16_t rampValue(int i) { return (int16_t) ((i % 250 + 1) * 64); }

std::vector<uint8_t> ramp16(int frames)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < frames; ++i)
    {
        b.push_back((uint8_t) rampValue(i));
        b.push_back((uint8_t) (rampValue(i) >> 8));
    }
    return b;
}

std::unique_ptr<IR_DATA> imported(const juce::File& file)
{
    IRFileParser parser { juce::StringArray(file.getFullPathName()) };
    auto data = std::make_unique<IR_DATA>();
    EXPECT_TRUE(parser.parseNextFile(*data));
    return data;
}

bool writeHandWav(const juce::File& file, const HandWav& wav)
{
    const auto bytes = wav.bytes();
    return file.getParentDirectory().createDirectory() && file.replaceWithData(bytes.getData(), bytes.getSize());
}
} // namespace

// Which samples a WAV file holds is one rule for the importer and for this tool: those of its
// first data chunk, in the format before it. Chunks after the samples (a second data chunk, which
// the framework's reader alone would play, or a second format) stay as they are, and the copy
// imports as the negation of what the source imports.
TEST(IRPhaseInvertThreadTest, ACopyImportsAsTheNegationOfItsSourceWhateverChunksFollowTheSamples)
{
    ScopedTempFolder tmp;
    const auto in = tmp.child("in"), out = tmp.child("out");

    HandWav twoData;
    twoData.samples = ramp16(300);
    twoData.after = HandWav::chunk("data", std::vector<uint8_t>(1000, 0x5A));
    HandWav formatAfter;
    formatAfter.samples = ramp16(300);
    // The format chunk of 24-bit stereo at 48 kHz: PCM, 2 channels, 48000, 288000 bytes a second,
    // 6 bytes a frame, 24 bits.
    formatAfter.after =
        HandWav::chunk("fmt ", { 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0x65, 0x04, 0, 6, 0, 24, 0 });
    const struct
    {
        const char* name;
        HandWav wav;
    } cases[] = { { "two data chunks.wav", twoData }, { "format after the samples.wav", formatAfter } };
    for (const auto& c : cases)
        ASSERT_TRUE(writeHandWav(in.getChildFile(c.name), c.wav));

    std::atomic<double> progress { 0.0 };
    IRPhaseInvertThread worker(ToolBatchThread::findFiles(in, IRPhaseInvertThread::kPatterns, true), in, out,
                               &progress);
    worker.setErrorLogFolder(tmp.child("desktop"));
    worker.run();
    EXPECT_EQ(worker.getNumIrsConverted(), 2);
    EXPECT_EQ(worker.getNumFilesNotConverted(), 0);
    EXPECT_FALSE(worker.getErrorLogFile().exists());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto source = in.getChildFile(c.name), copy = out.getChildFile(c.name);
        const auto was = imported(source), now = imported(copy);
        ASSERT_TRUE(was->valid) << was->error;
        ASSERT_TRUE(now->valid) << now->error;
        EXPECT_EQ(was->fileLength, 300u);
        EXPECT_EQ(now->fileLength, 300u);
        for (int i = 0; i < 300; ++i)
        {
            ASSERT_EQ(was->left[i], rampValue(i) / 32768.0) << i;
            ASSERT_EQ(now->left[i], -rampValue(i) / 32768.0) << i;
        }
        for (int i = 300; i < IR_DATA::kBufferSize; ++i)
            ASSERT_EQ(now->left[i], 0.0) << i;

        // The copy's bytes: the header and the chunks after the samples as they were, each sample
        // negated.
        const auto x = bytesOf(source), y = bytesOf(copy);
        ASSERT_EQ(y.size(), x.size());
        EXPECT_TRUE(std::equal(x.begin(), x.begin() + 44, y.begin()));
        EXPECT_TRUE(std::equal(x.begin() + 644, x.end(), y.begin() + 644));
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ((int16_t) (y[44 + 2 * (size_t) i] | y[45 + 2 * (size_t) i] << 8), -rampValue(i)) << i;
    }
}

// A WAV file that the importer refuses gets no copy: the tool takes a WAV file exactly when the
// importer does, and names each one it refuses in its log with the importer's reason.
TEST(IRPhaseInvertThreadTest, EveryWavFileTheImporterRefusesIsRefusedWithItsReason)
{
    ScopedTempFolder tmp;
    const auto in = tmp.child("in"), out = tmp.child("out");
    const auto mono16 = [](std::vector<uint8_t> samples)
    {
        HandWav w;
        w.samples = std::move(samples);
        return w;
    };
    const auto floats = [](float value)
    {
        HandWav w;
        w.format = 3;
        w.bits = 32;
        for (int i = 0; i < 100; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            for (int b = 0; b < 4; ++b)
                w.samples.push_back((uint8_t) (bits >> (8 * b)));
        }
        return w;
    };
    const auto bytesOfWav = [](const HandWav& w, size_t keep = SIZE_MAX)
    {
        const auto block = w.bytes();
        const auto* p = static_cast<const uint8_t*>(block.getData());
        return std::vector<uint8_t>(p, p + std::min(keep, block.getSize()));
    };

    HandWav zeroFrames = mono16(ramp16(100)); // a data size of 0, with samples after it
    zeroFrames.dataSize = 0;
    HandWav alaw = mono16(std::vector<uint8_t>(100, 0x55));
    alaw.format = 6;
    alaw.bits = 8;
    HandWav twelve = mono16(ramp16(100));
    twelve.bits = 12;
    HandWav rifx = mono16(ramp16(100));
    std::memcpy(rifx.riff, "RIFX", 4);
    HandWav threeChannels = mono16(ramp16(300));
    threeChannels.channels = 3;
    HandWav slow = mono16(ramp16(100));
    slow.rate = 100;
    HandWav fast = mono16(ramp16(100));
    fast.rate = 800000;
    HandWav rf64 = mono16(ramp16(100)); // RF64 without the ds64 chunk that holds its data size
    std::memcpy(rf64.riff, "RF64", 4);
    HandWav emptyChunk = mono16(ramp16(100)); // the framework's reader stops at an empty chunk
    emptyChunk.before = HandWav::chunk("junk", {});
    HandWav foreignSubFormat = mono16(ramp16(100)); // extensible, PCM's code in another format's GUID
    foreignSubFormat.format = 0xFFFE;
    auto foreign = bytesOfWav(foreignSubFormat);
    foreign[20 + 24 + 6] ^= 0xFF;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const char* const invalid = "file contains invalid data";
    const char* const unreadable = "file data cannot be read";
    const char* const unsupported = "file type not supported";
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        IR_FILE_ERROR_CODE error;
        const char* reason;
    } cases[] = {
        { "zero frames.wav", bytesOfWav(zeroFrames), eIrErrorInvalidData, invalid },
        { "cut after the data header.wav", bytesOfWav(mono16(ramp16(100)), 44), eIrErrorInvalidData, invalid },
        { "cut in the header.wav", bytesOfWav(mono16(ramp16(100)), 30), eIrErrorUnreadable, unreadable },
        { "rf64 without ds64.wav", bytesOfWav(rf64), eIrErrorInvalidData, invalid },
        { "a-law.wav", bytesOfWav(alaw), eIrErrorUnsupportedType, unsupported },
        { "12-bit.wav", bytesOfWav(twelve), eIrErrorUnsupportedType, unsupported },
        { "big-endian.wav", bytesOfWav(rifx), eIrErrorUnsupportedType, unsupported },
        { "three channels.wav", bytesOfWav(threeChannels), eIrErrorChannelCount,
          "file contains an unsupported number of channels" },
        { "not a number.wav", bytesOfWav(floats(nan)), eIrErrorInvalidData, invalid },
        { "infinite energy.wav", bytesOfWav(floats(std::numeric_limits<float>::max())), eIrErrorInvalidData,
          invalid },
        { "100 Hz.wav", bytesOfWav(slow), eIrErrorUnreadable, unreadable },
        { "800 kHz.wav", bytesOfWav(fast), eIrErrorUnreadable, unreadable },
        { "empty chunk before the data.wav", bytesOfWav(emptyChunk), eIrErrorUnreadable, unreadable },
        { "foreign sub-format.wav", foreign, eIrErrorUnreadable, unreadable },
    };

    juce::StringArray expectedLog;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = in.getChildFile(c.name);
        ASSERT_TRUE(writeBytes(file, c.bytes));
        const auto record = imported(file);
        EXPECT_FALSE(record->valid);
        EXPECT_EQ(record->error, (uint32_t) c.error);

        auto image = contentsOf(file);
        EXPECT_FALSE(IRPhaseInvertThread::invertImage(file, image));
        EXPECT_EQ(image, contentsOf(file));
        expectedLog.add(juce::String("Invalid IR file (") + c.reason + "): " + file.getFullPathName());
    }

    std::atomic<double> progress { 0.0 };
    const auto files = ToolBatchThread::findFiles(in, IRPhaseInvertThread::kPatterns, true);
    ASSERT_EQ(files.size(), (int) std::size(cases));
    IRPhaseInvertThread worker(files, in, out, &progress);
    worker.setErrorLogFolder(tmp.child("desktop"));
    worker.run();
    EXPECT_EQ(worker.getNumIrsConverted(), 0);
    EXPECT_EQ(worker.getNumFilesNotConverted(), (int) std::size(cases));
    EXPECT_TRUE(filesUnder(out).isEmpty()) << filesUnder(out).joinIntoString(", ");
    auto log = BatchToolTree::logLines(worker.getErrorLogFile());
    log.sort(false);
    expectedLog.sort(false);
    EXPECT_EQ(log, expectedLog);
}
