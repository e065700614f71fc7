#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

// The application's audio device manager.
class ZELAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    // Every IR of the application runs at this rate; Live Mode asks the device for it.
    static constexpr double kLiveSampleRate = 48000.0;

    ZELAudioDeviceManager();

    // Opens the Live Mode device: two inputs and two outputs, the saved setup when there is
    // one, at 48 kHz whenever the device offers it. Returns the error text, empty when a
    // device is open. With no audio device at all this fails with a message and leaves
    // the manager closed; nothing else depends on it.
    juce::String openLiveDevice(const juce::XmlElement* savedState = nullptr);

    // The rate of the open device, 0 when none is open.
    double getOpenSampleRate();

private:
    juce::AudioDeviceManager::AudioDeviceSetup setup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELAudioDeviceManager)
};

// Plays an audio processor through a device manager (the Live Mode path).
class ZELLiveAudioPath
{
public:
    explicit ZELLiveAudioPath(ZELAudioDeviceManager& manager);
    ~ZELLiveAudioPath();

    // Opens the device and starts playing the processor through it. Returns the error
    // text, empty on success; on failure nothing plays and the processor is untouched.
    juce::String start(juce::AudioProcessor* processor, const juce::XmlElement* savedState = nullptr);
    void stop();
    bool isRunning() const noexcept { return running; }

private:
    ZELAudioDeviceManager& deviceManager;
    juce::AudioProcessorPlayer player;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELLiveAudioPath)
};
