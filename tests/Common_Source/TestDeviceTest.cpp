/*
 * Tests TestDevice, which parses an options string, puts a DeviceEmulator in place of the
 * framework's MIDI ports and answers requests as the options say. Tests that exchange messages go
 * through ThreadedExchange, which drives a real ZELMidiProcessing thread against the emulator's
 * delivery thread and waits for each reply. Other tests check how malformed options are reported,
 * how the request log and the stored dump files are written and named, how late replies follow
 * ManualClock, and how fault rules are spent on the first dump. The signal tests check that the
 * SIGUSR1 and SIGUSR2 handlers in place before the device started are back once it is destroyed.
 */
#include "LinkTestSupport.h"
#include "MessagePump.h"
#include "ScopedTempFolder.h"
#include "TestDevice.h"
#include "TestSeams.h"

#include <gtest/gtest.h>

#include <csignal>

// The emulator as the application starts it from TONMIRA_TEST_DEVICE: its options, its log and
// the files of the dumps it stores.
namespace
{
// Sends each message to the emulator through a MIDI processing thread of its own and waits
// (bounded) until its one reply has come back from the emulator's delivery thread.
class ThreadedExchange
{
public:
    // Opens input and output on the port name and starts the processing thread. A failure is
    // reported, but the object is still built, so a later send fails its own checks.
    explicit ThreadedExchange(const juce::String& port)
    {
        EXPECT_TRUE(proc.openMidiIn(port));
        EXPECT_TRUE(proc.openMidiOut(port));
        EXPECT_TRUE(proc.startProcessing(true, true));
    }
    ~ThreadedExchange() { proc.closeMidi(); }

    juce::MidiMessage send(const juce::MidiMessage& m)
    {
        // Wraps the message as a request with the default time-out. The shared pointer lets the
        // processing thread and the wait loop below both see the request's state.
        auto r = std::make_shared<ZELMidiMessage>(m, ZELMidiMessage::DEFAULT_TIMEOUT_MS);
        proc.EnqueueOutgoingMessage(r);
        // Waits at most 2000 loop passes of the thread. A request still pending after that fails
        // the completion check below instead of blocking the test.
        for (int pass = 0; pass < 2000 && r->GetMessageState() == eZELMsgPending; ++pass)
            proc.waitForLoopPasses(1);
        EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
        juce::MidiMessage reply;
        // Takes the first received reply; if there is none the check fails and the
        // default-constructed message is returned.
        EXPECT_TRUE(r->getReceivedMessage(reply, 0));
        return reply;
    }

