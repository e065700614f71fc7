/*
 * Builds a device emulator from a comma-separated line of key=value options and keeps what must
 * live as long as it. parse checks each item against the option table, and each row turns its
 * value into set-up fields or into steps. start then constructs the emulator, runs those steps,
 * opens the optional logs and turns on threaded delivery. SIGUSR1 and SIGUSR2 are only counted in
 * a handler that also writes a wake-up byte into a pipe. The message loop drains that pipe and
 * applies the counts to the emulator, either toggling its presence or releasing held replies.
 */
#include "TestDevice.h"

#include "IRUtilities.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// How often a key may be given.
enum class Repeat
{
    Once,
    Many,
};

// One row per accepted key. parse matches `key` exactly, after trimming, and refuses a second use
// of a `Repeat::Once` key before `apply` runs.
struct Option
{
    const char* key;
    Repeat repeat;
    // Reads the value into the set-up; returns what a valid value looks like when it is not one.
    juce::String (*apply)(const juce::String& value, TestDeviceSetup& setup);
};

// Row order is the order knownKeys lists the keys in error messages. A row that rejects its value
// returns before touching the set-up.
const Option kOptions[] = {
    { "model", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          int model = 0;
          // parseInt first limits the value to 0..127, so the narrowing cast below cannot wrap;
          // only four models then pass.
          if (! TestDevice::parseInt(v, 0, 127, model) || (model != 3 && model != 6 && model != 7 && model != 8))
              return "3, 6, 7 or 8";
          s.model = static_cast<uint8_t>(model);
          return {};
      } },
    { "firmware", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          int major = 0, minor = 0;
          // "20" gives major 20 and minor 0, and "20.1" gives 20 and 1. "20." and "1.2.3" fail,
          // because the part after the first dot is then empty or not all digits.
          const bool dotted = v.containsChar('.');
          if (! TestDevice::parseInt(v.upToFirstOccurrenceOf(".", false, false), 0, 127, major)
              || (dotted && ! TestDevice::parseInt(v.fromFirstOccurrenceOf(".", false, false), 0, 127, minor)))
              return "MAJOR or MAJOR.MINOR, each 0 to 127";
          // The version is captured by value because the step runs later, once the constructor has
          // made the emulator.
          s.steps.push_back([major, minor](DeviceEmulator& d) {
              d.setFirmware(static_cast<uint32_t>(major), static_cast<uint32_t>(minor));
          });
          return {};
      } },
    { "usercabs", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          int count = 0;
          if (! TestDevice::parseInt(v, 0, 4096, count))
              return "a number from 0 to 4096";
          s.steps.push_back([count](DeviceEmulator& d) { d.setUserCabCount(count); });
          return {};
      } },
    { "late", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          int ms = 0;
          if (! TestDevice::parseInt(v, 0, 60000, ms))
              return "a number of milliseconds from 0 to 60000";
          // Nothing is checked against the emulator here; the fault is only queued as a step.
          s.steps.push_back([ms](DeviceEmulator& d) { d.addFault({ DeviceEmulator::Fault::Kind::Late, -1, 0, 0, ms }); });
          return {};
      } },
    { "preset", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          if (v.isEmpty() || v.length() > 31 || ! v.containsOnly(" !#$%&'()*+-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_abcdefghijklmnopqrstuvwxyz{|}~"))
              return "a name of 1 to 31 printable characters without a comma or a quote";
          // The name is copied into the step, so it outlives the option string being parsed.
          s.steps.push_back([v](DeviceEmulator& d) {
              // Preset 5: one mono cab block (Cab 1, the device's first cab) in the grid.
              d.setGrid({ { 108, 1 } });
              d.setEffectStates({ (108u << 24) | 0x03u }, 1);
              d.setParams(108, { { 0, 0, "0" }, { 12, 0, "Mono" } });
              d.setPatchNumber(5);
              d.setPresetName(v);
          });
          return {};
      } },
    { "fault", Repeat::Many,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          // Without '@' this is the whole value, so "drop" alone still selects a kind but is
          // rejected below for its missing '@'.
          juce::String kindName = v.upToFirstOccurrenceOf("@", false, false);
          int message = 0;
          DeviceEmulator::Fault f;
          if (kindName == "status")
          {
              f.kind = DeviceEmulator::Fault::Kind::StatusResult;
              // Only the status kind sets `value`; the other kinds leave it as
              // default-initialised.
              f.value = 1;
          }
          else if (kindName == "drop")
              f.kind = DeviceEmulator::Fault::Kind::Drop;
          else if (kindName == "checksum")
              f.kind = DeviceEmulator::Fault::Kind::BadChecksum;
          else if (kindName == "hold")
              f.kind = DeviceEmulator::Fault::Kind::Hold;
          else
              kindName.clear();
          // An unknown kind was cleared above, so this one test rejects a bad kind, a missing '@'
          // and a message outside 1..66. For example, "hold@5" passes with message 5.
          if (kindName.isEmpty() || ! v.containsChar('@')
              || ! TestDevice::parseInt(v.fromFirstOccurrenceOf("@", false, false), 1, 66, message))
              return "status@N, drop@N, checksum@N or hold@N, N a message of an IR dump from 1 to 66";
          f.dumpMessage = message;
          f.once = true;
          s.steps.push_back([f](DeviceEmulator& d) { d.addFault(f); });
          return {};
      } },
    { "capture", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          // A relative path resolves against the current working directory, not against the log
          // folder.
          const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(v);
          juce::MemoryBlock dump;
          std::vector<uint32_t> words(2048, 0u);
          uint16_t cab = 0;
          // The size limit is checked before loading, so an oversized file is never read. The
          // 2048-word buffer receives the unpacked dump, while `cab` is filled but not used
          // afterwards.
          if (v.isEmpty() || file.getSize() > 256 * 1024 || ! file.loadFileAsData(dump) || dump.getSize() < 5
              || ! IR_UnpackSysexToUint(dump, words.data(), &cab))
              return "a readable device IR dump (.syx)";
          // The raw dump carries the dump's samples from its start, the rest silent.
          std::vector<uint32_t> raw(words.begin() + 8, words.end());
          // Both vectors are copied into the step; `raw` holds the 2040 words after the first
          // eight.
          s.steps.push_back([words, raw](DeviceEmulator& d) { d.setCaptureData(words, raw); });
          return {};
      } },
    { "capturebusy", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          int polls = 0;
          if (! TestDevice::parseInt(v, 0, 100000, polls))
              return "a number of polls from 0 to 100000";
          s.steps.push_back([polls](DeviceEmulator& d) { d.setCapturePollsBusy(polls); });
          return {};
      } },
    { "log", Repeat::Once,
      [](const juce::String& v, TestDeviceSetup& s) -> juce::String {
          if (v.isEmpty())
              return "a folder";
          // The folder is only recorded here; openLog creates it and reports failure.
          s.logFolder = juce::File::getCurrentWorkingDirectory().getChildFile(v);
          return {};
      } },
};

