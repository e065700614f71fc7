/*
 * Exercises IRFileParser's import of WAV, sysex and .ir files: each test writes or loads files in
 * a temporary folder, parses them one path at a time through parseOne or a list through parseFiles
 * and getIrData, and checks the IR_DATA record that comes back. WAV files are made either with
 * JUCE's writer through writeWav, for ordinary depths, rates and layouts, or byte by byte with
 * HandWav, for headers and chunk orders that writer does not produce. Expected samples come from
 * the same helpers that built the file (signalAt with quantise or dequantised, ramp16), so exact
 * comparisons hold where the parser copies at 48 kHz and tolerances hold where it resamples.
 * Refusals are checked for their error code, their name and a sample buffer left at zero.
 */
#include "HandWav.h"
#include "IRFileParser.h"
#include "IRUtilities.h"
#include "ScopedTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Writes a WAV file with JUCE's writer. value(frame, channel) gives the sample as the writer
// takes it: a left-justified 32-bit integer, or the bit pattern of a float for 32 bits.
juce::File writeWav(const juce::File& file, double rate, int channels, int bits, bool extensible, int frames,
                    const std::function<int(int, int)>& value)
{
    // JUCE's file output stream appends to an existing file, so the old file is deleted first and
    // the new WAV starts at byte zero.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return {};
    // Named mono or stereo sets are used only when extensible is asked for, and any channel count
    // other than 1 maps to stereo there; otherwise discreteChannels gives exactly the channel
    // count asked for.
    const juce::AudioChannelSet layout = extensible
                                             ? (channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo())
                                             : juce::AudioChannelSet::discreteChannels(channels);
    juce::WavAudioFormat wav;
    // When the writer is created it takes ownership of the stream, hence the release() below; when
    // it fails, the stream is still owned here and freed on return.
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), rate, layout, bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();

    // Each channel gets its own contiguous vector, because write() takes one pointer per channel.
    std::vector<std::vector<int>> data((size_t) channels, std::vector<int>((size_t) frames));
    std::vector<const int*> ptrs;
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < frames; ++i)
            data[(size_t) c][(size_t) i] = value(i, c);
        ptrs.push_back(data[(size_t) c].data());
    }
    // JUCE's write() takes a null-terminated array of channel pointers.
    ptrs.push_back(nullptr);
    if (frames > 0) // JUCE copies from a null buffer when asked to write nothing
        writer->write(ptrs.data(), frames);
    // The writer is destroyed on return, which finishes the file before any test reads it.
    return file;
}

// Copies a float's bits into an int through memcpy, the form writeWav takes for 32-bit files; the
// value itself is unchanged, so 0.75f reads back as 0.75.
int floatBits(float f)
{
    int i;
    std::memcpy(&i, &f, sizeof(i));
    return i;
}

// The test signal: a 1 kHz sine at half scale on the left, a 2 kHz cosine at a quarter
// scale on the right, as the file holds it at its own rate and bit depth.
double signalAt(double t, int channel)
{
    return channel == 0 ? 0.5 * std::sin(2.0 * kPi * 1000.0 * t) : 0.25 * std::cos(2.0 * kPi * 2000.0 * t);
}

// Turns a sample in [-1, 1) into what writeWav takes: a float's bits, or the value rounded to
// bits-bit steps and left-justified in 32 bits. For 16 bits, v = 0.5 gives lround(0.5 * 32768) =
// 16384, shifted left by 16. The shift is done on uint32_t so negative values shift as bit
// patterns.
int quantise(double v, int bits, bool isFloat)
{
    if (isFloat)
        return floatBits((float) v);
    const double scale = std::ldexp(1.0, bits - 1);
    const long q = std::lround(v * scale);
    return (int) ((uint32_t) q << (32 - bits));
}

// Gives the value the parser should read back at 48 kHz from quantise's output: the same rounding
// divided by the same scale, or a round trip through float. For 8 bits, v = 0.3 gives lround(38.4)
// = 38, and 38 / 128 = 0.296875.
double dequantised(double v, int bits, bool isFloat)
{
    if (isFloat)
        return (double) (float) v;
    const double scale = std::ldexp(1.0, bits - 1);
    return (double) std::lround(v * scale) / scale;
}

// Builds a parser over one path and takes its single record. If parseNextFile reports nothing, the
// EXPECT logs a failure, but the fresh record is still returned so the caller's checks can run.
std::unique_ptr<IR_DATA> parseOne(const juce::String& path)
{
    IRFileParser parser { juce::StringArray(path) };
    auto data = std::make_unique<IR_DATA>();
    EXPECT_TRUE(parser.parseNextFile(*data));
    return data;
}

// Frames of 16-bit samples: frame i of channel c is (i mod 250 + 1) * 64 * (c + 1).
std::vector<uint8_t> ramp16(int frames, int channels)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            // Values reach at most 250 * 64 * 2 = 32000, inside signed 16 bits. They are stored
            // low byte first, with the channels interleaved inside each frame.
            const int v = (i % 250 + 1) * 64 * (c + 1);
            b.push_back((uint8_t) v);
            b.push_back((uint8_t) (v >> 8));
        }
    return b;
}

// Puts hand-built bytes into a named file in the scratch folder, for cases writeWav cannot
// produce.
juce::File writeBytes(const ScopedTempFolder& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const juce::File f = folder.child(name);
    f.replaceWithData(bytes.getData(), bytes.getSize());
    return f;
}
} // namespace