    ZELMidiProcessing proc;
};

// Reads the request log in the folder as one string per line and drops blank lines, such as the
// one after the final newline. A missing file gives an empty array.
juce::StringArray logLines(const juce::File& folder)
{
    juce::StringArray lines;
    lines.addLines(folder.getChildFile(TestDevice::kRequestLog).loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST(TestDeviceTest, MalformedOptionsAreRefusedWithOneLineThatSaysWhy)
{
    // Each case pairs an options string with a fragment that its refusal reason must contain.
    const struct
    {
        const char* options;
        const char* says;
    } cases[] = {
        { "", "no options given" },
        { "   ", "no options given" },
        { "model", "'model' is not key=value" },
        { "model=5", "model='5' is not 3, 6, 7 or 8" },
        { "model=three", "model='three' is not 3, 6, 7 or 8" },
        { "model=-3", "model='-3' is not 3, 6, 7 or 8" },
        { "model=3,,usercabs=4", "'' is not key=value" },
        { "model=3,", "'' is not key=value" },
        { "firmware=20.", "firmware='20.' is not MAJOR or MAJOR.MINOR" },
        { "firmware=x.1", "firmware='x.1' is not MAJOR or MAJOR.MINOR" },
        { "firmware=128", "firmware='128' is not MAJOR or MAJOR.MINOR" },
        { "firmware=20.1.2", "firmware='20.1.2' is not MAJOR or MAJOR.MINOR" },
        { "usercabs=4097", "usercabs='4097' is not a number from 0 to 4096" },
        { "usercabs=1e3", "usercabs='1e3' is not a number from 0 to 4096" },
        { "log=", "log='' is not a folder" },
        { "late=60001", "late='60001' is not a number of milliseconds from 0 to 60000" },
        { "late=1,late=2", "late is given twice" },
        { "fault=status", "fault='status' is not status@N, drop@N, checksum@N or hold@N" },
        { "fault=status@0", "fault='status@0' is not status@N" },
        { "fault=status@67", "fault='status@67' is not status@N" },
        { "fault=garble@3", "fault='garble@3' is not status@N" },
        { "capture=", "capture='' is not a readable device IR dump (.syx)" },
        { "capture=/nonexistent/cab.syx", "is not a readable device IR dump (.syx)" },
        { "preset=", "preset='' is not a name of 1 to 31 printable characters" },
        { "preset=THIRTY-TWO CHARACTERS LONG NAMES", "is not a name of 1 to 31" },
        { "preset=CAF\xC3\xA9", "is not a name of 1 to 31" },
        { "capturebusy=100001", "capturebusy='100001' is not a number of polls from 0 to 100000" },
        { "colour=red", "unknown key 'colour' (known: model, firmware, usercabs, late, preset, fault, capture, "
                        "capturebusy, log)" },
        { "model=3,model=6", "model is given twice" },
    };
    // Every refusal returns null and gives a single-line reason that starts with the variable's
    // name.
    for (const auto& c : cases)
    {
        juce::String reason;
        EXPECT_EQ(TestDevice::start(c.options, reason), nullptr) << c.options;
        EXPECT_TRUE(reason.startsWith("TONMIRA_TEST_DEVICE: ")) << reason;
        EXPECT_TRUE(reason.contains(c.says)) << c.options << ": " << reason;
        EXPECT_FALSE(reason.containsAnyOf("\r\n")) << reason;
    }

    // A log folder that cannot be made.
    ScopedTempFolder temp;
    // A plain file sits where the log folder's parent should be, so the folder below it cannot be
    // created.
    ASSERT_TRUE(temp.child("file").replaceWithText("in the way"));
    juce::String reason;
    EXPECT_EQ(TestDevice::start("log=" + temp.child("file/log").getFullPathName(), reason), nullptr);
    EXPECT_TRUE(reason.startsWith("TONMIRA_TEST_DEVICE: cannot make the log folder")) << reason;
}

// (A suite the ThreadSanitizer stage runs: the MIDI thread and the emulator's own share the log.)
TEST(TestDeviceThreadTest, AnswersFromItsOwnThreadAsTheOptionsSayAndLogsEveryRequestAndStoredDump)
{
    ScopedTempFolder temp;
    const auto logFolder = temp.child("run/log"); // made when missing
    juce::String reason;
    // A space after a comma is accepted, as the one before firmware shows, and firmware takes
    // MAJOR.MINOR.
    auto device = TestDevice::start("model=8, firmware=12.7,usercabs=512,log=" + logFolder.getFullPathName(), reason);
    ASSERT_NE(device, nullptr) << reason;
    EXPECT_TRUE(logFolder.isDirectory());
    EXPECT_EQ(device->getEmulator().getModel(), 8);
    EXPECT_EQ(device->getEmulator().getUserCabCount(), 512);
    // Once the device is started the framework's port list is replaced: the emulator's input,
    // under the model-8 name, is the only input.
    EXPECT_EQ(ZELMidiPorts_Get().getInputNames(), juce::StringArray("Brevik MIDI In"));

    ThreadedExchange link("Brevik MIDI");
    juce::MidiMessage m;
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_WhoAmI(&m));
    // Byte 4 of the reply is the model number given in the options.
    EXPECT_EQ(link.send(m).getRawData()[4], 8) << "the model answers the broadcast";
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Query_Version(&m, 8));
    const auto version = link.send(m);
    // Bytes 6 and 7 of the reply hold the major and minor parts of firmware=12.7.
    EXPECT_EQ(version.getRawData()[6], 12);
    EXPECT_EQ(version.getRawData()[7], 7);

    // A dump to user cab 1 (number 0) and one to scratchpad 2 (number 512 + 1).
    auto userWords = LinkTest_Words(5), padWords = LinkTest_Words(6);
    // IR names: four characters to a word, the first in the lowest byte, space-padded to 31.
    auto name = [](std::vector<uint32_t>& words, const char (&text)[33]) {
        // Packs the 32 characters into the first 8 words, four to a word with the first character
        // in the lowest byte, overwriting those words of the test data. For example "USER" becomes
        // 0x52455355.
        for (size_t i = 0; i < 8; ++i)
            words[i] = (uint32_t) (uint8_t) text[4 * i] | (uint32_t) (uint8_t) text[4 * i + 1] << 8
                       | (uint32_t) (uint8_t) text[4 * i + 2] << 16 | (uint32_t) (uint8_t) text[4 * i + 3] << 24;
    };
    name(userWords, "USER IR                        \x80");
    name(padWords, "Pad 2 IR                       \xA0");
    // Builds the 66 messages of each dump: one dump to user cab number 0, the other to number 513,
    // the second scratchpad when there are 512 user cabs.
    const auto userDump = DeviceEmulator::dumpMessages(8, 0, userWords);
    const auto padDump = DeviceEmulator::dumpMessages(8, 513, padWords);
    juce::MemoryBlock userBytes, padBytes;
    for (const auto& msg : userDump)
    {
        // Byte 7 of each dump reply is its status, and 0 means accepted. The bytes sent are kept
        // so they can be compared with the stored file.
        EXPECT_EQ(link.send(msg).getRawData()[7], 0) << "STATUS ok";
        userBytes.append(msg.getRawData(), static_cast<size_t>(msg.getRawDataSize()));
    }
    for (const auto& msg : padDump)
    {
        link.send(msg);
        padBytes.append(msg.getRawData(), static_cast<size_t>(msg.getRawDataSize()));
    }

    // One line per request: function byte and payload in hex, worked out by hand.
    const auto lines = logLines(logFolder);
    // Two query lines, then one line for each of the 66 messages of each of the two dumps.
    ASSERT_EQ(lines.size(), 2 + 66 + 66);
    EXPECT_EQ(lines[0], "00");
    EXPECT_EQ(lines[1], "08");
    EXPECT_EQ(lines[2], "7A 00 00 00 10");  // cab 0 in two bytes, high first; 2048 words, low 7 bits first
    // The data messages carry function 7B; only the start of the line is checked here.
    EXPECT_EQ(lines[3].substring(0, 9), "7B 20 00 ");
    EXPECT_EQ(lines[3].length(), 3 * 163 - 1); // function + 162 payload bytes
    EXPECT_EQ(lines[68], "7A 04 01 00 10"); // cab 513 = 4 * 128 + 1

    // Each stored dump as it arrived, named as the user numbers the slot.
    juce::MemoryBlock userFile, padFile;
    ASSERT_TRUE(logFolder.getChildFile("usercab-001.syx").loadFileAsData(userFile));
    EXPECT_EQ(userFile, userBytes);
    EXPECT_EQ(userFile.getSize(), 10905u);
    ASSERT_TRUE(logFolder.getChildFile("scratchpad-2.syx").loadFileAsData(padFile));
    EXPECT_EQ(padFile, padBytes);
    EXPECT_EQ(device->getEmulator().storedDumpCount(), 2);
    // And the names the dumps carry, one line each.
    EXPECT_EQ(logFolder.getChildFile(TestDevice::kStoredLog).loadFileAsString(),
              "usercab-001 USER IR\nscratchpad-2 Pad 2 IR\n");
}

TEST(TestDeviceTest, APresetGivesTheCurrentPresetOneMonoCabBlock)
{
    juce::String reason;
    // A preset name that contains spaces is taken as one value.
    auto device = TestDevice::start("preset=Clean Room 5", reason);
    ASSERT_NE(device, nullptr) << reason;
    ThreadedExchange link("VANTOR MIDI");
    juce::MidiMessage m;
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Query_Name(&m, 3));
    const auto reply = link.send(m);
    // F0 00 7D 51, model, function 0F, then the name in 32 bytes.
    ASSERT_GE(reply.getRawDataSize(), 6 + 32);
    // Compares 13 bytes so that the zero after the name is checked as well as its 12 characters.
    EXPECT_EQ(juce::String(reinterpret_cast<const char*>(reply.getRawData() + 6), 13), juce::String("Clean Room 5\0", 13));
    EXPECT_EQ(device->getEmulator().params(108).size(), 2u) << "the cab block's cab and its mode";
}

