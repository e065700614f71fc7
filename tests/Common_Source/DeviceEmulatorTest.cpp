/*
 * Checks a scripted device emulator against the system's own MIDI code. The parameterised fixture
 * runs once per model id. It sets the global device id, configures the emulator and opens the
 * ports by name. Requests built by ZELSysexMsg then go out through ZELMidiProcessing, and the
 * replies are read back with the catalogue's parsers. Dumps travel through the processor's
 * streamer, one timer tick at a time. A second fixture sends raw framed bytes through
 * ZELMidiCommunicator and injects faults into the emulator's replies. The global g_deviceId is
 * shared by the builders, so each test sets it and puts it back.
 */
#include "LinkTestSupport.h"
#include "ZELMidiCommunicator.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

// The emulator answers the system's own requests (built by the message catalogue) with
// replies that the catalogue's parsers accept and that carry what the test configured.
class DeviceEmulatorTest : public ::testing::TestWithParam<uint8_t>
{
protected:
    // The port name depends on the model: 8 opens "Brevik MIDI" and every other model opens
    // "VANTOR MIDI". A failed ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        model = GetParam();
        // The message builders read this global rather than taking a model, so it has to match the
        // emulator's model before any request is built. TearDown restores it so it does not carry
        // over into unrelated tests.
        ZELSysexMsg::g_deviceId = model;
        emu.setModel(model);
        const auto text = juce::String(model == 8 ? "Brevik MIDI" : "VANTOR MIDI");
        ASSERT_TRUE(proc.openMidiIn(text));
        ASSERT_TRUE(proc.openMidiOut(text));
        proc.SetOutputConnectionState(true);
    }
    void TearDown() override { ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE; }

    // Four processing passes leave room for the request to go out and for every reply message to
    // come back. The state check is an EXPECT, so the message is still returned and the caller's
    // parse reports what went wrong.
    std::shared_ptr<ZELMidiMessage> exchange(std::shared_ptr<ZELMidiMessage> r)
    {
        proc.EnqueueOutgoingMessage(r);
        for (int i = 0; i < 4; ++i)
            proc.executeMidiProcessing();
        EXPECT_EQ(r->GetMessageState(), eZELMsgComplete);
        return r;
    }
    // Sends a dump packed by the system through the streamer, paced by the emulator's
    // acknowledgements; true when the stream completed.
    bool streamDump(uint32_t cab, const std::vector<uint32_t>& words, juce::MemoryBlock* packed = nullptr)
    {
        // The dump is packed by the same builder the application uses, then handed to the streamer
        // and started. Any failing step short-circuits to false before a single tick runs.
        juce::MemoryBlock blob;
        if (!ZELSysexMsg::Create_Sysex_Cab_Dump(words.data(), ZELSysexMsg::CAB_NUMBER(cab), model, blob)
            || !proc.streamer.SetSysexStream(static_cast<const uint8_t*>(blob.getData()),
                                             static_cast<uint32_t>(blob.getSize()), model)
            || !proc.streamer.StartMessageStream(1))
            return false;
        // The stream moves forward only when the emulator acknowledges a packet. Each round fires
        // the timer and then drains the traffic twice. The 500-round cap ends a stalled stream,
        // which is then reported through the timer state below.
        for (int i = 0; i < 500 && proc.streamer.GetTimerState() == eSysexTimerRunning; ++i)
        {
            proc.streamer.timerCallback();
            proc.executeMidiProcessing();
            proc.executeMidiProcessing();
        }
        // The packed blob is copied out whenever the caller asks for it, even when the stream did
        // not complete.
        if (packed != nullptr)
            *packed = blob;
        return proc.streamer.GetTimerState() == eSysexTimerComplete;
    }
    std::shared_ptr<ZELMidiMessage> exchange(const juce::MidiMessage& m)
    {
        return exchange(std::make_shared<ZELMidiMessage>(m, ZELMidiMessage::DEFAULT_TIMEOUT_MS));
    }
    juce::MidiMessage firstReply(const std::shared_ptr<ZELMidiMessage>& r)
    {
        juce::MidiMessage reply;
        // Index 0 is the first message received for the request. On failure the returned message
        // is default-constructed, so a later parse fails instead of the test crashing.
        EXPECT_TRUE(r->getReceivedMessage(reply, 0));
        return reply;
    }
    // The framework's move assignment of a long MidiMessage loses the old storage: a reused
    // message is assigned by copy.
    void setFirstReply(juce::MidiMessage& out, const std::shared_ptr<ZELMidiMessage>& r)
    {
        // Binding the result to a const local makes the next line a copy assignment, not a move
        // from a temporary.
        const auto reply = firstReply(r);
        out = reply;
    }

    uint8_t model = 3;
    // Declared before the emulator and the processor, so it is constructed before them and
    // destroyed after them.
    ManualClock clock;
    // Built as model 3 and switched by setModel in SetUp, once the parameter is known.
    DeviceEmulator emu { 3 };
    ZELMidiProcessing proc;
};

