/*
 * Provides a test audio device type that offers one device named kDeviceName only while marked
 * present, and the device it creates. The device records its open settings and stores the callback
 * it is started with. process then drives one block through that callback on demand.
 * installFakeAudioDevices registers the type once with the MIDI processing singleton's device
 * manager. currentFakeAudioDevice returns the manager's open device only when it is one of these.
 */
#include "FakeAudioDevices.h"

#include "ZELMidiProcessing.h"

juce::StringArray FakeAudioDeviceType::getDeviceNames(bool) const
{
    return present.load() ? juce::StringArray(kDeviceName) : juce::StringArray();
}

int FakeAudioDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool) const
{
    return device != nullptr && present.load() && device->getName() == kDeviceName ? 0 : -1;
}

juce::AudioIODevice* FakeAudioDeviceType::createDevice(const juce::String& outputName, const juce::String& inputName)
{
    if (!present.load())
        return nullptr;
    const auto name = outputName.isNotEmpty() ? outputName : inputName;
    // The output name wins when both names are given; any other name gets no device.
    return name == kDeviceName ? new FakeAudioDevice() : nullptr;
}

void FakeAudioDeviceType::setPresent(bool isPresent)
{
    present.store(isPresent);
    // Listeners are told of every change, so the device manager rescans and sees the device appear
    // or vanish.
    callDeviceChangeListeners();
}

FakeAudioDevice::~FakeAudioDevice() { close(); }

juce::String FakeAudioDevice::open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate,
                                   int bufferSize)
{
    // A zero or negative rate falls back to 48000, and a non-positive buffer size falls back to
    // the default size.
    sampleRate = rate > 0.0 ? rate : 48000.0;
    blockSize = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
    activeInputs = inputs;
    // Clears bits 2 through 65, leaving at most channels 0 and 1 active, which matches the two
    // channels process feeds.
    activeInputs.setRange(2, 64, false);
    activeOutputs = outputs;
    activeOutputs.setRange(2, 64, false);
    opened = true;
    return {};
}

void FakeAudioDevice::close()
{
    stop();
    opened = false;
}

void FakeAudioDevice::start(juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart(this);
    const juce::ScopedLock sl(lock);
    callback = newCallback;
}

void FakeAudioDevice::stop()
{
    juce::AudioIODeviceCallback* old = nullptr;
    {
        const juce::ScopedLock sl(lock);
        // The callback is taken out under the lock, but audioDeviceStopped is called outside it.
        std::swap(old, callback);
    }
    if (old != nullptr)
        old->audioDeviceStopped();
}

void FakeAudioDevice::process(float inputValue, juce::AudioBuffer<float>& out)
{
    juce::AudioBuffer<float> in(2, blockSize);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(in.getWritePointer(c), inputValue, blockSize);
    out.setSize(2, blockSize);
    out.clear();
    // The lock is held across the call, so stop cannot swap out the callback mid-block. With no
    // callback, `out` stays silent.
    const juce::ScopedLock sl(lock);
    if (callback != nullptr)
        callback->audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                   blockSize, {});
}

FakeAudioDeviceType& installFakeAudioDevices()
{
    // The function-local static runs the registration once. The device manager owns the type, so
    // the raw pointer stays valid while the manager exists.
    static FakeAudioDeviceType* installed = [] {
        auto type = std::make_unique<FakeAudioDeviceType>();
        auto* raw = type.get();
        ZELMidiProcessing::getInstance()->audioDeviceManager.addAudioDeviceType(std::move(type));
        return raw;
    }();
    return *installed;
}

FakeAudioDevice* currentFakeAudioDevice()
{
    auto* midi = ZELMidiProcessing::getInstance();
    return midi != nullptr ? dynamic_cast<FakeAudioDevice*>(midi->audioDeviceManager.getCurrentAudioDevice()) : nullptr;
}
