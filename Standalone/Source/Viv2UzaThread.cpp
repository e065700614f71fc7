#include "Viv2UzaThread.h"

#include "IRFileParser.h"
#include "IRWavLayout.h"
#include "IRUtilities.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraIrFiles.h"
#include "TonmiraProcessing.h"
#include "TonmiraServices.h"
#include "TonmiraSession.h"
#include "ZELSysexMsg.h"

#include <cmath>

namespace
{
constexpr int kFadeSamples = 64;
constexpr int kImportSamples = 8192;

// A fade shorter than the usual 64 samples, for an IR that is shorter than that: a
// half-cosine over its n samples, silence after.
void fadeShortIr(double* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] *= 0.5 + 0.5 * std::cos(i * juce::MathConstants<double>::pi / n);
    std::fill(x + n, x + Viv2UzaThread::kBufferSamples, 0.0);
}
} // namespace

Viv2UzaThread::Viv2UzaThread(TonmiraServices* d, juce::Array<juce::File> fileList, int count,
                             const juce::File& inRoot, const juce::File& outRoot,
                             std::atomic<double>* progressValue, IR_PROCESSING_MODE processingMode,
                             TONMIRA_OUTPUT_FORMAT_ID outputFormat)
    : TonmiraWorkerThread("Viv2Uza Thread"),
      files(std::move(fileList)),
      inputRoot(inRoot),
      outputRoot(outRoot),
      // A count above the list's size would read past its end.
      fileCount(juce::jlimit(0, files.size(), count)),
      progress(progressValue),
      errorLogFolder(juce::File::getSpecialLocation(juce::File::userDesktopDirectory)),
      mode(processingMode),
      format(outputFormat),
      dialog(d),
      preparation(kBufferSamples, 0.0),
      packing(kBufferSamples, 0.0),
      words(kDeviceIrWords, 0u),
      dump(kDumpBytes, 0u)
{
    if (dialog != nullptr)
        processing = dialog->getTonmiraProcessing();
}

Viv2UzaThread::~Viv2UzaThread()
{
    stopWorker();
    errorLog.reset();
}

juce::File Viv2UzaThread::getErrorLogFile() const
{
    return errorLogFolder.getChildFile("Tonmira-Viv2Uza-Batch-Errors.log");
}

void Viv2UzaThread::CreateErrorLogger()
{
    if (errorLog == nullptr)
        errorLog = std::make_unique<juce::FileLogger>(getErrorLogFile(), juce::String(), 128 * 1024);
}

void Viv2UzaThread::LogErrorMessage(const juce::String& line)
{
    CreateErrorLogger();
    errorLog->logMessage(line);
}

void Viv2UzaThread::processIr(double* x, IR_PROCESSING_MODE processingMode)
{
    if (processingMode == eIrModeMinPhase)
        ir_min_phase(x, 0.0, kBufferSamples);
    else if (processingMode == eIrModeAutoTrim)
        ir_auto_trim(x, kBufferSamples);
}

juce::String Viv2UzaThread::getOutputFilePath(const juce::String& sourcePath, unsigned char model) const
{
    const bool deviceModel = model == 3 || model == 6 || model == 7 || model == 8;
    const juce::File source(sourcePath);
    const auto folder = outputRoot.getChildFile(deviceModel ? "SYX" : "IR");

    // The real relative path, never a text search for the root's name inside the path.
    const auto relative = source.isAChildOf(inputRoot) ? source.getRelativePathFrom(inputRoot)
                                                        : source.getFileName();
    return folder.getChildFile(relative).getFullPathName();
}

juce::String Viv2UzaThread::makeIrName(const juce::String& stem, const juce::String& suffix)
{
    const int s = suffix.length();
    if (s == 0)
        return stem;

    // A device IR keeps 31 name characters: a long name ends with the suffix there.
    if (stem.length() >= 32 - s)
        return stem.substring(0, 31 - s) + suffix + stem.substring(31);

    return stem + suffix;
}

int Viv2UzaThread::importedLengthAt48k(uint32_t fileFrames, double sourceRate)
{
    // The importer fills up to 8192 samples at 48 kHz, reading as many source frames as
    // they need (more than 8192 from a faster file), so the file's whole length counts.
    if (sourceRate <= 0.0)
        return static_cast<int>(std::min<uint32_t>(fileFrames, kImportSamples));

    const double at48k = std::ceil(fileFrames * 48000.0 / sourceRate);
    return static_cast<int>(std::min<double>(at48k, kImportSamples));
}

double Viv2UzaThread::readSourceRate(const juce::File& file)
{
    // The header as the importer read it; the file is known to be a regular file by now.
    auto stream = file.createInputStream();
    if (stream == nullptr || ! stream->openedOk())
        return 0.0;
    const auto layout = IR_ReadWavLayout(*stream, stream->getTotalLength());
    return layout.kind == IR_WAV_LAYOUT::eWavReadable ? layout.sampleRate : 0.0;
}

void Viv2UzaThread::zeroBuffers()
{
    std::fill(preparation.begin(), preparation.end(), 0.0);
    std::fill(packing.begin(), packing.end(), 0.0);
    std::fill(words.begin(), words.end(), 0u);
    std::fill(dump.begin(), dump.end(), 0u);
}

