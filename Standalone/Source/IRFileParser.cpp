#include "IRFileParser.h"

#include <IRResampler.h>
#include <IRUtilities.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr int kRawDumpWords = 8192;
constexpr double kIntFullScale = 1.0 / 2147483648.0; // 2^-31
// Rates outside this range are not audio a cabinet IR could have been recorded at.
constexpr double kMinWavRate = 8000.0;
constexpr double kMaxWavRate = 768000.0;

// Passes reads through and remembers whether one came up short, so that a WAV file whose
// data ends before its header says is noticed (the reader fills the gap with silence).
class ShortReadDetector : public juce::InputStream
{
public:
    explicit ShortReadDetector(juce::InputStream* sourceIn) : source(sourceIn) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition(juce::int64 pos) override { return source->setPosition(pos); }

    int read(void* dest, int numBytes) override
    {
        const int got = source->read(dest, numBytes);
        if (got < numBytes)
            shortRead = true;
        return got;
    }

    bool shortRead = false;

private:
    std::unique_ptr<juce::InputStream> source;
};

// Samples that are not numbers would reach the mix and the device: such a file is refused.
void refuseNonFiniteSamples(const juce::File& file, IR_DATA* data)
{
    if (!data->valid)
        return;
    for (int i = 0; i < IR_DATA::kBufferSize; ++i)
    {
        if (!std::isfinite(data->left[i]) || !std::isfinite(data->right[i]))
        {
            data->valid = false;
            data->error = eIrErrorInvalidData;
            data->name = file.getFileName();
            std::memset(data->left, 0, sizeof(data->left));
            std::memset(data->right, 0, sizeof(data->right));
            return;
        }
    }
}
} // namespace

IRFileParser::IRFileParser(const juce::StringArray& pathsIn)
    : paths(pathsIn),
      numPaths(pathsIn.size()),
      dumpWords(kRawDumpWords),
      workLeft(IR_DATA::kBufferSize),
      workRight(IR_DATA::kBufferSize),
      resampledLeft(IR_DATA::kBufferSize),
      resampledRight(IR_DATA::kBufferSize),
      interpTable(std::make_unique<INTERP_TABLE>())
{
    calc_interpcoeffs(0.8, eResamplerWindowBlackman, *interpTable);
}

IRFileParser::~IRFileParser()
{
    for (auto* r : records)
        delete r;
}

void IRFileParser::parseFiles()
{
    for (int i = 0; i < numPaths; ++i)
    {
        auto* data = new IR_DATA();
        parseOneFile(paths[i], data);
        records.add(data);
    }
}

void IRFileParser::getIrData(juce::Array<IR_DATA*>& out) const { out = records; }

bool IRFileParser::parseNextFile(IR_DATA& data)
{
    if (nextIndex >= numPaths)
        return false;
    parseOneFile(paths[nextIndex], &data);
    ++nextIndex;
    return true;
}

uint32_t IRFileParser::determineFileType(const juce::File& file)
{
    const juce::String ext = file.getFileExtension();
    if (ext.equalsIgnoreCase(".syx"))
        return eIrFileSyx;
    if (ext.equalsIgnoreCase(".ir"))
        return eIrFileIr;
    if (ext.equalsIgnoreCase(".wav"))
        return eIrFileWav;
    return eIrFileOther;
}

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

    const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    if (file == juce::File() || !file.existsAsFile())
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
}

//==============================================================================
void IRFileParser::parseSysexFile(const juce::File& file, IR_DATA* data)
{
    data->valid = false;
    std::fill(dumpWords.begin(), dumpWords.end(), 0u);

    juce::MemoryBlock block;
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
        // A raw dump carries samples only: no name and no format byte.
        data->rawDump = true;
        if (IR_UnpackRawSysexToUint(block, dumpWords.data())
            && IR_ConvertUintDataToFloatingPt(dumpWords.data(), data->left))
        {
            data->name = {};
            data->valid = true;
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
        data->sampleCount = kDumpSampleCount;
        data->channelCount = 1;
        refuseNonFiniteSamples(file, data);
    }
    else
    {
        std::memset(data->left, 0, sizeof(data->left));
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
        refuseNonFiniteSamples(file, data);
        return;
    }
    data->valid = false;
    data->name = file.getFileName();
}

