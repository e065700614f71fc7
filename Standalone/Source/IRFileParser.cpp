/*
 * Reads IR files into IR_DATA records. parseOneFile checks that the path names a regular file,
 * picks a reader by extension, and passes the resulting name through ZELName_ForDisplay. Dumps are
 * unpacked into dumpWords and converted to samples in left, and .ir files are decoded with
 * IR_DecodeIrFile. WAV files are read through IR_ReadWavLayout and either the framework's reader
 * or a direct 64-bit float reader, then resampled to 48000 Hz when their rate differs. Each reader
 * ends by refusing records whose samples are non-finite or whose energy overflows single
 * precision. The parser reuses its scratch vectors for each file and owns the records made by
 * parseFiles and parseFilesUntilValid, while parseNextFile fills the caller's record and advances
 * a cursor.
 */
#include "IRFileParser.h"

#include "IRWavLayout.h"

#include <IRResampler.h>
#include <IRUtilities.h>
#include <ZELFileUtilities.h>
#include <ZELNameUtilities.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int kRawDumpWords = 8192;
// Maps left-aligned 32-bit integers to [-1, 1): 0x40000000 becomes 0.5 and the most negative value
// becomes -1.0.
constexpr double kIntFullScale = 1.0 / 2147483648.0; // 2^-31
// Rates outside this range are not audio a cabinet IR could have been recorded at.
constexpr double kMinWavRate = 8000.0;
constexpr double kMaxWavRate = 768000.0;

// True when a channel's samples are numbers whose energy single precision still holds. Samples
// that are not numbers would reach the mix and the device; samples so large that their energy is
// infinite in the single precision of WAV, .syx and .ir samples (all at FLT_MAX, say) are no
// cab's response, and scaling them to unit energy would only hide that.
bool hasUsableSamples(const double* x)
{
    // Energy is summed in double over all 16384 samples, so it cannot overflow before the
    // comparison; a single sample of 2e19 squares to 4e38, above FLT_MAX of about 3.4e38, and is
    // refused.
    double energy = 0.0;
    for (int i = 0; i < IR_DATA::kBufferSize; ++i)
    {
        if (!std::isfinite(x[i]))
            return false;
        energy += x[i] * x[i];
    }
    return energy <= (double) std::numeric_limits<float>::max();
}

// A file whose samples cannot be used is refused as invalid data.
void refuseUnusableSamples(const juce::String& fileName, IR_DATA* data)
{
    // Records already invalid are left alone; the right channel is checked even for mono, where
    // after initializeIRData it is zero and passes.
    if (!data->valid || (hasUsableSamples(data->left) && hasUsableSamples(data->right)))
        return;
    data->valid = false;
    data->error = eIrErrorInvalidData;
    data->name = fileName;
    std::memset(data->left, 0, sizeof(data->left));
    std::memset(data->right, 0, sizeof(data->right));
}
} // namespace

// Scratch buffers are sized once here and reused for every file, so a parser reads one file at a
// time.
IRFileParser::IRFileParser(const juce::StringArray& pathsIn)
    : paths(pathsIn),
      numPaths(pathsIn.size()),
      dumpWords(kRawDumpWords),
      workLeft(IR_DATA::kBufferSize),
      workRight(IR_DATA::kBufferSize),
      resampledLeft(IR_DATA::kBufferSize),
      resampledRight(IR_DATA::kBufferSize)
{
}

IRFileParser::~IRFileParser()
{
    // The pointers getIrData hands out die with the parser.
    for (auto* r : records)
        delete r;
}

// Appends one record per path, valid or not; a second call parses every path again and appends
// again.
void IRFileParser::parseFiles()
{
    for (int i = 0; i < numPaths; ++i)
    {
        auto* data = new IR_DATA();
        parseOneFile(paths[i], data);
        records.add(data);
    }
}

int IRFileParser::parseFilesUntilValid(int wanted)
{
    int parsed = 0, valid = 0;
    // Example: wanted 1 with paths [missing, good, good] parses two paths and returns 2, keeping
    // the invalid record; wanted 0 parses nothing.
    for (; parsed < numPaths && valid < wanted; ++parsed)
    {
        auto* data = new IR_DATA();
        parseOneFile(paths[parsed], data);
        records.add(data);
        valid += data->valid ? 1 : 0;
    }
    return parsed;
}