TEST_P(DeviceEmulatorTest, IdentifiesItselfWithVersionAndSystemInfo)
{
    // Major 20 and minor 4 should parse back as the float 20.04.
    emu.setFirmware(20, 4);
    // The user cab count travels back in values[2] of the system info reply: 100 for model 3, 512
    // for the others.
    emu.setUserCabCount(model == 3 ? 100 : 512);
    juce::MidiMessage m;
    ZELSysexMsg::Create_Sysex_WhoAmI(&m);
    auto who = exchange(m);
    uint8_t reported = 0;
    auto reply = firstReply(who);
    EXPECT_TRUE(ZELSysexMsg::Parse_Sysex_WhoAmI(&reply, &reported));
    EXPECT_EQ(reported, model);

    ZELSysexMsg::Create_Sysex_Query_Version(&m);
    setFirstReply(reply, exchange(m));
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Query_Version(&reply, &version, true));
    EXPECT_EQ(version.majorVersion, 20u);
    EXPECT_EQ(version.minorVersion, 4u);
    EXPECT_FLOAT_EQ(version.version, 20.04f);
    EXPECT_EQ(version.model, model);

    ZELSysexMsg::Create_Sysex_Get_SysInfo(&m);
    setFirstReply(reply, exchange(m));
    ZELSysexMsg::PAYLOAD_GET_SYSINFO info;
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Get_SysInfo(&reply, &info, &status));
    EXPECT_EQ(info.values[2], model == 3 ? 100 : 512);

    // A refused request gets a STATUS reply instead of the data. The parser returns false but
    // still fills status with the function 0x47 and a non-zero result.
    emu.setSysInfoRefused(true);
    setFirstReply(reply, exchange(m));
    EXPECT_FALSE(ZELSysexMsg::Parse_Sysex_Get_SysInfo(&reply, &info, &status));
    EXPECT_EQ(status.function, 0x47);
    EXPECT_NE(status.result, 0);
}

TEST_P(DeviceEmulatorTest, ListsEveryCabAndEachScratchpad)
{
    emu.setFactoryCabs({ { "4X12 V30 EIGTH", 0x80 }, { "ZEL STERE0 1960A", 0xA0 } });
    emu.setUserCabCount(3);
    emu.setUserCab(1, { "MY CAB", 0xA0 });
    emu.setScratchpad(2, { "AUDITION", 0x80 });

    // The all-cabs request is answered by several messages, so it is parsed from the completed
    // ZELMidiMessage rather than from one reply.
    auto all = std::make_shared<ZELMidiMessage>(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    ZELSysexMsg::PAYLOAD_GET_CABNAME which;
    which.cabIndex = ZELSysexMsg::CAB_INDEX(ZELSysexMsg::PAYLOAD_GET_CABNAME::ALL_CABS);
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Cabname(all.get(), &which));
    exchange(all);
    ZELSysexMsg::PAYLOAD_CABNAMES names;
    ASSERT_TRUE(ZELSysexMsg::Parse_Completed_Sysex_Cabname(all.get(), &names));
    ASSERT_EQ(names.size(), 5);
    EXPECT_STREQ(names[0].name, "4X12 V30 EIGTH                 ");
    EXPECT_EQ(names[1].format, 0xA0);
    // The cab index is the position in the whole list. Two factory cabs come first, so user cab 1
    // is listed at 3.
    EXPECT_EQ(names[3].cabIndex.value, 3u);
    EXPECT_EQ(juce::String(names[3].name).trimEnd(), "MY CAB");

    // scratchpad k is listed at the number of cabs plus k
    auto one = std::make_shared<ZELMidiMessage>(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    // With 2 factory and 3 user cabs, scratchpad 2 is queried at index 7.
    which.cabIndex = ZELSysexMsg::CAB_INDEX(5 + 2);
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Cabname(one.get(), &which));
    exchange(one);
    ZELSysexMsg::PAYLOAD_CABNAMES pad;
    ASSERT_TRUE(ZELSysexMsg::Parse_Completed_Sysex_Cabname(one.get(), &pad));
    ASSERT_EQ(pad.size(), 1);
    EXPECT_EQ(juce::String(pad[0].name).trimEnd(), "AUDITION");
}

