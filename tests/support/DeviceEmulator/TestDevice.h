#pragma once

#include "DeviceEmulator.h"

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

// The device emulator started from a line of options, as the application starts it when a
// test sets TONMIRA_TEST_DEVICE (docs/testing.md), for example
//     model=3,firmware=20.1,usercabs=512,log=/tmp/run
// The options are key=value items separated by commas:
//     model=3|6|7|8           the model that answers (3 when not given)
//     firmware=MAJOR[.MINOR]  its firmware version, each number 0 to 127 (20.0 when not given)
//     usercabs=N              its number of user cab slots, 0 to 4096 (16 when not given)
//     late=MS                 every reply goes out MS milliseconds late, 0 to 60000
//     preset=NAME             its current preset: number 5, named NAME (1 to 31 characters),
//                             with one mono cab block, Cab 1 on the device's first cab
//     fault=KIND@N            message N (1 to 66) of the first IR dump sent after the start
//                             fails: status (answered by a STATUS with result 1), drop (not
//                             answered) or checksum (answered with a wrong checksum); the key
//                             may be given again for other messages
//     capture=FILE            the IR capture's cab dump carries the words of the device IR
//                             dump FILE, its raw dump the dump's samples (the rest silent)
//     capturebusy=N           the status polls of a capture that still read "busy", 0 to 100000
//     log=FOLDER              what it receives and stores is written into the folder (made
//                             when missing):
//         requests.log         one line per message it is sent: the function byte and the
//                              payload in upper-case hex, separated by blanks (no header, model
//                              byte or checksum), e.g. "12 7F 7F" for the cab names, "3E 01"
//                              for the mute released;
//         usercab-NNN.syx      each dump stored in a user cab slot, NNN the slot as the user
//                              numbers it (001 is the first), replaced when it is written again;
//         scratchpad-N.syx     each dump stored in scratchpad N (1 to 4);
//         stored.log           one line per dump stored: the file's name without ".syx", a
//                              blank and the IR name the dump carries.
// The device answers from a thread of its own, as a real port does. A SIGUSR1 to the process
// unplugs the device; the next plugs it back in.
//
// Adding a key is one row of the option table in TestDevice.cpp. A row checks its value and
// records what it means in the set-up, mostly as a step that runs on the emulator once it
// exists; it returns what a valid value looks like when the value is not one:
//     { "late", Repeat::Once, [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
//           int ms = 0;
//           if (! TestDevice::parseInt(v, 0, 60000, ms))
//               return "a number of milliseconds from 0 to 60000";
//           s.steps.push_back([ms](DeviceEmulator& d) {
//               d.addFault({ DeviceEmulator::Fault::Kind::Late, -1, 0, 0, ms });
//           });
//           return {};
//       } },
// What must live as long as the device (a fixture read once, a handler that unplugs it on a
// signal) belongs to TestDevice: it is made on the message thread before the main window and
// goes after the MIDI processing singleton, so that it may act on the emulator from the message
// loop.
struct TestDeviceSetup
{
    uint8_t model = 3;
    juce::File logFolder; // none: nothing is written
    // Run in order on the new emulator, before it is reachable through the port seam.
    std::vector<std::function<void(DeviceEmulator&)>> steps;
};

// Threading: made and deleted on the message thread. Its logs are written by the emulator's
// observers, on the thread that sent the message and under the emulator's lock. The handler of
// SIGUSR1 and SIGUSR2 only counts the signal (an atomic) and writes to a pipe; the message loop
// reads the pipe and unplugs or replugs the device (SIGUSR1) or lets held replies go (SIGUSR2).
class TestDevice
{
public:
    static constexpr const char* kVariable = "TONMIRA_TEST_DEVICE";
    static constexpr const char* kRequestLog = "requests.log";
    static constexpr const char* kStoredLog = "stored.log";

    // Reads the options into the set-up; false with a one-line reason when they are malformed.
    static bool parse(const juce::String& options, TestDeviceSetup& setup, juce::String& reason);

    // The emulator behind the MIDI port seam, as the options describe it; null with a one-line
    // reason when they are malformed or the log folder cannot be made.
    static std::unique_ptr<TestDevice> start(const juce::String& options, juce::String& reason);

    ~TestDevice();

    DeviceEmulator& getEmulator() { return *emulator; }
    const juce::File& getLogFolder() const { return logFolder; }

    // The file a dump stored under the cab number is written to, given the device's number of
    // user cab slots.
    static juce::String dumpFileName(uint32_t cabNumber, int userCabCount);
    // A whole number (decimal digits only, no sign) from min to max.
    static bool parseInt(const juce::String& text, int min, int max, int& value);

private:
    explicit TestDevice(const TestDeviceSetup& setup);
    bool openLog(juce::String& reason);
    void listenForUnplugSignals();
    void handleUnplugSignals();
    void logReceived(const juce::MidiMessage& message);
    void logStored(const DeviceEmulator::StoredDump& dump);

    juce::File logFolder;
    std::unique_ptr<juce::FileOutputStream> requestLog;
    std::unique_ptr<DeviceEmulator> emulator; // goes before the log it writes into
    struct sigaction previousUsr1 = {};
    bool handlingUsr1 = false;
    struct sigaction previousUsr2 = {};
    bool handlingUsr2 = false;
    int handledSignals = 0;
    int handledReleases = 0;
    int signalReadFd = -1; // told of each SIGUSR1 and SIGUSR2; the message loop waits on it

    JUCE_DECLARE_NON_COPYABLE(TestDevice)
};