// SIGUSR1 and SIGUSR2 count here and write a byte into a pipe that the message loop waits on;
// the device acts on the counts there.
std::atomic<int> g_unplugSignals { 0 };
// These counters are process-wide, so they keep counting across TestDevice instances. Each device
// remembers how many it has already handled.
std::atomic<int> g_releaseSignals { 0 };
std::atomic<int> g_unplugWriteFd { -1 };
// Runs in signal context, so it only does an atomic add and a raw write, and restores errno for
// the interrupted code. The pipe is non-blocking, so a full pipe drops the byte rather than
// blocking. The count is still recorded, and the next drain sees it.
void countSignal(int signal)
{
    const int saved = errno;
    (signal == SIGUSR2 ? g_releaseSignals : g_unplugSignals).fetch_add(1, std::memory_order_relaxed);
    const int fd = g_unplugWriteFd.load();
    const unsigned char byte = 1;
    if (fd >= 0)
    {
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

juce::String knownKeys()
{
    juce::StringArray keys;
    for (const auto& o : kOptions)
        keys.add(o.key);
    return keys.joinIntoString(", ");
}

// The family's own framing: F0 00 7D 51, model, function, payload, checksum, F7.
bool isFamilyMessage(const juce::MidiMessage& m)
{
    const auto* d = m.getRawData();
    const int size = m.getRawDataSize();
    // Eight bytes is the least that holds the four-byte header, model, one function byte, checksum
    // and F7, so logReceived always has at least one byte to log.
    return size >= 8 && d[0] == 0xF0 && d[1] == 0x00 && d[2] == 0x7D && d[3] == 0x51 && d[size - 1] == 0xF7;
}
} // namespace

bool TestDevice::parseInt(const juce::String& text, int min, int max, int& value)
{
    // Digits only, so signs and blanks fail. Nine digits at most means the value fits in an int
    // before the range check: "0127" gives 127, while "-1" and "1234567890" fail.
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly("0123456789"))
        return false;
    const int v = text.getIntValue();
    if (v < min || v > max)
        return false;
    value = v;
    return true;
}