TEST_P(DeviceEmulatorTest, AnswersThePresetQueries)
{
    // Each state word carries its effect id in the top byte: 0x6C is the 108 checked below. The
    // second argument comes back as the scene.
    emu.setEffectStates({ 0x6C000003u, 0x6D000001u }, 2);
    // The parser splits each (effect, column) pair into the two parallel vectors checked below.
    emu.setGrid({ { 108, 1 }, { 109, 2 }, { 3, 0 } });
    emu.setPresetName("CLEAN TONE");
    // Patch 131 comes back as two 7-bit halves, 1 and 3, so 1 * 128 + 3 = 131.
    emu.setPatchNumber(131);
    emu.setConfigValue(ZELSysexMsg::PAYLOAD_GET_CONFIG::DISPLAY_OFFSET_ID, 1);
    emu.setParams(108, { { 0, 612, "612" }, { 12, 1, "Stereo" }, { 2, 613, "613" } });

    auto states = std::make_shared<ZELMidiMessage>(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Query_States(states.get()));
    exchange(states);
    ZELSysexMsg::PAYLOAD_QUERY_STATES effectStates;
    ZELSysexMsg::PAYLOAD_SET_SCENE scene;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Query_States(states.get(), &effectStates, &scene));
    ASSERT_EQ(effectStates.size(), 2);
    EXPECT_EQ(effectStates[0].effectId, 108);
    EXPECT_TRUE(effectStates[0].isXState());
    EXPECT_FALSE(effectStates[1].isXState());
    EXPECT_EQ(scene.scene, 2u);

    juce::MidiMessage m;
    ZELSysexMsg::Create_Sysex_Get_Grid(&m);
    auto reply = firstReply(exchange(m));
    ZELSysexMsg::PAYLOAD_GRID grid;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Get_Grid(&reply, &grid));
    EXPECT_EQ(grid.first, (std::vector<uint16_t> { 108, 109, 3 }));
    EXPECT_EQ(grid.second, (std::vector<uint16_t> { 1, 2, 0 }));

    auto dump = std::make_shared<ZELMidiMessage>(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Param_Dump(dump.get(), 108));
    exchange(dump);
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_IN> params;
    ASSERT_TRUE(ZELSysexMsg::Parse_Completed_Sysex_Param_Dump(dump.get(), &params));
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[0].value, 612);
    EXPECT_EQ(params[1].paramId, 12);
    EXPECT_EQ(params[1].text, "Stereo");

    ZELSysexMsg::Create_Sysex_Query_Name(&m);
    setFirstReply(reply, exchange(m));
    ZELSysexMsg::PAYLOAD_QUERY_NAME name;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Query_Name(&reply, &name));
    EXPECT_STREQ(reinterpret_cast<const char*>(name.name), "CLEAN TONE");

    ZELSysexMsg::Create_Sysex_Patchnum(&m);
    setFirstReply(reply, exchange(m));
    ZELSysexMsg::PAYLOAD_PATCHNUM patch;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Patchnum(&reply, &patch));
    EXPECT_EQ(patch.first * 128 + patch.second, 131u);

    ZELSysexMsg::Create_Sysex_Get_Display_Offset(&m);
    setFirstReply(reply, exchange(m));
    ZELSysexMsg::PAYLOAD_DISPLAY_OFFSET offset;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Get_Display_Offset(&reply, &offset));
    EXPECT_EQ(offset.displayOffset, 1);
}

