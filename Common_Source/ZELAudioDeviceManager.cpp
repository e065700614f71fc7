#include "ZELAudioDeviceManager.h"

ZELAudioDeviceManager::ZELAudioDeviceManager()
{
    if (juce::SystemStats::getOperatingSystemType() == juce::SystemStats::MacOSX_10_8)
    {
        getAudioDeviceSetup(setup);
        setup.bufferSize = 64;
        setAudioDeviceSetup(setup, true);
    }
}

juce::String ZELAudioDeviceManager::openLiveDevice(const juce::XmlElement* savedState)
{
    juce::AudioDeviceManager::AudioDeviceSetup preferred;
    preferred.sampleRate = kLiveSampleRate;

    auto error = initialise(2, 2, savedState, true, {}, &preferred);
    auto* device = getCurrentAudioDevice();
    if (device == nullptr)
        return error.isNotEmpty() ? error : juce::String("No audio device could be opened.");

    // A saved setup may name another rate: move to 48 kHz when the device offers it.
    if (device->getCurrentSampleRate() != kLiveSampleRate
        && device->getAvailableSampleRates().contains(kLiveSampleRate))
    {
        getAudioDeviceSetup(setup);
        setup.sampleRate = kLiveSampleRate;
        setAudioDeviceSetup(setup, true);
    }
    getAudioDeviceSetup(setup);
    return {};
}

juce::String ZELAudioDeviceManager::openLiveDevice(const juce::AudioDeviceManager::AudioDeviceSetup& named)
{
    // The framework finds the device's type by its names and, when it is absent, opens the
    // system's default device instead.
    juce::XmlElement state("DEVICESETUP");
    state.setAttribute("audioInputDeviceName", named.inputDeviceName);
    state.setAttribute("audioOutputDeviceName", named.outputDeviceName);
    state.setAttribute("audioDeviceRate", named.sampleRate);
    state.setAttribute("audioDeviceBufferSize", named.bufferSize);
    if (!named.useDefaultInputChannels)
        state.setAttribute("audioDeviceInChans", named.inputChannels.toString(2));
    if (!named.useDefaultOutputChannels)
        state.setAttribute("audioDeviceOutChans", named.outputChannels.toString(2));

    auto error = initialise(2, 2, &state, true);
    getAudioDeviceSetup(setup);
    if (getCurrentAudioDevice() == nullptr)
        return error.isNotEmpty() ? error : juce::String("No audio device could be opened.");
    return {};
}

bool ZELAudioDeviceManager::isOpenDeviceTheOneNamed(const juce::AudioDeviceManager::AudioDeviceSetup& named)
{
    if (getCurrentAudioDevice() == nullptr || (named.inputDeviceName.isEmpty() && named.outputDeviceName.isEmpty()))
        return false;
    juce::AudioDeviceManager::AudioDeviceSetup current;
    getAudioDeviceSetup(current);
    return (named.inputDeviceName.isEmpty() || current.inputDeviceName == named.inputDeviceName)
           && (named.outputDeviceName.isEmpty() || current.outputDeviceName == named.outputDeviceName);
}

double ZELAudioDeviceManager::getOpenSampleRate()
{
    auto* device = getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

ZELLiveAudioPath::ZELLiveAudioPath(ZELAudioDeviceManager& manager) : deviceManager(manager) {}

ZELLiveAudioPath::~ZELLiveAudioPath()
{
    stop();
}

juce::String ZELLiveAudioPath::start(juce::AudioProcessor* processor, const juce::XmlElement* savedState)
{
    stop();
    if (processor == nullptr)
        return "No audio processor to play.";

    const auto error = deviceManager.openLiveDevice(savedState);
    return error.isNotEmpty() ? error : attach(processor);
}

juce::String ZELLiveAudioPath::start(juce::AudioProcessor* processor,
                                     const juce::AudioDeviceManager::AudioDeviceSetup& named)
{
    stop();
    if (processor == nullptr)
        return "No audio processor to play.";
    const auto error = deviceManager.openLiveDevice(named);
    return error.isNotEmpty() ? error : attach(processor);
}

juce::String ZELLiveAudioPath::attach(juce::AudioProcessor* processor)
{
    stop();
    if (processor == nullptr)
        return "No audio processor to play.";
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        return "No audio device is open.";

    player.setProcessor(processor);
    deviceManager.addAudioCallback(&player);
    running = true;
    return {};
}

void ZELLiveAudioPath::stop()
{
    if (!running)
        return;
    deviceManager.removeAudioCallback(&player);
    player.setProcessor(nullptr);
    running = false;
}
