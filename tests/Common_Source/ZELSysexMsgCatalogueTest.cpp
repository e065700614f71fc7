/*
 * Checks the ZELSysexMsg builders and parsers against frames built by hand. Builders must produce
 * exact request bytes and, for requests answered by several replies, the expected reply count.
 * Parsers must accept their own function and refuse other functions, short frames, null pointers
 * and badly ordered multi-reply answers. Single replies are parsed from a juce::MidiMessage, while
 * multi-reply answers go through a ZELMidiMessage filled by answered() and read by the Completed
 * parsers. Builders called without a model use the shared atomic M::g_deviceId, so the test that
 * changes it puts it back.
 */
#include "SysexBytes.h"
#include "ZELSysexMsg.h"

#include <gtest/gtest.h>

#include <functional>

using M = ZELSysexMsg;

namespace
{
// Runs a builder into a fresh message, records a failed build as a test failure, and returns the
// bytes either way so the caller can still compare them.
std::vector<uint8_t> built(const std::function<bool(juce::MidiMessage*)>& build)
{
    juce::MidiMessage msg;
    EXPECT_TRUE(build(&msg));
    return bytesOf(msg);
}

// A request whose replies have all arrived.
std::unique_ptr<ZELMidiMessage> answered(const std::vector<uint8_t>& sent,
                                         const std::vector<std::vector<uint8_t>>& replies, int expected = -1)
{
    // The request wraps the sent frame. 3000 is handed to ZELMidiMessage as given.
    auto request = std::make_unique<ZELMidiMessage>(messageOf(sent), 3000);
    // A negative expected count means as many replies as are supplied, which makes the request
    // complete on the last one. A larger count leaves it waiting.
    request->setExpectedResponseCount(expected < 0 ? static_cast<int>(replies.size()) : expected);
    for (const auto& r : replies)
        request->receivedMessage(messageOf(r));
    return request;
}

std::vector<uint8_t> status(uint8_t model, uint8_t echoed, uint8_t result)
{
    // A status reply has function 0x64 and a two-byte payload: the echoed function and the result
    // code, 10 bytes in all.
    return frameByHand(model, 0x64, { echoed, result });
}

std::vector<uint8_t> cabnameReply(uint8_t model, uint32_t index, const std::string& name32)
{
    // The cab index goes out as two 7-bit groups, low first, before the 32 name bytes, giving a
    // 42-byte frame (8 + 2 + 32).
    std::vector<uint8_t> p { static_cast<uint8_t>(index & 0x7F), static_cast<uint8_t>((index >> 7) & 0x7F) };
    for (char c : name32)
        p.push_back(static_cast<uint8_t>(c));
    return frameByHand(model, 0x12, p);
}

std::vector<uint8_t> multiStart(uint8_t model, uint32_t n)
{
    // A start-of-list reply (0x32) carries a zero byte, then the count as two 7-bit groups. For
    // 300 these are 0x2C and 2.
    return frameByHand(model, 0x32, { 0, static_cast<uint8_t>(n & 0x7F), static_cast<uint8_t>(n >> 7) });
}
} // namespace