//==============================================================================
void IRFileParser::parseWavFile(const juce::File& file, IR_DATA* data)
{
    data->valid = true;
    std::fill(workLeft.begin(), workLeft.end(), 0.0);
    std::fill(workRight.begin(), workRight.end(), 0.0);
    std::fill(resampledLeft.begin(), resampledLeft.end(), 0.0);
    std::fill(resampledRight.begin(), resampledRight.end(), 0.0);

    std::unique_ptr<juce::AudioFormatReader> reader;
    ShortReadDetector* detector = nullptr;
    if (auto stream = file.createInputStream(); stream != nullptr && stream->openedOk())
    {
        detector = new ShortReadDetector(stream.release());
        juce::WavAudioFormat wav;
        // The reader owns the stream from here; it is deleted if opening fails.
        reader.reset(wav.createReaderFor(detector, true));
    }

    if (reader == nullptr)
    {
        data->valid = false;
        data->error = eIrErrorUnreadable;
    }
    else if (reader->numChannels != 1 && reader->numChannels != 2)
    {
        data->valid = false;
        data->error = eIrErrorChannelCount;
    }
    else
    {
        detector->shortRead = false;
        const bool isStereo = reader->numChannels == 2;
        data->stereo = isStereo;
        data->channel = isStereo ? 3u : 1u;
        data->channelCount = reader->numChannels;
        data->fileLength = (uint32_t) juce::jlimit<juce::int64>(0, 0xffffffffLL, reader->lengthInSamples);
        data->sampleCount = kImportSamples;

        if (!readWavChannels(*reader, data) || detector->shortRead)
        {
            if (data->error == eIrErrorNone)
                data->error = eIrErrorUnreadable;
            data->valid = false;
        }
        else
        {
            std::memcpy(data->left, workLeft.data(), sizeof(data->left));
            if (isStereo)
                std::memcpy(data->right, workRight.data(), sizeof(data->right));
        }
    }

    if (!data->valid)
    {
        std::memset(data->left, 0, sizeof(data->left));
        std::memset(data->right, 0, sizeof(data->right));
    }
    data->name = file.getFileName();
    data->highResolution = true;
}

bool IRFileParser::readWavChannels(juce::AudioFormatReader& reader, IR_DATA* data)
{
    const double rate = reader.sampleRate;
    const int bits = (int) reader.bitsPerSample;
    const bool isFloat = reader.usesFloatingPointData;

    // Only these layouts are decoded by the reader; anything else would come back silent.
    const bool decodable = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!decodable || !std::isfinite(rate) || rate < kMinWavRate || rate > kMaxWavRate)
        return false;
    if (reader.lengthInSamples <= 0)
    {
        data->error = eIrErrorInvalidData;
        return false;
    }

    const bool atDeviceRate = rate == kSampleRate;
    const double shift = resample_shiftForRate(rate);
    const int framesToRead =
        atDeviceRate ? kImportSamples : juce::jmax(kImportSamples, resample_inputFramesNeeded(shift, kImportSamples));
    const int numChannels = (int) reader.numChannels;

    std::vector<int> raw[2];
    int* dest[2] = { nullptr, nullptr };
    for (int c = 0; c < numChannels; ++c)
    {
        raw[c].assign((size_t) juce::jmax(framesToRead, IR_DATA::kBufferSize), 0);
        dest[c] = raw[c].data();
    }

    if (!reader.read(dest, numChannels, 0, framesToRead, false))
        return false;

    const int validFrames = (int) juce::jmin<juce::int64>(reader.lengthInSamples, framesToRead);
    std::vector<double> samples((size_t) juce::jmax(framesToRead, IR_DATA::kBufferSize), 0.0);

    for (int c = 0; c < numChannels; ++c)
    {
        std::fill(samples.begin(), samples.end(), 0.0);
        for (int i = 0; i < validFrames; ++i)
        {
            double v;
            if (isFloat)
            {
                float f;
                std::memcpy(&f, &raw[c][(size_t) i], sizeof(f));
                v = (double) f;
            }
            else
            {
                v = (double) raw[c][(size_t) i] * kIntFullScale;
            }
            if (!std::isfinite(v))
            {
                data->error = eIrErrorInvalidData;
                return false;
            }
            samples[(size_t) i] = v;
        }

        std::vector<double>& work = c == 0 ? workLeft : workRight;
        std::vector<double>& resampled = c == 0 ? resampledLeft : resampledRight;
        if (atDeviceRate)
        {
            std::copy(samples.begin(), samples.begin() + kImportSamples, work.begin());
        }
        else
        {
            std::fill(resampled.begin(), resampled.end(), 0.0);
            if (!resample(samples.data(), framesToRead, resampled.data(), kImportSamples, shift, *interpTable))
                return false;
            std::copy(resampled.begin(), resampled.end(), work.begin());
        }
    }
    return true;
}