TEST_P(DeviceEmulatorTest, TakesParameterWritesMuteAndDisconnect)
{
    juce::MidiMessage m;
    ZELSysexMsg::PAYLOAD_PARAM_SET_OUT set;
    set.effectId = 108;
    set.paramId = 0;
    // The emulator echoes the set back and also keeps it. Effect 108 had no parameters before, so
    // exactly one is stored.
    set.value = 700;
    ZELSysexMsg::Create_Sysex_Param_Set(&m, &set);
    auto reply = firstReply(exchange(m));
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN echoed;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Param_Set(&reply, &echoed));
    EXPECT_EQ(echoed.effectId, 108);
    EXPECT_EQ(echoed.value, 700);
    ASSERT_EQ(emu.params(108).size(), 1u);
    EXPECT_EQ(emu.params(108)[0].value, 700u);

    ZELSysexMsg::PAYLOAD_MUTE mute;
    mute.value = ZELSysexMsg::PAYLOAD_MUTE::MUTE_ON;
    ZELSysexMsg::Create_Sysex_Mute(&m, &mute);
    setFirstReply(reply, exchange(m));
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status));
    // The STATUS names the function it answers, 0x3E for mute, with result 0 for success.
    EXPECT_EQ(status.function, 0x3E);
    EXPECT_EQ(status.result, 0);
    EXPECT_EQ(emu.getMuteValue(), 2);

    ZELSysexMsg::Create_Sysex_Editor_Disconnect(&m);
    exchange(m);
    EXPECT_EQ(emu.getDisconnectCount(), 1);
}

// Every TEST_P above and below runs once for each of models 3, 6, 7 and 8.
INSTANTIATE_TEST_SUITE_P(EveryModel, DeviceEmulatorTest, ::testing::Values(3, 6, 7, 8));

TEST(DeviceEmulatorFramingTest, RepliesAreFramedAsWorkedOutByHand)
{
    // STATUS from a Brevik accepting a who-am-I; QUERY_VERSION reply 20.4 from a Vantor
    EXPECT_EQ(LinkTest_Bytes(DeviceEmulator::frame(8, 0x64, { 0x00, 0x00 })),
              (std::vector<uint8_t> { 0xF0, 0x00, 0x7D, 0x51, 0x08, 0x64, 0x00, 0x00, 0x30, 0xF7 }));
    // The checksum is the XOR of every byte before it, masked to 7 bits. For this frame, 0xF0 ^
    // 0x7D ^ 0x51 ^ 0x03 ^ 0x08 ^ 20 ^ 4 = 0xC7, which masks to 0x47. For the STATUS frame above
    // the same rule gives 0xB0, which masks to 0x30.
    EXPECT_EQ(LinkTest_Bytes(DeviceEmulator::frame(3, 0x08, { 20, 4, 0, 0, 0, 0 })),
              (std::vector<uint8_t> { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x08, 20, 4, 0, 0, 0, 0, 0x47, 0xF7 }));
    // the system's own builder frames a request the same way
    juce::MidiMessage m;
    // Built for model 3 with no payload, the request matches the emulator's frame byte for byte.
    ZELSysexMsg::Create_Sysex_Query_Version(&m, 3);
    EXPECT_EQ(LinkTest_Bytes(m), LinkTest_Bytes(DeviceEmulator::frame(3, 0x08, {})));
    // a dump is 66 messages: 10904 bytes for model 3, 10905 for the others
    EXPECT_EQ(DeviceEmulator::buildDump(3, 1, {}).getSize(), 10904u);
    EXPECT_EQ(DeviceEmulator::buildDump(6, 1, {}).getSize(), 10905u);
}

TEST(DeviceEmulatorFramingTest, ARequestWithABadChecksumIsAnsweredWithAnError)
{
    ManualClock clock;
    DeviceEmulator emu { 3 };
    ZELMidiProcessing proc;
    ASSERT_TRUE(proc.openMidiIn(juce::String("VANTOR MIDI")));
    ASSERT_TRUE(proc.openMidiOut(juce::String("VANTOR MIDI")));
    proc.SetOutputConnectionState(true);
    ZELSysexMsg::g_deviceId = 3;
    // This is a mute request whose checksum byte is 0x00, while the XOR rule gives 0x63.
    const uint8_t garbled[] = { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x3E, 0x02, 0x00, 0xF7 };
    auto r = std::make_shared<ZELMidiMessage>(juce::MidiMessage(garbled, 9), ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    proc.EnqueueOutgoingMessage(r);
    proc.executeMidiProcessing();
    proc.executeMidiProcessing();
    juce::MidiMessage reply;
    ASSERT_TRUE(r->getReceivedMessage(reply, 0));
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status));
    EXPECT_EQ(status.result, DeviceEmulator::kStatusBadChecksum);
    EXPECT_EQ(emu.getMuteValue(), 0) << "a garbled request changes nothing";
    // This plain TEST has no fixture TearDown, so the global device id is restored here by hand.
    ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
}

