/*
 * Emulates a MIDI device behind the port layer registered with ZELMidiPorts_Set: it lists and
 * opens ports and answers the system-exclusive requests the host sends through an output port.
 * handleFromHost logs each message, checks its header and XOR checksum, applies the configured
 * faults and calls answer for the normal replies. The replies are queued with a due time and
 * handed to every started device input, either at once when not threaded or by a DeliveryThread.
 * One CriticalSection guards all state and is taken by every public setter and getter and by the
 * ports.
 */
#include "DeviceEmulator.h"

#include "ZELClock.h"

#include <algorithm>

namespace
{
constexpr uint8_t kStatusFn = 0x64;
constexpr uint8_t kMultiStart = 0x32;
constexpr uint8_t kMultiEnd = 0x33;
constexpr uint16_t kAllCabs = 16383;

// The signed difference keeps ordering right when the millisecond clock wraps. For example, due
// 0xFFFFFFF0 with now 0x10 gives 32, which counts as due.
bool isDue(uint32_t due, uint32_t now) { return static_cast<int32_t>(now - due) >= 0; }

// Builds a fixed-width field from the text's UTF-8 bytes, cut at width and filled with pad. A
// multi-byte character cut at the boundary keeps only its first bytes.
std::vector<uint8_t> paddedText(const juce::String& text, int width, char pad)
{
    std::vector<uint8_t> out(static_cast<size_t>(width), static_cast<uint8_t>(pad));
    const auto utf8 = text.toStdString();
    for (size_t i = 0; i < utf8.size() && i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(utf8[i]);
    return out;
}
} // namespace

// ---- ports ---------------------------------------------------------------------------

class DeviceEmulator::InputPort final : public ZELMidiInputPort
{
public:
    // Only the device's own port is registered in inputs and ever delivered to, so only that port
    // unregisters itself on destruction.
    InputPort(DeviceEmulator* e, juce::MidiInputCallback* cb, bool isDevice) : emu(e), callback(cb), device(isDevice) {}
    ~InputPort() override
    {
        if (device)
            emu->detachInput(this);
    }
    void start() override
    {
        const juce::ScopedLock sl(emu->lock);
        started = true;
    }
    void stop() override
    {
        const juce::ScopedLock sl(emu->lock); // waits for a delivery under way
        started = false;
    }