TEST(SysExCatalogueTest, GoldenRequests)
{
    // Effect, parameter, value and action take 2 + 2 + 3 + 1 = 8 payload bytes: 106 goes as 6A 00,
    // 3 as 03 00, 100 as 64 00 00 and 1 as 01.
    M::PAYLOAD_PARAM_SET_OUT paramSet;
    paramSet.effectId = 106;
    paramSet.paramId = 3;
    paramSet.value = 100;
    paramSet.action = 1;
    M::PAYLOAD_GET_CONFIG config;
    config.configId = 0x1234;
    M::PAYLOAD_MUTE mute;
    // The expected frames show MUTE_ON sent as payload byte 02 and MUTE_OFF as 01.
    mute.value = M::PAYLOAD_MUTE::MUTE_ON;
    M::PAYLOAD_MUTE unmute;
    unmute.value = M::PAYLOAD_MUTE::MUTE_OFF;

    struct Case
    {
        const char* what;
        std::function<bool(juce::MidiMessage*)> build;
        const char* expected;
    };
    // Config ids are two 7-bit groups. 766 (0x2FE) goes as 0x7E and 766 >> 7 = 5. 0x1234 goes as
    // 0x34 and 0x24.
    const Case cases[] = {
        { "who-am-I", [](juce::MidiMessage* m) { return M::Create_Sysex_WhoAmI(m); }, "F0 00 7D 51 7F 00 23 F7" },
        { "query version, model 3", [](juce::MidiMessage* m) { return M::Create_Sysex_Query_Version(m, 3); },
          "F0 00 7D 51 03 08 57 F7" },
        { "system info, model 6", [](juce::MidiMessage* m) { return M::Create_Sysex_Get_SysInfo(m, 6); },
          "F0 00 7D 51 06 47 1D F7" },
        { "grid, model 7", [](juce::MidiMessage* m) { return M::Create_Sysex_Get_Grid(m, 7); },
          "F0 00 7D 51 07 20 7B F7" },
        { "preset name, model 8", [](juce::MidiMessage* m) { return M::Create_Sysex_Query_Name(m, 8); },
          "F0 00 7D 51 08 0F 5B F7" },
        { "preset number, model 3", [](juce::MidiMessage* m) { return M::Create_Sysex_Patchnum(m, 3); },
          "F0 00 7D 51 03 14 4B F7" },
        { "editor disconnect, model 6", [](juce::MidiMessage* m) { return M::Create_Sysex_Editor_Disconnect(m, 6); },
          "F0 00 7D 51 06 42 18 F7" },
        { "display offset (config 766), model 8",
          [](juce::MidiMessage* m) { return M::Create_Sysex_Get_Display_Offset(m, 8); },
          "F0 00 7D 51 08 35 7E 05 1A F7" },
        { "param set 106/3/100/1, model 8",
          [&](juce::MidiMessage* m) { return M::Create_Sysex_Param_Set(m, &paramSet, 8); },
          "F0 00 7D 51 08 02 6A 00 03 00 64 00 00 01 5A F7" },
        { "config 0x1234, model 3", [&](juce::MidiMessage* m) { return M::Create_Sysex_Get_Config(m, &config, 3); },
          "F0 00 7D 51 03 35 34 24 7A F7" },
        { "mute, model 3", [&](juce::MidiMessage* m) { return M::Create_Sysex_Mute(m, &mute, 3); },
          "F0 00 7D 51 03 3E 02 63 F7" },
        { "unmute, model 6", [&](juce::MidiMessage* m) { return M::Create_Sysex_Mute(m, &unmute, 6); },
          "F0 00 7D 51 06 3E 01 65 F7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexText(built(c.build)), c.expected) << c.what;
}

TEST(SysExCatalogueTest, GoldenRequestRecords)
{
    struct Case
    {
        const char* what;
        std::function<bool(ZELMidiMessage*)> build;
        const char* expected;
        int replies;
    };
    // ALL_CABS goes out as 7F 7F, the largest 14-bit value. Index 612 goes as 612 & 0x7F = 0x64
    // and 612 >> 7 = 4.
    M::PAYLOAD_GET_CABNAME all;
    all.cabIndex = M::CAB_INDEX(M::PAYLOAD_GET_CABNAME::ALL_CABS);
    M::PAYLOAD_GET_CABNAME one;
    one.cabIndex = M::CAB_INDEX(612);
    // The states request expects two replies, the state words and then the scene, as
    // EffectStatesAndScene feeds them. A single cab name expects one reply. The all-cab and dump
    // requests start at 3, before any start-of-list reply arrives.
    const Case cases[] = {
        { "effect states, model 3", [](ZELMidiMessage* r) { return M::Create_Sysex_Query_States(r, 3); },
          "F0 00 7D 51 03 0E 51 F7", 2 },
        { "all cab names, model 8", [&](ZELMidiMessage* r) { return M::Create_Sysex_Cabname(r, &all, 8); },
          "F0 00 7D 51 08 12 7F 7F 46 F7", 3 },
        { "cab name 612, model 8", [&](ZELMidiMessage* r) { return M::Create_Sysex_Cabname(r, &one, 8); },
          "F0 00 7D 51 08 12 64 04 26 F7", 1 },
        { "parameter dump of effect 108, model 6",
          [](ZELMidiMessage* r) { return M::Create_Sysex_Param_Dump(r, 108, 6); }, "F0 00 7D 51 06 01 6C 00 37 F7", 3 },
    };
    for (const auto& c : cases)
    {
        ZELMidiMessage request(3000);
        ASSERT_TRUE(c.build(&request)) << c.what;
        EXPECT_EQ(hexText(bytesOf(request.getMidiMessage())), c.expected) << c.what;
        EXPECT_EQ(request.getExpectedResponseCount(), c.replies) << c.what;
    }
}

TEST(SysExCatalogueTest, BuildersRefuseNullArgumentsAndFollowTheConnectedModel)
{
    M::PAYLOAD_MUTE mute;
    M::PAYLOAD_GET_CABNAME cab;
    juce::MidiMessage msg;
    // Each builder must return false for a null output or a null payload pointer instead of
    // building anything.
    EXPECT_FALSE(M::Create_Sysex_WhoAmI(nullptr));
    EXPECT_FALSE(M::Create_Sysex_Query_Version(nullptr));
    EXPECT_FALSE(M::Create_Sysex_Mute(nullptr, &mute));
    EXPECT_FALSE(M::Create_Sysex_Mute(&msg, nullptr));
    EXPECT_FALSE(M::Create_Sysex_Param_Set(&msg, nullptr));
    EXPECT_FALSE(M::Create_Sysex_Get_Config(&msg, nullptr));
    EXPECT_FALSE(M::Create_Sysex_Query_States(nullptr));
    EXPECT_FALSE(M::Create_Sysex_Cabname(nullptr, &cab));
    ZELMidiMessage request(3000);
    EXPECT_FALSE(M::Create_Sysex_Cabname(&request, nullptr));
    EXPECT_FALSE(M::Create_Sysex_Param_Dump(nullptr, 1));

    // g_deviceId is process-wide. Its old value is kept and stored back at the end so later tests
    // frame to the same model.
    const uint8_t before = M::g_deviceId.load();
    M::g_deviceId.store(7);
    // With no model argument, the builder frames to whatever g_deviceId holds, here 7.
    EXPECT_EQ(hexText(built([](juce::MidiMessage* m) { return M::Create_Sysex_Query_Version(m); })),
              hexText(frameByHand(7, 0x08, {})));
    EXPECT_EQ(hexText(built([](juce::MidiMessage* m) { return M::Create_Sysex_WhoAmI(m); })),
              "F0 00 7D 51 7F 00 23 F7")
        << "who-am-I always goes to the broadcast model";
    M::g_deviceId.store(before);
}

TEST(SysExCatalogueTest, StatusAndWhoAmIReplies)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool statusOk;
        uint8_t function, result;
        bool whoOk;
        uint8_t model;
    };
    // On refusal both parsers leave the model at 0. The refused cases are a 7-byte status, a
    // two-byte payload under another function, a 5-byte stub and a non-SysEx message.
    const Case cases[] = {
        { status(8, 0x3E, 0), true, 0x3E, 0, true, 8 }, // any echoed function identifies the model
        { status(3, 0x00, 5), true, 0x00, 5, false, 0 },
        { hexBytes("F0 00 7D 51 03 64 F7"), false, 0, 0, false, 0 }, // 7 bytes: too short
        { frameByHand(3, 0x08, { 0x00, 0x00 }), false, 0, 0, false, 0 },
        { hexBytes("F0 00 7D 51 06"), false, 0, 0, false, 0 },
        { hexBytes("90 3C 64"), false, 0, 0, false, 0 },
    };
    for (const auto& c : cases)
    {
        const auto msg = messageOf(c.bytes);
        M::PAYLOAD_STATUSMSG s;
        EXPECT_EQ(M::Parse_Sysex_Status_Msg(&msg, &s), c.statusOk) << hexText(c.bytes);
        // The fields are only compared after a successful parse.
        if (c.statusOk)
        {
            EXPECT_EQ(s.function, c.function);
            EXPECT_EQ(s.result, c.result);
        }
        uint8_t model = 0;
        EXPECT_EQ(M::Parse_Sysex_WhoAmI(&msg, &model), c.whoOk) << hexText(c.bytes);
        EXPECT_EQ(model, c.model);
    }
    M::PAYLOAD_STATUSMSG s;
    // Both a null message and a null output are refused.
    EXPECT_FALSE(M::Parse_Sysex_Status_Msg(nullptr, &s));
    const auto ok = messageOf(status(3, 0, 0));
    EXPECT_FALSE(M::Parse_Sysex_Status_Msg(&ok, nullptr));
    EXPECT_FALSE(M::Parse_Sysex_WhoAmI(&ok, nullptr));
}