// Copies the pointers only; ownership stays with the parser.
void IRFileParser::getIrData(juce::Array<IR_DATA*>& out) const { out = records; }

bool IRFileParser::parseNextFile(IR_DATA& data)
{
    // Past the end, data is untouched and false is returned; true only means a path was parsed, so
    // callers still check data.valid.
    if (nextIndex >= numPaths)
        return false;
    parseOneFile(paths[nextIndex], &data);
    ++nextIndex;
    return true;
}

uint32_t IRFileParser::determineFileType(const juce::File& file)
{
    // The extension includes the dot and the comparison ignores case, so a.SYX counts as a dump.
    const juce::String ext = file.getFileExtension();
    if (ext.equalsIgnoreCase(".syx"))
        return eIrFileSyx;
    if (ext.equalsIgnoreCase(".ir"))
        return eIrFileIr;
    if (ext.equalsIgnoreCase(".wav"))
        return eIrFileWav;
    return eIrFileOther;
}

juce::String IRFileParser::errorText(uint32_t error)
{
    // Codes without a case here, such as 3, give the unknown text.
    switch (error)
    {
        case eIrErrorFileNotFound: return "File could not be located.";
        case eIrErrorUnsupportedType: return "File type not supported.";
        case eIrErrorQuelvarSyx: return "Quelvar .syx is not supported.*";
        case eIrErrorInvalidData: return "File contains invalid data.";
        case eIrErrorChannelCount: return "File contains an unsupported number of channels.";
        case eIrErrorUnreadable: return "File data cannot be read.";
        default: return "Unknown error.";
    }
}

// Every field is reset, so a record reused for another file carries nothing over.
void IRFileParser::initializeIRData(IR_DATA* data)
{
    data->path = {};
    data->name = {};
    data->fileType = eIrFileMissing;
    data->valid = false;
    data->error = eIrErrorNone;
    data->highResolution = false;
    data->nameEditable = false;
    data->stereo = false;
    data->rawDump = false;
    data->channel = 1;
    data->sampleCount = 0;
    data->fileLength = 0;
    data->channelCount = 0;
    std::memset(data->left, 0, sizeof(data->left));
    std::memset(data->right, 0, sizeof(data->right));
}

void IRFileParser::parseOneFile(const juce::String& path, IR_DATA* data)
{
    initializeIRData(data);
    data->path = path;

    // Only a regular file is opened: a folder, a device or a pipe named like an IR is not
    // one (and opening a pipe would wait for a writer for ever).
    const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // A relative path is not resolved against any folder: it becomes an empty File before this
    // test.
    if (!ZELFile_IsRegularFile(file))
    {
        data->valid = false;
        data->error = eIrErrorFileNotFound;
        return;
    }

    data->fileType = determineFileType(file);
    switch (data->fileType)
    {
        case eIrFileSyx:
            parseSysexFile(file, data);
            // The name is editable for dumps and .ir files whether or not the parse succeeded.
            data->nameEditable = true;
            break;
        case eIrFileIr:
            parseIrFile(file, data);
            data->nameEditable = true;
            break;
        case eIrFileWav:
            parseWavFile(file, data);
            break;
        default:
            data->valid = false;
            data->error = eIrErrorUnsupportedType;
            data->name = file.getFileName();
            break;
    }
    // The name is shown in the slot and in the import report: no control characters from a
    // file name or a stored name reach the screen.
    data->name = ZELName_ForDisplay(data->name);
}