bool TestDevice::parse(const juce::String& options, TestDeviceSetup& setup, juce::String& reason)
{
    // Every reason starts with the variable name, so a failure points at the setting that caused
    // it.
    const juce::String prefix = juce::String(kVariable) + ": ";
    if (options.trim().isEmpty())
    {
        reason = prefix + "no options given (" + knownKeys() + ")";
        return false;
    }
    juce::StringArray seen;
    // Keys and values are trimmed, so "model = 6" is accepted. The first error stops parsing,
    // leaving the set-up partly filled, and start then discards it.
    for (const auto& item : juce::StringArray::fromTokens(options, ",", ""))
    {
        const auto key = item.upToFirstOccurrenceOf("=", false, false).trim();
        const auto value = item.fromFirstOccurrenceOf("=", false, false).trim();
        if (! item.containsChar('='))
        {
            reason = prefix + "'" + item + "' is not key=value";
            return false;
        }
        const Option* option = nullptr;
        for (const auto& o : kOptions)
            if (key == o.key)
                option = &o;
        if (option == nullptr)
        {
            reason = prefix + "unknown key '" + key + "' (known: " + knownKeys() + ")";
            return false;
        }
        if (option->repeat == Repeat::Once && seen.contains(key))
        {
            reason = prefix + key + " is given twice";
            return false;
        }
        // Repeatable keys are recorded too, but only Once rows consult the list.
        seen.add(key);
        if (const auto expected = option->apply(value, setup); expected.isNotEmpty())
        {
            reason = prefix + key + "='" + value + "' is not " + expected;
            return false;
        }
    }
    return true;
}

std::unique_ptr<TestDevice> TestDevice::start(const juce::String& options, juce::String& reason)
{
    TestDeviceSetup setup;
    if (! parse(options, setup, reason))
        return nullptr;
    // The constructor runs the steps, so the emulator exists before openLog attaches its observers
    // to it.
    std::unique_ptr<TestDevice> device(new TestDevice(setup));
    if (! device->openLog(reason))
        return nullptr;
    // Threaded delivery starts only after the log observers are in place, so no reply is sent
    // before logging can see it.
    device->emulator->setThreadedDelivery(true);
    device->listenForUnplugSignals();
    return device;
}

void TestDevice::listenForUnplugSignals()
{
    int fds[2];
    // If the pipe cannot be made, no handler is installed and the signals keep their previous
    // disposition.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The write end is published before sigaction, so any handler that runs already has a
    // descriptor.
    signalReadFd = fds[0];
    g_unplugWriteFd.store(fds[1]);
    // Snapshots the current counts so signals counted for an earlier device are not replayed on
    // this one.
    handledSignals = g_unplugSignals.load();
    handledReleases = g_releaseSignals.load();
    juce::LinuxEventLoop::registerFdCallback(signalReadFd, [this](int fd) {
        unsigned char buffer[64];
        // Drains every pending byte. Several signals can wake the loop once, and the counts, not
        // the bytes, decide what happens.
        while (::read(fd, buffer, sizeof(buffer)) > 0)
        {
        }
        handleUnplugSignals();
    });
    if (sigaction(SIGUSR1, &action, &previousUsr1) == 0)
        handlingUsr1 = true;
    if (sigaction(SIGUSR2, &action, &previousUsr2) == 0)
        handlingUsr2 = true;
}

void TestDevice::handleUnplugSignals()
{
    // Each SIGUSR1 unplugs the device when it is there and plugs it back when it is not.
    const int count = g_unplugSignals.load();
    // Pending SIGUSR1s are applied one by one. With 5 counted and 3 handled, the device toggles
    // twice and ends where it started.
    for (; handledSignals < count; ++handledSignals)
        emulator->setPresent(! emulator->isPresent());
    // Each SIGUSR2 lets the replies a hold rule keeps back go.
    const int releases = g_releaseSignals.load();
    // Any number of pending SIGUSR2s results in a single releaseHeld call.
    if (handledReleases < releases)
    {
        handledReleases = releases;
        emulator->releaseHeld();
    }
}