TEST(SysExCatalogueTest, VersionAndSystemInformation)
{
    const auto reply = messageOf(frameByHand(6, 0x08, { 20, 4, 1, 2, 3, 4 }));
    M::PAYLOAD_QUERY_VERSION v;
    // Passing true leaves furtherValues at zero, and passing false fills them from the four bytes
    // after major and minor. Major 20 and minor 4 make 20.04, and the model comes from header byte
    // 4.
    ASSERT_TRUE(M::Parse_Sysex_Query_Version(&reply, &v, true));
    EXPECT_EQ(v.majorVersion, 20u);
    EXPECT_EQ(v.minorVersion, 4u);
    EXPECT_FLOAT_EQ(v.version, 20.04f);
    EXPECT_EQ(v.model, 6);
    for (auto x : v.furtherValues)
        EXPECT_EQ(x, 0u);
    ASSERT_TRUE(M::Parse_Sysex_Query_Version(&reply, &v, false));
    EXPECT_EQ(v.furtherValues[0], 1u);
    EXPECT_EQ(v.furtherValues[3], 4u);

    // A short reply reads the missing fields as 0.
    const auto shortReply = messageOf(frameByHand(3, 0x08, { 19 }));
    ASSERT_TRUE(M::Parse_Sysex_Query_Version(&shortReply, &v, false));
    EXPECT_EQ(v.majorVersion, 19u);
    EXPECT_EQ(v.furtherValues[3], 0u);
    // A status reply that echoes 0x08 is not a version reply.
    const auto other = messageOf(status(3, 0x08, 0));
    EXPECT_FALSE(M::Parse_Sysex_Query_Version(&other, &v, true));

    // 0x1FF in value 0 keeps its low 8 bits; 512 user cabs in value 2.
    const auto sys = messageOf(frameByHand(8, 0x47, { 0x7F, 0x03, 0x05, 0x00, 0x00, 0x04, 0x7F, 0x7F }));
    M::PAYLOAD_GET_SYSINFO info;
    M::PAYLOAD_STATUSMSG st;
    // Values are 14-bit pairs. 0x7F | 0x03 << 7 = 0x1FF, of which 0xFF is kept. 00 05 gives 5, 00
    // 04 gives 4 << 7 = 512, and 7F 7F gives 16383.
    ASSERT_TRUE(M::Parse_Sysex_Get_SysInfo(&sys, &info, &st));
    EXPECT_EQ(info.values[0], 0xFF);
    EXPECT_EQ(info.values[1], 5);
    EXPECT_EQ(info.values[2], 512);
    EXPECT_EQ(info.values[3], 16383);

    // A status in place of the info reply fails the parse but still fills st with the echoed
    // function and result code, so a caller can see why.
    const auto refused = messageOf(status(8, 0x47, 9));
    EXPECT_FALSE(M::Parse_Sysex_Get_SysInfo(&refused, &info, &st));
    EXPECT_EQ(st.function, 0x47);
    EXPECT_EQ(st.result, 9);
    // The parse needs both outputs.
    EXPECT_FALSE(M::Parse_Sysex_Get_SysInfo(&sys, &info, nullptr));
    EXPECT_FALSE(M::Parse_Sysex_Get_SysInfo(&sys, nullptr, &st));
}

