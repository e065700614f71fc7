#pragma once

#include "FirFilters/ZelFIRFilter.h"
#include "FirFilters/ZelVolume.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The Live Mode processor: each input channel runs through the cab's FIR filter, then
// through the output gain stage; outputs beyond the inputs are silent.
//
// Taps arrive at 48 kHz. When the device runs at another rate the processor converts the
// taps to that rate (same duration, same gain), so the cab keeps its pitch.
//
// Threading: the audio callback calls processBlock, which reads the mute flag and runs the
// filter and the gain stage without waiting (each has its own threading rules). The engine thread
// loads the mix (LoadCabIr) and sets the parameters; the message thread sets the mute (Live Mode
// on and off) and the parameters; prepareToPlay comes from the thread that starts the audio
// device. tapLock guards the kept taps, their rate and the converter; the parameters,
// the mute and the prepared rate and block size are atomics.
class CabinetAudioProcessor : public juce::AudioProcessor
{
public:
    enum PARAMETER
    {
        eParamCabinetEnable = 0,
        eParamVolumeLevel = 1,
    };

    static constexpr double kIrSampleRate = 48000.0;

    // Converts taps sampled at 48 kHz into taps at another rate: fills out[0..outCount-1]
    // from in[0..inCount-1]. The shared resampler unless the owner sets another; with an
    // empty one, taps are used as they are.
    using TapRateConverter =
        std::function<void(const double* in, int inCount, double* out, int outCount, double targetRate)>;

    CabinetAudioProcessor();
    ~CabinetAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    const juce::String getInputChannelName(int channelIndex) const override;
    const juce::String getOutputChannelName(int channelIndex) const override;
    bool isInputChannelStereoPair(int index) const override;
    bool isOutputChannelStereoPair(int index) const override;
    bool silenceInProducesSilenceOut() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    int getNumParameters() override;
    const juce::String getParameterName(int index) override;
    float getParameter(int index) override;
    const juce::String getParameterText(int index) override;
    void setParameter(int index, float value) override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Hands an IR at 48 kHz to the filter, which uses its first 2048 samples (their
    // duration at the device's rate). Not for the audio thread.
    void LoadCabIr(const double* ir, int n);

    void setTapRateConverter(TapRateConverter converter);

    // A muted processor outputs silence, whatever its parameters: the mute of Live Mode's
    // off switch, independent of the cab stage.
    void setOutputMuted(bool muted) noexcept { outputMuted.store(muted); }
    bool isOutputMuted() const noexcept { return outputMuted.load(); }

    // The rate and block size prepareToPlay was given (0 before).
    double getPreparedSampleRate() const noexcept { return preparedRate.load(); }
    int getPreparedBlockSize() const noexcept { return preparedBlock.load(); }

    ZelFIRFilter& getFilter() noexcept { return filter; }
    ZelVolume& getVolume() noexcept { return volume; }

private:
    void loadTapsForRate(double rate);

    ZelVolume volume;
    ZelFIRFilter filter;
    std::atomic<double> preparedRate { 0.0 };
    std::atomic<int> preparedBlock { 0 };
    std::atomic<float> parameters[2];
    std::atomic<bool> outputMuted { false };

    // The last IR loaded, at 48 kHz, kept to convert again when the device's rate changes.
    juce::CriticalSection tapLock;
    juce::HeapBlock<double> sourceTaps;
    int sourceCount = 0;
    juce::HeapBlock<double> rateTaps;
    double tapsRate = kIrSampleRate;
    TapRateConverter converter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CabinetAudioProcessor)
};