//==============================================================================
void IRFileParser::parseSysexFile(const juce::File& file, IR_DATA* data)
{
    data->valid = false;
    // Cleared so that words from a previous file cannot show through a shorter unpack.
    std::fill(dumpWords.begin(), dumpWords.end(), 0u);

    juce::MemoryBlock block;
    // The size is checked before reading, so an oversized file is never loaded.
    if (file.getSize() > IR_FILE_MAX_BYTES)
    {
        data->error = eIrErrorInvalidData;
    }
    else if (!openFile(file, block))
    {
        data->error = eIrErrorUnreadable;
    }
    else if (isCabIR(block))
    {
        // A format byte of 0xA0 gives eIrErrorQuelvarSyx and no samples; otherwise both samples
        // and name must convert, and a name failure after the samples converted still reaches the
        // invalid branch below, which clears left.
        uint8_t format = 0;
        if (!IR_UnpackSysexToUint(block, dumpWords.data(), nullptr))
            data->error = eIrErrorInvalidData;
        else if (IR_ParseFormatFromUint(dumpWords.data(), format) && format == 0xA0)
            data->error = eIrErrorQuelvarSyx;
        else if (IR_ConvertUintToFloatingPt(dumpWords.data(), data->left)
                 && IR_ParseNameFromUint(dumpWords.data(), data->name))
            data->valid = true;
        else
            data->error = eIrErrorInvalidData;
    }
    else if (isRawCabIR(block))
    {
        // A raw dump carries samples only: no name and no format byte. Its 8192 samples are
        // a captured IR at full rate, all of which count, as for a WAV file.
        data->rawDump = true;
        if (IR_UnpackRawSysexToUint(block, dumpWords.data())
            && IR_ConvertUintDataToFloatingPt(dumpWords.data(), data->left))
        {
            data->name = {};
            data->valid = true;
            data->highResolution = true;
        }
        else
        {
            data->error = eIrErrorInvalidData;
        }
    }
    else
    {
        data->error = eIrErrorInvalidData;
    }

    if (data->valid)
    {
        // 2040 samples for a device dump, 8192 for a raw one.
        data->sampleCount = data->rawDump ? (uint32_t) kRawDumpWords : (uint32_t) kDumpSampleCount;
        data->channelCount = 1;
        // Refusal can clear valid, so the invalid branch below also runs for refused records.
        refuseUnusableSamples(file.getFileName(), data);
    }
    if (!data->valid)
    {
        // Any failure leaves no samples, no high-resolution flag and the file name as the name.
        std::memset(data->left, 0, sizeof(data->left));
        data->highResolution = false;
        data->name = file.getFileName();
    }
}

void IRFileParser::parseIrFile(const juce::File& file, IR_DATA* data)
{
    juce::MemoryBlock block;
    juce::String name;
    if (file.getSize() > IR_FILE_MAX_BYTES)
        data->error = eIrErrorInvalidData;
    else if (!openFile(file, block))
        data->error = eIrErrorUnreadable;
    else if (IR_DecodeIrFile(block, name, data->left) != eIRFileReadOk)
        data->error = eIrErrorInvalidData;
    else
    {
        data->name = name;
        data->sampleCount = IR_FILE_SAMPLE_COUNT;
        data->channelCount = 1;
        data->highResolution = true;
        data->valid = true;
        // A refusal sets the file name and clears both channels itself, so returning here is
        // enough.
        refuseUnusableSamples(file.getFileName(), data);
        return;
    }
    data->valid = false;
    data->name = file.getFileName();
}

//==============================================================================
void IRFileParser::parseWavFile(const juce::File& file, IR_DATA* data)
{
    // A pipe or a device named ".wav" would block the reader or never end.
    std::unique_ptr<juce::InputStream> stream;
    // Checked again because parseWavFile is public and callable without parseOneFile; a stream
    // that fails to open leaves stream null.
    if (ZELFile_IsRegularFile(file))
        if (auto in = file.createInputStream(); in != nullptr && in->openedOk())
            stream = std::move(in);
    // A null stream makes parseWav record eIrErrorUnreadable.
    parseWav(file.getFileName(), std::move(stream), data);
}

void IRFileParser::parseWavImage(const juce::File& file, const juce::MemoryBlock& bytes, IR_DATA* data)
{
    // The bytes are not copied, so they must outlive this call, which is as long as the stream
    // lives.
    parseWav(file.getFileName(), std::make_unique<juce::MemoryInputStream>(bytes, false), data);
}