TEST(SysExCatalogueTest, SingleCabNames)
{
    const std::string allA(32, 'A');
    M::CABNAME name;
    // The name keeps 31 of the 32 'A' bytes. format reads 0x41, the value of the 32nd name byte.
    const auto at42 = messageOf(cabnameReply(8, 612, allA));
    ASSERT_TRUE(M::Parse_Single_Sysex_Cabname(&at42, &name));
    EXPECT_EQ(name.cabIndex, M::CAB_INDEX(612));
    EXPECT_EQ(std::string(name.name), std::string(31, 'A'));
    EXPECT_EQ(name.format, 0x41);

    // 40 bytes: the name would run into the last byte.
    auto shortBytes = cabnameReply(8, 1, allA);
    // The name occupies offsets 8 to 39, so the erase removes its last two bytes.
    shortBytes.erase(shortBytes.begin() + 38, shortBytes.begin() + 40);
    ASSERT_EQ(shortBytes.size(), 40u);
    const auto at40 = messageOf(shortBytes);
    EXPECT_FALSE(M::Parse_Single_Sysex_Cabname(&at40, &name));

    // The length is right for a cab name (34 payload bytes), but function 0x13 is refused.
    const auto notName = messageOf(frameByHand(8, 0x13, std::vector<uint8_t>(34, 0x41)));
    EXPECT_FALSE(M::Parse_Single_Sysex_Cabname(&notName, &name));
}

TEST(SysExCatalogueTest, SmallReplies)
{
    const auto scene = messageOf(frameByHand(3, 0x29, { 5 }));
    M::PAYLOAD_SET_SCENE s;
    ASSERT_TRUE(M::Parse_Sysex_Set_Scene(&scene, &s));
    EXPECT_EQ(s.scene, 5u);

    const auto patch = messageOf(frameByHand(3, 0x14, { 2, 0x45 }));
    M::PAYLOAD_PATCHNUM p;
    ASSERT_TRUE(M::Parse_Sysex_Patchnum(&patch, &p));
    EXPECT_EQ(p.first, 2u);
    EXPECT_EQ(p.second, 0x45u);

    // 0x2FE with a 21-bit value of 0x12345 kept to 16 bits.
    const auto config = messageOf(frameByHand(8, 0x35, { 0x7E, 0x05, 0x45, 0x46, 0x04 }));
    M::PAYLOAD_GET_CONFIG c;
    // 7E 05 gives 0x7E + 5·128 = 0x2FE. 45 46 04 gives 0x45 + 0x46·128 + 4·16384 = 0x12345, of
    // which the low 16 bits, 0x2345, are kept.
    ASSERT_TRUE(M::Parse_Sysex_Get_Config(&config, &c));
    EXPECT_EQ(c.configId, 0x2FE);
    EXPECT_EQ(c.value, 0x2345);
    M::PAYLOAD_DISPLAY_OFFSET d;
    d.reserved = 77;
    // The display-offset parser reads the same config reply but writes only displayOffset, so
    // reserved keeps the 77 set above.
    ASSERT_TRUE(M::Parse_Sysex_Get_Display_Offset(&config, &d));
    EXPECT_EQ(d.displayOffset, 0x2345);
    EXPECT_EQ(d.reserved, 77);
    // A patch-number reply (0x14) is not a config reply.
    EXPECT_FALSE(M::Parse_Sysex_Get_Display_Offset(&patch, &d));
    EXPECT_FALSE(M::Parse_Sysex_Get_Display_Offset(&config, nullptr));

    const auto start = messageOf(multiStart(6, 300));
    M::PAYLOAD_MUTLIMSG_START ms;
    // 0x2C + 2·128 = 300.
    ASSERT_TRUE(M::Parse_Sysex_Multimsg_Start(&start, &ms));
    EXPECT_EQ(ms.itemCount, 300u);
    const auto end = messageOf(frameByHand(6, 0x33, {}));
    EXPECT_TRUE(M::Parse_Sysex_Multimsg_End(&end));
    // A start-of-list frame is not an end frame.
    EXPECT_FALSE(M::Parse_Sysex_Multimsg_End(&start));
    EXPECT_FALSE(M::Parse_Sysex_Multimsg_End(nullptr));

    std::vector<uint8_t> name(32, 'x');
    name[0] = 'C';
    const auto query = messageOf(frameByHand(3, 0x0F, name));
    M::PAYLOAD_QUERY_NAME q;
    // The 32 name bytes land in q.name[0] through q.name[31].
    ASSERT_TRUE(M::Parse_Sysex_Query_Name(&query, &q));
    EXPECT_EQ(q.name[0], 'C');
    EXPECT_EQ(q.name[31], 'x');
    auto shortName = frameByHand(3, 0x0F, std::vector<uint8_t>(30, 'x'));
    const auto shortQuery = messageOf(shortName); // 38 bytes
    // Thirty name bytes are too few, so the parse is refused.
    EXPECT_FALSE(M::Parse_Sysex_Query_Name(&shortQuery, &q));
}

