#pragma once

#include "ZELMidiPorts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A device of the Vantor family behind the MIDI port seam, for tests and benchmarks, and for
// the application when a test starts it against the emulator (TestDevice.h).
//
// While it lives it is the process's port provider (ZELMidiPorts_Set). It lists one input
// and one output port for the device ("VANTOR MIDI In"/"VANTOR MIDI Out", or "Brevik MIDI
// In"/"Brevik MIDI Out" for model 8) plus any extra ports a test adds, and answers every
// request it receives on its output port as a device would: who-am-I, version, system
// info, cab names (one, or all of them framed by the multi-message start and end), effect
// states and scene, grid, parameter dumps, preset name and number, parameter set, config
// values, mute, editor disconnect, the IR capture controls with their cab and raw dumps,
// the capture name, and the IR dump (a STATUS for each message; a dump whose check word
// holds is stored in the slot its start message addresses).
//
// The emulator frames its replies with its own code, so that tests check the system's
// framing against an independent one.
//
// Threading: replies go out at once on the sending thread (the MIDI processing thread, or the
// test's), or, with threaded delivery, from a thread of the emulator's own (as a real MIDI input
// thread would). A reply made late by a fault rule waits until the clock (ZELClock) reaches its
// due time and deliverDue() runs, which the delivery thread does every millisecond. Its state
// (ports, slots, faults, what it received) is guarded by one lock, which the observers run under;
// the test's thread may configure and observe it at any time.
//
// Declare the emulator before (so it outlives) anything that opens ports through it.
//
// Typical use, with the clock of the test:
//     ManualClock clock;
//     DeviceEmulator device(8);              // a Brevik, listed as "Brevik MIDI In"/"Out"
//     device.setFirmware(20, 4);
//     device.setUserCabCount(512);
//     device.addFault({ DeviceEmulator::Fault::Kind::StatusResult, -1, 0, 30, 3 }); // dump message 30 fails
//     ZELMidiProcessing link;                // or ZELMidiProcessing::getInstance()
//     link.openMidiIn("Brevik MIDI"); link.openMidiOut("Brevik MIDI"); link.startProcessing(true, true);
//     ... device.storedDump(cabNumber), device.received(), device.setPresent(false) ...
class DeviceEmulator : public ZELMidiPorts
{
public:
    static constexpr int kDumpWords = 2048;
    static constexpr int kRawWords = 8192;
    static constexpr int kScratchpads = 4;

    // STATUS results the emulator sends.
    enum : uint8_t
    {
        kStatusOk = 0,
        kStatusBadChecksum = 1,
        kStatusBadData = 2,
        kStatusOutOfRange = 3,
    };

    struct CabEntry
    {
        juce::String name;    // at most 31 characters, sent space-padded
        uint8_t format = 0x80; // the 32nd name byte
    };

    struct Param
    {
        uint16_t paramId = 0;
        uint32_t value = 0; // 21 bits
        juce::String text;
    };

    // What landed in a slot: the messages of the dump as received and the words they carry.
    struct StoredDump
    {
        std::vector<juce::MidiMessage> messages;
        uint32_t cabNumber = 0;
        std::vector<uint32_t> words;
        uint32_t checkWord = 0;
    };

    // A fault applied to the replies of the requests it matches. Rules that act on one
    // reply act on the `reply`-th of the request's replies (1-based; 0 the first).
    struct Fault
    {
        enum class Kind
        {
            BadChecksum,   // the chosen reply's checksum byte is wrong
            Drop,          // no reply at all
            Late,          // every reply is due `value` ms of the clock later
            Duplicate,     // every reply is sent twice
            StatusResult,  // STATUS replies carry the result `value`
            ItemDelta,     // a multi-message reply carries N + (int) value items after announcing N
            LengthDelta,   // the chosen reply is (int) value bytes longer or shorter (checksum still valid)
            Vanish,        // the device disappears on receiving the request, before answering
            DropReply,     // the chosen reply is lost (reply 1 of a list: its MULTIMSG_START)
            Corrupt,       // payload byte `value` of the chosen reply has its lowest bit flipped, the
                           // checksum made to fit: a well-framed message that says something else
            Interleave,    // before the chosen reply: a non-SysEx message, a SysEx of garbage bytes and
                           // another maker's SysEx with the reply's function byte and a fitting checksum
            RepeatLater,   // the chosen reply goes out once more, in front of the replies to the next
                           // request the device answers (a late duplicate acknowledgement)
            IndexDelta,    // a single cab-name reply names the cab index + (int) value
            Refuse,        // the request is answered by a STATUS with result `value` (not 0) instead
                           // of its reply, and the device does not carry it out
            Stray,         // instead of its replies, a message of function `value` with five zero
                           // bytes of payload (a dump message from nowhere, a late reply)
            Hold,          // the replies wait, however long, until releaseHeld() (a transfer caught
                           // half-way for as long as a test looks at it)
        };
        Kind kind = Kind::Drop;
        int function = -1;    // request function byte to match; -1 any
        int occurrence = 0;   // 1-based count among the requests matching `function`; 0 every one
        int dumpMessage = 0;  // 1-based index within an IR dump (start = 1); 0 not used
        int32_t value = 0;
        bool once = false;    // the rule is spent after its first use
        int reply = 0;        // the reply the rule acts on, 1-based; 0 the first
    };