    DeviceEmulator* emu;
    juce::MidiInputCallback* callback;
    bool device;
    bool started = false;
};

class DeviceEmulator::OutputPort final : public ZELMidiOutputPort
{
public:
    // generation is the device's outputGeneration when the port was opened. Once the device goes
    // away the count moves on, so an old port stays cut off even after the device returns.
    OutputPort(DeviceEmulator* e, bool isDevice, int gen) : emu(e), device(isDevice), generation(gen) {}
    void sendMessageNow(const juce::MidiMessage& message) override
    {
        // Extra ports that are not the device swallow every message.
        if (!device)
            return;
        const juce::ScopedLock sl(emu->lock);
        if (emu->present && generation == emu->outputGeneration)
            emu->handleFromHost(message);
    }

private:
    DeviceEmulator* emu;
    bool device;
    int generation;
};

class DeviceEmulator::DeliveryThread final : public juce::Thread
{
public:
    explicit DeliveryThread(DeviceEmulator& e) : juce::Thread("DeviceEmulator MIDI input"), emu(e) {}
    // Sleeps until a reply is queued, as a device that answers only when asked; while replies
    // wait for their time (late replies), it looks every millisecond, as the test's clock may be
    // moved by hand.
    void run() override
    {
        while (!threadShouldExit())
            wait(emu.deliverDueAndTellNext() < 0 ? -1 : 1);
    }

private:
    DeviceEmulator& emu;
};

// ---- life ----------------------------------------------------------------------------

DeviceEmulator::DeviceEmulator(uint8_t m) : model(m)
{
    // Default content is four factory cabs, sixteen user cabs and the scratchpads, all in format
    // 0x80. The capture buffers are zero-filled to full size, so a dump can be built before
    // setCaptureData is called.
    for (int i = 0; i < 4; ++i)
        factoryCabs.push_back({ "FACTORY CAB " + juce::String(i + 1), 0x80 });
    setUserCabCount(16);
    for (int k = 0; k < kScratchpads; ++k)
        scratchpads[static_cast<size_t>(k)] = { "SCRATCHPAD " + juce::String(k + 1), 0x80 };
    captureCabWords.assign(kDumpWords, 0);
    captureRawWords.assign(kRawWords, 0);
    grid.assign(48, { 0, 0 }); // a preset of empty cells: four rows of twelve
    // Installs the emulator as the port provider. The destructor stops delivery before removing
    // it, so no delivery thread outlives the emulator.
    ZELMidiPorts_Set(this);
}

DeviceEmulator::~DeviceEmulator()
{
    setThreadedDelivery(false);
    ZELMidiPorts_Set(nullptr);
}

// ---- content -------------------------------------------------------------------------

void DeviceEmulator::setModel(uint8_t m) { const juce::ScopedLock sl(lock); model = m; }
uint8_t DeviceEmulator::getModel() const { const juce::ScopedLock sl(lock); return model; }
void DeviceEmulator::setFirmware(uint32_t major, uint32_t minor) { const juce::ScopedLock sl(lock); fwMajor = major; fwMinor = minor; }
void DeviceEmulator::setSysInfo(uint16_t v0, uint16_t v1, uint16_t v3) { const juce::ScopedLock sl(lock); sys0 = v0; sys1 = v1; sys3 = v3; }
void DeviceEmulator::setSysInfoRefused(bool refused) { const juce::ScopedLock sl(lock); sysInfoRefused = refused; }

// Shrinking drops the last entries. Growing names only the new ones "USER CAB n", counting from 1,
// and keeps the existing entries. A negative count empties the list.
void DeviceEmulator::setUserCabCount(int count)
{
    const juce::ScopedLock sl(lock);
    const auto old = static_cast<int>(userCabs.size());
    userCabs.resize(static_cast<size_t>(std::max(0, count)));
    for (int i = old; i < count; ++i)
        userCabs[static_cast<size_t>(i)] = { "USER CAB " + juce::String(i + 1), 0x80 };
}

int DeviceEmulator::getUserCabCount() const { const juce::ScopedLock sl(lock); return static_cast<int>(userCabs.size()); }
void DeviceEmulator::setFactoryCabs(const std::vector<CabEntry>& cabs) { const juce::ScopedLock sl(lock); factoryCabs = cabs; }

// Indices outside the user list are ignored.
void DeviceEmulator::setUserCab(int index, const CabEntry& cab)
{
    const juce::ScopedLock sl(lock);
    if (juce::isPositiveAndBelow(index, static_cast<int>(userCabs.size())))
        userCabs[static_cast<size_t>(index)] = cab;
}

void DeviceEmulator::setScratchpad(int k, const CabEntry& cab)
{
    const juce::ScopedLock sl(lock);
    if (juce::isPositiveAndBelow(k, kScratchpads))
        scratchpads[static_cast<size_t>(k)] = cab;
}

// Factory cabs come first, then user cabs, which is the same numbering answer uses for function
// 0x12.
std::vector<DeviceEmulator::CabEntry> DeviceEmulator::allCabs() const
{
    const juce::ScopedLock sl(lock);
    auto all = factoryCabs;
    all.insert(all.end(), userCabs.begin(), userCabs.end());
    return all;
}

void DeviceEmulator::setEffectStates(const std::vector<uint32_t>& words, uint8_t s) { const juce::ScopedLock sl(lock); stateWords = words; scene = s; }
void DeviceEmulator::setGrid(const std::vector<std::pair<uint16_t, uint16_t>>& pairs) { const juce::ScopedLock sl(lock); grid = pairs; }
void DeviceEmulator::setPresetName(const juce::String& name) { const juce::ScopedLock sl(lock); presetName = name; }
void DeviceEmulator::setPatchNumber(uint16_t number) { const juce::ScopedLock sl(lock); patchNumber = number; }
void DeviceEmulator::setConfigValue(uint16_t id, uint32_t value) { const juce::ScopedLock sl(lock); configValues[id] = value; }
void DeviceEmulator::setParams(uint16_t effectId, const std::vector<Param>& p) { const juce::ScopedLock sl(lock); paramTable[effectId] = p; }

std::vector<DeviceEmulator::Param> DeviceEmulator::params(uint16_t effectId) const
{
    const juce::ScopedLock sl(lock);
    const auto it = paramTable.find(effectId);
    return it == paramTable.end() ? std::vector<Param>{} : it->second;
}

int DeviceEmulator::getMuteValue() const { const juce::ScopedLock sl(lock); return muteValue; }
int DeviceEmulator::getDisconnectCount() const { const juce::ScopedLock sl(lock); return disconnects; }

// Short inputs are zero-padded and long ones cut to the fixed sizes, so the dump builders can
// always index kDumpWords and kRawWords words.
void DeviceEmulator::setCaptureData(const std::vector<uint32_t>& cabWords, const std::vector<uint32_t>& rawWords)
{
    const juce::ScopedLock sl(lock);
    captureCabWords = cabWords;
    captureCabWords.resize(kDumpWords, 0);
    captureRawWords = rawWords;
    captureRawWords.resize(kRawWords, 0);
}

void DeviceEmulator::setCapturePollsBusy(int polls) { const juce::ScopedLock sl(lock); capturePollsBusy = polls; }
std::vector<int> DeviceEmulator::captureOperations() const { const juce::ScopedLock sl(lock); return captureOps; }
uint16_t DeviceEmulator::getCaptureSlot() const { const juce::ScopedLock sl(lock); return captureSlot; }
juce::String DeviceEmulator::getCaptureName() const { const juce::ScopedLock sl(lock); return captureName; }

std::optional<DeviceEmulator::StoredDump> DeviceEmulator::storedDump(uint32_t cabNumber) const
{
    const juce::ScopedLock sl(lock);
    const auto it = stored.find(cabNumber);
    if (it == stored.end())
        return std::nullopt;
    return it->second;
}

int DeviceEmulator::storedDumpCount() const { const juce::ScopedLock sl(lock); return static_cast<int>(stored.size()); }

// ---- ports ---------------------------------------------------------------------------

juce::String DeviceEmulator::inputName() const { return getModel() == 8 ? "Brevik MIDI In" : "VANTOR MIDI In"; }
juce::String DeviceEmulator::outputName() const { return getModel() == 8 ? "Brevik MIDI Out" : "VANTOR MIDI Out"; }

// Extra ports surround the device's own entry in the list: front ones before it and back ones
// after it, each in the order added. refusesToOpen makes the open calls return null for that
// entry.
void DeviceEmulator::addInputPort(const juce::String& name, bool refusesToOpen, bool front)
{
    const juce::ScopedLock sl(lock);
    (front ? extraInputsFront : extraInputsBack).push_back({ name, refusesToOpen, false });
}

void DeviceEmulator::addOutputPort(const juce::String& name, bool refusesToOpen, bool front)
{
    const juce::ScopedLock sl(lock);
    (front ? extraOutputsFront : extraOutputsBack).push_back({ name, refusesToOpen, false });
}

// When the device goes away, its open inputs are forgotten and output ports opened before stop
// reaching it. Queued replies are dropped and any dump in progress is abandoned.
void DeviceEmulator::setPresent(bool p)
{
    const juce::ScopedLock sl(lock);
    if (present && !p)
    {
        inputs.clear(); // the open ports die with the device
        ++outputGeneration;
        pending.clear();
        dumpOpen = false;
    }
    present = p;
}

bool DeviceEmulator::isPresent() const { const juce::ScopedLock sl(lock); return present; }
int DeviceEmulator::openInputCount() const { const juce::ScopedLock sl(lock); return static_cast<int>(inputs.size()); }

// The caller holds the lock. The open calls take indices into this list, so an index names a
// different port when the device appears or disappears. For example, with one front input the
// device is index 1 while present.
std::vector<DeviceEmulator::Port> DeviceEmulator::portList(bool in) const
{
    std::vector<Port> list = in ? extraInputsFront : extraOutputsFront;
    if (present)
        list.push_back({ in ? inputName() : outputName(), false, true });
    const auto& back = in ? extraInputsBack : extraOutputsBack;
    list.insert(list.end(), back.begin(), back.end());
    return list;
}

juce::StringArray DeviceEmulator::getInputNames()
{
    const juce::ScopedLock sl(lock);
    juce::StringArray names;
    for (const auto& p : portList(true))
        names.add(p.name);
    return names;
}

juce::StringArray DeviceEmulator::getOutputNames()
{
    const juce::ScopedLock sl(lock);
    juce::StringArray names;
    for (const auto& p : portList(false))
        names.add(p.name);
    return names;
}

std::unique_ptr<ZELMidiInputPort> DeviceEmulator::openInput(int index, juce::MidiInputCallback* callback)
{
    const juce::ScopedLock sl(lock);
    const auto list = portList(true);
    if (!juce::isPositiveAndBelow(index, static_cast<int>(list.size())) || list[static_cast<size_t>(index)].refuses)
        return nullptr;
    auto port = std::make_unique<InputPort>(this, callback, list[static_cast<size_t>(index)].device);
    if (port->device)
        inputs.push_back(port.get());
    return port;
}

std::unique_ptr<ZELMidiOutputPort> DeviceEmulator::openOutput(int index)
{
    const juce::ScopedLock sl(lock);
    const auto list = portList(false);
    if (!juce::isPositiveAndBelow(index, static_cast<int>(list.size())) || list[static_cast<size_t>(index)].refuses)
        return nullptr;
    return std::make_unique<OutputPort>(this, list[static_cast<size_t>(index)].device, outputGeneration);
}

void DeviceEmulator::detachInput(InputPort* port)
{
    const juce::ScopedLock sl(lock);
    inputs.erase(std::remove(inputs.begin(), inputs.end(), port), inputs.end());
}

// ---- delivery ------------------------------------------------------------------------

void DeviceEmulator::setThreadedDelivery(bool on)
{
    std::unique_ptr<DeliveryThread> stopping;
    {
        const juce::ScopedLock sl(lock);
        threaded = on;
        // Turning on twice keeps the running thread, and turning off while no thread runs does
        // nothing.
        if (on && deliveryThread == nullptr)
        {
            deliveryThread = std::make_unique<DeliveryThread>(*this);
            deliveryThread->startThread();
        }
        if (!on)
            stopping = std::move(deliveryThread);
    }
    if (stopping != nullptr)
        stopping->stopThread(5000); // outside the lock: the thread takes it
}

void DeviceEmulator::deliverDue()
{
    const juce::ScopedLock sl(lock);
    deliverLocked(false);
}

// Delivers what is due, then returns the milliseconds until the earliest reply that is not held,
// or 0 if one is already due. It returns -1 when nothing is pending or only held replies remain,
// so the thread sleeps until it is notified.
int DeviceEmulator::deliverDueAndTellNext()
{
    const juce::ScopedLock sl(lock);
    deliverLocked(false);
    if (pending.empty())
        return -1;
    const auto now = ZELClock_Get().nowMs();
    int32_t next = INT32_MAX;
    bool waiting = false;
    for (const auto& p : pending)
        if (!p.held)
        {
            // A reply whose time has passed gives a negative value here, which the return clamps
            // to 0.
            next = std::min(next, static_cast<int32_t>(p.due - now));
            waiting = true;
        }
    return waiting ? std::max<int32_t>(0, next) : -1;
}

// The caller holds the lock, and with all set due times are ignored but held replies are still
// kept. Callbacks run under the lock, and juce::CriticalSection is re-entrant, so a callback that
// sends back through an output port on the same thread does not block.
void DeviceEmulator::deliverLocked(bool all)
{
    const auto now = ZELClock_Get().nowMs();
    std::vector<Pending> later;
    for (auto& p : pending)
    {
        if (p.held || (!all && !isDue(p.due, now)))
        {
            later.push_back(std::move(p));
            continue;
        }
        // Each reply goes to every started device input in queue order. A reply that arrives while
        // no input is started is dropped, not kept.
        for (auto* in : inputs)
            if (in->started)
                in->callback->handleIncomingMidiMessage(nullptr, p.message);
    }
    pending = std::move(later);
}

// The caller holds the lock. This only queues the reply: delivery happens in deliverLocked, run by
// the caller when not threaded or by the thread.
void DeviceEmulator::queue(const juce::MidiMessage& message, uint32_t delayMs, bool held)
{
    pending.push_back({ message, ZELClock_Get().nowMs() + delayMs, held });
    if (deliveryThread != nullptr)
        deliveryThread->notify();
}

// Held replies become due now and keep their queue order. They are delivered at once unless
// delivery is threaded.
void DeviceEmulator::releaseHeld()
{
    const juce::ScopedLock sl(lock);
    const auto now = ZELClock_Get().nowMs();
    for (auto& p : pending)
        if (p.held)
        {
            p.due = now;
            p.held = false;
        }
    if (deliveryThread != nullptr)
        deliveryThread->notify();
    if (!threaded)
        deliverLocked(false);
}

// Sends a message from the device on its own, without any request.
void DeviceEmulator::sendUnasked(const juce::MidiMessage& message)
{
    const juce::ScopedLock sl(lock);
    queue(message, 0);
    if (!threaded)
        deliverLocked(false);
}

void DeviceEmulator::setChatter(bool on) { const juce::ScopedLock sl(lock); chatter = on; }
void DeviceEmulator::addFault(const Fault& fault) { const juce::ScopedLock sl(lock); faults.push_back(fault); }
void DeviceEmulator::clearFaults() { const juce::ScopedLock sl(lock); faults.clear(); }

// ---- observation ---------------------------------------------------------------------

std::vector<juce::MidiMessage> DeviceEmulator::received() const { const juce::ScopedLock sl(lock); return log; }
int DeviceEmulator::receivedCount() const { const juce::ScopedLock sl(lock); return static_cast<int>(log.size()); }

int DeviceEmulator::receivedCount(uint8_t function) const
{
    const juce::ScopedLock sl(lock);
    return static_cast<int>(std::count_if(log.begin(), log.end(), [function](const juce::MidiMessage& m) {
        return m.getRawDataSize() > 5 && m.getRawData()[5] == function;
    }));
}

void DeviceEmulator::setReceiveObserver(std::function<void(const juce::MidiMessage&)> observer)
{
    const juce::ScopedLock sl(lock);
    receiveObserver = std::move(observer);
}

void DeviceEmulator::setStoreObserver(std::function<void(const StoredDump&)> observer)
{
    const juce::ScopedLock sl(lock);
    storeObserver = std::move(observer);
}

// The name is packed four characters per word, low byte first. Characters 0 to 30 come from words
// 0 to 7, and the top byte of word 7 is left out. Each character is masked to seven bits.
juce::String DeviceEmulator::irNameOf(const std::vector<uint32_t>& words)
{
    juce::String name;
    for (size_t i = 0; i < 31 && i / 4 < words.size(); ++i)
        name += static_cast<char>((words[i / 4] >> (8 * (i % 4))) & 0x7F);
    return name.trimEnd();
}

// Writes each character into the same byte position irNameOf reads, clearing the byte first. For
// example, character 5 goes to bits 8 to 15 of word 1.
std::vector<uint32_t> DeviceEmulator::withIrName(std::vector<uint32_t> words, const juce::String& name)
{
    words.resize(kDumpWords, 0);
    // 31 characters, blank-padded; the 32nd byte (the format) stays.
    const auto text = name.substring(0, 31).paddedRight(' ', 31);
    for (int i = 0; i < 31; ++i)
    {
        auto& word = words[static_cast<size_t>(i / 4)];
        const int shift = 8 * (i % 4);
        word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(text[i] & 0x7F) << shift);
    }
    return words;
}