// Sweeps 4 formats by 5 rates by 2 channel counts by 2 header kinds, 80 files in all, each 200 ms
// of signalAt, and checks the record's fixed fields and the first 8192 samples of each channel.
TEST(IRFileParserWavTest, EveryDepthRateAndLayoutImportsAtTheDeviceRate)
{
    ScopedTempFolder scratch;
    struct Format
    {
        int bits;
        bool isFloat;
    };
    const Format formats[] = { { 8, false }, { 16, false }, { 24, false }, { 32, true } };
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

    for (const auto& format : formats)
        for (double rate : rates)
            for (int channels : { 1, 2 })
                for (bool extensible : { false, true })
                {
                    // The label names both the file and the trace, for example 24i_96000_2ch_ext,
                    // so a failure points at one combination.
                    const juce::String label = juce::String(format.bits) + (format.isFloat ? "f" : "i") + "_"
                                               + juce::String((int) rate) + "_" + juce::String(channels) + "ch"
                                               + (extensible ? "_ext" : "");
                    SCOPED_TRACE(label);
                    const int frames = (int) std::ceil(rate * 0.2); // 200 ms, more than 8192 output samples
                    const juce::File f = writeWav(scratch.get().getChildFile(label + ".wav"), rate, channels, format.bits,
                                                  extensible, frames, [&](int i, int c) {
                                                      return quantise(signalAt(i / rate, c), format.bits, format.isFloat);
                                                  });
                    ASSERT_TRUE(f.existsAsFile());

                    const auto data = parseOne(f.getFullPathName());
                    // Streaming data->error after the assertion prints the code when a file is
                    // refused.
                    ASSERT_TRUE(data->valid) << data->error;
                    EXPECT_EQ(data->error, (uint32_t) eIrErrorNone);
                    EXPECT_EQ(data->fileType, (uint32_t) eIrFileWav);
                    EXPECT_EQ(data->name, label + ".wav");
                    EXPECT_TRUE(data->highResolution);
                    EXPECT_FALSE(data->nameEditable);
                    EXPECT_EQ(data->stereo, channels == 2);
                    EXPECT_EQ(data->channel, channels == 2 ? 3u : 1u);
                    EXPECT_EQ(data->channelCount, (uint32_t) channels);
                    // sampleCount stays 8192 while fileLength is the file's own frame count: 8820
                    // at 44.1 kHz, 38400 at 192 kHz.
                    EXPECT_EQ(data->sampleCount, 8192u);
                    EXPECT_EQ(data->fileLength, (uint32_t) frames);

                    for (int c = 0; c < channels; ++c)
                    {
                        const double* got = c == 0 ? data->left : data->right;
                        // At 48 kHz, frame i sits at time i / 48000 in both the file and the
                        // output, so the expected value is exactly what the file stores, as given
                        // by dequantised.
                        if (rate == 48000.0)
                        {
                            // Copied, not resampled: exactly the stored values.
                            for (int i = 0; i < 8192; ++i)
                                ASSERT_EQ(got[i], dequantised(signalAt(i / rate, c), format.bits, format.isFloat)) << i;
                        }
                        else
                        {
                            // The same signal sampled at 48 kHz, away from the ends of the window.
                            const double tolerance = 1e-4 + std::ldexp(1.0, 1 - format.bits);
                            for (int i = 64; i < 8192 - 64; ++i)
                                ASSERT_NEAR(got[i], signalAt(i / 48000.0, c), tolerance) << i;
                        }
                        // The buffers hold 16384 samples, and everything past the 8192 imported
                        // ones must be zero.
                        for (int i = 8192; i < 16384; ++i)
                            ASSERT_EQ(got[i], 0.0) << i;
                    }
                    // A mono file leaves the right buffer empty; every 61st sample is checked to
                    // keep the loop short.
                    if (channels == 1)
                    {
                        for (int i = 0; i < 16384; i += 61)
                            ASSERT_EQ(data->right[i], 0.0);
                    }
                }
}

