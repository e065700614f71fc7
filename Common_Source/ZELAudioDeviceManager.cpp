/*
 * Opens the Live Mode audio device and plays a processor through it. ZELAudioDeviceManager opens a
 * device in one of two ways: from saved state, moving the rate to kLiveSampleRate when the device
 * offers it, or from a named set-up, falling back to the system default. After each open it copies
 * the device's actual set-up into its member setup. ZELLiveAudioPath asks the manager to open a
 * device, then registers its AudioProcessorPlayer as the manager's audio callback. Every start and
 * attach calls stop first, so the player is registered at most once.
 */
#include "ZELAudioDeviceManager.h"

ZELAudioDeviceManager::ZELAudioDeviceManager()
{
    // This runs only when the reported system type is exactly MacOSX_10_8. The current set-up is
    // read into the member, given a 64-sample buffer and applied as the chosen device.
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

    // Asks for 2 inputs and 2 outputs, with preferred carrying the 48 kHz rate.
    // selectDefaultDeviceOnFailure is true, so a saved device that cannot open gives way to the
    // default one.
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
    // Refreshes the member so it mirrors what is actually open, including the rate change just
    // applied.
    getAudioDeviceSetup(setup);
    return {};
}

juce::String ZELAudioDeviceManager::openLiveDevice(const juce::AudioDeviceManager::AudioDeviceSetup& named)
{
    // The device type is the one that offers the named devices.
    for (auto* type : getAvailableDeviceTypes())
    {
        // Picks the first type that lists every given name; an empty name matches any type. With
        // both names empty, no type is picked and the current type stays.
        const auto inputs = type->getDeviceNames(true), outputs = type->getDeviceNames(false);
        const bool inputFound = named.inputDeviceName.isEmpty() || inputs.contains(named.inputDeviceName);
        const bool outputFound = named.outputDeviceName.isEmpty() || outputs.contains(named.outputDeviceName);
        if (inputFound && outputFound && (named.inputDeviceName.isNotEmpty() || named.outputDeviceName.isNotEmpty()))
        {
            setCurrentAudioDeviceType(type->getTypeName(), false);
            break;
        }
    }
    // No saved state and no fallback to the default here, so a missing named device leaves nothing
    // open and the retry below decides.
    auto error = initialise(2, 2, nullptr, false, {}, &named);
    // The named device is absent, or refused the set-up: the system's default device instead.
    if (getCurrentAudioDevice() == nullptr)
        error = initialise(2, 2, nullptr, false);
    // Read even when both attempts failed, so the member reflects the outcome of this call.
    getAudioDeviceSetup(setup);
    if (getCurrentAudioDevice() == nullptr)
        return error.isNotEmpty() ? error : juce::String("No audio device could be opened.");
    return {};
}

bool ZELAudioDeviceManager::isOpenDeviceTheOneNamed(const juce::AudioDeviceManager::AudioDeviceSetup& named)
{
    // Example: a set-up naming output X with an empty input gives true whenever the open output is
    // X, whatever the input. Both names empty always gives false.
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
    // Stopping first removes any earlier callback before the device is reopened. A null processor
    // returns before any device is touched.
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

    // The processor is set before the callback is added, so the first audio block already has it
    // to call.
    player.setProcessor(processor);
    deviceManager.addAudioCallback(&player);
    running = true;
    return {};
}

void ZELLiveAudioPath::stop()
{
    if (!running)
        return;
    // The callback is removed before the processor is cleared, so the player is off the device
    // when its processor goes. The running flag makes repeated calls, such as the destructor's, do
    // nothing.
    deviceManager.removeAudioCallback(&player);
    player.setProcessor(nullptr);
    running = false;
}