    explicit DeviceEmulator(uint8_t model = 3);
    ~DeviceEmulator() override;

    // ---- identity and content ------------------------------------------------------
    void setModel(uint8_t model);
    uint8_t getModel() const;
    void setFirmware(uint32_t major, uint32_t minor);
    void setSysInfo(uint16_t v0, uint16_t v1, uint16_t v3); // value 2 is the user cab count
    void setUserCabCount(int count);                        // resizes the user cab list
    int getUserCabCount() const;
    void setSysInfoRefused(bool refused); // GET_SYSINFO answered by a STATUS with result 1
    void setFactoryCabs(const std::vector<CabEntry>& cabs);
    void setUserCab(int index, const CabEntry& cab);
    void setScratchpad(int k, const CabEntry& cab);
    std::vector<CabEntry> allCabs() const; // factory cabs then user cabs, as the device lists them

    void setEffectStates(const std::vector<uint32_t>& words, uint8_t scene);
    void setGrid(const std::vector<std::pair<uint16_t, uint16_t>>& pairs); // empty cells until set
    void setPresetName(const juce::String& name);
    void setPatchNumber(uint16_t number);
    void setConfigValue(uint16_t id, uint32_t value);
    void setParams(uint16_t effectId, const std::vector<Param>& params);
    std::vector<Param> params(uint16_t effectId) const;
    int getMuteValue() const;            // last MUTE value; 0 before any
    int getDisconnectCount() const;

    // Capture: what the capture dumps carry, and how many status polls read "still busy".
    // While a capture is busy the device refuses to dump it.
    void setCaptureData(const std::vector<uint32_t>& cabWords, const std::vector<uint32_t>& rawWords);
    void setCapturePollsBusy(int polls);
    std::vector<int> captureOperations() const; // CONTROL_IRCAP operations received, in order
    uint16_t getCaptureSlot() const;             // from SET_IRCAP_NAME
    juce::String getCaptureName() const;

    // The dump stored in the slot with this cab number (user cabs 0.., scratchpads after them).
    std::optional<StoredDump> storedDump(uint32_t cabNumber) const;
    int storedDumpCount() const;

    // ---- ports ---------------------------------------------------------------------
    juce::String inputName() const;
    juce::String outputName() const;
    // Extra ports listed before (front) or after the device's own; a refusing port does not open.
    void addInputPort(const juce::String& name, bool refusesToOpen, bool front = false);
    void addOutputPort(const juce::String& name, bool refusesToOpen, bool front = false);
    // Unplug (false) and replug (true): open ports of the device die on unplug and stay dead.
    void setPresent(bool present);
    bool isPresent() const;
    int openInputCount() const; // live input ports of the device

    // ---- delivery ------------------------------------------------------------------
    // What the delivery thread does on each wake: delivers what is due, then tells the
    // milliseconds until the next queued message is due (-1 for none queued).
    int deliverDueAndTellNext();
    void setThreadedDelivery(bool threaded);
    void deliverDue();
    // Sends the replies a Hold rule keeps back, as if they were due now.
    void releaseHeld();
    void sendUnasked(const juce::MidiMessage& message); // as the device, through its input port
    void setChatter(bool on); // a TUNER message before every reply batch

    // ---- faults --------------------------------------------------------------------
    void addFault(const Fault& fault);
    void clearFaults();

    // ---- observation ---------------------------------------------------------------
    std::vector<juce::MidiMessage> received() const; // every message the device was sent
    int receivedCount() const;
    int receivedCount(uint8_t function) const;
    // Waits (bounded, in real time) until the device has been sent at least `count` messages.
    bool waitForReceived(int count, int timeoutMs = 5000);

    // Called with every message the device is sent (before it answers), and with every dump
    // stored in a slot, on the thread that sent it and under the emulator's lock: keep them
    // short. Null removes an observer.
    void setReceiveObserver(std::function<void(const juce::MidiMessage&)> observer);
    void setStoreObserver(std::function<void(const StoredDump&)> observer);

    // ZELMidiPorts
    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<ZELMidiInputPort> openInput(int index, juce::MidiInputCallback* callback) override;
    std::unique_ptr<ZELMidiOutputPort> openOutput(int index) override;

