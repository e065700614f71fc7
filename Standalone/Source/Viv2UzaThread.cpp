#include "Viv2UzaThread.h"
#include "ZELFileUtilities.h"

#include "IRFileParser.h"
#include "IRWavLayout.h"
#include "IRUtilities.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraDeviceModels.h"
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
    : Viv2UzaThread("Viv2Uza Thread", "Tonmira-Viv2Uza-Batch-Errors.log", d, std::move(fileList), count, inRoot,
                    outRoot, progressValue, outputFormat)
{
    mode = processingMode;
}

Viv2UzaThread::Viv2UzaThread(const juce::String& name, const juce::String& log, TonmiraServices* d,
                             juce::Array<juce::File> fileList, int count, const juce::File& inRoot,
                             const juce::File& outRoot, std::atomic<double>* progressValue,
                             TONMIRA_OUTPUT_FORMAT_ID outputFormat)
    : ToolBatchThread(name, log, std::move(fileList), count, inRoot, outRoot, progressValue),
      format(outputFormat),
      dialog(d),
      preparation(kBufferSamples, 0.0)
{
    if (dialog != nullptr)
        processing = dialog->getTonmiraProcessing();
}

Viv2UzaThread::~Viv2UzaThread()
{
    stopWorker();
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
    const bool deviceModel = TonmiraDeviceModels::isDeviceModel(model);
    const juce::File source(sourcePath);
    return mirroredPath(inputRoot, outputRoot, source, deviceModel ? kDumpFolder : "IR", source.getFileName())
        .getFullPathName();
}

juce::Array<juce::File> Viv2UzaThread::outputFilesFor(const juce::File& inRoot, const juce::File& outRoot,
                                                      const juce::File& source)
{
    bool stereo = false;
    if (source.hasFileExtension("wav"))
        if (auto stream = source.createInputStream(); stream != nullptr && stream->openedOk())
            stereo = IR_ReadWavLayout(*stream, stream->getTotalLength()).channels == 2;
    juce::Array<juce::File> outputs;
    const auto stem = source.getFileNameWithoutExtension();
    for (const juce::String& suffix : stereo ? juce::StringArray{ "_L", "_R" } : juce::StringArray{ "" })
        outputs.add(mirroredPath(inRoot, outRoot, source, kDumpFolder, stem + suffix + ".syx"));
    return outputs;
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
}

bool Viv2UzaThread::prepareChannel(double* x, const IR_DATA& data, int fadeLength)
{
    // Fade over at most the IR's own length, counted in 48 kHz samples.
    if (fadeLength >= kFadeSamples)
        processing->windowIrData(x, fadeLength);
    else
        fadeShortIr(x, fadeLength);

    ir_normalize(x, static_cast<int>(data.sampleCount));

    if (mode == eIrModeMinPhase || mode == eIrModeAutoTrim)
        processIr(x, mode);
    return true;
}

Viv2UzaThread::ChannelResult Viv2UzaThread::convertChannel(const juce::File& source, IR_DATA& data, int channel,
                                                           const juce::String& suffix, int fadeLength)
{
    const auto sourcePath = source.getFullPathName();
    const auto stem = source.getFileNameWithoutExtension();
    const juce::File target = getOutputFilePath(
        ZELFile_ChildOf(source.getParentDirectory(), stem + suffix + ".syx").getFullPathName(), kTargetModel);

    // The work for an output this batch has written already would be thrown away.
    if (skipOutputWrittenBefore(target, source))
        return ChannelResult::skipped;

    std::copy(channel == 0 ? data.left : data.right, (channel == 0 ? data.left : data.right) + kBufferSamples,
              preparation.begin());
    if (!prepareChannel(preparation.data(), data, fadeLength))
        return ChannelResult::failed;
    if (channelPrepared)
        channelPrepared(source, channel, preparation.data());

    if (format != eOutputFormatQuelvar && format != eOutputFormatStandard)
    {
        setPendingAlert("Error", "Invalid Output Format detected.");
        return ChannelResult::failed;
    }

    // The export's conversion and packing: Standard or Quelvar, for the target model, no slot.
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    version.model = kTargetModel;
    const auto name = padIrName(makeIrName(stem, suffix), false);
    std::vector<uint8_t> packed;
    if (!processing->exportIr(preparation.data(), format, eIRExportNone, version, {}, name, packed))
    {
        LogErrorMessage("Error converting IR: " + sourcePath);
        return ChannelResult::failed;
    }

    const auto size = (size_t) TonmiraProcessing::getDumpLengthForModel(kTargetModel);
    switch (writeOutput(target, packed.data(), size, source, "Error writing .syx file to disk."))
    {
        case WriteResult::written: return ChannelResult::written;
        case WriteResult::skipped: return ChannelResult::skipped;
        case WriteResult::failed: break;
    }
    return ChannelResult::failed;
}

void Viv2UzaThread::convertFile(const juce::File& source, IR_DATA& data)
{
    if (!data.valid)
    {
        LogErrorMessage(invalidFileText() + source.getFullPathName());
        countFileNotConverted();
        return;
    }

    const int fadeLength = data.fileType == eIrFileWav
                               ? importedLengthAt48k(data.fileLength, readSourceRate(source))
                               : static_cast<int>(std::min<uint32_t>(data.sampleCount, kImportSamples));
    const int channels = data.stereo ? 2 : 1;
    bool allWritten = true;

    for (int c = 0; c < channels; ++c)
    {
        const juce::String suffix = data.stereo ? (c == 0 ? "_L" : "_R") : "";

        if (convertChannel(source, data, c, suffix, fadeLength) == ChannelResult::written)
        {
            countIrWritten();
        }
        else
        {
            LogErrorMessage("Error converting IR: " + source.getFullPathName());
            allWritten = false;
        }
    }
    if (!allWritten)
        countFileNotConverted();
}

bool Viv2UzaThread::beginBatch()
{
    return processing != nullptr;
}

void Viv2UzaThread::refuseFile(const juce::File& file, const juce::String&)
{
    LogErrorMessage(invalidFileText() + file.getFullPathName());
}

void Viv2UzaThread::processFile(int, const juce::File& file)
{
    zeroBuffers();
    IRFileParser parser{ juce::StringArray(file.getFullPathName()) };
    auto data = std::make_unique<IR_DATA>();
    if (!parser.parseNextFile(*data))
        data->valid = false;
    convertFile(file, *data);
}