TEST(IRFileParserWavTest, ContentAboveTheDeviceBandDoesNotFoldBackIntoIt)
{
    ScopedTempFolder scratch;
    // At each of these rates, 30 kHz is a real component of the file but lies above 24 kHz, the
    // top of a 48 kHz output. Left unfiltered it would fold back to 48 - 30 = 18 kHz and break the
    // 2e-4 bound below.
    for (double rate : { 88200.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE(rate);
        // 1 kHz, which must pass, and 30 kHz at a quarter of full scale, which must go.
        const juce::File f = writeWav(scratch.child(juce::String((int) rate) + ".wav"), rate, 1, 32, false,
                                      (int) (rate * 0.25), [rate](int i, int) {
                                          const double t = i / rate;
                                          return floatBits((float) (0.5 * std::sin(2.0 * kPi * 1000.0 * t)
                                                                    + 0.25 * std::sin(2.0 * kPi * 30000.0 * t)));
                                      });
        const auto data = parseOne(f.getFullPathName());
        ASSERT_TRUE(data->valid);
        // 75 dB below a quarter of full scale is 4.4e-5; the rest is the passband's error.
        for (int i = 64; i < 8192 - 64; ++i)
            ASSERT_NEAR(data->left[i], 0.5 * std::sin(2.0 * kPi * 1000.0 * i / 48000.0), 2e-4) << i;
    }
}

TEST(IRFileParserWavTest, FullScaleValuesAndShortFiles)
{
    ScopedTempFolder scratch;

    // 16-bit 16384 is half scale; 24-bit -8388608 is negative full scale.
    auto f16 = writeWav(scratch.get().getChildFile("half.wav"), 48000.0, 1, 16, false, 8,
                        [](int i, int) { return i == 0 ? (16384 << 16) : 0; });
    auto d16 = parseOne(f16.getFullPathName());
    ASSERT_TRUE(d16->valid);
    // Exact equality holds because 16384 / 32768 is exactly 0.5 in double.
    EXPECT_EQ(d16->left[0], 0.5);

    auto f24 = writeWav(scratch.get().getChildFile("full.wav"), 48000.0, 1, 24, false, 8,
                        [](int i, int) { return i == 0 ? (int) 0x80000000u : 0; });
    auto d24 = parseOne(f24.getFullPathName());
    ASSERT_TRUE(d24->valid);
    // -8388608 / 2^23 is exactly -1.0, so the most negative 24-bit code reaches full scale without
    // rounding.
    EXPECT_EQ(d24->left[0], -1.0);

    // 100 frames: the rest is silence, and the length is the file's.
    auto f100 = writeWav(scratch.get().getChildFile("short.wav"), 48000.0, 1, 32, false, 100,
                         [](int, int) { return floatBits(0.75f); });
    auto d100 = parseOne(f100.getFullPathName());
    ASSERT_TRUE(d100->valid);
    EXPECT_EQ(d100->fileLength, 100u);
    // Even a 100-frame file reports 8192 samples; the parser pads with zeros rather than
    // shortening the record.
    EXPECT_EQ(d100->sampleCount, 8192u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(d100->left[i], 0.75);
    for (int i = 100; i < 16384; ++i)
        ASSERT_EQ(d100->left[i], 0.0) << i;
}

TEST(IRFileParserWavTest, SoxFixturesOfOtherDepthsAndHeaders)
{
    // These fixtures are read from the wav folder under TONMIRA_TEST_DATA_DIR, not written by
    // writeWav, so they cover depths and headers the writer here does not make, such as 32-bit
    // integer and 64-bit float.
    const juce::File dir = juce::File(TONMIRA_TEST_DATA_DIR).getChildFile("wav");
    // The values that make_fixtures.sh stored: frame i of channel c.
    auto stored = [](int i, int c, int bits) {
        // Recomputes a stored value: a linear sequence taken modulo 2^bits, centred by subtracting
        // half the range and divided by that half. For 8 bits, frame 0 of channel 0 gives 13 % 256
        // = 13, then 13 - 128 = -115, then -115 / 128 = -0.8984375. It is only called below 64
        // bits; the 64-bit fixture is checked against 0.25 instead.
        const long long m = 1LL << bits;
        return (double) (((long long) i * 7919 + (long long) c * 104729 + 13) % m - m / 2) / (double) (m / 2);
    };

    struct Case
    {
        const char* file;
        int bits;
        int channels;
    };
    for (const Case& c : { Case { "s32_mono_48k.wav", 32, 1 }, Case { "u8_mono_48k.wav", 8, 1 },
                           Case { "s24_stereo_48k_extensible.wav", 24, 2 }, Case { "f64_mono_48k.wav", 64, 1 } })
    {
        SCOPED_TRACE(c.file);
        const auto data = parseOne(dir.getChildFile(c.file).getFullPathName());
        ASSERT_TRUE(data->valid) << data->error;
        // Every fixture holds 300 frames, so padding starts at sample 300.
        EXPECT_EQ(data->fileLength, 300u);
        EXPECT_EQ(data->channelCount, (uint32_t) c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const double* got = ch == 0 ? data->left : data->right;
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(got[i], c.bits == 64 ? 0.25 : stored(i, ch, c.bits)) << i;
            for (int i = 300; i < 16384; ++i)
                ASSERT_EQ(got[i], 0.0) << i;
        }
    }

    // Fixtures the parser must refuse, each with the code it should report; the record must keep
    // the file name and a zero buffer.
    struct Refused
    {
        const char* file;
        IR_FILE_ERROR_CODE error;
    };
    // Three channels are more than the left and right buffers hold, which gives
    // eIrErrorChannelCount.
    for (const Refused& r : { Refused { "s16_3ch_48k.wav", eIrErrorChannelCount } })
    {
        SCOPED_TRACE(r.file);
        const auto data = parseOne(dir.getChildFile(r.file).getFullPathName());
        EXPECT_FALSE(data->valid);
        EXPECT_EQ(data->error, (uint32_t) r.error);
        EXPECT_EQ(data->name, r.file);
        EXPECT_TRUE(data->highResolution);
        EXPECT_EQ(data->left[0], 0.0);
    }
}

TEST(IRFileParserWavTest, DamagedAndUnusableFilesAreRefusedWithTheirCode)
{
    ScopedTempFolder scratch;
    // Left-justified by 20 bits, the writer stores (i % 200 + 1) * 16 at 16 bits, so no frame is
    // silent.
    const auto ramp = [](int i, int) { return (i % 200 + 1) << 20; };

    // This 9000-frame file is written only so that its first bytes can become a truncated copy.
    const juce::File whole = writeWav(scratch.get().getChildFile("whole.wav"), 48000.0, 1, 16, false, 9000, ramp);
    juce::MemoryBlock bytes;
    ASSERT_TRUE(whole.loadFileAsData(bytes));

    const juce::File headerOnly = scratch.get().getChildFile("header_only.wav");
    // Only the first 30 bytes of a valid file are kept, so reading stops partway through.
    ASSERT_TRUE(headerOnly.replaceWithData(bytes.getData(), 30));
    const juce::File empty = scratch.get().getChildFile("empty.wav");
    ASSERT_TRUE(empty.replaceWithText(""));
    const juce::File text = scratch.get().getChildFile("text.wav");
    ASSERT_TRUE(text.replaceWithText("This is not a sound file at all, only words in a file named .wav\n"));
    // Zero frames makes a file with a header but nothing to import.
    const juce::File noFrames = writeWav(scratch.get().getChildFile("no_frames.wav"), 48000.0, 1, 16, false, 0, ramp);
    const juce::File threeChannels = writeWav(scratch.get().getChildFile("three.wav"), 48000.0, 3, 16, false, 10, ramp);
    const juce::File silly = writeWav(scratch.get().getChildFile("slow.wav"), 100.0, 1, 16, false, 10, ramp);
    const juce::File notANumber = writeWav(scratch.get().getChildFile("nan.wav"), 48000.0, 1, 32, false, 10,
                                           [](int i, int) { return i == 5 ? 0x7fc00000 : floatBits(0.5f); });
    // A directory with a .wav name checks that only regular files are opened.
    const juce::File folder = scratch.get().getChildFile("folder.wav");
    ASSERT_TRUE(folder.createDirectory());

    struct Case
    {
        juce::File file;
        IR_FILE_ERROR_CODE error;
    };
    // Unreadable covers what cannot be read as WAV at all, including the 100 Hz rate. Invalid data
    // covers a file that reads but has no frames or holds a sample that is not a number. The
    // directory gives file-not-found.
    const Case cases[] = {
        { headerOnly, eIrErrorUnreadable }, { empty, eIrErrorUnreadable },
        { text, eIrErrorUnreadable },       { noFrames, eIrErrorInvalidData },  { threeChannels, eIrErrorChannelCount },
        { silly, eIrErrorUnreadable },      { notANumber, eIrErrorInvalidData },
        { folder, eIrErrorFileNotFound },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        const auto data = parseOne(c.file.getFullPathName());
        EXPECT_FALSE(data->valid);
        EXPECT_EQ(data->error, (uint32_t) c.error);
        EXPECT_EQ(data->path, c.file.getFullPathName());
        // File-not-found records are not required to carry the name; every other refusal must.
        if (c.error != eIrErrorFileNotFound)
        {
            EXPECT_EQ(data->name, c.file.getFileName());
        }
        // Every seventh sample of the left buffer must stay zero on refusal.
        for (int i = 0; i < 16384; i += 7)
            ASSERT_EQ(data->left[i], 0.0);
    }
}

// Files as recorders, editors and measurement tools leave them: every frame there is imported.
TEST(IRFileParserWavTest, UnfinishedHeadersAndDoubleSamplesFromTheWild)
{
    ScopedTempFolder scratch;
    // Takes HandWav's defaults for everything except the channel count and the ramp16 samples, so
    // each frame has a known value.
    auto hand = [](int channels, int frames) {
        HandWav w;
        w.channels = channels;
        w.samples = ramp16(frames, channels);
        return w;
    };

    // A recorder that never finalised its file: the sizes say "unknown" or too much.
    HandWav unknown = hand(2, 300);
    // An all-ones data size, as a recorder that never finished its file leaves it; the 300 frames
    // actually present must be imported.
    unknown.dataSize = 0xFFFFFFFF;
    HandWav tooLong = hand(1, 300);
    // 48000 * 2 bytes claims a second of 16-bit mono, far more than the 600 bytes actually
    // present.
    tooLong.dataSize = 48000 * 2;
    HandWav bothSizes = hand(1, 300);
    bothSizes.dataSize = 0xFFFFFFFF;
    bothSizes.riffSize = 0;
    // One cut short, with the last frame half there: the whole frames count.
    HandWav cut = hand(1, 9000);
    juce::MemoryBlock cutBytes = cut.bytes();
    // 9000 frames are 18000 bytes. Removing 2 * 5000 + 1 leaves 7999 bytes: 3999 whole frames plus
    // half of one, so 3999 frames are expected.
    cutBytes.setSize(cutBytes.getSize() - 2 * 5000 - 1);
    // Chunks after the samples change nothing: the samples are those of the first data chunk, in
    // the format before it. A second data chunk of other samples (the framework's reader alone
    // would play that one), and a format chunk of 24-bit stereo (it would decode the samples by it).
    HandWav twoData = hand(1, 300);
    // 1000 bytes of 0x5A after the first data chunk; if they were read, the ramp check below would
    // fail.
    twoData.after = HandWav::chunk("data", std::vector<uint8_t>(1000, 0x5A));
    HandWav formatAfter = hand(1, 300);
    HandWav stereo24;
    stereo24.channels = 2;
    stereo24.bits = 24;
    const auto stereo24Bytes = stereo24.bytes();
    // In a file laid out as RIFF, size, WAVE and then a fmt chunk header, byte 20 is where the 16
    // format bytes begin; those bytes are copied into a second fmt chunk.
    const auto* fmt24 = static_cast<const uint8_t*>(stereo24Bytes.getData()) + 20;
    formatAfter.after = HandWav::chunk("fmt ", std::vector<uint8_t>(fmt24, fmt24 + 16));
    HandWav oddThenData = hand(1, 300);
    // An odd-sized chunk is followed by another data chunk; its 602 bytes of 0xA5 must be ignored
    // like anything after the first data chunk.
    oddThenData.after = HandWav::chunk("junk", { 1, 2, 3 });
    const auto secondData = HandWav::chunk("data", std::vector<uint8_t>(602, 0xA5));
    oddThenData.after.insert(oddThenData.after.end(), secondData.begin(), secondData.end());

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int channels;
        uint32_t frames;
    };
    const Case cases[] = {
        { "unknown_size.wav", unknown.bytes(), 2, 300 },
        { "too_long.wav", tooLong.bytes(), 1, 300 },
        { "no_sizes.wav", bothSizes.bytes(), 1, 300 },
        { "cut.wav", cutBytes, 1, 3999 },
        { "two_data_chunks.wav", twoData.bytes(), 1, 300 },
        { "format_after_data.wav", formatAfter.bytes(), 1, 300 },
        { "odd_chunk_then_data.wav", oddThenData.bytes(), 1, 300 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto data = parseOne(writeBytes(scratch, c.name, c.bytes).getFullPathName());
        ASSERT_TRUE(data->valid) << data->error;
        EXPECT_EQ(data->fileLength, c.frames);
        EXPECT_EQ(data->channelCount, (uint32_t) c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const double* got = ch == 0 ? data->left : data->right;
            for (int i = 0; i < (int) c.frames; ++i)
                ASSERT_EQ(got[i], ((i % 250 + 1) * 64 * (ch + 1)) / 32768.0) << i;
            for (int i = (int) c.frames; i < 16384; ++i)
                ASSERT_EQ(got[i], 0.0) << i;
        }
    }

    // 64-bit float, as measurement tools write it: stereo at 96 kHz, resampled like any other.
    HandWav doubles;
    // Format tag 3 with 64 bits declares IEEE float samples of eight bytes each.
    doubles.format = 3;
    doubles.bits = 64;
    doubles.channels = 2;
    doubles.rate = 96000;
    // 96000 / 5 = 19200 frames, 200 ms, which come to 9600 at 48 kHz, more than 8192.
    const int frames = 96000 / 5;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
        {
            const double v = signalAt(i / 96000.0, c);
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof(v));
            // Each double is stored little-endian, one byte at a time from the low end.
            for (int b = 0; b < 8; ++b)
                doubles.samples.push_back((uint8_t) (bits >> (8 * b)));
        }
    const auto f64 = parseOne(writeBytes(scratch, "measured.wav", doubles.bytes()).getFullPathName());
    ASSERT_TRUE(f64->valid) << f64->error;
    EXPECT_TRUE(f64->stereo);
    EXPECT_EQ(f64->fileLength, (uint32_t) frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 64; i < 8192 - 64; ++i)
            ASSERT_NEAR(c == 0 ? f64->left[i] : f64->right[i], signalAt(i / 48000.0, c), 1e-4) << i;

    // A double that is not a number is refused like a float one.
    HandWav nan = doubles;
    nan.rate = 48000;
    for (int b = 0; b < 8; ++b)
        nan.samples[(size_t) (16 * 10 + b)] = b == 7 ? 0x7F : (b == 6 ? 0xF8 : 0x00);
    const auto bad = parseOne(writeBytes(scratch, "nan64.wav", nan.bytes()).getFullPathName());
    EXPECT_FALSE(bad->valid);
    EXPECT_EQ(bad->error, (uint32_t) eIrErrorInvalidData);
}

// Samples so large that the IR's energy is infinite in single precision (the file: every
// sample at FLT_MAX) are refused as invalid data in every kind of file, as samples that are not
// numbers are; large samples whose energy a float still holds import as they are. The energies:
// 8192 samples of 1e17 make 8.2e37, a quarter of FLT_MAX (3.4e38); one sample of 2e19 makes 4e38.
TEST(IRFileParserTest, SamplesWhoseEnergyIsInfiniteInSinglePrecisionAreRefused)
{
    ScopedTempFolder scratch;
    const float top = std::numeric_limits<float>::max();
    // Writes mono 32-bit float WAVs at 48 kHz through writeWav, with one float per frame.
    const auto floats = [&](const char* name, int frames, const std::function<float(int)>& value) {
        return writeWav(scratch.get().getChildFile(name), 48000.0, 1, 32, false, frames,
                        [&](int i, int) { return floatBits(value(i)); });
    };
    // Writes 100 frames of a single double value into a hand-built 64-bit float WAV.
    const auto doubles = [&](const char* name, double value) {
        HandWav w;
        w.format = 3;
        w.bits = 64;
        for (int i = 0; i < 100; ++i)
        {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof(value));
            for (int b = 0; b < 8; ++b)
                w.samples.push_back((uint8_t) (bits >> (8 * b)));
        }
        return writeBytes(scratch, name, w.bytes());
    };
    // Makes 16384 samples, the first 8192 at value and the rest zero, the buffer the sysex and .ir
    // encoders take.
    const auto samplesAt = [](double value) {
        std::vector<double> x(16384, 0.0);
        std::fill(x.begin(), x.begin() + 8192, value);
        return x;
    };
    // Converts the samples with IR_ConvertFloatingPtToUint and packs them into a sysex message, so
    // the same large values reach the parser in a .syx file.
    const auto dump = [&](const char* name, double value) {
        const auto x = samplesAt(value);
        std::vector<uint32_t> words(IR_DEVICE_IR_WORDS);
        IR_ConvertFloatingPtToUint(x.data(), "Huge", words.data());
        ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
        version.model = 7;
        juce::MemoryBlock bytes;
        EXPECT_TRUE(IR_PackUintToSysex(words.data(), eIRExportUserCab, 1, version, {}, bytes));
        return writeBytes(scratch, name, bytes);
    };
    // Encodes the same buffer as an .ir file through IR_EncodeIrFile.
    const auto irFile = [&](const char* name, double value) {
        const auto x = samplesAt(value);
        juce::MemoryBlock bytes;
        EXPECT_TRUE(IR_EncodeIrFile("Huge", x.data(), false, bytes));
        return writeBytes(scratch, name, bytes);
    };

    struct Case
    {
        juce::File file;
        bool valid;
        double first; // left[0] of a file that imports
    };
    // One sample at 2e19 squares to 4e38, above FLT_MAX, so it is refused. One sample at 1e19
    // squares to 1e38, and its 99 neighbours at 0.5 add 24.75, still below FLT_MAX, so it imports.
    // The doubles: 1e200 squared overflows, while 100 samples of 1e15 give 1e32.
    const Case cases[] = {
        { floats("all_at_flt_max.wav", 8192, [&](int) { return top; }), false, 0.0 },
        { floats("one_at_flt_max.wav", 100, [&](int i) { return i == 40 ? -top : 0.25f; }), false, 0.0 },
        { floats("one_at_2e19.wav", 100, [](int i) { return i == 0 ? 2e19f : 0.0f; }), false, 0.0 },
        { floats("all_at_1e17.wav", 8192, [](int) { return 1e17f; }), true, (double) 1e17f },
        { floats("one_at_1e19.wav", 100, [](int i) { return i == 0 ? 1e19f : 0.5f; }), true, (double) 1e19f },
        { doubles("doubles_at_1e200.wav", 1e200), false, 0.0 },
        { doubles("doubles_at_1e15.wav", 1e15), true, 1e15 },
        { dump("floats_at_flt_max.syx", top), false, 0.0 },
        { dump("floats_at_1e17.syx", 1e17), true, (double) 1e17f },
        { irFile("floats_at_flt_max.ir", top), false, 0.0 },
        { irFile("floats_at_1e17.ir", 1e17), true, (double) 1e17f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        const auto data = parseOne(c.file.getFullPathName());
        EXPECT_EQ(data->valid, c.valid);
        EXPECT_EQ(data->error, (uint32_t) (c.valid ? eIrErrorNone : eIrErrorInvalidData));
        // Refused cases expect left[0] of 0.0, because their buffer stays zeroed.
        EXPECT_EQ(data->left[0], c.first);
        if (! c.valid)
        {
            EXPECT_EQ(data->name, c.file.getFileName());
            for (int i = 0; i < 16384; i += 7)
                ASSERT_EQ(data->left[i], 0.0);
        }
    }
}

// Encodings the importer does not decode are said to be unsupported, not unreadable; a
// file with hundreds of channels is refused before the framework lays out its channels.
TEST(IRFileParserWavTest, UnsupportedEncodingsAndChannelCountsAreToldApart)
{
    ScopedTempFolder scratch;
    // Builds a HandWav with the given format tag, bit depth and extensible subformat, and 64 bytes
    // of filler samples.
    auto with = [](uint16_t format, int bits, uint32_t subFormat = 1) {
        HandWav w;
        w.format = format;
        w.bits = bits;
        w.subFormat = subFormat;
        w.samples.assign(64, 0x11);
        return w;
    };
    HandWav rifx = with(1, 16);
    // The RIFX tag in place of RIFF marks big-endian data.
    std::memcpy(rifx.riff, "RIFX", 4);
    HandWav many = with(0xFFFE, 16);
    many.channels = 200;
    // 200 * 2 * 4 bytes are four frames of 16-bit samples across 200 channels.
    many.samples.assign(200 * 2 * 4, 0);

    struct Case
    {
        const char* name;
        HandWav wav;
        IR_FILE_ERROR_CODE error;
    };
    const Case cases[] = {
        { "alaw.wav", with(6, 8), eIrErrorUnsupportedType },
        { "mulaw.wav", with(7, 8), eIrErrorUnsupportedType },
        { "adpcm.wav", with(2, 4), eIrErrorUnsupportedType },
        { "twelve.wav", with(1, 12), eIrErrorUnsupportedType },
        { "float16.wav", with(3, 16), eIrErrorUnsupportedType },
        { "extensible_alaw.wav", with(0xFFFE, 8, 6), eIrErrorUnsupportedType },
        { "big_endian.wav", rifx, eIrErrorUnsupportedType },
        { "many_channels.wav", many, eIrErrorChannelCount },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto data = parseOne(writeBytes(scratch, c.name, c.wav.bytes()).getFullPathName());
        EXPECT_FALSE(data->valid);
        EXPECT_EQ(data->error, (uint32_t) c.error);
        EXPECT_EQ(data->name, c.name);
    }
}

// Only regular files are opened: a pipe named like a WAV file would block the import.
TEST(IRFileParserWavTest, PipesAndDevicesAreRefusedWithoutBeingOpened)
{
    ScopedTempFolder scratch;
    const juce::File fifo = scratch.child("pipe.wav");
    // mkfifo makes a named pipe; opening it for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File link = scratch.child("device.wav");
    // A symbolic link to /dev/zero stands in the folder like a file but reads without end.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(link, false));

    for (const juce::File& f : { fifo, link })
    {
        SCOPED_TRACE(f.getFileName());
        const auto data = parseOne(f.getFullPathName());
        EXPECT_FALSE(data->valid);
        EXPECT_EQ(data->error, (uint32_t) eIrErrorFileNotFound);

        // Calling parseWavFile directly skips the path check that reports file-not-found. The WAV
        // reader still refuses the pipe and the device, here as unreadable, and returns without
        // blocking.
        IRFileParser parser { juce::StringArray() };
        IR_DATA direct;
        parser.parseWavFile(f, &direct);
        EXPECT_FALSE(direct.valid);
        EXPECT_EQ(direct.error, (uint32_t) eIrErrorUnreadable);
    }
}

TEST(IRFileParserTest, ControlCharactersOfAFileNameDoNotReachTheIrName)
{
    ScopedTempFolder scratch;
    // The name holds a newline, an escape, a tab and one non-ASCII character.
    const juce::String name = juce::String("Cab\nOne\x1b[31mRed\t") + juce::String(juce::CharPointer_UTF8("\xc3\xa9")) + ".wav";
    const juce::File f = writeWav(scratch.child(name), 48000.0, 1, 16, false, 10, [](int, int) { return 1 << 24; });
    ASSERT_TRUE(f.existsAsFile());
    const auto data = parseOne(f.getFullPathName());
    ASSERT_TRUE(data->valid);
    // Each control character becomes an underscore, while the printable text after the escape and
    // the non-ASCII character are kept.
    EXPECT_EQ(data->name, juce::String("Cab_One_[31mRed_") + juce::String(juce::CharPointer_UTF8("\xc3\xa9")) + ".wav");
    EXPECT_EQ(data->path, f.getFullPathName());
}

TEST(IRFileParserTest, FileTypesByExtensionAndMissingFiles)
{
    ScopedTempFolder scratch;
    const auto one = [](int, int) { return 1 << 24; };
    const juce::File upper = writeWav(scratch.get().getChildFile("UPPER.WAV"), 48000.0, 1, 16, false, 10, one);
    const juce::File mixed = writeWav(scratch.get().getChildFile("Mixed.Wav"), 48000.0, 1, 16, false, 10, one);
    const juce::File aiff = scratch.get().getChildFile("sound.aiff");
    ASSERT_TRUE(upper.copyFileTo(aiff));
    const juce::File missing = scratch.get().getChildFile("gone.wav");

    // determineFileType judges by extension alone, in any letter case, so these /x paths need not
    // exist.
    EXPECT_EQ(IRFileParser::determineFileType(juce::File("/x/a.SYX")), (uint32_t) eIrFileSyx);
    EXPECT_EQ(IRFileParser::determineFileType(juce::File("/x/a.Ir")), (uint32_t) eIrFileIr);
    EXPECT_EQ(IRFileParser::determineFileType(juce::File("/x/a.wav")), (uint32_t) eIrFileWav);
    EXPECT_EQ(IRFileParser::determineFileType(juce::File("/x/a.flac")), (uint32_t) eIrFileOther);
    EXPECT_EQ(IRFileParser::determineFileType(juce::File("/x/noextension")), (uint32_t) eIrFileOther);

    // The empty last path is treated like a missing file.
    IRFileParser parser({ upper.getFullPathName(), mixed.getFullPathName(), aiff.getFullPathName(),
                          missing.getFullPathName(), "" });
    parser.parseFiles();
    juce::Array<IR_DATA*> records;
    parser.getIrData(records);
    ASSERT_EQ(records.size(), 5);

    EXPECT_TRUE(records[0]->valid);
    // 1 << 24 left-justified at 16 bits stores 256, and 256 / 32768 = 1 / 128.
    EXPECT_EQ(records[0]->left[0], 1.0 / 128.0);
    EXPECT_TRUE(records[1]->valid);

    // An AIFF name holding WAV bytes is still judged by its extension and refused as unsupported.
    EXPECT_FALSE(records[2]->valid);
    EXPECT_EQ(records[2]->error, (uint32_t) eIrErrorUnsupportedType);
    EXPECT_EQ(records[2]->fileType, (uint32_t) eIrFileOther);
    EXPECT_EQ(records[2]->name, "sound.aiff");

    for (int k : { 3, 4 })
    {
        EXPECT_FALSE(records[k]->valid);
        EXPECT_EQ(records[k]->error, (uint32_t) eIrErrorFileNotFound);
        EXPECT_EQ(records[k]->fileType, (uint32_t) eIrFileMissing);
        // Missing files get no name, only their path.
        EXPECT_TRUE(records[k]->name.isEmpty());
    }
    EXPECT_EQ(records[3]->path, missing.getFullPathName());
}

TEST(IRFileParserTest, ParseNextFileWalksThePathsOnceAndResetsTheRecord)
{
    ScopedTempFolder scratch;
    const juce::File stereo = writeWav(scratch.get().getChildFile("st.wav"), 48000.0, 2, 16, false, 10,
                                       [](int, int c) { return (c + 1) << 28; });
    const juce::File mono = writeWav(scratch.get().getChildFile("mono.wav"), 48000.0, 1, 16, false, 10,
                                     [](int, int) { return 1 << 28; });

    IRFileParser parser({ stereo.getFullPathName(), mono.getFullPathName() });
    IR_DATA data;
    ASSERT_TRUE(parser.parseNextFile(data));
    EXPECT_TRUE(data.stereo);
    EXPECT_EQ(data.right[0], 0.25);

    // The same record is reused, so the mono file must clear right, stereo and channel left over
    // from the stereo file.
    ASSERT_TRUE(parser.parseNextFile(data));
    EXPECT_FALSE(data.stereo);
    EXPECT_EQ(data.channel, 1u);
    EXPECT_EQ(data.right[0], 0.0);
    EXPECT_EQ(data.name, "mono.wav");

    // Past the last path, parseNextFile returns false and leaves the record alone: the name set
    // here and left[0] of 0.125 from the mono file both remain.
    data.name = "untouched";
    EXPECT_FALSE(parser.parseNextFile(data));
    EXPECT_EQ(data.name, "untouched");
    EXPECT_EQ(data.left[0], 0.125);
}

TEST(IRFileParserTest, OwnIrFilesImportWithTheirStoredName)
{
    ScopedTempFolder scratch;
    const juce::File golden = juce::File(TONMIRA_TEST_DATA_DIR).getChildFile("ir_files/golden_cab.ir");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(golden.loadFileAsData(bytes));

    const auto data = parseOne(golden.getFullPathName());
    ASSERT_TRUE(data->valid) << data->error;
    EXPECT_EQ(data->fileType, (uint32_t) eIrFileIr);
    EXPECT_EQ(data->name, "Golden Cab 4x12");
    EXPECT_TRUE(data->nameEditable);
    EXPECT_TRUE(data->highResolution);
    EXPECT_EQ(data->sampleCount, 8192u);
    EXPECT_EQ(data->channelCount, 1u);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(data->left[i], ((i * 37) % 257 - 128) / 256.0) << i;
    for (int i = 8192; i < 16384; ++i)
        ASSERT_EQ(data->left[i], 0.0) << i;

    // Cut short, a foreign banner, and a huge file with the extension: invalid data.
    const juce::File cut = scratch.child("cut.ir");
    ASSERT_TRUE(cut.replaceWithData(bytes.getData(), bytes.getSize() / 2));
    juce::MemoryBlock foreign(bytes);
    // One byte in the header area has its 0x20 bit flipped, so the banner no longer matches.
    static_cast<char*>(foreign.getData())[17 * 4] ^= 0x20;
    const juce::File other = scratch.child("other.ir");
    ASSERT_TRUE(other.replaceWithData(foreign.getData(), foreign.getSize()));
    const juce::File huge = scratch.child("huge.IR");
    {
        // 4 MiB of zeros under an upper-case .IR extension.
        juce::MemoryBlock big((size_t) 4 * 1024 * 1024, true);
        ASSERT_TRUE(huge.replaceWithData(big.getData(), big.getSize()));
    }
    std::vector<double> withNan(8192, 0.125);
    // The NaN goes through the same encoder as valid files, so only the parser's sample check can
    // refuse it.
    withNan[4000] = std::nan("");
    juce::MemoryBlock nanBytes;
    ASSERT_TRUE(IR_EncodeIrFile("Not a number", withNan.data(), false, nanBytes));
    const juce::File nanFile = scratch.child("nan.ir");
    ASSERT_TRUE(nanFile.replaceWithData(nanBytes.getData(), nanBytes.getSize()));

    for (const juce::File& f : { cut, other, huge, nanFile })
    {
        SCOPED_TRACE(f.getFileName());
        const auto bad = parseOne(f.getFullPathName());
        EXPECT_FALSE(bad->valid);
        EXPECT_EQ(bad->error, (uint32_t) eIrErrorInvalidData);
        EXPECT_EQ(bad->name, f.getFileName());
        EXPECT_TRUE(bad->nameEditable);
        // left[1] is checked because left[0] could be zero even in an imported IR.
        EXPECT_EQ(bad->left[1], 0.0);
    }
}

TEST(IRFileParserThreadTest, ParsersOnDifferentThreadsShareNothing)
{
    ScopedTempFolder scratch;
    juce::StringArray paths;
    for (double rate : { 44100.0, 96000.0 })
        paths.add(writeWav(scratch.child(juce::String((int) rate) + ".wav"), rate, 2, 24, false, 20000,
                           [rate](int i, int c) { return quantise(signalAt(i / rate, c), 24, false); })
                      .getFullPathName());
    paths.add(juce::File(TONMIRA_TEST_DATA_DIR).getChildFile("ir_files/golden_cab.ir").getFullPathName());

    // What one parser gives on this thread alone.
    IRFileParser reference(paths);
    // The reference results come from one parser run on this thread before any other thread
    // starts.
    reference.parseFiles();
    juce::Array<IR_DATA*> expected;
    reference.getIrData(expected);

    // Each thread owns its parser and record and copies the full left buffer of every file, so
    // nothing is shared until the results are compared after join.
    auto parseOnThread = [&paths](std::vector<std::vector<double>>& out) {
        IRFileParser parser(paths);
        IR_DATA data;
        while (parser.parseNextFile(data))
            out.emplace_back(data.left, data.left + IR_DATA::kBufferSize);
    };
    std::vector<std::vector<double>> a, b;
    std::thread first([&] { parseOnThread(a); });
    std::thread second([&] { parseOnThread(b); });
    first.join();
    second.join();

    // Both threads must read every path, and each file's left buffer must equal the reference
    // element by element.
    ASSERT_EQ(a.size(), (size_t) paths.size());
    ASSERT_EQ(b.size(), (size_t) paths.size());
    for (int k = 0; k < paths.size(); ++k)
    {
        const std::vector<double> want(expected[k]->left, expected[k]->left + IR_DATA::kBufferSize);
        EXPECT_EQ(a[(size_t) k], want) << k;
        EXPECT_EQ(b[(size_t) k], want) << k;
    }
}