// The caller holds the lock, and any dump already under this cab number is replaced. The listing
// entry takes its format from the top byte of word 7, or 0x80 if the dump is too short. Numbers
// below the user cab count name user cabs and the next kScratchpads name scratchpads; for higher
// numbers only the dump is kept.
void DeviceEmulator::store(const StoredDump& dump)
{
    stored[dump.cabNumber] = dump;
    // The slot is listed by the name of what it holds from now on, as the device lists it.
    const CabEntry entry { irNameOf(dump.words),
                           static_cast<uint8_t>(dump.words.size() > 7 ? dump.words[7] >> 24 : 0x80) };
    if (dump.cabNumber < userCabs.size())
        userCabs[dump.cabNumber] = entry;
    else if (dump.cabNumber - userCabs.size() < scratchpads.size())
        scratchpads[dump.cabNumber - userCabs.size()] = entry;
    if (storeObserver)
        storeObserver(dump);
}

// Waits on receivedEvent, which is signalled for every message the device receives, and rechecks
// the count each time. A signal for an earlier message therefore only wakes it early. The deadline
// is compared through a signed difference so the clock can wrap.
bool DeviceEmulator::waitForReceived(int count, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    for (;;)
    {
        if (receivedCount() >= count)
            return true;
        const auto now = juce::Time::getMillisecondCounter();
        if (static_cast<int32_t>(deadline - now) <= 0)
            return false;
        receivedEvent.wait(static_cast<int>(deadline - now));
    }
}