TEST_P(DeviceEmulatorTest, RunsTheCaptureStepsAndSendsItsDumps)
{
    const auto cabWords = LinkTest_Words(100 + model);
    std::vector<uint32_t> rawWords(DeviceEmulator::kRawWords);
    // The multiplication wraps modulo 2^32, so neighbouring words differ and a shifted or
    // reordered dump shows up in the comparison.
    for (size_t i = 0; i < rawWords.size(); ++i)
        rawWords[i] = static_cast<uint32_t>(i * 2654435761u);
    rawWords[0] = 0x3F800000u; // 1.0f
    emu.setCaptureData(cabWords, rawWords);
    // Two busy polls mean the first two IRCAP_POLL replies report 1 and the third reports 0.
    emu.setCapturePollsBusy(2);
    emu.setUserCabCount(model == 3 ? 100 : 512);
    // Slot 99 is the last of 100 user cabs on model 3, and 300 lies within 512 for the others.
    const uint32_t slot = model == 3 ? 99 : 300;

    juce::MidiMessage nameMsg;
    ZELSysexMsg::PAYLOAD_IRCAP_NAME name;
    name.cabNumber = ZELSysexMsg::CAB_NUMBER(slot);
    name.setName("MY CAPTURE");
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Set_IRCap_Name(&nameMsg, &name));
    const auto named = firstReply(exchange(nameMsg));
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    ASSERT_TRUE(ZELSysexMsg::Parse_Sysex_Status_Msg(&named, &status));
    EXPECT_EQ(status.result, 0);
    EXPECT_EQ(emu.getCaptureSlot(), slot);
    EXPECT_EQ(emu.getCaptureName(), "MY CAPTURE");

    // The lambda sends one capture-control request and parses the completed exchange. It returns
    // the echoed operation, the status and any dump the reply carried.
    const auto control = [&](uint8_t op) {
        auto r = std::make_shared<ZELMidiMessage>(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
        ZELSysexMsg::PAYLOAD_CONTROL_IRCAP payload;
        payload.operation = op;
        EXPECT_TRUE(ZELSysexMsg::Create_Sysex_Control_IR_Cap(r.get(), &payload));
        exchange(r);
        auto completed = std::make_unique<ZELSysexMsg::PAYLOAD_CONTROL_IRCAP_COMPLETE>();
        EXPECT_TRUE(ZELSysexMsg::Parse_Completed_Sysex_Control_IR_Cap(r.get(), completed.get())) << int(op);
        EXPECT_EQ(completed->sent.operation, op);
        return completed;
    };
    for (uint8_t op : { ZELSysexMsg::IRCAP_ENTER, ZELSysexMsg::IRCAP_SET_MODE, ZELSysexMsg::IRCAP_TEST,
                        ZELSysexMsg::IRCAP_CAPTURE })
        EXPECT_EQ(control(op)->status.result, 0) << int(op);
    EXPECT_EQ(control(ZELSysexMsg::IRCAP_POLL)->status.result, 1) << "still capturing";
    EXPECT_EQ(control(ZELSysexMsg::IRCAP_POLL)->status.result, 1);
    EXPECT_EQ(control(ZELSysexMsg::IRCAP_POLL)->status.result, 0) << "done";

    const auto raw = control(ZELSysexMsg::IRCAP_DUMP_RAW);
    EXPECT_EQ(std::vector<uint32_t>(raw->rawDump.words, raw->rawDump.words + DeviceEmulator::kRawWords), rawWords);
    const auto cab = control(ZELSysexMsg::IRCAP_DUMP_CAB);
    EXPECT_EQ(cab->cabDump.cabNumber.value, slot);
    EXPECT_EQ(std::vector<uint32_t>(cab->cabDump.words, cab->cabDump.words + DeviceEmulator::kDumpWords), cabWords);

    // Saved to the user cab, the capture carries the name it was given (the format byte after
    // the name stays) and the cab list names the slot so.
    EXPECT_EQ(control(ZELSysexMsg::IRCAP_SAVE)->status.result, 0);
    const auto stored = emu.storedDump(slot);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->words.size(), cabWords.size());
    EXPECT_EQ(DeviceEmulator::irNameOf(stored->words), "MY CAPTURE");
    // "MY CAPTURE" fills bytes 0 to 9. Word 2 holds bytes 8 to 11, 'R' and 'E' in its low half, so
    // its high half is two blanks, 0x2020.
    EXPECT_EQ(stored->words[2] >> 16, 0x2020u) << "blank-padded";
    // Only the name is rewritten. The top byte of word 7, byte 31, keeps the captured format, and
    // words 8 onward are compared as unchanged.
    EXPECT_EQ(stored->words[7] >> 24, cabWords[7] >> 24);
    EXPECT_TRUE(std::equal(stored->words.begin() + 8, stored->words.end(), cabWords.begin() + 8));
    const auto cabs = emu.allCabs();
    // The user cabs come last.
    const auto listed = cabs.size() - static_cast<size_t>(emu.getUserCabCount()) + slot;
    ASSERT_LT(listed, cabs.size());
    EXPECT_EQ(cabs[listed].name, "MY CAPTURE");
    // The emulator records each operation code in the order it arrived: enter, set mode, test,
    // capture, three polls, raw dump, cab dump and save.
    EXPECT_EQ(emu.captureOperations(), (std::vector<int> { 0, 7, 1, 2, 6, 6, 6, 5, 4, 3 }));
}