TestDevice::TestDevice(const TestDeviceSetup& setup) : logFolder(setup.logFolder)
{
    emulator = std::make_unique<DeviceEmulator>(setup.model);
    // Steps run in option order, so two fault items are added in the order they were written.
    for (const auto& step : setup.steps)
        step(*emulator);
}

TestDevice::~TestDevice()
{
    // The previous handlers are restored before the pipe closes, so no new handler call can write
    // to a closed descriptor.
    if (handlingUsr1)
        sigaction(SIGUSR1, &previousUsr1, nullptr);
    if (handlingUsr2)
        sigaction(SIGUSR2, &previousUsr2, nullptr);
    if (signalReadFd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback(signalReadFd);
        ::close(g_unplugWriteFd.exchange(-1));
        ::close(signalReadFd);
    }
    if (emulator != nullptr)
    {
        // The observers capture `this` and write to requestLog, so they are detached before either
        // goes away.
        emulator->setReceiveObserver(nullptr);
        emulator->setStoreObserver(nullptr);
    }
    emulator.reset();
    requestLog.reset();
}

bool TestDevice::openLog(juce::String& reason)
{
    // A default File means no log key was given; the device then runs without logs or observers.
    if (logFolder == juce::File())
        return true;
    const auto failed = [&reason, this](const juce::String& what) {
        reason = juce::String(kVariable) + ": " + what + " " + logFolder.getFullPathName();
        return false;
    };
    if (! logFolder.isDirectory() && ! logFolder.createDirectory().wasOk())
        return failed("cannot make the log folder");
    const auto file = logFolder.getChildFile(kRequestLog);
    // The old file is deleted first because FileOutputStream appends to an existing file. Each run
    // therefore starts requests.log empty.
    file.deleteFile();
    requestLog = std::make_unique<juce::FileOutputStream>(file);
    if (! requestLog->openedOk())
    {
        requestLog.reset();
        return failed("cannot write into the log folder");
    }
    emulator->setReceiveObserver([this](const juce::MidiMessage& m) { logReceived(m); });
    emulator->setStoreObserver([this](const DeviceEmulator::StoredDump& d) { logStored(d); });
    return true;
}

void TestDevice::logReceived(const juce::MidiMessage& message)
{
    if (requestLog == nullptr || ! isFamilyMessage(message))
        return;
    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();
    // The function byte and the payload: everything between the model byte and the checksum.
    const auto line = juce::String::toHexString(d + 5, size - 7, 1).toUpperCase();
    requestLog->writeText(line + "\n", false, false, "\n");
    requestLog->flush();
}

juce::String TestDevice::dumpFileName(uint32_t cabNumber, int userCabCount)
{
    // A negative count is treated as 0. With 16 user slots, cab 0 maps to usercab-001.syx, cab 15
    // to usercab-016.syx, cab 16 to scratchpad-1.syx and cab 19 to scratchpad-4.syx.
    const auto user = static_cast<uint32_t>(std::max(0, userCabCount));
    if (cabNumber < user)
        return "usercab-" + juce::String(cabNumber + 1).paddedLeft('0', 3) + ".syx";
    return "scratchpad-" + juce::String(cabNumber - user + 1) + ".syx";
}

void TestDevice::logStored(const DeviceEmulator::StoredDump& dump)
{
    // A dump that arrived as messages is written as it arrived; one the device made itself (a
    // capture saved to a slot) as the device would send it.
    auto messages = dump.messages;
    if (messages.empty())
        messages = DeviceEmulator::dumpMessages(emulator->getModel(), dump.cabNumber, dump.words);
    juce::MemoryBlock bytes;
    for (const auto& m : messages)
        bytes.append(m.getRawData(), static_cast<size_t>(m.getRawDataSize()));

    const auto file = logFolder.getChildFile(dumpFileName(dump.cabNumber, emulator->getUserCabCount()));
    // The data goes to a temporary file first, and that file then replaces the target, so a slot
    // written again is swapped wholesale. If the write fails, the old file stays.
    juce::TemporaryFile temp(file);
    if (temp.getFile().replaceWithData(bytes.getData(), bytes.getSize()))
        temp.overwriteTargetFileWithTemporary();

    // The IR name the dump carries, beside the file it went into.
    juce::FileOutputStream names(logFolder.getChildFile(kStoredLog));
    if (names.openedOk())
        names.writeText(file.getFileNameWithoutExtension() + " " + DeviceEmulator::irNameOf(dump.words) + "\n", false,
                        false, "\n");
}