void IRFileParser::parseWav(const juce::String& fileName, std::unique_ptr<juce::InputStream> stream,
                            IR_DATA* data)
{
    // Cleared per file, so a short file's tail and an unused right channel read as zeros.
    std::fill(workLeft.begin(), workLeft.end(), 0.0);
    std::fill(workRight.begin(), workRight.end(), 0.0);
    std::fill(resampledLeft.begin(), resampledLeft.end(), 0.0);
    std::fill(resampledRight.begin(), resampledRight.end(), 0.0);

    data->error = stream != nullptr ? readWav(std::move(stream), data) : (uint32_t) eIrErrorUnreadable;
    // valid follows readWav's code; refuseUnusableSamples below can still clear it.
    data->valid = data->error == eIrErrorNone;
    if (data->valid)
    {
        std::memcpy(data->left, workLeft.data(), sizeof(data->left));
        // A mono file leaves right as the caller had it.
        if (data->stereo)
            std::memcpy(data->right, workRight.data(), sizeof(data->right));
    }
    else
    {
        std::memset(data->left, 0, sizeof(data->left));
        std::memset(data->right, 0, sizeof(data->right));
    }
    // Unlike dumps, even a valid WAV takes the file name, and highResolution is set whether or not
    // reading succeeded.
    data->name = fileName;
    data->highResolution = true;
    refuseUnusableSamples(fileName, data);
}

uint32_t IRFileParser::readWav(std::unique_ptr<juce::InputStream> stream, IR_DATA* data)
{
    const IR_WAV_LAYOUT layout = IR_ReadWavLayout(*stream, stream->getTotalLength());
    // Checks run in this order, so an unsupported encoding is reported before a channel count
    // above two.
    if (layout.kind == IR_WAV_LAYOUT::eWavUnsupported)
        return eIrErrorUnsupportedType;
    if (layout.kind != IR_WAV_LAYOUT::eWavReadable || layout.channels < 1)
        return eIrErrorUnreadable;
    if (layout.channels > 2)
        return eIrErrorChannelCount;

    const bool isStereo = layout.channels == 2;
    data->stereo = isStereo;
    data->channel = isStereo ? 3u : 1u;
    data->channelCount = (uint32_t) layout.channels;
    // Clamped into uint32_t: a negative count gives 0, and one above 4294967295 gives 4294967295.
    data->fileLength = (uint32_t) juce::jlimit<juce::int64>(0, 0xffffffffLL, layout.frames);
    // Filled before the rate and length checks, so a record refused by them still reports these
    // fields.
    data->sampleCount = kImportSamples;

    const double rate = layout.sampleRate;
    // A NaN rate, or one of 4000 Hz, is unreadable rather than resampled.
    if (!std::isfinite(rate) || rate < kMinWavRate || rate > kMaxWavRate)
        return eIrErrorUnreadable;
    if (layout.frames <= 0)
        return eIrErrorInvalidData;

    // Exact comparison: only 48000 Hz itself skips the resampler.
    const bool atDeviceRate = rate == kSampleRate;
    const double shift = resample_shiftForRate(rate);
    // At 48000 Hz exactly 8192 frames are read; otherwise at least 8192, or as many as the
    // resampler needs for 8192 outputs.
    const int framesToRead =
        atDeviceRate ? kImportSamples : juce::jmax(kImportSamples, resample_inputFramesNeeded(shift, kImportSamples));
    // A shorter file reads only its frames: a 3000-frame file at 48000 Hz reads 3000, and the
    // other 5192 imported samples stay zero.
    const int validFrames = (int) juce::jmin<juce::int64>(layout.frames, framesToRead);

    std::vector<double> samples[2];
    for (int c = 0; c < layout.channels; ++c)
        samples[c].assign((size_t) juce::jmax(framesToRead, IR_DATA::kBufferSize), 0.0);

    // The ternary evaluates only one branch, so the stream is released to the reader path only
    // when it is not read directly.
    const uint32_t read = layout.floatingPoint && layout.bitsPerSample == 64
                              ? readDoubleFrames(*stream, layout, validFrames, samples)
                              : readFramesThroughReader(stream.release(), layout, validFrames, samples);
    if (read != eIrErrorNone)
        return read;

    for (int c = 0; c < layout.channels; ++c)
    {
        std::vector<double>& work = c == 0 ? workLeft : workRight;
        std::vector<double>& resampled = c == 0 ? resampledLeft : resampledRight;
        if (atDeviceRate)
        {
            // Only the first 8192 samples go to work; the rest of it stays zero from the fill in
            // parseWav.
            std::copy(samples[c].begin(), samples[c].begin() + kImportSamples, work.begin());
        }
        else
        {
            std::fill(resampled.begin(), resampled.end(), 0.0);
            // A resampler failure makes the whole file unreadable, even if another channel
            // succeeded.
            if (!resample(samples[c].data(), framesToRead, resampled.data(), kImportSamples, shift,
                          resample_importTable()))
                return eIrErrorUnreadable;
            // All 16384 entries of the resampled buffer are copied into work.
            std::copy(resampled.begin(), resampled.end(), work.begin());
        }
    }
    return eIrErrorNone;
}