TEST_P(DeviceEmulatorTest, TakesADumpPackedByTheSystem)
{
    emu.setUserCabCount(model == 3 ? 100 : 512);
    // With 512 user cabs numbered from 0, number 515 lies past them, so models other than 3 stream
    // into a scratchpad slot.
    const uint32_t cab = model == 3 ? 42 : 515;
    const auto words = LinkTest_Words(200 + model);
    juce::MemoryBlock blob;
    EXPECT_TRUE(streamDump(cab, words, &blob));
    // MemoryBlock equality compares size and bytes, so the system's packing must match the
    // emulator's exactly.
    EXPECT_TRUE(blob == DeviceEmulator::buildDump(model, cab, words)) << "the system packs as the emulator does";
    ASSERT_TRUE(emu.storedDump(cab).has_value());
    EXPECT_EQ(emu.storedDump(cab)->words, words);
}

// A slot that takes a dump is listed by the name the dump carries from then on, as the device
// lists it: a user cab and a scratchpad sent a dump, and a capture stored under its name.
TEST_P(DeviceEmulatorTest, ListsAStoredDumpByItsName)
{
    emu.setFactoryCabs({ { "FACTORY", 0x80 } });
    emu.setUserCabCount(8);
    const auto named = [](const char* text, uint8_t format) {
        auto words = LinkTest_Words(7);
        // 31 characters, blank-padded, the first in the lowest byte of word 0; the format last.
        char bytes[32];
        std::memset(bytes, ' ', sizeof(bytes));
        std::memcpy(bytes, text, std::strlen(text));
        bytes[31] = static_cast<char>(format);
        // Each word takes four bytes, lowest first. For "On Pad 2", word 0 is 'O' | 'n' << 8 | ' '
        // << 16 | 'P' << 24.
        for (int w = 0; w < 8; ++w)
            words[(size_t) w] = (uint32_t) (uint8_t) bytes[4 * w] | ((uint32_t) (uint8_t) bytes[4 * w + 1] << 8)
                                | ((uint32_t) (uint8_t) bytes[4 * w + 2] << 16) | ((uint32_t) (uint8_t) bytes[4 * w + 3] << 24);
        return words;
    };
    // A failed ASSERT inside the lambda returns only from the lambda, so the test goes on and is
    // marked failed.
    const auto send = [&](uint32_t cab, const std::vector<uint32_t>& words) { ASSERT_TRUE(streamDump(cab, words)); };
    const auto listed = [&] {
        auto all = std::make_shared<ZELMidiMessage>(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
        ZELSysexMsg::PAYLOAD_GET_CABNAME which;
        which.cabIndex = ZELSysexMsg::CAB_INDEX(ZELSysexMsg::PAYLOAD_GET_CABNAME::ALL_CABS);
        EXPECT_TRUE(ZELSysexMsg::Create_Sysex_Cabname(all.get(), &which));
        exchange(all);
        ZELSysexMsg::PAYLOAD_CABNAMES names;
        EXPECT_TRUE(ZELSysexMsg::Parse_Completed_Sysex_Cabname(all.get(), &names));
        juce::StringArray out;
        for (int i = 0; i < names.size(); ++i)
            out.add(juce::String(names[i].name).trimEnd());
        return out;
    };
    // One factory cab comes before the user cabs, so user cab 5 is at list index 1 + 4. Until it
    // is written it shows its default name.
    ASSERT_EQ(listed()[1 + 4], "USER CAB 5");

    // Cab numbers count user cabs from 0, so number 4 is user cab 5.
    send(4, named("Stored In U005", 0xA0)); // user cab 5
    const auto afterUser = listed();
    EXPECT_EQ(afterUser[1 + 4], "Stored In U005");
    EXPECT_EQ(afterUser[1 + 3], "USER CAB 4") << "the others keep theirs";

    send(8 + 1, named("On Pad 2", 0x80)); // scratchpad 2
    auto pad = std::make_shared<ZELMidiMessage>(ZELMidiMessage::DEFAULT_TIMEOUT_MS);
    ZELSysexMsg::PAYLOAD_GET_CABNAME which;
    // The list index counts the one factory cab ahead of the cab number used to write the pad,
    // giving 1 + 8 + 1.
    which.cabIndex = ZELSysexMsg::CAB_INDEX(1 + 8 + 1);
    ASSERT_TRUE(ZELSysexMsg::Create_Sysex_Cabname(pad.get(), &which));
    exchange(pad);
    ZELSysexMsg::PAYLOAD_CABNAMES padName;
    ASSERT_TRUE(ZELSysexMsg::Parse_Completed_Sysex_Cabname(pad.get(), &padName));
    ASSERT_EQ(padName.size(), 1);
    EXPECT_EQ(juce::String(padName[0].name).trimEnd(), "On Pad 2");
    EXPECT_EQ(listed().size(), 1 + 8) << "scratchpads are not in the list of cabs";
}

namespace
{
// The device behind its ports, the replies it sends read as they arrive on the input.
class DeviceEmulatorFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ports.openMidiIn(juce::String("VANTOR MIDI")));
        ASSERT_TRUE(ports.openMidiOut(juce::String("VANTOR MIDI")));
        emu.setUserCabCount(3); // 4 factory cabs and 3 user cabs: 7 names
    }

    // The request is framed as model 3 and written straight to the port. The emulator answers
    // within the send, so everything it replied is already waiting when GetAllRcvdMessages drains
    // the input.
    std::vector<std::vector<uint8_t>> repliesTo(uint8_t function, const std::vector<uint8_t>& payload = {})
    {
        const auto request = DeviceEmulator::frame(3, function, payload);
        ports.sendOutgoingMessage(&request);
        juce::MidiBuffer buffer;
        ports.GetAllRcvdMessages(buffer);
        std::vector<std::vector<uint8_t>> out;
        for (const auto meta : buffer)
            out.emplace_back(meta.data, meta.data + meta.numBytes);
        return out;
    }

    // Mirrors the frame rule: XOR every byte except the checksum and F7, mask to 7 bits and
    // compare with the second-to-last byte. A frame under 8 bytes cannot hold the header, model,
    // function, checksum and F7 together.
    static bool checksumFits(const std::vector<uint8_t>& m)
    {
        uint8_t sum = 0;
        for (size_t i = 0; i + 2 < m.size(); ++i)
            sum ^= m[i];
        return m.size() >= 8 && (sum & 0x7F) == m[m.size() - 2];
    }

    ManualClock clock;
    DeviceEmulator emu { 3 };
    ZELMidiCommunicator ports;
};

