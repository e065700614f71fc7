/*
 * Converts each listed .wav IR into device dump files, one per channel. processFile hands the file
 * to the IrChannelDumps member, which calls back prepareChannel for every channel before
 * converting it. prepareChannel fades the channel within its length, normalizes it and then runs
 * the chosen mode through processIr. getOutputFilePath mirrors the source's place under the output
 * root, in a folder chosen by whether the model is a device model.
 */
#include "Viv2UzaThread.h"

#include "IRFileParser.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraDeviceModels.h"

#include <cmath>

namespace
{
constexpr int kFadeSamples = 64;

// A fade shorter than the usual 64 samples, for an IR that is shorter than that: a
// half-cosine over its n samples, silence after.
void fadeShortIr(double* x, int n)
{
    // Gain falls from 1 at i = 0 toward 0 at i = n; with n = 32, sample 16 is halved.
    for (int i = 0; i < n; ++i)
        x[i] *= 0.5 + 0.5 * std::cos(i * juce::MathConstants<double>::pi / n);
    // Precondition: n is at most kBufferSamples, or the fill range is inverted.
    std::fill(x + n, x + Viv2UzaThread::kBufferSamples, 0.0);
}
} // namespace

Viv2UzaThread::Viv2UzaThread(juce::Array<juce::File> fileList, int count, const juce::File& inRoot,
                             const juce::File& outRoot, std::atomic<double>* progressValue,
                             IR_PROCESSING_MODE processingMode, TONMIRA_OUTPUT_FORMAT_ID outputFormat)
    : ToolBatchThread("Viv2Uza Thread", "Tonmira-Viv2Uza-Batch-Errors.log", std::move(fileList), count, inRoot,
                      outRoot, progressValue),
      mode(processingMode),
      channels(*this, outputFormat, "Invalid .wav IR: ",
               [this](double* x, const IR_DATA& data, int fadeLength) { return prepareChannel(x, data, fadeLength); })
{
}

Viv2UzaThread::~Viv2UzaThread()
{
    // The worker stops here, before members such as channels, whose callback captures this, are
    // destroyed.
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

bool Viv2UzaThread::prepareChannel(double* x, const IR_DATA& data, int fadeLength)
{
    // Fade over at most the IR's own length, counted in 48 kHz samples.
    if (fadeLength >= kFadeSamples)
        windowIrData(x, fadeLength);
    else
        fadeShortIr(x, fadeLength);

    // Only the IR's own sampleCount samples are normalized, not the whole buffer.
    ir_normalize(x, static_cast<int>(data.sampleCount));

    if (mode == eIrModeMinPhase || mode == eIrModeAutoTrim)
        processIr(x, mode);
    // Always true, so no channel is ever rejected at this step.
    return true;
}

void Viv2UzaThread::processFile(int, const juce::File& file)
{
    channels.convertFile(file);
}