TEST(TestDeviceTest, DumpFilesAreNamedAsTheUserNumbersTheSlots)
{
    // User cabs are numbered from 1, padded to at least three digits. Slots at or past the user
    // cab count are scratchpads numbered from 1, so slot 103 with 100 user cabs is scratchpad 4.
    EXPECT_EQ(TestDevice::dumpFileName(0, 100), "usercab-001.syx");
    EXPECT_EQ(TestDevice::dumpFileName(99, 100), "usercab-100.syx");
    EXPECT_EQ(TestDevice::dumpFileName(100, 100), "scratchpad-1.syx");
    EXPECT_EQ(TestDevice::dumpFileName(103, 100), "scratchpad-4.syx");
    EXPECT_EQ(TestDevice::dumpFileName(1023, 1024), "usercab-1024.syx");
}

TEST(TestDeviceTest, WithoutALogNothingIsWrittenAndTheDefaultsHold)
{
    juce::String reason;
    // Only usercabs is given, so the model falls back to 3 and no log folder is set.
    auto device = TestDevice::start("usercabs=0", reason);
    ASSERT_NE(device, nullptr) << reason;
    EXPECT_EQ(device->getEmulator().getModel(), 3);
    EXPECT_EQ(device->getEmulator().getUserCabCount(), 0);
    EXPECT_EQ(device->getLogFolder(), juce::File());
    // Destroying the device hands the ports back to the framework.
    device.reset();
    EXPECT_EQ(dynamic_cast<DeviceEmulator*>(&ZELMidiPorts_Get()), nullptr) << "the framework's ports are back";
}