// A grid payload is pairs of 14-bit values, four bytes per pair. Any payload that is empty or not
// a multiple of 4 fails.
TEST(SysExCatalogueTest, GridPairs)
{
    struct Case
    {
        std::vector<uint8_t> payload;
        bool ok;
        size_t pairs;
    };
    const Case cases[] = {
        { {}, false, 0 },                                              // 8 bytes, no pairs
        { { 1, 0, 2, 0, 0x7F, 0x7F, 0x00, 0x01 }, true, 2 },           // 16 bytes
        { { 1, 0, 2 }, false, 0 },                                     // not a multiple of 4
        { { 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0 }, true, 3 },
    };
    for (const auto& c : cases)
    {
        const auto msg = messageOf(frameByHand(3, 0x20, c.payload));
        M::PAYLOAD_GRID grid;
        // The outputs are pre-filled to show that success replaces them, not appends, and failure
        // leaves both empty.
        grid.first = { 9, 9, 9, 9, 9 };
        grid.second = { 9 };
        EXPECT_EQ(M::Parse_Sysex_Get_Grid(&msg, &grid), c.ok) << c.payload.size();
        EXPECT_EQ(grid.first.size(), c.pairs);
        EXPECT_EQ(grid.second.size(), c.pairs);
    }
    // 1,0 gives 1; 2,0 gives 2; 7F 7F gives 16383; 00 01 gives 1 << 7 = 128.
    const auto msg = messageOf(frameByHand(3, 0x20, { 1, 0, 2, 0, 0x7F, 0x7F, 0x00, 0x01 }));
    M::PAYLOAD_GRID grid;
    ASSERT_TRUE(M::Parse_Sysex_Get_Grid(&msg, &grid));
    EXPECT_EQ(grid.first, (std::vector<uint16_t> { 1, 16383 }));
    EXPECT_EQ(grid.second, (std::vector<uint16_t> { 2, 128 }));
    EXPECT_FALSE(M::Parse_Sysex_Get_Grid(nullptr, &grid));
}

TEST(SysExCatalogueTest, ParameterReplies)
{
    // effect 106, parameter 3, value 0x12345 (21 bits), 4: 9, 5: 300, 6: 1, text "12.5 dB".
    std::vector<uint8_t> p { 0x6A, 0, 3, 0, 0x45, 0x46, 0x04, 9, 0x2C, 0x02, 1, 0 };
    for (char ch : std::string("12.5 dB"))
        p.push_back(static_cast<uint8_t>(ch));
    p.push_back(0);
    // The fields take 12 payload bytes, so the zero-terminated text starts at offset 6 + 12 = 18.
    const auto set = messageOf(frameByHand(8, 0x02, p));
    M::PAYLOAD_PARAM_SET_IN in;
    ASSERT_TRUE(M::Parse_Sysex_Param_Set(&set, &in));
    EXPECT_EQ(in.effectId, 106);
    EXPECT_EQ(in.paramId, 3);
    // The 21-bit value is cut to 16 bits, like the config value.
    EXPECT_EQ(in.value, 0x2345);
    EXPECT_EQ(in.field4, 9);
    // 0x2C + 2·128 = 300.
    EXPECT_EQ(in.field5, 300);
    EXPECT_EQ(in.field6, 1);
    EXPECT_EQ(in.text, "12.5 dB");

    // A status reply for 0x02 is not a parameter value.
    const auto refusal = messageOf(status(8, 0x02, 1));
    EXPECT_FALSE(M::Parse_Sysex_Param_Set(&refusal, &in));

    // The same numbers in a parameter dump item; a text without its zero byte stops
    // before the checksum.
    p.pop_back();
    const auto dump = messageOf(frameByHand(8, 0x01, p));
    M::PAYLOAD_PARAM_SET_IN item;
    ASSERT_TRUE(M::Parse_Single_Sysex_Param_Dump(&dump, &item));
    EXPECT_EQ(item.effectId, 106);
    EXPECT_EQ(item.field4, 9);
    EXPECT_EQ(item.field6, 1);
    EXPECT_EQ(item.text, "12.5 dB");
    // The set reply has function 0x02, which the dump-item parser refuses because it wants 0x01.
    EXPECT_FALSE(M::Parse_Single_Sysex_Param_Dump(&set, &item));

    // A reply without payload.
    const auto bare = messageOf(frameByHand(8, 0x02, {}));
    ASSERT_TRUE(M::Parse_Sysex_Param_Set(&bare, &in));
    // The first field reads the checksum (0x56) and the F7 (masked to 0x77): still inside
    // the message. The second lies past its end and reads 0.
    EXPECT_EQ(in.effectId, 0x56 | (0x77 << 7));
    EXPECT_EQ(in.paramId, 0);
    EXPECT_EQ(in.text, "");
}