// ---- framing -------------------------------------------------------------------------

void DeviceEmulator::putU(std::vector<uint8_t>& out, uint32_t value, int count)
{
    // Writes little-endian groups of seven bits, one per byte, so the top bit of each data byte
    // stays clear. For example, 300 with count 2 gives 0x2C, 0x02. Bits beyond 7*count are lost.
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>((value >> (7 * i)) & 0x7F));
}

// The inverse of putU; the top bit of each byte is ignored.
uint32_t DeviceEmulator::getU(const uint8_t* bytes, int count)
{
    uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v |= static_cast<uint32_t>(bytes[i] & 0x7F) << (7 * i);
    return v;
}

// The checksum is the XOR of every byte before it, including 0xF0, masked to seven bits, followed
// by the end byte.
juce::MidiMessage DeviceEmulator::frame(uint8_t m, uint8_t function, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes { 0xF0, 0x00, 0x7D, 0x51, m, function };
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    uint8_t sum = 0;
    for (auto b : bytes)
        sum ^= b;
    bytes.push_back(sum & 0x7F);
    bytes.push_back(0xF7);
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<juce::MidiMessage> DeviceEmulator::dumpMessages(uint8_t m, uint32_t cabNumber, const std::vector<uint32_t>& words)
{
    std::vector<juce::MidiMessage> messages;
    std::vector<uint32_t> all(words);
    all.resize(kDumpWords, 0);
    std::vector<uint8_t> start;
    // Models 6, 7 and 8 send the cab number as two bytes, high seven bits first, the opposite
    // order to putU. Other models send one byte, so cab numbers above 127 lose their high bits.
    if (m == 6 || m == 7 || m == 8)
    {
        start.push_back(static_cast<uint8_t>((cabNumber >> 7) & 0x7F));
        start.push_back(static_cast<uint8_t>(cabNumber & 0x7F));
    }
    else
        putU(start, cabNumber, 1);
    putU(start, kDumpWords, 2);
    messages.push_back(frame(m, 0x7A, start));
    // The end message carries the XOR of all words, which is the value the 0x7C handler compares
    // against.
    uint32_t check = 0;
    // Each data message holds 32 words at five bytes each plus a two-byte count, so its payload is
    // 2 + 160 = 162 bytes, the size 0x7B requires.
    for (int k = 0; k < kDumpWords / 32; ++k)
    {
        std::vector<uint8_t> p;
        putU(p, 32, 2);
        for (int i = 0; i < 32; ++i)
        {
            const auto w = all[static_cast<size_t>(k * 32 + i)];
            check ^= w;
            putU(p, w, 5);
        }
        messages.push_back(frame(m, 0x7B, p));
    }
    std::vector<uint8_t> end;
    putU(end, check, 5);
    messages.push_back(frame(m, 0x7C, end));
    return messages;
}

juce::MemoryBlock DeviceEmulator::buildDump(uint8_t m, uint32_t cabNumber, const std::vector<uint32_t>& words)
{
    juce::MemoryBlock blob;
    for (const auto& msg : dumpMessages(m, cabNumber, words))
        blob.append(msg.getRawData(), static_cast<size_t>(msg.getRawDataSize()));
    return blob;
}

juce::MidiMessage DeviceEmulator::reply(uint8_t function, const std::vector<uint8_t>& payload) const
{
    return frame(model, function, payload);
}

juce::MidiMessage DeviceEmulator::status(uint8_t function, uint8_t result) const
{
    return frame(model, kStatusFn, { function, result });
}

// Re-frames the message with its payload cut or zero-padded by delta bytes and a fresh checksum,
// so only the length is wrong. For example, delta -3 on a 5-byte payload leaves 2 bytes. The
// message must carry the six-byte header and the checksum and end bytes.
juce::MidiMessage DeviceEmulator::withLengthDelta(const juce::MidiMessage& m, int delta)
{
    const auto* d = m.getRawData();
    std::vector<uint8_t> body(d + 6, d + m.getRawDataSize() - 2);
    if (delta < 0)
        body.resize(static_cast<size_t>(std::max(0, static_cast<int>(body.size()) + delta)));
    else
        body.insert(body.end(), static_cast<size_t>(delta), 0x00);
    return frame(d[4], d[5], body);
}

// Flips the lowest bit of one payload byte and re-frames with a fresh checksum, so the message
// passes the check but carries a wrong value. An index outside the payload leaves the payload
// unchanged.
juce::MidiMessage DeviceEmulator::withPayloadBitFlipped(const juce::MidiMessage& m, int payloadByte)
{
    const auto* d = m.getRawData();
    std::vector<uint8_t> body(d + 6, d + m.getRawDataSize() - 2);
    if (juce::isPositiveAndBelow(payloadByte, static_cast<int>(body.size())))
        body[static_cast<size_t>(payloadByte)] ^= 0x01;
    return frame(d[4], d[5], body);
}

// Shifts the two-byte index at the start of the payload by delta and re-frames. For example, index
// 5 with delta -1 becomes 4.
juce::MidiMessage DeviceEmulator::withCabIndexDelta(const juce::MidiMessage& m, int delta)
{
    const auto* d = m.getRawData();
    std::vector<uint8_t> body;
    putU(body, static_cast<uint32_t>(static_cast<int>(getU(d + 6, 2)) + delta), 2);
    body.insert(body.end(), d + 8, d + m.getRawDataSize() - 2);
    return frame(d[4], d[5], body);
}

// Builds three messages to put ahead of a reply: a note-on, a short system-exclusive message under
// a foreign header carrying the reply's function byte, and a foreign-header copy of the reply's
// payload.
std::vector<juce::MidiMessage> DeviceEmulator::strangers(const juce::MidiMessage& reply)
{
    const auto* d = reply.getRawData();
    const auto size = reply.getRawDataSize();
    const uint8_t fn = size > 5 ? d[5] : 0x7F;
    std::vector<juce::MidiMessage> out;
    out.push_back(juce::MidiMessage::noteOn(1, 64, static_cast<juce::uint8>(100)));
    const uint8_t garbage[] = { 0xF0, 0x2B, 0x5E, 0x00, 0x13, fn, 0x7F, 0x01, 0x33, 0xF7 };
    out.emplace_back(garbage, static_cast<int>(sizeof(garbage)));
    // Another maker's message: its own header, then the reply's function byte and payload,
    // with a checksum byte that the family's rule would accept.
    std::vector<uint8_t> other { 0xF0, 0x41, 0x10, 0x42, 0x12, fn };
    if (size > 8)
        other.insert(other.end(), d + 6, d + size - 2);
    uint8_t sum = 0;
    for (auto b : other)
        sum ^= b;
    other.push_back(sum & 0x7F);
    other.push_back(0xF7);
    out.emplace_back(other.data(), static_cast<int>(other.size()));
    return out;
}

// Flips the low bit of the checksum byte, the second to last, without re-framing.
juce::MidiMessage DeviceEmulator::withBadChecksum(const juce::MidiMessage& m)
{
    std::vector<uint8_t> bytes(m.getRawData(), m.getRawData() + m.getRawDataSize());
    if (bytes.size() >= 3)
        bytes[bytes.size() - 2] ^= 0x01;
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()));
}

