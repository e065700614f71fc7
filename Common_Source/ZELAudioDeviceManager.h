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

    // Opens the Live Mode device that the set-up names (its type found by the names), two
    // inputs and two outputs, with the set-up's rate, buffer size and channels. When that
    // device is absent or refuses the set-up, the system's default device opens instead.
    // Returns the error text, empty when a device is open; isOpenDeviceTheOneNamed tells which
    // of the two opened.
    juce::String openLiveDevice(const juce::AudioDeviceManager::AudioDeviceSetup& named);

    // Whether the open device is the one the set-up names (both names, where given, match).
    bool isOpenDeviceTheOneNamed(const juce::AudioDeviceManager::AudioDeviceSetup& named);

    // The rate of the open device, 0 when none is open.
    double getOpenSampleRate();

private:
    juce::AudioDeviceManager::AudioDeviceSetup setup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELAudioDeviceManager)
};

// Plays an audio processor through a device manager (the Live Mode path).
//
// Threading: started, attached and stopped on the message thread; while it runs, the framework's
// player calls the processor on the audio callback, so the processor keeps its own rules for
// what that thread shares (CabinetAudioProcessor).
class ZELLiveAudioPath
{
public:
    explicit ZELLiveAudioPath(ZELAudioDeviceManager& manager);
    ~ZELLiveAudioPath();

    // Opens the device and starts playing the processor through it. Returns the error
    // text, empty on success; on failure nothing plays and the processor is untouched.
    juce::String start(juce::AudioProcessor* processor, const juce::XmlElement* savedState = nullptr);
    // The same with the device that a set-up names (ZELAudioDeviceManager::openLiveDevice).
    juce::String start(juce::AudioProcessor* processor, const juce::AudioDeviceManager::AudioDeviceSetup& named);
    // Starts playing the processor through the device already open (one the user picked,
    // for instance). Returns the error text, empty on success.
    juce::String attach(juce::AudioProcessor* processor);
    void stop();
    bool isRunning() const noexcept { return running; }

private:

    ZELAudioDeviceManager& deviceManager;
    juce::AudioProcessorPlayer player;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELLiveAudioPath)
};