TEST(SysExCatalogueTest, EffectStatesAndScene)
{
    // Two words: 0x6A000102 (X state) and 0x6C000000; then the scene.
    auto word = [](uint32_t w) {
        // Splits a 32-bit word into five 7-bit groups, low first.
        std::vector<uint8_t> b;
        for (int i = 0; i < 5; ++i)
            b.push_back(static_cast<uint8_t>((w >> (7 * i)) & 0x7F));
        return b;
    };
    std::vector<uint8_t> states { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x0E };
    for (uint32_t w : { 0x6A000102u, 0x6C000000u, 0x01020304u })
        for (auto b : word(w))
            states.push_back(b);
    states.push_back(0xF7); // no checksum byte
    // The reply is 6 header bytes, then 3·5 group bytes, then F7: 22 in all.
    ASSERT_EQ(states.size(), 22u);

    const auto sent = frameByHand(3, 0x0E, {});
    auto request = answered(sent, { states, frameByHand(3, 0x29, { 2 }) });
    M::PAYLOAD_QUERY_STATES s;
    M::PAYLOAD_SET_SCENE scene;
    // The states come from the first reply and the scene from the second. The expectations place
    // the effect id in each word's top byte, byte2 in bits 16 to 23, byte1 in bits 8 to 15 and
    // flags in the low byte.
    ASSERT_TRUE(M::Parse_Sysex_Query_States(request.get(), &s, &scene));
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].effectId, 0x6A);
    EXPECT_EQ(s[0].byte1, 0x01);
    EXPECT_TRUE(s[0].isXState());
    EXPECT_EQ(s[1].effectId, 0x6C);
    EXPECT_FALSE(s[1].isXState());
    EXPECT_EQ(s[2].byte2, 0x02);
    EXPECT_EQ(s[2].flags, 0x04);
    EXPECT_EQ(scene.scene, 2u);

    auto bad = states;
    // The extra byte leaves 16 bytes between header and F7. That is not a multiple of 5, so the
    // reply is refused.
    bad.insert(bad.end() - 1, 0x00); // 23 bytes
    auto badRequest = answered(sent, { bad, frameByHand(3, 0x29, { 2 }) });
    EXPECT_FALSE(M::Parse_Sysex_Query_States(badRequest.get(), &s, &scene));

    // A status in place of the scene reply is refused.
    auto strange = answered(sent, { states, status(3, 0x0E, 0) });
    EXPECT_FALSE(M::Parse_Sysex_Query_States(strange.get(), &s, &scene));

    // Two replies are expected but only one is in, so the request is not complete.
    auto incomplete = answered(sent, { states }, 2);
    EXPECT_FALSE(M::Parse_Sysex_Query_States(incomplete.get(), &s, &scene));

    // The same replies attached to a version request (0x08) are not read as states.
    auto wrongRequest = answered(frameByHand(3, 0x08, {}), { states, frameByHand(3, 0x29, { 2 }) });
    EXPECT_FALSE(M::Parse_Sysex_Query_States(wrongRequest.get(), &s, &scene));
    EXPECT_FALSE(M::Parse_Sysex_Query_States(request.get(), nullptr, &scene));
    EXPECT_FALSE(M::Parse_Sysex_Query_States(nullptr, &s, &scene));
}

TEST(SysExCatalogueTest, AllCabNamesNeedTheAnnouncedCount)
{
    const auto sent = frameByHand(8, 0x12, { 0x7F, 0x7F });
    // Each name is 31 letters with 0x80 as its 32nd byte.
    const auto a = cabnameReply(8, 0, std::string(31, 'a') + "\x80");
    const auto b = cabnameReply(8, 1, std::string(31, 'b') + "\x80");
    const auto c = cabnameReply(8, 2, std::string(31, 'c') + "\x80");
    const auto end = frameByHand(8, 0x33, {});

    struct Case
    {
        const char* what;
        std::vector<std::vector<uint8_t>> replies;
        bool ok;
        int names;
    };
    // A list is taken whole or not at all.
    const Case cases[] = {
        { "two announced, two sent", { multiStart(8, 2), a, b, end }, true, 2 },
        { "two announced, three sent", { multiStart(8, 2), a, b, c }, false, 0 },
        { "a stranger in the reply", { multiStart(8, 2), a, status(8, 0x12, 0), end }, false, 0 },
        { "no announcement", { a, b, c }, false, 0 },
        { "the announcement twice", { multiStart(8, 2), multiStart(8, 2), a, b }, false, 0 },
        { "names out of order", { multiStart(8, 2), b, a, end }, false, 0 },
        { "a name twice", { multiStart(8, 2), a, a, end }, false, 0 },
        { "the end first", { end, multiStart(8, 1), a }, false, 0 },
        { "another model's name", { multiStart(8, 2), a, cabnameReply(6, 1, std::string(31, 'b') + "\x80"), end },
          false, 0 },
    };
    for (const auto& cs : cases)
    {
        auto request = answered(sent, cs.replies);
        M::PAYLOAD_CABNAMES names;
        EXPECT_EQ(M::Parse_Completed_Sysex_Cabname(request.get(), &names), cs.ok) << cs.what;
        // A refused list yields no names at all, never part of a list.
        EXPECT_EQ(names.size(), cs.names) << cs.what;
    }
    // The request for one cab holds its one name.
    auto one = answered(frameByHand(8, 0x12, { 2, 0 }), { c });
    M::PAYLOAD_CABNAMES single;
    ASSERT_TRUE(M::Parse_Completed_Sysex_Cabname(one.get(), &single));
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].cabIndex, M::CAB_INDEX(2));

    // Four replies are expected and three are in, so the list is still open.
    auto waiting = answered(sent, { multiStart(8, 2), a, b }, 4);
    M::PAYLOAD_CABNAMES names;
    EXPECT_FALSE(M::Parse_Completed_Sysex_Cabname(waiting.get(), &names)) << "not complete yet";

    // Names before the announcement, which then announces none: the start lowers the
    // count below what is in, the request completes with more replies than expected,
    // and those replies are not the reply announced.
    auto overshot = std::make_unique<ZELMidiMessage>(messageOf(sent), 3000);
    overshot->setExpectedResponseCount(3);
    overshot->receivedMessage(messageOf(a));
    overshot->receivedMessage(messageOf(b));
    overshot->setExpectedResponseCount(2); // N = 0, as the MIDI processing thread sets it
    overshot->receivedMessage(messageOf(multiStart(8, 0)));
    // The request is confirmed complete before parsing, so the refusal below comes from the parser
    // and not from a waiting request.
    ASSERT_EQ(overshot->GetInternalMessageState(), eZELMsgComplete);
    names.clear();
    EXPECT_FALSE(M::Parse_Completed_Sysex_Cabname(overshot.get(), &names));
}