TEST(TestDeviceTest, LateRepliesWaitForTheClock)
{
    // The late replies are timed by this clock, which moves only when the test advances it.
    ManualClock clock;
    juce::String reason;
    auto device = TestDevice::start("late=30", reason);
    ASSERT_NE(device, nullptr) << reason;
    ThreadedExchange link("VANTOR MIDI");
    juce::MidiMessage m;
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_WhoAmI(&m));
    auto r = std::make_shared<ZELMidiMessage>(m, ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    link.proc.EnqueueOutgoingMessage(r);
    // Waits until the emulator holds the request, so the 30 ms count starts from a known point.
    ASSERT_TRUE(device->getEmulator().waitForReceived(1));
    // Twenty loop passes give the thread the chance to pick up a reply if one were already due.
    link.proc.waitForLoopPasses(20);
    EXPECT_EQ(r->GetMessageState(), eZELMsgPending) << "29 ms early";
    clock.advance(29);
    link.proc.waitForLoopPasses(20);
    EXPECT_EQ(r->GetMessageState(), eZELMsgPending) << "1 ms early";
    clock.advance(1);
    // Once the full 30 ms have passed, the reply arrives within the bounded wait.
    for (int pass = 0; pass < 2000 && r->GetMessageState() == eZELMsgPending; ++pass)
        link.proc.waitForLoopPasses(1);
    EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
}

TEST(TestDeviceTest, FaultRulesFailTheChosenDumpMessagesOfTheFirstDumpOnly)
{
    juce::String reason;
    // Two fault rules: message 30 of the first dump gets a refusing status and message 2 goes
    // unanswered, both counted from 1.
    auto device = TestDevice::start("fault=status@30,fault=drop@2", reason);
    ASSERT_NE(device, nullptr) << reason;
    EXPECT_EQ(device->getEmulator().getModel(), 3);

    ThreadedExchange link("VANTOR MIDI");
    const auto dump = DeviceEmulator::dumpMessages(3, 0, LinkTest_Words(7));
    ASSERT_EQ(dump.size(), 66u);
    // Message 2 is not answered: the request times out without a reply.
    EXPECT_EQ(link.send(dump[0]).getRawData()[7], 0);
    // A 50 ms time-out lets the unanswered request end quickly instead of waiting out the default.
    auto lost = std::make_shared<ZELMidiMessage>(dump[1], 50);
    link.proc.EnqueueOutgoingMessage(lost);
    for (int pass = 0; pass < 2000 && lost->GetMessageState() == eZELMsgPending; ++pass)
        link.proc.waitForLoopPasses(1);
    EXPECT_NE(lost->GetMessageState(), eZELMsgComplete) << "message 2 answered";
    for (size_t i = 2; i < 29; ++i)
        EXPECT_EQ(link.send(dump[i]).getRawData()[7], 0) << "message " << i + 1;
    // A status byte of 1 is the refusal that status@30 asked for.
    EXPECT_EQ(link.send(dump[29]).getRawData()[7], 1) << "message 30 refused";

    // The rules are spent: the next dump goes through whole.
    for (const auto& msg : DeviceEmulator::dumpMessages(3, 1, LinkTest_Words(8)))
        EXPECT_EQ(link.send(msg).getRawData()[7], 0);
}