// Every encoding but 64-bit float goes through the framework's reader, which sees the
// header as the layout patched it. The reader delivers integers with the sample's bits at
// the top (full scale 2^31) or the bit patterns of floats.
uint32_t IRFileParser::readFramesThroughReader(juce::InputStream* source, const IR_WAV_LAYOUT& layout, int frames,
                                               std::vector<double> (&out)[2])
{
    // The reader starts at the stream's position.
    source->setPosition(0);
    auto* patched = new IRWavPatchedStream(source, layout);
    juce::WavAudioFormat wav;
    // The reader owns the stream from here; it is deleted if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(patched, true));
    // The reader must agree with the layout on channel count and sample kind and must hold at
    // least the frames wanted; any mismatch is unreadable.
    if (reader == nullptr || (int) reader->numChannels != layout.channels
        || reader->usesFloatingPointData != layout.floatingPoint || reader->lengthInSamples < frames)
        return eIrErrorUnreadable;

    // Cleared after opening, so only a short read of sample data counts.
    patched->shortRead = false;
    std::vector<int> raw[2];
    int* dest[2] = { nullptr, nullptr };
    for (int c = 0; c < layout.channels; ++c)
    {
        // At least one element, so data() is a real pointer even for zero frames.
        raw[c].assign((size_t) juce::jmax(frames, 1), 0);
        dest[c] = raw[c].data();
    }
    if (!reader->read(dest, layout.channels, 0, frames, false) || patched->shortRead)
        return eIrErrorUnreadable;

    for (int c = 0; c < layout.channels; ++c)
        for (int i = 0; i < frames; ++i)
        {
            double v;
            if (layout.floatingPoint)
            {
                float f;
                // With float data the ints carry the float's bits, which are copied back into a
                // float.
                std::memcpy(&f, &raw[c][(size_t) i], sizeof(f));
                v = (double) f;
            }
            else
            {
                // A 24-bit sample 0x400000 arrives as 0x40000000 and gives 0.5.
                v = (double) raw[c][(size_t) i] * kIntFullScale;
            }
            // A NaN or infinity refuses the file as invalid data, not as unreadable.
            if (!std::isfinite(v))
                return eIrErrorInvalidData;
            out[c][(size_t) i] = v;
        }
    return eIrErrorNone;
}

// 64-bit float samples, which measurement tools write and the framework's reader refuses:
// little-endian doubles, channels interleaved.
uint32_t IRFileParser::readDoubleFrames(juce::InputStream& stream, const IR_WAV_LAYOUT& layout, int frames,
                                        std::vector<double> (&out)[2])
{
    // Example: 8192 stereo frames of 16 bytes each make 131072 bytes.
    const size_t bytes = (size_t) frames * (size_t) layout.bytesPerFrame;
    juce::HeapBlock<uint8_t> block(bytes);
    // Reading starts at the data chunk and must deliver every byte asked for.
    if (!stream.setPosition(layout.dataStart) || stream.read(block.get(), (int) bytes) != (int) bytes)
        return eIrErrorUnreadable;

    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < layout.channels; ++c)
        {
            // Each sample is 8 bytes, found at (frame × channels + channel) × 8 past the data
            // start.
            const uint8_t* p = block.get() + ((size_t) i * (size_t) layout.channels + (size_t) c) * 8;
            uint64_t bits = 0;
            // Bytes are combined from p[7] down to p[0], so p[0] becomes the lowest byte on any
            // host byte order.
            for (int b = 7; b >= 0; --b)
                bits = (bits << 8) | p[b];
            double v;
            std::memcpy(&v, &bits, sizeof(v));
            if (!std::isfinite(v))
                return eIrErrorInvalidData;
            out[c][(size_t) i] = v;
        }
    return eIrErrorNone;
}