TEST(SysExCatalogueTest, ParameterDumpWalk)
{
    // The dump request names effect 108 as 6C 00.
    const auto sent = frameByHand(6, 0x01, { 108, 0 });
    // Each item has a 14-byte payload: effect, parameter, a one-group value, zeroed further fields
    // and the text "x" with its zero.
    const auto item = [](uint8_t effect, uint8_t param, uint8_t value) {
        return frameByHand(6, 0x01, { effect, 0, param, 0, value, 0, 0, 0, 0, 0, 0, 0, 'x', 0 });
    };
    const auto end = frameByHand(6, 0x33, {});
    // Parameters 12 then 1 are accepted. Unlike the cab names, no ascending order is needed, only
    // distinct parameters of the requested effect, as many as announced.
    auto request = answered(sent, { multiStart(6, 2), item(108, 12, 1), item(108, 1, 5), end });
    juce::Array<M::PAYLOAD_PARAM_SET_IN> items;
    ASSERT_TRUE(M::Parse_Completed_Sysex_Param_Dump(request.get(), &items));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].paramId, 1);
    EXPECT_EQ(items[1].value, 5);
    EXPECT_EQ(items[1].text, "x");

    const std::pair<const char*, std::vector<std::vector<uint8_t>>> refused[] = {
        { "an item missing", { multiStart(6, 3), item(108, 0, 1), item(108, 1, 1), end } },
        { "a parameter twice", { multiStart(6, 2), item(108, 1, 1), item(108, 1, 1), end } },
        { "another effect's parameter", { multiStart(6, 2), item(108, 1, 1), item(109, 2, 1), end } },
        { "no announcement", { item(108, 1, 1), item(108, 2, 1), end } },
    };
    for (const auto& [what, replies] : refused)
    {
        items.clear();
        EXPECT_FALSE(M::Parse_Completed_Sysex_Param_Dump(answered(sent, replies).get(), &items)) << what;
        // Each refused walk must leave the items array empty.
        EXPECT_TRUE(items.isEmpty()) << what;
    }
}

TEST(SysExCatalogueTest, UnaskedMessages)
{
    M::PAYLOAD_TUNER tuner;
    const auto t = messageOf(frameByHand(3, 0x0D, { 1, 2, 3 }));
    ASSERT_TRUE(M::Parse_Sysex_Tuner(&t, &tuner));
    // The tuner keeps its payload bytes as values.
    EXPECT_EQ(tuner.values[2], 3u);

    M::PAYLOAD_LOOPER_STATE looper;
    const auto l = messageOf(frameByHand(3, 0x23, { 4, 5 }));
    ASSERT_TRUE(M::Parse_Sysex_Looper_State(&l, &looper));
    EXPECT_EQ(looper.state, 4);
    EXPECT_EQ(looper.position, 5);
    // A status reply echoing 0x23 is accepted as a looper message and reads state 0.
    const auto ok = messageOf(status(3, 0x23, 0));
    ASSERT_TRUE(M::Parse_Sysex_Looper_State(&ok, &looper));
    EXPECT_EQ(looper.state, 0);

    M::PAYLOAD_BROADCAST_KNOB knob;
    // The payload is triples: a 14-bit id (01 01 gives 1 + 128 = 129) and a one-byte value.
    const auto k = messageOf(frameByHand(3, 0x38, { 0x01, 0x01, 0x40, 0x02, 0x00, 0x7F }));
    ASSERT_TRUE(M::Parse_Sysex_Broadcast_Knob(&k, &knob));
    ASSERT_EQ(knob.count, 2);
    EXPECT_EQ(knob.ids[0], 129);
    EXPECT_EQ(knob.values[1], 0x7F);
    const auto kBad = messageOf(frameByHand(3, 0x38, { 0x01, 0x01 }));
    // Two bytes make no whole triple, so the parse is refused.
    EXPECT_FALSE(M::Parse_Sysex_Broadcast_Knob(&kBad, &knob));
    const auto kMany = messageOf(frameByHand(3, 0x38, std::vector<uint8_t>(3 * 20, 1)));
    ASSERT_TRUE(M::Parse_Sysex_Broadcast_Knob(&kMany, &knob));
    EXPECT_EQ(knob.count, 16) << "at most 16 pairs are kept";

    M::PAYLOAD_BROADCAST_MODIFIER mod;
    // Setting bytes[0] first shows that the parse writes only bytes[2]. The payload byte lands
    // there, and a status reply zeroes it.
    mod.bytes[0] = 1;
    const auto bm = messageOf(frameByHand(3, 0x39, { 9 }));
    ASSERT_TRUE(M::Parse_Sysex_Broadcast_Modifier(&bm, &mod));
    EXPECT_EQ(mod.bytes[2], 9);
    ASSERT_TRUE(M::Parse_Sysex_Broadcast_Modifier(&ok, &mod));
    EXPECT_EQ(mod.bytes[2], 0);
    EXPECT_EQ(mod.bytes[0], 1);

    M::PAYLOAD_EFFECT_START es;
    // 40 01 gives 0x40 + 128 = 0xC0. The flags byte 5 has bits 0 and 2 set, which bits[0] and
    // bits[2] report.
    const auto e = messageOf(frameByHand(3, 0x74, { 1, 0, 0x40, 0x01, 0x05 }));
    ASSERT_TRUE(M::Parse_Sysex_Effect_Start(&e, &es));
    EXPECT_EQ(es.second, 0xC0);
    EXPECT_EQ(es.flags, 5);
    EXPECT_TRUE(es.bits[0]);
    EXPECT_FALSE(es.bits[1]);
    EXPECT_TRUE(es.bits[2]);

    M::PAYLOAD_SYSTEM_DATA_START sd;
    // Three groups of 7F give 21 set bits, 0x1FFFFF.
    const auto s = messageOf(frameByHand(3, 0x61, { 0x7F, 0x7F, 0x7F }));
    ASSERT_TRUE(M::Parse_Sysex_System_Data_Start(&s, &sd));
    EXPECT_EQ(sd.value, 0x1FFFFFu);

    M::PAYLOAD_PATCH_PLUS_CAB_DUMP pc;
    const auto pp = messageOf(frameByHand(3, 0x46, { 0x0F, 2 }));
    ASSERT_TRUE(M::Parse_Sysex_Patch_Plus_Cab_Dump(&pp, &pc));
    EXPECT_EQ(pc.first, 0x0F);
    // A system-data-start message is refused by the patch-plus-cab parser.
    EXPECT_FALSE(M::Parse_Sysex_Patch_Plus_Cab_Dump(&s, &pc));
}