using Fault = DeviceEmulator::Fault;
// Sent as the cab-name payload, this asks for the whole list. The 9 replies below (start, 7 names,
// end) bear that out.
const std::vector<uint8_t> kAllCabs { 0x7F, 0x7F };
} // namespace

TEST_F(DeviceEmulatorFaultTest, ListRepliesLoseGarbleOrInterleaveTheChosenReply)
{
    const auto whole = repliesTo(0x12, kAllCabs);
    ASSERT_EQ(whole.size(), 9u); // start, 7 names, end
    // The first list reply carries function 0x32, not the request's 0x12.
    EXPECT_EQ(whole[0][5], 0x32);

    // The last field picks which reply, counting from 1. Each fault touches only the next matching
    // exchange, which is why the later requests see the start reply again.
    emu.addFault({ Fault::Kind::DropReply, 0x12, 0, 0, 0, true, 1 });
    const auto noStart = repliesTo(0x12, kAllCabs);
    ASSERT_EQ(noStart.size(), 8u);
    EXPECT_EQ(noStart[0], whole[1]);

    emu.addFault({ Fault::Kind::Corrupt, 0x12, 0, 0, 1, true, 1 });
    const auto garbled = repliesTo(0x12, kAllCabs);
    // The flipped bit leaves the checksum valid, so the fault changes content without changing
    // framing.
    EXPECT_EQ(garbled[0][7], whole[0][7] ^ 1) << "the announced count's low bit";
    EXPECT_TRUE(checksumFits(garbled[0]));

    emu.addFault({ Fault::Kind::BadChecksum, 0x12, 0, 0, 0, true, 3 });
    const auto badThird = repliesTo(0x12, kAllCabs);
    EXPECT_TRUE(checksumFits(badThird[0]));
    EXPECT_FALSE(checksumFits(badThird[2]));

    emu.addFault({ Fault::Kind::Interleave, 0x12, 0, 0, 0, true, 2 });
    const auto mixed = repliesTo(0x12, kAllCabs);
    // Three extra messages go in before the second reply: a note, a malformed sysex and a foreign
    // maker's sysex, giving 9 + 3 = 12.
    ASSERT_EQ(mixed.size(), 12u);
    EXPECT_EQ(mixed[1][0] & 0xF0, 0x90) << "a note";
    EXPECT_EQ(mixed[2][0], 0xF0);
    EXPECT_NE(mixed[2][1], 0x00) << "garbage, not the family's header";
    EXPECT_EQ(std::vector<uint8_t>(mixed[3].begin(), mixed[3].begin() + 6),
              (std::vector<uint8_t> { 0xF0, 0x41, 0x10, 0x42, 0x12, 0x12 }));
    EXPECT_TRUE(checksumFits(mixed[3])) << "another maker's message that the family's checksum rule accepts";
    EXPECT_EQ(mixed[4], whole[1]);
}

