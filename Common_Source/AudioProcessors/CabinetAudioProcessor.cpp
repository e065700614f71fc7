/*
 * Runs each input channel through a FIR cab filter and then a gain stage, and converts the cab's
 * 48 kHz taps to the device's rate. LoadCabIr keeps a copy of the IR under tapLock. prepareToPlay
 * records the rate, then loadTapsForRate resamples the kept copy, scales each tap by 48000 / rate
 * and loads the result into the filter. setTapRateConverter swaps the converter and converts again
 * at the prepared rate. processBlock only reads the mute flag and calls the filter and volume
 * stages.
 */
#include "CabinetAudioProcessor.h"

#include "IRResampler.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The shared windowed-sinc resampler, run from 48 kHz to the device's rate: the input advances
// by 48000 / rate taps per output tap. Its table is the importer's, built once per process.
CabinetAudioProcessor::TapRateConverter makeResamplingConverter()
{
    // shift is 1 - 48000 / rate, so it is 0.5 at 96 kHz and about -0.088 at 44.1 kHz. When
    // resample reports failure, all outCount taps are set to zero.
    return [](const double* in, int inCount, double* out, int outCount, double targetRate) {
        const double shift = 1.0 - CabinetAudioProcessor::kIrSampleRate / targetRate;
        if (!resample(in, inCount, out, outCount, shift, resample_importTable()))
            std::fill(out, out + outCount, 0.0);
    };
}
} // namespace

CabinetAudioProcessor::CabinetAudioProcessor()
{
    // The kept 48 kHz copy holds at most kDefaultTaps samples and the converted copy at most
    // kMaxTaps, which match the clamps in LoadCabIr and loadTapsForRate. Both start zeroed.
    sourceTaps.calloc(ZelFIRFilter::kDefaultTaps);
    rateTaps.calloc(ZelFIRFilter::kMaxTaps);
    converter = makeResamplingConverter();

    // The cab filter starts disabled and the gain stage starts enabled at unity level. Both stored
    // parameter values start at 1.0.
    filter.Enable(false);
    volume.Enable(true);
    volume.setTaper(ZelVolume::eTaper1);
    volume.setLevel(1.0f);
    parameters[0].store(1.0f);
    parameters[1].store(1.0f);
}

CabinetAudioProcessor::~CabinetAudioProcessor() = default;

const juce::String CabinetAudioProcessor::getName() const
{
    return "ZEL Cabinet Processor";
}

void CabinetAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The rate is stored before the taps are converted, so later LoadCabIr calls convert for the
    // same rate. If no IR has been loaded yet, loadTapsForRate returns at once.
    preparedRate.store(sampleRate);
    preparedBlock.store(maximumExpectedSamplesPerBlock);
    loadTapsForRate(sampleRate);
}

void CabinetAudioProcessor::releaseResources() {}

void CabinetAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    // Mute is checked before any processing, so a muted block clears every channel and neither the
    // filter nor the gain stage runs for that block.
    if (outputMuted.load())
    {
        buffer.clear();
        return;
    }

    // Processing is in place, channel by channel. The bounds stop the loop at the buffer's channel
    // count even when the bus layout reports more.
    for (int c = 0; c < inputs && c < channels; ++c)
    {
        filter.process(buffer, c);
        volume.process(buffer, c);
    }

    // Output channels with no matching input are cleared. With 1 input and 2 outputs, channel 1 is
    // zeroed.
    for (int c = inputs; c < outputs && c < channels; ++c)
        buffer.clear(c, 0, n);
}

const juce::String CabinetAudioProcessor::getInputChannelName(int channelIndex) const
{
    return juce::String(channelIndex + 1);
}

const juce::String CabinetAudioProcessor::getOutputChannelName(int channelIndex) const
{
    return juce::String(channelIndex + 1);
}

bool CabinetAudioProcessor::isInputChannelStereoPair(int) const { return true; }
bool CabinetAudioProcessor::isOutputChannelStereoPair(int) const { return true; }
bool CabinetAudioProcessor::silenceInProducesSilenceOut() const { return false; }
double CabinetAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool CabinetAudioProcessor::acceptsMidi() const { return false; }
bool CabinetAudioProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* CabinetAudioProcessor::createEditor() { return nullptr; }
bool CabinetAudioProcessor::hasEditor() const { return false; }

int CabinetAudioProcessor::getNumParameters() { return 2; }

const juce::String CabinetAudioProcessor::getParameterName(int index)
{
    switch (index)
    {
        case eParamCabinetEnable: return "Cabinet Enable";
        case eParamVolumeLevel: return "Volume Level";
        default: return {};
    }
}

float CabinetAudioProcessor::getParameter(int index)
{
    // Indexes other than 0 and 1 read as 0 and do not touch the two-element array.
    return (index == 0 || index == 1) ? parameters[index].load() : 0.0f;
}