TEST(SysExCatalogueTest, ParsersRefuseOtherFunctionsAndShortMessages)
{
    // Every single-message parser against a message of another function, a 5-byte stub
    // and a non-SysEx message.
    const std::vector<std::vector<uint8_t>> wrong = { frameByHand(3, 0x7E, { 1, 2, 3 }), hexBytes("F0 00 7D 51 03"),
                                                      hexBytes("B0 07 64") };
    for (const auto& bytes : wrong)
    {
        const auto m = messageOf(bytes);
        M::PAYLOAD_QUERY_VERSION v;
        M::CABNAME c;
        M::PAYLOAD_MUTLIMSG_START ms;
        M::PAYLOAD_SET_SCENE sc;
        M::PAYLOAD_GRID g;
        M::PAYLOAD_QUERY_NAME qn;
        M::PAYLOAD_PATCHNUM pn;
        M::PAYLOAD_PARAM_SET_IN ps;
        M::PAYLOAD_GET_CONFIG gc;
        M::PAYLOAD_TUNER tu;
        M::PAYLOAD_EFFECT_START es;
        M::PAYLOAD_SYSTEM_DATA_START sd;
        EXPECT_FALSE(M::Parse_Sysex_Query_Version(&m, &v, false));
        EXPECT_FALSE(M::Parse_Single_Sysex_Cabname(&m, &c));
        EXPECT_FALSE(M::Parse_Sysex_Multimsg_Start(&m, &ms));
        EXPECT_FALSE(M::Parse_Sysex_Set_Scene(&m, &sc));
        EXPECT_FALSE(M::Parse_Sysex_Get_Grid(&m, &g));
        EXPECT_FALSE(M::Parse_Sysex_Query_Name(&m, &qn));
        EXPECT_FALSE(M::Parse_Sysex_Patchnum(&m, &pn));
        EXPECT_FALSE(M::Parse_Sysex_Param_Set(&m, &ps));
        EXPECT_FALSE(M::Parse_Single_Sysex_Param_Dump(&m, &ps));
        EXPECT_FALSE(M::Parse_Sysex_Get_Config(&m, &gc));
        EXPECT_FALSE(M::Parse_Sysex_Tuner(&m, &tu));
        EXPECT_FALSE(M::Parse_Sysex_Effect_Start(&m, &es));
        EXPECT_FALSE(M::Parse_Sysex_System_Data_Start(&m, &sd));
    }
}

TEST(SysExCatalogueTest, FieldTablesAreWellFormed)
{
    // Thirty-five tables exist in all (twenty-five here, ten with the IR messages); every
    // table ends with the end row, starts at byte 6 and lays its fields without gaps.
    const SYSEX_MSG_TABLE* tables[] = {
        M::g_QUERY_VERSION,    M::g_GET_SYSINFO,         M::g_CABNAME_Outgoing,     M::g_CABNAME,
        M::g_MULTIMSG_START,   M::g_QUERY_STATES,        M::g_SET_SCENE,            M::g_GRID,
        M::g_PARAM_DUMP_outgoing, M::g_PARAM_DUMP_incoming, M::g_QUERY_NAME,        M::g_PATCHNUM,
        M::g_PARAM_SET_OUT,    M::g_PARAM_SET_IN,        M::g_GET_CONFIG_Outgoing,  M::g_GET_CONFIG_Incoming,
        M::g_MUTE,             M::g_STATUS_MSG,          M::g_TUNER,                M::g_LOOPER_STATE,
        M::g_BROADCAST_KNOB_incoming, M::g_BROADCAST_MODIFIER_incoming, M::g_EFFECT_START,
        M::g_SYSTEM_DATA_START, M::g_PATCH_PLUS_CAB_DUMP,
    };
    for (const auto* t : tables)
    {
        uint32_t expectedIndex = 6;
        int rows = 0;
        // The walk requires each field to start where the previous one ended, beginning at offset
        // 6.
        for (; t[rows].fieldId != SYSEX_TABLE_END; ++rows)
        {
            EXPECT_EQ(t[rows].byteIndex, expectedIndex);
            // A text field has no fixed length, so the walk stops there and nothing after it is
            // checked.
            if (t[rows].byteCount == SYSEX_TEXT_FIELD)
                break;
            expectedIndex += t[rows].byteCount;
        }
        EXPECT_LT(rows, 10);
    }
    // 2 + 2 + 3 + 1 = 8, the payload of the param-set request in GoldenRequests.
    EXPECT_EQ(SysExTable_GetPayloadSize(M::g_PARAM_SET_OUT), 8u);
    EXPECT_EQ(SysExTable_GetIndex(M::g_PARAM_SET_IN, 3), SYSEX_NO_FIELD) << "the reply table has no field 3";
}