TEST_F(DeviceEmulatorFaultTest, RepeatsRefusesAndMisnames)
{
    // A late duplicate goes out in front of the next request's replies.
    emu.addFault({ Fault::Kind::RepeatLater, 0x08, 1 });
    // RepeatLater holds back a copy of this reply and releases it ahead of the next request's
    // replies.
    const auto version = repliesTo(0x08);
    ASSERT_EQ(version.size(), 1u);
    const auto next = repliesTo(0x47);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0], version[0]);
    EXPECT_EQ(next[1][5], 0x47);

    // A name reply for another cab than the one asked for.
    emu.addFault({ Fault::Kind::IndexDelta, 0x12, 0, 0, 1, true });
    // Cab 2 was asked for and the IndexDelta of 1 makes the reply name cab 3. The checksum is
    // recomputed, so only the index reveals the mismatch.
    const auto misnamed = repliesTo(0x12, { 2, 0 });
    ASSERT_EQ(misnamed.size(), 1u);
    EXPECT_EQ(misnamed[0][6], 3);
    EXPECT_TRUE(checksumFits(misnamed[0]));

    // A refusal: a STATUS instead of the reply, and nothing done.
    emu.addFault({ Fault::Kind::Refuse, 0x02, 0, 0, 3 });
    const auto refused = repliesTo(0x02, { 108, 0, 0, 0, 5, 0, 0, 1 });
    ASSERT_EQ(refused.size(), 1u);
    // A refusal is a STATUS (function 0x64) whose payload holds the refused function and the
    // configured code. The parameter set is not applied.
    EXPECT_EQ(refused[0], LinkTest_Bytes(DeviceEmulator::frame(3, 0x64, { 0x02, 3 })));
    EXPECT_TRUE(emu.params(108).empty());
    emu.addFault({ Fault::Kind::Refuse, 0x3E, 0, 0, 1 });
    repliesTo(0x3E, { 1 });
    EXPECT_EQ(emu.getMuteValue(), 0) << "a refused unmute leaves the device as it was";

    // While a capture is busy the device will not dump it.
    emu.setCapturePollsBusy(1);
    // Control 0x40 with op 2 starts a capture. With one busy poll set, the raw dump (op 5) is
    // refused with result 1 until a poll (op 6) has been answered. After that the dump goes out as
    // 259 messages.
    repliesTo(0x40, { 2, 0 });
    EXPECT_EQ(repliesTo(0x40, { 5, 0 }), (std::vector<std::vector<uint8_t>> { LinkTest_Bytes(DeviceEmulator::frame(3, 0x64, { 0x40, 1 })) }));
    repliesTo(0x40, { 6, 0 });
    EXPECT_EQ(repliesTo(0x40, { 5, 0 }).size(), 259u);
}