    // Framing helpers (the emulator's own), public for tests that build replies by hand.
    static juce::MidiMessage frame(uint8_t model, uint8_t function, const std::vector<uint8_t>& payload);
    static void putU(std::vector<uint8_t>& out, uint32_t value, int count);
    static uint32_t getU(const uint8_t* bytes, int count);
    // A whole IR dump (start, 64 data messages, end with the XOR check word) as one blob,
    // laid out for the model (10904 bytes for model 3, 10905 for models 6, 7 and 8).
    static juce::MemoryBlock buildDump(uint8_t model, uint32_t cabNumber, const std::vector<uint32_t>& words);
    static std::vector<juce::MidiMessage> dumpMessages(uint8_t model, uint32_t cabNumber, const std::vector<uint32_t>& words);
    // The IR name a device IR's words carry (words 0 to 7, the first character in the lowest
    // byte; 31 characters, trailing blanks dropped).
    static juce::String irNameOf(const std::vector<uint32_t>& words);
    // The words of a device IR (2048) with that name written in, blank-padded to 31 characters;
    // the format byte after the name is kept.
    static std::vector<uint32_t> withIrName(std::vector<uint32_t> words, const juce::String& name);

private:
    class InputPort;
    class OutputPort;
    class DeliveryThread;
    struct Pending
    {
        juce::MidiMessage message;
        uint32_t due = 0;
        bool held = false; // kept back until releaseHeld()
    };
    struct Port
    {
        juce::String name;
        bool refuses = false;
        bool device = false;
    };

    void handleFromHost(const juce::MidiMessage& message);
    std::vector<juce::MidiMessage> answer(const uint8_t* data, int size, uint8_t function);
    juce::MidiMessage status(uint8_t function, uint8_t result) const;
    juce::MidiMessage reply(uint8_t function, const std::vector<uint8_t>& payload) const;
    void appendCabDump(std::vector<juce::MidiMessage>& out, uint32_t cabNumber, const std::vector<uint32_t>& words) const;
    void appendRawDump(std::vector<juce::MidiMessage>& out) const;
    // Keeps the dump in its slot, which the cab-name list then names after the name it carries.
    void store(const StoredDump& dump);
    void queue(const juce::MidiMessage& message, uint32_t delayMs, bool held = false);
    void deliverLocked(bool all);
    std::vector<Port> portList(bool inputs) const;
    void detachInput(InputPort* port);
    static juce::MidiMessage withLengthDelta(const juce::MidiMessage& m, int delta);
    static juce::MidiMessage withBadChecksum(const juce::MidiMessage& m);
    static juce::MidiMessage withPayloadBitFlipped(const juce::MidiMessage& m, int payloadByte);
    static juce::MidiMessage withCabIndexDelta(const juce::MidiMessage& m, int delta);
    static std::vector<juce::MidiMessage> strangers(const juce::MidiMessage& reply);

    mutable juce::CriticalSection lock;
    uint8_t model;
    uint32_t fwMajor = 20, fwMinor = 0;
    uint16_t sys0 = 1, sys1 = 0, sys3 = 0;
    bool sysInfoRefused = false;
    std::vector<CabEntry> factoryCabs;
    std::vector<CabEntry> userCabs;
    std::array<CabEntry, kScratchpads> scratchpads;
    std::vector<uint32_t> stateWords;
    uint8_t scene = 0;
    std::vector<std::pair<uint16_t, uint16_t>> grid; // set by the constructor to 48 empty cells
    juce::String presetName;
    uint16_t patchNumber = 0;
    std::map<uint16_t, uint32_t> configValues;
    std::map<uint16_t, std::vector<Param>> paramTable;
    int muteValue = 0;
    int disconnects = 0;
    std::vector<uint32_t> captureCabWords, captureRawWords;
    int capturePollsBusy = 0, pollsLeft = 0;
    std::vector<int> captureOps;
    uint16_t captureSlot = 0;
    juce::String captureName;

    // the IR dump being received
    bool dumpOpen = false;
    StoredDump incoming;
    int dumpIndex = 0;
    std::map<uint32_t, StoredDump> stored;

    std::vector<Port> extraInputsFront, extraInputsBack, extraOutputsFront, extraOutputsBack;
    bool present = true;
    std::vector<InputPort*> inputs; // live device inputs
    int outputGeneration = 0;

    std::vector<Pending> pending;
    bool threaded = false;
    bool chatter = false;
    std::unique_ptr<DeliveryThread> deliveryThread;

    std::vector<Fault> faults;
    std::vector<juce::MidiMessage> repeatWithNext; // RepeatLater replies waiting for the next request
    std::map<int, int> functionCounts;
    std::vector<juce::MidiMessage> log;
    juce::WaitableEvent receivedEvent;
    std::function<void(const juce::MidiMessage&)> receiveObserver;
    std::function<void(const StoredDump&)> storeObserver;
};