void DeviceEmulator::appendCabDump(std::vector<juce::MidiMessage>& out, uint32_t cabNumber,
                                   const std::vector<uint32_t>& words) const
{
    for (auto& m : dumpMessages(model, cabNumber, words))
        out.push_back(std::move(m));
}

// Uses the same layout as a cab dump but with functions 0x67, 0x68 and 0x69, a leading one-byte 1,
// and kRawWords words from captureRawWords.
void DeviceEmulator::appendRawDump(std::vector<juce::MidiMessage>& out) const
{
    std::vector<uint8_t> start;
    putU(start, 1, 1);
    putU(start, kRawWords, 2);
    out.push_back(reply(0x67, start));
    uint32_t check = 0;
    for (int m = 0; m < kRawWords / 32; ++m)
    {
        std::vector<uint8_t> p;
        putU(p, 32, 2);
        for (int i = 0; i < 32; ++i)
        {
            const auto w = captureRawWords[static_cast<size_t>(m * 32 + i)];
            check ^= w;
            putU(p, w, 5);
        }
        out.push_back(reply(0x68, p));
    }
    std::vector<uint8_t> end;
    putU(end, check, 5);
    out.push_back(reply(0x69, end));
}

// ---- the device ----------------------------------------------------------------------

void DeviceEmulator::handleFromHost(const juce::MidiMessage& message)
{
    // Every message is logged and signalled before any check, so receivedCount counts all traffic,
    // including messages that are rejected below.
    log.push_back(message);
    if (receiveObserver)
        receiveObserver(message);
    receivedEvent.signal();

    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();
    // The shortest accepted message has header, model, function, checksum and end byte, which is 8
    // bytes.
    if (size < 8 || d[0] != 0xF0 || d[1] != 0x00 || d[2] != 0x7D || d[3] != 0x51 || d[size - 1] != 0xF7)
        return;
    const uint8_t fn = d[5];
    // Function 0x00 is also accepted when it is addressed to model 127.
    if (d[4] != model && !(fn == 0x00 && d[4] == 127))
        return; // meant for another model

    // Counts each function from 1, so a fault with occurrence 3 matches the third message of that
    // function.
    const int count = ++functionCounts[fn];
    // A dump message is a start message, or a data or end message while a dump is open. dumpIndex
    // numbers these from 1 at the start, so dumpMessage 2 is the first data message.
    const bool dumpMsg = fn == 0x7A || ((fn == 0x7B || fn == 0x7C) && dumpOpen);
    if (fn == 0x7A)
        dumpIndex = 1;
    else if (dumpMsg)
        ++dumpIndex;

    std::vector<Fault> active;
    // Collects every fault that matches on function (negative means any), occurrence (0 means any)
    // and dump position (0 means any). A fault marked once is removed after its first match.
    for (auto it = faults.begin(); it != faults.end();)
    {
        const bool match = (it->function < 0 || it->function == fn) && (it->occurrence == 0 || it->occurrence == count)
                           && (it->dumpMessage == 0 || (dumpMsg && it->dumpMessage == dumpIndex));
        if (match)
        {
            active.push_back(*it);
            if (it->once)
            {
                it = faults.erase(it);
                continue;
            }
        }
        ++it;
    }
    // Returns the first active fault of the kind, in the order the faults were added.
    const auto has = [&active](Fault::Kind k) -> const Fault* {
        for (const auto& f : active)
            if (f.kind == k)
                return &f;
        return nullptr;
    };

    // Vanish acts before the checksum check or any reply: the device goes away and the message is
    // lost.
    if (has(Fault::Kind::Vanish) != nullptr)
    {
        setPresent(false);
        return;
    }

    std::vector<juce::MidiMessage> replies;
    uint8_t sum = 0;
    for (int i = 0; i < size - 2; ++i)
        sum ^= d[i];
    // A message with a bad checksum gets only a status reply; its content is not acted on and the
    // dump state is left unchanged.
    if ((sum & 0x7F) != d[size - 2])
        replies.push_back(status(fn, kStatusBadChecksum));
    else
    {
        const auto* itemFault = has(Fault::Kind::ItemDelta);
        const auto* statusFault = has(Fault::Kind::StatusResult);
        const auto* refusal = has(Fault::Kind::Refuse);
        if (refusal != nullptr)
        {
            // refused outright: the device does nothing of what was asked
            if (dumpMsg)
                dumpOpen = false;
            // The fault's value becomes the status result, raised to at least 1.
            replies.push_back(status(fn, static_cast<uint8_t>(std::max(1, static_cast<int>(refusal->value)))));
        }
        else if (statusFault != nullptr && statusFault->value != 0 && dumpMsg)
        {
            // the device refuses this message of the dump: nothing of it is stored
            dumpOpen = false;
            replies.push_back(status(fn, static_cast<uint8_t>(statusFault->value)));
        }
        else
            replies = answer(d, size, fn);
        // Stray replaces all replies with one message of the function given in value, with an
        // all-zero five-byte payload.
        if (const auto* f = has(Fault::Kind::Stray))
        {
            std::vector<juce::MidiMessage> stray { frame(model, static_cast<uint8_t>(f->value), { 0, 0, 0, 0, 0 }) };
            replies.swap(stray);
        }
        // IndexDelta applies only when the reply is a single cab-name reply to 0x12.
        if (const auto* f = has(Fault::Kind::IndexDelta);
            f != nullptr && fn == 0x12 && replies.size() == 1 && replies.front().getRawData()[5] == 0x12)
        {
            const auto moved = withCabIndexDelta(replies.front(), f->value);
            replies.front() = moved;
        }
        // The start message keeps its announced count, while the items are repeated in a cycle or
        // cut to announced + value, and the last reply stays as the end. For example, 4 items with
        // value +2 give 6 items, the first two of them twice.
        if (itemFault != nullptr && replies.size() >= 2 && replies.front().getRawData()[5] == kMultiStart)
        {
            const int announced = static_cast<int>(getU(replies.front().getRawData() + 7, 2));
            const int actual = std::max(0, announced + itemFault->value);
            std::vector<juce::MidiMessage> items(replies.begin() + 1, replies.end() - 1);
            std::vector<juce::MidiMessage> adjusted { replies.front() };
            for (int i = 0; i < actual && !items.empty(); ++i)
                adjusted.push_back(items[static_cast<size_t>(i) % items.size()]);
            adjusted.push_back(replies.back());
            replies = adjusted;
        }
        // StatusResult also rewrites the result of every status reply, keeping the function byte
        // it answers.
        if (statusFault != nullptr)
            for (auto& r : replies)
                if (r.getRawDataSize() > 7 && r.getRawData()[5] == kStatusFn)
                {
                    const auto changed = status(r.getRawData()[6], static_cast<uint8_t>(statusFault->value));
                    r = changed;
                }
    }

    std::vector<juce::MidiMessage> repeatLater;
    if (!replies.empty())
    {
        // The reply a rule picks (the first unless it names another).
        const auto chosen = [&replies](const Fault& f) -> juce::MidiMessage* {
            // Replies are numbered from 1; 0 or a negative value picks the first.
            const auto index = static_cast<size_t>(std::max(0, f.reply - 1));
            return index < replies.size() ? &replies[index] : nullptr;
        };
        // (assigned by copy: the framework's move assignment of a long message leaks)
        if (const auto* f = has(Fault::Kind::Corrupt); f != nullptr && chosen(*f) != nullptr)
        {
            const auto garbled = withPayloadBitFlipped(*chosen(*f), f->value);
            *chosen(*f) = garbled;
        }
        if (const auto* f = has(Fault::Kind::BadChecksum); f != nullptr && chosen(*f) != nullptr)
        {
            const auto bad = withBadChecksum(*chosen(*f));
            *chosen(*f) = bad;
        }
        if (const auto* f = has(Fault::Kind::LengthDelta); f != nullptr && chosen(*f) != nullptr)
        {
            const auto resized = withLengthDelta(*chosen(*f), f->value);
            *chosen(*f) = resized;
        }
        // The chosen reply is kept to be sent again ahead of the replies to a later message.
        if (const auto* f = has(Fault::Kind::RepeatLater); f != nullptr && chosen(*f) != nullptr)
            repeatLater.push_back(*chosen(*f));
        // The list is rebuilt by copies: erasing or inserting would move-assign the messages.
        const auto* dropped = has(Fault::Kind::DropReply);
        const auto* interleaved = has(Fault::Kind::Interleave);
        if ((dropped != nullptr && chosen(*dropped) != nullptr) || (interleaved != nullptr && chosen(*interleaved) != nullptr))
        {
            const auto* droppedReply = dropped != nullptr ? chosen(*dropped) : nullptr;
            const auto* strangersBefore = interleaved != nullptr ? chosen(*interleaved) : nullptr;
            std::vector<juce::MidiMessage> reshaped;
            for (const auto& r : replies)
            {
                // Strangers go just before the chosen reply. A reply that is both interleaved and
                // dropped leaves only the strangers in its place.
                if (&r == strangersBefore)
                    for (const auto& extra : strangers(r))
                        reshaped.push_back(extra);
                if (&r != droppedReply)
                    reshaped.push_back(r);
            }
            replies.swap(reshaped);
        }
        // Duplicate doubles each reply in place, so A B becomes A A B B.
        if (has(Fault::Kind::Duplicate) != nullptr)
        {
            std::vector<juce::MidiMessage> twice;
            for (const auto& r : replies)
                twice.push_back(r), twice.push_back(r);
            replies = twice;
        }
        // Drop clears everything the other faults produced, but a RepeatLater copy is still kept.
        if (has(Fault::Kind::Drop) != nullptr)
            replies.clear();
    }
    // Saved repeats go out ahead of the next non-empty reply list. A message that gets no replies
    // leaves them waiting.
    if (!replies.empty() && !repeatWithNext.empty())
    {
        std::vector<juce::MidiMessage> late(repeatWithNext);
        for (const auto& r : replies)
            late.push_back(r);
        replies.swap(late);
        repeatWithNext.clear();
    }
    // Repeats are saved after the merge, so a repeat never goes out with the replies of its own
    // message.
    for (const auto& r : repeatLater)
        repeatWithNext.push_back(r);

    uint32_t delay = 0;
    if (const auto* f = has(Fault::Kind::Late))
        delay = static_cast<uint32_t>(f->value);
    // Chatter adds an unasked message ahead of every non-empty reply list, with no delay even when
    // Late applies.
    if (chatter && !replies.empty())
        queue(frame(model, 0x0D, { 0x40, 0x02, 0x10 }), 0);
    // Held replies stay queued until releaseHeld, whatever their due time.
    const bool held = has(Fault::Kind::Hold) != nullptr;
    for (const auto& r : replies)
        queue(r, delay, held);
    if (!threaded)
        deliverLocked(false);
}

