#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

// An audio device type for tests, so that Live Mode can be driven on a machine without a
// sound card. Its one device ("Fake Interface", two inputs and two outputs at 44.1 or 48 kHz)
// plays only when the test asks: process() runs one block through the callback the device
// was started with, on the test's thread. The type can be emptied and filled again, as when
// an interface is unplugged.
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* kTypeName = "Fake Audio";
    static constexpr const char* kDeviceName = "Fake Interface";

    FakeAudioDeviceType() : juce::AudioIODeviceType(kTypeName) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override;
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputName, const juce::String& inputName) override;

    // Unplugs or plugs the device; a device manager that uses it hears of the change.
    void setPresent(bool present);
    bool isPresent() const { return present.load(); }

private:
    std::atomic<bool> present { true };
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice() : juce::AudioIODevice(FakeAudioDeviceType::kDeviceName, FakeAudioDeviceType::kTypeName) {}
    ~FakeAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256 }; }
    int getDefaultBufferSize() override { return 128; }
    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate,
                      int bufferSize) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Runs one block: the inputs hold inputValue, the outputs are returned in out (2 x block).
    void process(float inputValue, juce::AudioBuffer<float>& out);

private:
    juce::CriticalSection lock;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
    double sampleRate = 48000.0;
    int blockSize = 128;
    juce::BigInteger activeInputs, activeOutputs;
};

// Puts the fake type into the application's audio device manager (the one the MIDI processing
// singleton owns) before anything has asked for the system's types, so that it is the only
// type there. Safe to call more than once; returns the type.
FakeAudioDeviceType& installFakeAudioDevices();

// The open fake device of the application's audio device manager, or null.
FakeAudioDevice* currentFakeAudioDevice();
