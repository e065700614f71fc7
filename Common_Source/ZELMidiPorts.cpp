/*
 * Supplies the framework-backed port provider and the global switch to a test provider. JucePorts
 * lists devices, and opens them by index, in the available-device lists of juce::MidiInput and
 * juce::MidiOutput. It wraps each opened device so that its owner deletes it through the abstract
 * port type. ZELMidiPorts_Get returns the installed provider when the atomic pointer is set and
 * the static framework provider otherwise; ZELMidiPorts_Set publishes with release ordering, which
 * pairs with the acquire load in Get.
 */
#include "ZELMidiPorts.h"

#include <atomic>

namespace
{
class JuceInputPort final : public ZELMidiInputPort
{
public:
    explicit JuceInputPort(std::unique_ptr<juce::MidiInput> in) : input(std::move(in)) {}
    // The device is stopped before the unique_ptr deletes it, so deleting the port stops input
    // first, as the interface promises.
    ~JuceInputPort() override { input->stop(); }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutputPort final : public ZELMidiOutputPort
{
public:
    explicit JuceOutputPort(std::unique_ptr<juce::MidiOutput> out) : output(std::move(out)) {}
    void sendMessageNow(const juce::MidiMessage& message) override { output->sendMessageNow(message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

juce::StringArray namesOf(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add(d.name);
    return names;
}

class JucePorts final : public ZELMidiPorts
{
public:
    juce::StringArray getInputNames() override { return namesOf(juce::MidiInput::getAvailableDevices()); }
    juce::StringArray getOutputNames() override { return namesOf(juce::MidiOutput::getAvailableDevices()); }

    std::unique_ptr<ZELMidiInputPort> openInput(int index, juce::MidiInputCallback* callback) override
    {
        const auto devices = juce::MidiInput::getAvailableDevices();
        // Rejects negative indices and any index at or past the size: with three devices, only 0,
        // 1 and 2 open.
        if (!juce::isPositiveAndBelow(index, devices.size()))
            return nullptr;
        auto in = juce::MidiInput::openDevice(devices[index].identifier, callback);
        if (in == nullptr)
            return nullptr;
        return std::make_unique<JuceInputPort>(std::move(in));
    }

    std::unique_ptr<ZELMidiOutputPort> openOutput(int index) override
    {
        const auto devices = juce::MidiOutput::getAvailableDevices();
        if (!juce::isPositiveAndBelow(index, devices.size()))
            return nullptr;
        auto out = juce::MidiOutput::openDevice(devices[index].identifier);
        if (out == nullptr)
            return nullptr;
        return std::make_unique<JuceOutputPort>(std::move(out));
    }
};

JucePorts g_jucePorts;
std::atomic<ZELMidiPorts*> g_ports { nullptr };
} // namespace

ZELMidiPorts& ZELMidiPorts_Get()
{
    if (auto* p = g_ports.load(std::memory_order_acquire))
        return *p;
    return g_jucePorts;
}

void ZELMidiPorts_Set(ZELMidiPorts* ports) { g_ports.store(ports, std::memory_order_release); }