// A held dump message is answered only once the application is sent SIGUSR2: a transfer can be
// looked at half-way, however slow the machine.
TEST(TestDeviceTest, AHeldDumpMessageIsAnsweredOnlyAfterTheReleaseSignal)
{
    struct sigaction before = {};
    // Records the SIGUSR2 handler before the device starts, so the test can check later that it is
    // put back.
    ASSERT_EQ(sigaction(SIGUSR2, nullptr, &before), 0);
    juce::String reason;
    auto device = TestDevice::start("fault=hold@3", reason);
    ASSERT_NE(device, nullptr) << reason;
    {
        ThreadedExchange link("VANTOR MIDI");
        const auto dump = DeviceEmulator::dumpMessages(3, 0, LinkTest_Words(7));
        EXPECT_EQ(link.send(dump[0]).getRawData()[7], 0);
        EXPECT_EQ(link.send(dump[1]).getRawData()[7], 0);
        // A 60000 ms time-out keeps the held request pending, rather than timing out, while the
        // test waits for the signal.
        auto held = std::make_shared<ZELMidiMessage>(dump[2], 60000);
        link.proc.EnqueueOutgoingMessage(held);
        // Waits until the third message has reached the emulator before checking that its reply is
        // held back.
        ASSERT_TRUE(device->getEmulator().waitForReceived(3));
        link.proc.waitForLoopPasses(20);
        EXPECT_EQ(held->GetMessageState(), eZELMsgPending) << "answered before the signal";

        // Raises the release signal in this process; pumpMessagesUntil then runs the message loop
        // until the held reply has come back.
        ASSERT_EQ(std::raise(SIGUSR2), 0);
        EXPECT_TRUE(pumpMessagesUntil([&] { return held->GetMessageState() != eZELMsgPending; }));
        EXPECT_EQ(held->GetMessageState(), eZELMsgComplete);
        // Once the hold is released, the rest of the dump is answered as usual.
        for (size_t i = 3; i < dump.size(); ++i)
            EXPECT_EQ(link.send(dump[i]).getRawData()[7], 0) << "message " << i + 1;
    } // the link closes before the device goes

    // Destroying the device must restore the handler that was recorded before it started.
    device.reset();
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGUSR2, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

TEST(TestDeviceTest, EachUnplugSignalUnplugsOrPlugsTheDeviceBackIn)
{
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGUSR1, nullptr, &before), 0);
    juce::String reason;
    auto device = TestDevice::start("model=3", reason);
    ASSERT_NE(device, nullptr) << reason;
    auto& emulator = device->getEmulator();
    ASSERT_TRUE(emulator.isPresent());
    // The signal is counted at once; the device acts on it on the message thread.
    const auto runUntilPresent = [&emulator](bool present) {
        return pumpMessagesUntil([&] { return emulator.isPresent() == present; });
    };
    // Each SIGUSR1 toggles presence: the first unplugs the device and the second plugs it back in.
    ASSERT_EQ(std::raise(SIGUSR1), 0);
    EXPECT_TRUE(runUntilPresent(false)) << "unplugged";
    ASSERT_EQ(std::raise(SIGUSR1), 0);
    EXPECT_TRUE(runUntilPresent(true)) << "plugged back in";

    // Without the device the signal is handled as before it came.
    device.reset();
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGUSR1, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

TEST(TestDeviceTest, ACaptureFixtureIsAWholeDeviceIrDump)
{
    ScopedTempFolder temp;
    juce::MemoryBlock bytes;
    // Concatenates the 66 messages of a dump into the bytes of one file.
    for (const auto& msg : DeviceEmulator::dumpMessages(3, 0, LinkTest_Words(9)))
        bytes.append(msg.getRawData(), static_cast<size_t>(msg.getRawDataSize()));
    ASSERT_TRUE(temp.child("cab.syx").replaceWithData(bytes.getData(), bytes.getSize()));
    // A file holding only the first half of those bytes must be refused.
    ASSERT_TRUE(temp.child("short.syx").replaceWithData(bytes.getData(), bytes.getSize() / 2));
    juce::String reason;
    EXPECT_NE(TestDevice::start("capture=" + temp.child("cab.syx").getFullPathName(), reason), nullptr) << reason;
    EXPECT_EQ(TestDevice::start("capture=" + temp.child("short.syx").getFullPathName(), reason), nullptr);
    EXPECT_TRUE(reason.contains("is not a readable device IR dump")) << reason;
}
