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

    auto error = deviceManager.openLiveDevice(savedState);
    if (error.isNotEmpty())
        return error;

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