const juce::String CabinetAudioProcessor::getParameterText(int index)
{
    switch (index)
    {
        case eParamCabinetEnable: return parameters[0].load() != 0.0f ? "On" : "Off";
        case eParamVolumeLevel: return juce::String::formatted("%0.2f : %.2f ", 0.0, (double) volume.getLevel());
        default: return {};
    }
}

void CabinetAudioProcessor::setParameter(int index, float value)
{
    // The cab switch turns the filter and the gain stage on and off together. Any nonzero value
    // counts as on.
    if (index == eParamCabinetEnable)
    {
        parameters[0].store(value);
        const bool on = value != 0.0f;
        filter.Enable(on);
        volume.Enable(on);
    }
    else if (index == eParamVolumeLevel)
    {
        parameters[1].store(value);
        // The value is stored and also passed to the gain stage as its level.
        volume.setLevel(value);
    }
}

int CabinetAudioProcessor::getNumPrograms() { return 0; }
int CabinetAudioProcessor::getCurrentProgram() { return 0; }
void CabinetAudioProcessor::setCurrentProgram(int) {}
const juce::String CabinetAudioProcessor::getProgramName(int) { return {}; }
void CabinetAudioProcessor::changeProgramName(int, const juce::String&) {}
void CabinetAudioProcessor::getStateInformation(juce::MemoryBlock&) {}
void CabinetAudioProcessor::setStateInformation(const void*, int) {}

void CabinetAudioProcessor::setTapRateConverter(TapRateConverter newConverter)
{
    {
        // The lock covers only the swap. loadTapsForRate takes tapLock itself and converts the
        // kept IR again at the prepared rate, or reloads it at 48 kHz when the new converter is
        // empty.
        const juce::ScopedLock sl(tapLock);
        converter = std::move(newConverter);
    }
    loadTapsForRate(preparedRate.load());
}

void CabinetAudioProcessor::LoadCabIr(const double* ir, int n)
{
    // A null or empty IR leaves both the kept taps and the filter unchanged.
    if (ir == nullptr || n <= 0)
        return;

    const juce::ScopedLock sl(tapLock);
    // Only the first kDefaultTaps samples are kept for later conversions.
    sourceCount = std::min(n, ZelFIRFilter::kDefaultTaps);
    std::copy(ir, ir + sourceCount, sourceTaps.get());

    const double rate = preparedRate.load();
    // Before prepareToPlay, at 48 kHz, or without a converter, the IR goes straight to the filter.
    // tapsRate is reset so that a later loadTapsForRate at 48 kHz does not load it again.
    // Otherwise the call below takes tapLock a second time, which the re-entrant
    // juce::CriticalSection allows.
    if (rate <= 0.0 || rate == kIrSampleRate || !converter)
    {
        tapsRate = kIrSampleRate;
        filter.LoadIrCoefficients(ir, n, ZelFIRFilter::kDefaultTaps);
        return;
    }
    loadTapsForRate(rate);
}

void CabinetAudioProcessor::loadTapsForRate(double rate)
{
    const juce::ScopedLock sl(tapLock);
    // With no IR kept yet there is nothing to convert, and the filter keeps whatever it already
    // holds.
    if (sourceCount <= 0)
        return;

    if (rate <= 0.0 || rate == kIrSampleRate || !converter)
    {
        // The kept taps are reloaded only when the filter holds taps that were converted for
        // another rate.
        if (tapsRate != kIrSampleRate)
            filter.LoadIrCoefficients(sourceTaps.get(), sourceCount, ZelFIRFilter::kDefaultTaps);
        tapsRate = kIrSampleRate;
        return;
    }

    // The same duration of IR at the device's rate; each tap carries 48000 / rate of the
    // 48 kHz tap's weight so the cab's gain stays the same.
    const int count = juce::jlimit(1, ZelFIRFilter::kMaxTaps, (int) std::lround(sourceCount * rate / kIrSampleRate));
    // count is sourceCount * rate / 48000, rounded and clamped to 1..kMaxTaps. For example, 2048
    // taps become 1882 at 44.1 kHz (2048 * 0.91875 = 1881.6) and 4096 at 96 kHz, where kMaxTaps
    // allows.
    converter(sourceTaps.get(), sourceCount, rateTaps.get(), count, rate);
    // The scale is about 1.088 at 44.1 kHz and 0.5 at 96 kHz.
    const double scale = kIrSampleRate / rate;
    for (int i = 0; i < count; ++i)
        rateTaps[i] *= scale;
    filter.LoadIrCoefficients(rateTaps.get(), count, count);
    // tapsRate records the rate of the taps the filter now holds; the 48 kHz branch checks it.
    tapsRate = rate;
}