// Builds the normal replies for a message that passed the checks. payloadSize leaves out the six
// header bytes and the checksum and end bytes. Functions not listed here get no reply.
std::vector<juce::MidiMessage> DeviceEmulator::answer(const uint8_t* d, int size, uint8_t fn)
{
    std::vector<juce::MidiMessage> out;
    const auto payloadSize = size - 8;
    const auto need = [&](int n) { return payloadSize >= n; };
    // A cab-name reply is a two-byte index, 31 name bytes padded with blanks, then the format
    // byte.
    const auto cabName = [&](uint32_t index, const CabEntry& cab) {
        std::vector<uint8_t> p;
        putU(p, index, 2);
        auto name = paddedText(cab.name, 31, ' ');
        p.insert(p.end(), name.begin(), name.end());
        p.push_back(cab.format);
        return reply(0x12, p);
    };

    switch (fn)
    {
    case 0x00:
        out.push_back(status(0x00, kStatusOk));
        break;
    case 0x08:
    {
        std::vector<uint8_t> p;
        putU(p, fwMajor, 1);
        putU(p, fwMinor, 1);
        putU(p, 0, 4);
        out.push_back(reply(0x08, p));
        break;
    }
    case 0x47:
        if (sysInfoRefused)
            out.push_back(status(0x47, kStatusBadChecksum));
        else
        {
            std::vector<uint8_t> p;
            putU(p, sys0, 2);
            putU(p, sys1, 2);
            // The third field is the user cab count, so setUserCabCount changes what this reports.
            putU(p, static_cast<uint32_t>(userCabs.size()), 2);
            putU(p, sys3, 2);
            out.push_back(reply(0x47, p));
        }
        break;
    case 0x12:
    {
        if (!need(2))
        {
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        const auto index = getU(d + 6, 2);
        auto all = factoryCabs;
        all.insert(all.end(), userCabs.begin(), userCabs.end());
        // The all-cabs index answers with a start message announcing the count, one name reply per
        // factory and user cab, then an end message. Scratchpads are not in that list but can be
        // asked for singly at the indices after it; with 4 factory and 16 user cabs they start at
        // 20.
        if (index == kAllCabs)
        {
            std::vector<uint8_t> start;
            putU(start, 0, 1);
            putU(start, static_cast<uint32_t>(all.size()), 2);
            out.push_back(reply(kMultiStart, start));
            for (size_t i = 0; i < all.size(); ++i)
                out.push_back(cabName(static_cast<uint32_t>(i), all[i]));
            out.push_back(reply(kMultiEnd, {}));
        }
        else if (index < all.size())
            out.push_back(cabName(index, all[index]));
        else if (index < all.size() + kScratchpads)
            out.push_back(cabName(index, scratchpads[index - all.size()]));
        else
            out.push_back(status(fn, kStatusOutOfRange));
        break;
    }
    case 0x0E:
    {
        // the effect states carry no checksum byte
        std::vector<uint8_t> bytes { 0xF0, 0x00, 0x7D, 0x51, model, 0x0E };
        // Each state word takes five bytes with no checksum, and a separate reply carries the
        // scene.
        for (auto w : stateWords)
            putU(bytes, w, 5);
        bytes.push_back(0xF7);
        out.emplace_back(bytes.data(), static_cast<int>(bytes.size()));
        out.push_back(reply(0x29, { static_cast<uint8_t>(scene & 0x7F) }));
        break;
    }
    case 0x20:
    {
        std::vector<uint8_t> p;
        for (const auto& [a, b] : grid)
            putU(p, a, 2), putU(p, b, 2);
        out.push_back(reply(0x20, p));
        break;
    }
    case 0x01:
    {
        if (!need(2))
        {
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        const auto effect = static_cast<uint16_t>(getU(d + 6, 2));
        const auto it = paramTable.find(effect);
        const auto list = it == paramTable.end() ? std::vector<Param>{} : it->second;
        std::vector<uint8_t> start;
        putU(start, 0, 1);
        putU(start, static_cast<uint32_t>(list.size()), 2);
        out.push_back(reply(kMultiStart, start));
        for (const auto& prm : list)
        {
            std::vector<uint8_t> p;
            putU(p, effect, 2);
            putU(p, prm.paramId, 2);
            putU(p, prm.value, 3);
            putU(p, 0, 1);
            putU(p, 0, 2);
            putU(p, 0, 2);
            // Each character is masked to seven bits, and a zero byte ends the text.
            for (auto c : prm.text.toStdString())
                p.push_back(static_cast<uint8_t>(c) & 0x7F);
            p.push_back(0);
            out.push_back(reply(0x01, p));
        }
        out.push_back(reply(kMultiEnd, {}));
        break;
    }
    case 0x0F:
        out.push_back(reply(0x0F, paddedText(presetName, 32, '\0')));
        break;
    case 0x14:
        out.push_back(reply(0x14, { static_cast<uint8_t>((patchNumber >> 7) & 0x7F), static_cast<uint8_t>(patchNumber & 0x7F) }));
        break;
    case 0x02:
    {
        if (!need(8))
        {
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        const auto effect = static_cast<uint16_t>(getU(d + 6, 2));
        const auto paramId = static_cast<uint16_t>(getU(d + 8, 2));
        const auto value = getU(d + 10, 3);
        // Setting a parameter the effect does not list adds it. The echoed text is the value in
        // decimal.
        auto& list = paramTable[effect];
        auto found = std::find_if(list.begin(), list.end(), [paramId](const Param& p) { return p.paramId == paramId; });
        if (found == list.end())
            found = list.insert(list.end(), Param { paramId, value, {} });
        found->value = value;
        found->text = juce::String(value);
        std::vector<uint8_t> p;
        putU(p, effect, 2);
        putU(p, paramId, 2);
        putU(p, value, 3);
        putU(p, 0, 1);
        putU(p, 0, 2);
        putU(p, 0, 2);
        for (auto c : found->text.toStdString())
            p.push_back(static_cast<uint8_t>(c));
        p.push_back(0);
        out.push_back(reply(0x02, p));
        break;
    }
    case 0x35:
    {
        if (!need(2))
        {
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        const auto id = static_cast<uint16_t>(getU(d + 6, 2));
        std::vector<uint8_t> p;
        putU(p, id, 2);
        // An id that was never set reads as 0.
        putU(p, configValues.count(id) != 0 ? configValues[id] : 0, 3);
        out.push_back(reply(0x35, p));
        break;
    }
    case 0x3E:
        // The first payload byte becomes the mute value. An empty payload sets 0 and is answered
        // with bad data.
        muteValue = need(1) ? d[6] : 0;
        out.push_back(status(fn, need(1) ? kStatusOk : kStatusBadData));
        break;
    case 0x42:
        ++disconnects;
        out.push_back(status(fn, kStatusOk));
        break;
    case 0x3F:
    {
        if (!need(33))
        {
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        // The name is read from up to 31 bytes after the slot, stopping at a zero byte, with
        // trailing blanks trimmed.
        captureSlot = static_cast<uint16_t>(getU(d + 6, 2));
        std::string text;
        for (int i = 0; i < 31 && d[8 + i] != 0; ++i)
            text.push_back(static_cast<char>(d[8 + i]));
        captureName = juce::String(text).trimEnd();
        out.push_back(status(fn, kStatusOk));
        break;
    }
    case 0x40:
    {
        if (!need(2))
        {
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        // Every op is logged first. Op 2 sets pollsLeft, 4 and 5 answer 1 while polls remain, and
        // 6 answers 1 and counts down. For example, with two busy polls, op 6 answers 1, 1, then
        // OK. Op 3 stores the capture, 4 and 5 add the cab or raw dump after the OK status, and
        // ops above 7 are out of range.
        const int op = d[6];
        captureOps.push_back(op);
        if (op == 2)
            pollsLeft = capturePollsBusy;
        if ((op == 4 || op == 5) && pollsLeft > 0)
        {
            out.push_back(status(fn, 1)); // still capturing: nothing to dump yet
            break;
        }
        if (op == 6)
        {
            out.push_back(status(fn, pollsLeft > 0 ? 1 : kStatusOk));
            pollsLeft = std::max(0, pollsLeft - 1);
            break;
        }
        out.push_back(status(fn, op <= 7 ? kStatusOk : kStatusOutOfRange));
        if (op == 3)
        {
            // The capture goes into the slot under the name it was given, as the device stores it.
            StoredDump dump;
            // checkWord is the XOR of the named words, the same value a received dump carries.
            dump.cabNumber = captureSlot;
            dump.words = withIrName(captureCabWords, captureName);
            for (auto w : dump.words)
                dump.checkWord ^= w;
            store(dump);
        }
        else if (op == 4)
            appendCabDump(out, captureSlot, captureCabWords);
        else if (op == 5)
            appendRawDump(out);
        break;
    }
    case 0x7A:
    {
        // The start payload is the cab number (two bytes, high first, on models 6 to 8, one byte
        // otherwise) plus a two-byte word count, so 4 or 3 bytes.
        const bool wide = model == 6 || model == 7 || model == 8;
        if (payloadSize != (wide ? 4 : 3))
        {
            dumpOpen = false;
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        const auto cab = wide ? ((static_cast<uint32_t>(d[6]) << 7) | d[7]) : d[6];
        const auto count = getU(d + (wide ? 8 : 7), 2);
        // Only user cabs and scratchpads can be written; factory cabs take no numbers here.
        if (count != kDumpWords || cab >= userCabs.size() + kScratchpads)
        {
            dumpOpen = false;
            out.push_back(status(fn, count != kDumpWords ? kStatusBadData : kStatusOutOfRange));
            break;
        }
        dumpOpen = true;
        // A new start message discards any dump that was half received.
        incoming = StoredDump {};
        incoming.cabNumber = cab;
        incoming.messages.emplace_back(d, size);
        out.push_back(status(fn, kStatusOk));
        break;
    }
    case 0x7B:
    {
        // Any error closes the dump, so its later data and end messages are refused as well.
        if (!dumpOpen || payloadSize != 162 || getU(d + 6, 2) != 32 || incoming.words.size() + 32 > kDumpWords)
        {
            dumpOpen = false;
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        for (int i = 0; i < 32; ++i)
            incoming.words.push_back(getU(d + 8 + 5 * i, 5));
        incoming.messages.emplace_back(d, size);
        out.push_back(status(fn, kStatusOk));
        break;
    }
    case 0x7C:
    {
        if (!dumpOpen || payloadSize != 5)
        {
            dumpOpen = false;
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        // The dump closes on its end message whether it is stored or not. It is stored only with
        // all kDumpWords words and a matching XOR.
        dumpOpen = false;
        incoming.checkWord = getU(d + 6, 5);
        incoming.messages.emplace_back(d, size);
        uint32_t x = 0;
        for (auto w : incoming.words)
            x ^= w;
        if (incoming.words.size() != kDumpWords || x != incoming.checkWord)
        {
            out.push_back(status(fn, kStatusBadData));
            break;
        }
        store(incoming);
        out.push_back(status(fn, kStatusOk));
        break;
    }
    default:
        break;
    }
    return out;
}