juce::String Viv2UzaThread::outputKey(const juce::String& outputPath)
{
    return juce::File::areFileNamesCaseSensitive() ? outputPath : outputPath.toLowerCase();
}

Viv2UzaThread::ChannelResult Viv2UzaThread::convertChannel(const juce::File& source, IR_DATA& data, int channel,
                                                           const juce::String& suffix, int fadeLength)
{
    const auto sourcePath = source.getFullPathName();

    const auto dumpSource = source.getParentDirectory().getChildFile(source.getFileNameWithoutExtension() + suffix + ".syx");
    const auto outputPath = getOutputFilePath(dumpSource.getFullPathName(), kTargetModel);

    // Two inputs of one batch never write the same file (a stereo "Cab.wav" and a mono
    // "Cab_L.wav" both map to "Cab_L.syx"): the first one written keeps it. An input that
    // failed claims nothing, so the next one for that name is converted.
    if (outputsOfBatch.count(outputKey(outputPath)) != 0)
    {
        LogErrorMessage("Output file already written by this batch, skipped: " + outputPath + ". Source IR: " + sourcePath);
        return ChannelResult::skipped;
    }

    std::copy(channel == 0 ? data.left : data.right, (channel == 0 ? data.left : data.right) + kBufferSamples,
              preparation.begin());

    // Fade over at most the IR's own length, counted in 48 kHz samples.
    if (fadeLength >= kFadeSamples)
        processing->windowIrData(preparation.data(), fadeLength);
    else
        fadeShortIr(preparation.data(), fadeLength);

    ir_normalize(preparation.data(), static_cast<int>(data.sampleCount));

    if (mode == eIrModeMinPhase || mode == eIrModeAutoTrim)
        processIr(preparation.data(), mode);

    if (format == eOutputFormatQuelvar)
    {
        processing->windowIrData(preparation.data(), packing.data(), kImportSamples);
        processing->calcQuelvarData(packing.data());
    }
    else if (format == eOutputFormatStandard)
    {
        packing = preparation;
        IR_FadeForDeviceIr(packing.data(), kBufferSamples);
    }
    else
    {
        setPendingAlert("Error", "Invalid Output Format detected.");
        return ChannelResult::failed;
    }

    const auto name = padIrName(makeIrName(source.getFileNameWithoutExtension(), suffix), false);
    if (!IR_ConvertFloatingPtToUint(packing.data(), name, words.data()))
        return ChannelResult::failed;

    if (format == eOutputFormatQuelvar)
        IR_Encrypt_Uint_Buffer(words.data());

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    version.model = kTargetModel;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo {};

    if (!IR_PackUintToSysex(words.data(), eIRExportNone, 0, version, sysinfo, dump.data()))
    {
        LogErrorMessage("Error converting IR: " + sourcePath);
        return ChannelResult::failed;
    }

    if (!TonmiraIrFiles::writeIRToDisk(outputPath, dump.data(), kTargetModel))
    {
        LogErrorMessage("Error writing .syx file to disk. Source IR: " + sourcePath);
        return ChannelResult::failed;
    }

    outputsOfBatch.insert(outputKey(outputPath));
    return ChannelResult::written;
}

void Viv2UzaThread::convertFile(int index, IR_DATA& data)
{
    const auto& source = files.getReference(index);

    if (!data.valid)
    {
        LogErrorMessage("Invalid .wav IR: " + source.getFullPathName());
        ++numNotConverted;
        return;
    }

    const int fadeLength = importedLengthAt48k(data.fileLength, readSourceRate(source));
    const int channels = data.stereo ? 2 : 1;
    bool allWritten = true;

    for (int c = 0; c < channels; ++c)
    {
        const juce::String suffix = data.stereo ? (c == 0 ? "_L" : "_R") : "";

        if (convertChannel(source, data, c, suffix, fadeLength) == ChannelResult::written)
        {
            if (progress != nullptr)
                progress->store(std::min((index + 1) / static_cast<double>(fileCount), 0.9999));
            ++numConverted;
        }
        else
        {
            LogErrorMessage("Error converting IR: " + source.getFullPathName());
            allWritten = false;
        }
    }
    if (!allWritten)
        ++numNotConverted;
}

void Viv2UzaThread::run()
{
    if (processing != nullptr)
    {
        numConverted.store(0);
        numNotConverted.store(0);
        outputsOfBatch.clear();

        juce::StringArray paths;
        for (int i = 0; i < fileCount; ++i)
            paths.add(files.getReference(i).getFullPathName());

        auto parser = std::make_unique<IRFileParser>(paths);
        auto data = std::make_unique<IR_DATA>();

        for (int i = 0; i < fileCount; ++i)
        {
            if (!shouldContinue())
                break;

            zeroBuffers();
            if (!parser->parseNextFile(*data))
                break;

            convertFile(i, *data);

            if (fileFinished)
                fileFinished(i);
        }
    }

    if (progress != nullptr)
        progress->store(0.0);
}
