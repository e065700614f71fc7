/*
 * Builds the sysex messages that move cabinet and raw IR word dumps, byte for byte, with local
 * helpers, and checks ZELSysexMsg's creators, parsers and blob verifiers against them. Each dump
 * is a start message, data messages of 32 words each and an end message carrying the XOR of all
 * words. The helpers frame those messages, join them into one blob, or feed them as replies into a
 * ZELMidiMessage capture request, where a STATUS reply goes first. Tests then damage single
 * messages or bytes and expect the parsers to refuse the result without writing partial output.
 */
#include "SysexBytes.h"
#include "ZELSysexMsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using M = ZELSysexMsg;

namespace
{
// Makes n deterministic words from a linear congruential step that wraps modulo 2^32, so the same
// seed always yields the same sequence. A shorter call is therefore a prefix of a longer one:
// testWords(32, 7) equals the first 32 words of testWords(2048, 7).
std::vector<uint32_t> testWords(size_t n, uint32_t seed)
{
    std::vector<uint32_t> w(n);
    uint32_t x = seed;
    for (auto& v : w)
    {
        x = x * 1664525u + 1013904223u; // any varied pattern will do
        v = x;
    }
    return w;
}

// Splits a 32-bit value into five 7-bit bytes, lowest bits first, so every byte stays below 0x80
// as sysex data requires. 35 bits cover all 32; for 0xFFFFFFFF this gives 7F 7F 7F 7F 0F, because
// only 4 bits remain for the fifth byte.
std::vector<uint8_t> u32Bytes(uint32_t v)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < 5; ++i)
        b.push_back(static_cast<uint8_t>((v >> (7 * i)) & 0x7F));
    return b;
}

// The messages of a cab dump, framed by hand.
std::vector<std::vector<uint8_t>> cabDumpByHand(const std::vector<uint32_t>& words, uint32_t cab, uint8_t model,
                                                uint32_t checkWord)
{
    std::vector<std::vector<uint8_t>> msgs;
    // Models 6, 7 and 8 carry the cab number in two 7-bit bytes, high first, so 515 becomes 04 03.
    // Other models carry one byte. The trailing 00 10 is the sample count, low byte first: 0x10 <<
    // 7 = 2048.
    if (model == 6 || model == 7 || model == 8)
        msgs.push_back(frameByHand(model, 0x7A, { uint8_t(cab >> 7), uint8_t(cab & 0x7F), 0x00, 0x10 }));
    else
        msgs.push_back(frameByHand(model, 0x7A, { uint8_t(cab), 0x00, 0x10 }));
    // Integer division drops any words past a multiple of 32; a 2048-word input gives 64 data
    // messages.
    for (size_t k = 0; k < words.size() / 32; ++k)
    {
        // Each data payload is a count byte of 32 and a zero byte, then 32 words of five bytes
        // each, 162 bytes in all. With the 8 framing bytes that makes 170.
        std::vector<uint8_t> p { 32, 0 };
        for (size_t i = 0; i < 32; ++i)
            for (auto b : u32Bytes(words[32 * k + i]))
                p.push_back(b);
        msgs.push_back(frameByHand(model, 0x7B, p));
    }
    // The end message carries the check word passed in, not one computed here, so callers can
    // build dumps with wrong check words.
    msgs.push_back(frameByHand(model, 0x7C, u32Bytes(checkWord)));
    return msgs;
}

std::vector<std::vector<uint8_t>> rawDumpByHand(const std::vector<uint32_t>& words, uint8_t model, uint32_t checkWord)
{
    std::vector<std::vector<uint8_t>> msgs;
    // The count 00 00 40 decodes low byte first as 0x40 << 14 = 8192 words, which is 256 data
    // messages of 32.
    msgs.push_back(frameByHand(model, 0x67, { 0x00, 0x00, 0x40 })); // 8192 words
    for (size_t k = 0; k < words.size() / 32; ++k)
    {
        std::vector<uint8_t> p { 32, 0 };
        for (size_t i = 0; i < 32; ++i)
            for (auto b : u32Bytes(words[32 * k + i]))
                p.push_back(b);
        msgs.push_back(frameByHand(model, 0x68, p));
    }
    msgs.push_back(frameByHand(model, 0x69, u32Bytes(checkWord)));
    return msgs;
}

// XOR of all words, the check word a valid dump's end message must carry; an empty vector gives 0.
uint32_t xorOf(const std::vector<uint32_t>& w)
{
    uint32_t x = 0;
    for (auto v : w)
        x ^= v;
    return x;
}

std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& msgs)
{
    std::vector<uint8_t> out;
    for (const auto& m : msgs)
        for (auto b : m)
            out.push_back(b);
    return out;
}

// The creator sets how many replies the request expects from the operation; feeding every reply in
// order brings it to completion once that count is reached. The reply vector is expected to
// include any leading STATUS.
std::unique_ptr<ZELMidiMessage> captureRequest(uint8_t model, uint8_t operation,
                                               const std::vector<std::vector<uint8_t>>& replies)
{
    auto request = std::make_unique<ZELMidiMessage>(3000);
    M::PAYLOAD_CONTROL_IRCAP op;
    op.operation = operation;
    EXPECT_TRUE(M::Create_Sysex_Control_IR_Cap(request.get(), &op, model));
    for (const auto& r : replies)
        request->receivedMessage(messageOf(r));
    return request;
}

// Puts a STATUS reply (function 0x40, result 0) ahead of the dump, as a capture request receives
// it. A cab dump then has 1 + 1 + 64 + 1 = 67 replies and a raw dump 1 + 1 + 256 + 1 = 259.
std::vector<std::vector<uint8_t>> withStatus(uint8_t model, std::vector<std::vector<uint8_t>> msgs)
{
    msgs.insert(msgs.begin(), frameByHand(model, 0x64, { 0x40, 0x00 }));
    return msgs;
}
} // namespace

TEST(SysExIrMessagesTest, GoldenMessages)
{
    struct Case
    {
        const char* what;
        std::function<bool(juce::MidiMessage*)> build;
        std::string expected;
    };
    // Cab 515 needs the two-byte layout, 04 03; cab 103 fits the one-byte layout of model 3 as 67.
    M::PAYLOAD_CABIR_START s515;
    s515.cabNumber = M::CAB_NUMBER(515);
    M::PAYLOAD_CABIR_START s103;
    s103.cabNumber = M::CAB_NUMBER(103);
    M::PAYLOAD_CABIR_END end;
    end.checkWord = 0xDEADBEEF;
    // setName pads the name to 31 characters with spaces. The expected payload starts with 2C 02,
    // which is cab 300 (2 * 128 + 44) in two 7-bit bytes, low first.
    M::PAYLOAD_IRCAP_NAME name;
    name.cabNumber = M::CAB_NUMBER(300);
    name.setName("My Cab");
    // Each expected frame has six header bytes (F0, three fixed bytes, model, function), then the
    // payload, one checksum byte and F7; the name message is built through frameByHand so only its
    // payload is spelled out.
    const Case cases[] = {
        { "start, model 6, cab 515", [&](juce::MidiMessage* m) { return M::Create_Sysex_Cabir_Start(m, &s515, 6); },
          "F0 00 7D 51 06 7A 04 03 00 10 37 F7" },
        { "start, model 3, cab 103", [&](juce::MidiMessage* m) { return M::Create_Sysex_Cabir_Start(m, &s103, 3); },
          "F0 00 7D 51 03 7A 67 00 10 52 F7" },
        { "end, model 3, 0xDEADBEEF", [&](juce::MidiMessage* m) { return M::Create_Sysex_Cabir_End(m, &end, 3); },
          "F0 00 7D 51 03 7C 6F 7D 36 75 0D 7F F7" },
        { "capture name, slot 300, model 8",
          [&](juce::MidiMessage* m) { return M::Create_Sysex_Set_IRCap_Name(m, &name, 8); },
          hexText(frameByHand(8, 0x3F, hexBytes("2C 02 4D 79 20 43 61 62 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
                                                "20 20 20 20 20 20 20 20 20 20 20"))) },
    };
    for (const auto& c : cases)
    {
        juce::MidiMessage msg;
        ASSERT_TRUE(c.build(&msg)) << c.what;
        EXPECT_EQ(hexText(bytesOf(msg)), c.expected) << c.what;
    }
    juce::MidiMessage msg;
    ASSERT_TRUE(M::Create_Sysex_Set_IRCap_Name(&msg, &name, 8));
    // 6 header bytes + 2 cab bytes + 31 name bytes + checksum + F7 = 41.
    EXPECT_EQ(msg.getRawDataSize(), 41);
}

TEST(SysExIrMessagesTest, CaptureControlRequests)
{
    struct Case
    {
        uint8_t operation, argument;
        int replies;
    };
    // Operation 4 expects 67 replies, a whole cab dump plus STATUS; operation 5 expects 259, a raw
    // dump plus STATUS; every other operation expects only its STATUS.
    const Case cases[] = { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 }, { 3, 0, 1 },
                           { 4, 0, 67 }, { 5, 0, 259 }, { 6, 0, 1 }, { 7, 17, 1 } };
    for (const auto& c : cases)
    {
        ZELMidiMessage request(3000);
        M::PAYLOAD_CONTROL_IRCAP op;
        op.operation = c.operation;
        op.argument = c.argument;
        ASSERT_TRUE(M::Create_Sysex_Control_IR_Cap(&request, &op, 7));
        EXPECT_EQ(bytesOf(request.getMidiMessage()), frameByHand(7, 0x40, { c.operation, c.argument }));
        // Two payload bytes plus 8 framing bytes give 10.
        EXPECT_EQ(request.getMidiMessage().getRawDataSize(), 10);
        EXPECT_EQ(request.getExpectedResponseCount(), c.replies) << int(c.operation);
        M::PAYLOAD_CONTROL_IRCAP back;
        ASSERT_TRUE(M::Parse_Sysex_Control_IR_Cap(&request.getMidiMessage(), &back));
        EXPECT_EQ(back.operation, c.operation);
        EXPECT_EQ(back.argument, c.argument);
    }
    EXPECT_EQ(hexText(bytesOf([] {
                  ZELMidiMessage r(3000);
                  M::PAYLOAD_CONTROL_IRCAP op;
                  op.operation = 4;
                  M::Create_Sysex_Control_IR_Cap(&r, &op, 7);
                  return r.getMidiMessage();
              }())),
              "F0 00 7D 51 07 40 04 00 1F F7");
    ZELMidiMessage r(3000);
    // Null message or payload pointers are refused rather than dereferenced.
    EXPECT_FALSE(M::Create_Sysex_Control_IR_Cap(&r, nullptr));
    M::PAYLOAD_CONTROL_IRCAP op;
    EXPECT_FALSE(M::Create_Sysex_Control_IR_Cap(nullptr, &op));
}

TEST(SysExIrMessagesTest, CabNumberMustFitItsField)
{
    struct Case
    {
        uint8_t model;
        uint32_t cab;
        bool ok;
    };
    // The one-byte layout of models 1 and 3 holds 0 to 127; the two-byte layout holds up to 16383,
    // 7 bits twice. A value needing more bits is refused, not truncated.
    const Case cases[] = {
        { 3, 127, true },   { 3, 128, false }, { 3, 300, false }, { 1, 127, true },  { 1, 128, false },
        { 6, 16383, true }, { 7, 16384, false }, { 8, 515, true }, { 8, 0xFFFFFFFFu, false },
    };
    for (const auto& c : cases)
    {
        M::PAYLOAD_CABIR_START start;
        start.cabNumber = M::CAB_NUMBER(c.cab);
        juce::MidiMessage msg;
        EXPECT_EQ(M::Create_Sysex_Cabir_Start(&msg, &start, c.model), c.ok) << int(c.model) << " cab " << c.cab;
        if (c.ok)
        {
            M::PAYLOAD_CABIR_START back;
            ASSERT_TRUE(M::Parse_Sysex_Cabir_Start(&msg, &back));
            EXPECT_EQ(back.cabNumber, start.cabNumber);
            // The start defaults to 2048 samples when only the cab number is set.
            EXPECT_EQ(back.sampleCount, 2048u);
            // The one-byte layout gives a 3-byte payload and an 11-byte message, the two-byte
            // layout 12.
            EXPECT_EQ(msg.getRawDataSize(), (c.model == 3 || c.model == 1) ? 11 : 12);
        }
    }
    M::PAYLOAD_CABIR_START tooLong;
    tooLong.sampleCount = 16384;
    juce::MidiMessage msg;
    EXPECT_FALSE(M::Create_Sysex_Cabir_Start(&msg, &tooLong, 8));
}

TEST(SysExIrMessagesTest, StartLayoutFollowsTheSendersModel)
{
    // A 12-byte start whose model byte says 3 is read in the one-byte layout.
    const auto twelve = messageOf(frameByHand(3, 0x7A, { 0x04, 0x03, 0x00, 0x10 }));
    // The layout follows the model byte in the frame, not the message length. Read as model 3, the
    // payload 04 03 00 10 gives cab 4 and sample count 3 (03 + 00 << 7). Read as model 6, it gives
    // cab 4 * 128 + 3 = 515 and count 2048.
    M::PAYLOAD_CABIR_START s;
    ASSERT_TRUE(M::Parse_Sysex_Cabir_Start(&twelve, &s));
    EXPECT_EQ(s.cabNumber, M::CAB_NUMBER(4));
    EXPECT_EQ(s.sampleCount, 3u);
    const auto corvane = messageOf(frameByHand(6, 0x7A, { 0x04, 0x03, 0x00, 0x10 }));
    ASSERT_TRUE(M::Parse_Sysex_Cabir_Start(&corvane, &s));
    EXPECT_EQ(s.cabNumber, M::CAB_NUMBER(515));
    EXPECT_EQ(s.sampleCount, 2048u);
}

TEST(SysExIrMessagesTest, DataMessages)
{
    M::PAYLOAD_CABIR_DATA data;
    data.wordCount = 33;
    juce::MidiMessage msg;
    // A data message holds at most 32 words, so a count of 33 is refused before anything is
    // packed.
    EXPECT_FALSE(M::Create_Sysex_Cabir_Data(&msg, &data, 3));

    data.wordCount = 5;
    for (uint32_t i = 0; i < 32; ++i)
        data.words[i] = 0xFFFFFFFFu;
    ASSERT_TRUE(M::Create_Sysex_Cabir_Data(&msg, &data, 3));
    const auto bytes = bytesOf(msg);
    // The message length stays 170 whatever the count: unused word slots are still sent, filled
    // with zeros.
    ASSERT_EQ(bytes.size(), 170u);
    // Byte 6, right after the function byte, is the word count; words begin at byte 8, after the
    // zero byte.
    EXPECT_EQ(bytes[6], 5);
    for (size_t i = 8 + 5 * 5; i < 168; ++i)
        EXPECT_EQ(bytes[i], 0) << "word slots beyond the count are zero, byte " << i;
    EXPECT_EQ(hexText(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 13)), "7F 7F 7F 7F 0F");
    M::PAYLOAD_CABIR_DATA back;
    EXPECT_FALSE(M::Parse_Sysex_Cabir_Data(&msg, &back)) << "a count other than 32 is refused";

    // Same seed as the dump below, so these 32 words are exactly the first data message's
    // contents.
    const auto words = testWords(32, 7);
    const auto msgs = cabDumpByHand(testWords(2048, 7), 5, 3, 0);
    // msgs[0] is the start, so msgs[1] is the first data message.
    const auto full = messageOf(msgs[1]);
    ASSERT_TRUE(M::Parse_Sysex_Cabir_Data(&full, &back));
    EXPECT_EQ(back.wordCount, 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(back.words[i], words[static_cast<size_t>(i)]);

    auto cut = msgs[1];
    // Removing 10 bytes leaves the count at 32 but too few bytes for 32 words.
    cut.erase(cut.begin() + 100, cut.begin() + 110); // words missing: not read as zeros
    const auto cutMsg = messageOf(cut);
    EXPECT_FALSE(M::Parse_Sysex_Cabir_Data(&cutMsg, &back));

    auto thirtyOne = msgs[1];
    thirtyOne[6] = 31;
    const auto m31 = messageOf(thirtyOne);
    EXPECT_FALSE(M::Parse_Sysex_Cabir_Data(&m31, &back));

    M::PAYLOAD_RAWIR_DATA raw;
    auto rawBytes = msgs[1];
    // Byte 5 is the function byte; rewriting it to the raw data function makes the same payload a
    // raw data message, which the raw parser accepts and the cab parser refuses.
    rawBytes[5] = 0x68;
    const auto rawMsg = messageOf(rawBytes);
    ASSERT_TRUE(M::Parse_Sysex_RawIR_Data(&rawMsg, &raw));
    EXPECT_EQ(raw.words[31], words[31]);
    EXPECT_FALSE(M::Parse_Sysex_Cabir_Data(&rawMsg, &back));

    const auto endMsg = messageOf(frameByHand(3, 0x7C, u32Bytes(0xDEADBEEF)));
    M::PAYLOAD_CABIR_END e;
    ASSERT_TRUE(M::Parse_Sysex_Cabir_End(&endMsg, &e));
    EXPECT_EQ(e.checkWord, 0xDEADBEEFu);
    // An end payload needs all five bytes of the check word; two are not enough.
    const auto shortEnd = messageOf(frameByHand(3, 0x7C, { 1, 2 }));
    EXPECT_FALSE(M::Parse_Sysex_Cabir_End(&shortEnd, &e));
    const auto rawEnd = messageOf(frameByHand(3, 0x69, u32Bytes(0x12345678)));
    M::PAYLOAD_RAWIR_END re;
    ASSERT_TRUE(M::Parse_Sysex_RawIR_End(&rawEnd, &re));
    EXPECT_EQ(re.checkWord, 0x12345678u);
    // Raw start: first byte 3 is read back as first, and 00 40 decodes as 0x40 << 7 = 8192.
    const auto rawStart = messageOf(frameByHand(8, 0x67, { 3, 0x00, 0x40 }));
    M::PAYLOAD_RAWIR_START rs;
    ASSERT_TRUE(M::Parse_Sysex_RawIR_Start(&rawStart, &rs));
    EXPECT_EQ(rs.first, 3);
    EXPECT_EQ(rs.second, 8192);
}

TEST(SysExIrMessagesTest, CaptureNameIsPrintableAsciiPaddedWithSpaces)
{
    M::PAYLOAD_IRCAP_NAME name;
    name.cabNumber = M::CAB_NUMBER(2);
    // Holds a sysex terminator, a high-bit byte, a tab and a NUL, none of them printable ASCII;
    // the NUL ends the name, so D never shows up.
    const uint8_t raw[] = { 'A', 0xF7, 0x80, 0x09, 'B', 0x00, 'C', 'D' };
    std::memcpy(name.name, raw, sizeof(raw));
    juce::MidiMessage msg;
    ASSERT_TRUE(M::Create_Sysex_Set_IRCap_Name(&msg, &name, 3));
    const auto bytes = bytesOf(msg);
    // Two cab bytes and 31 name bytes give the 33-byte payload and 41-byte message in every
    // layout, model 3 included.
    ASSERT_EQ(bytes.size(), 41u);
    // Bytes outside printable ASCII go out as '_', by the rule every name follows.
    EXPECT_EQ(hexText(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 16)), "41 5F 5F 5F 42 20 20 20");
    // Every name byte must be a valid 7-bit data byte so an F7 in the name cannot end the frame
    // early.
    for (size_t i = 8; i < 39; ++i)
        EXPECT_LT(bytes[i], 0x80);
    EXPECT_TRUE(SysExHelper_IsValidFrame(bytes.data(), bytes.size()));

    // A 40-character name keeps its first 31 characters.
    name.setName("0123456789012345678901234567890123456789");
    // Byte 38 is the 31st name character (8 + 30); the character at index 30 of the string is '0'.
    ASSERT_TRUE(M::Create_Sysex_Set_IRCap_Name(&msg, &name, 3));
    EXPECT_EQ(bytesOf(msg)[38], '0');

    // Characters past ASCII become '_' one for one, as in every IR name; keeping their low
    // 8 bits would turn U+0141 into 'A' and U+0120 into a space.
    name.setName(juce::String(juce::CharPointer_UTF8("\xc5\x81od\xc4\xa0\xc3\xa9")));
    // The UTF-8 input decodes to five characters; the three non-ASCII ones each become one '_',
    // and the sixth byte is NUL, ending the name.
    EXPECT_EQ(hexText(std::vector<uint8_t>(name.name, name.name + 6)), "5F 6F 64 5F 5F 00");
    // 16384 needs 15 bits and does not fit in two 7-bit bytes, so the name message is refused.
    name.cabNumber = M::CAB_NUMBER(16384);
    EXPECT_FALSE(M::Create_Sysex_Set_IRCap_Name(&msg, &name, 3));
}

TEST(SysExCabDumpTest, WholeDumpPacksAndChecksForEachModel)
{
    const auto words = testWords(2048, 42);
    struct Case
    {
        uint8_t model;
        uint32_t cab;
        size_t size;
    };
    // Sizes follow from 11 or 12 bytes of start, 64 data messages of 170 bytes and a 13-byte end:
    // 11 + 10880 + 13 = 10904 for the one-byte layout, 10905 for the others.
    const Case cases[] = { { 3, 101, 10904 }, { 6, 515, 10905 }, { 7, 512, 10905 }, { 8, 700, 10905 } };
    for (const auto& c : cases)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE(M::Create_Sysex_Cab_Dump(words.data(), M::CAB_NUMBER(c.cab), c.model, blob));
        ASSERT_EQ(blob.getSize(), c.size) << int(c.model);
        EXPECT_EQ(M::CabDumpSize(c.model), c.size);
        const auto byHand = join(cabDumpByHand(words, c.cab, c.model, xorOf(words)));
        const auto* b = static_cast<const uint8_t*>(blob.getData());
        // The packed blob must equal the hand-built one with the XOR of the words as check word.
        EXPECT_TRUE(std::vector<uint8_t>(b, b + blob.getSize()) == byHand) << "byte-exact, model " << int(c.model);

        // The dump records are allocated on the heap, since a record holds all 2048 words and
        // perhaps more.
        auto out = std::make_unique<M::PAYLOAD_CAB_DUMP>();
        ASSERT_TRUE(M::Verify_Cab_Dump_Blob(blob.getData(), blob.getSize(), c.model, out.get()));
        EXPECT_EQ(out->cabNumber, M::CAB_NUMBER(c.cab));
        EXPECT_TRUE(std::equal(words.begin(), words.end(), out->words));

        // The same dump received as the replies of a capture request (STATUS first).
        auto request = captureRequest(c.model, 4, withStatus(c.model, cabDumpByHand(words, c.cab, c.model, xorOf(words))));
        // Operation 4 expects 67 replies, and withStatus supplies exactly 1 + 66, so the request
        // is complete.
        ASSERT_EQ(request->GetInternalMessageState(), eZELMsgComplete);
        auto fromRequest = std::make_unique<M::PAYLOAD_CAB_DUMP>();
        ASSERT_TRUE(M::Parse_Sysex_Cab_Dump(request.get(), fromRequest.get()));
        EXPECT_EQ(fromRequest->cabNumber, M::CAB_NUMBER(c.cab));
        EXPECT_TRUE(std::equal(words.begin(), words.end(), fromRequest->words));
    }
}

TEST(SysExCabDumpTest, DamagedBlobsAreRefused)
{
    const auto words = testWords(2048, 9);
    const auto msgs = cabDumpByHand(words, 100, 6, xorOf(words));
    const auto good = join(msgs);
    auto out = std::make_unique<M::PAYLOAD_CAB_DUMP>();
    // A sentinel in the output: each refused case must leave it unchanged, proving nothing was
    // written before the dump was judged.
    out->words[0] = 0x5A5A5A5A;

    auto flipped = good;
    // Offset 500 falls inside the payload of a data message, past the 12-byte start.
    flipped[500] ^= 0x01;
    auto missing = msgs;
    // Index 10 is a data message; the dump is then one message short.
    missing.erase(missing.begin() + 10);
    auto badCheck = cabDumpByHand(words, 100, 6, xorOf(words) ^ 1u);
    auto noEnd = msgs;
    noEnd.pop_back();
    auto noStart = msgs;
    noStart.erase(noStart.begin());
    auto extra = msgs;
    // The duplicate keeps every word but adds one message, so the message count no longer matches
    // the declared words.
    extra.insert(extra.begin() + 5, msgs[5]);
    auto trailing = good;
    trailing.push_back(0x00);
    auto leading = good;
    leading.insert(leading.begin(), 0x55);
    auto shortCount = cabDumpByHand(words, 100, 6, xorOf(words));
    // 00 08 decodes as 0x08 << 7 = 1024 samples while the blob still holds 2048 words.
    shortCount[0] = frameByHand(6, 0x7A, { 0, 100, 0x00, 0x08 }); // declares 1024 words

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t model;
    };
    // Each case differs from a good blob in one way only, so each refusal is due to that one
    // change. The blob for model 6 read as model 7 is refused because each frame's model byte must
    // match.
    const Case cases[] = {
        { "a flipped byte", flipped, 6 },
        { "a missing data message", join(missing), 6 },
        { "a bad check word", join(badCheck), 6 },
        { "no end message", join(noEnd), 6 },
        { "no start message", join(noStart), 6 },
        { "a repeated data message", join(extra), 6 },
        { "a byte after the dump", trailing, 6 },
        { "a byte before the dump", leading, 6 },
        { "a start declaring fewer words", join(shortCount), 6 },
        { "framed for another model", good, 7 },
        { "framed for another model (one-byte layout)", good, 3 },
        { "empty", {}, 6 },
    };
    for (const auto& c : cases)
    {
        // An empty vector's data() may be null, so the empty case passes a one-byte buffer with
        // size 0 instead.
        const uint8_t none = 0;
        EXPECT_FALSE(M::Verify_Cab_Dump_Blob(c.bytes.empty() ? &none : c.bytes.data(), c.bytes.size(), c.model, out.get()))
            << c.what;
        EXPECT_EQ(out->words[0], 0x5A5A5A5Au) << "nothing written: " << c.what;
    }
    // A null buffer is refused even when its stated size is that of a valid dump.
    EXPECT_FALSE(M::Verify_Cab_Dump_Blob(nullptr, 10905, 6, out.get()));
    // With a null output record the blob is only checked, and a good blob still passes.
    EXPECT_TRUE(M::Verify_Cab_Dump_Blob(good.data(), good.size(), 6, nullptr));
}

TEST(SysExCabDumpTest, DamagedRepliesAreRefused)
{
    const auto words = testWords(2048, 11);
    // msgs holds 66 messages: start at 0, data at 1 to 64, end at 65.
    const auto msgs = cabDumpByHand(words, 3, 8, xorOf(words));

    auto swapped = msgs;
    std::swap(swapped[0], swapped[1]); // data before the start
    auto twoStarts = msgs;
    // Inserting a second start and then dropping the data message that moved to index 4 keeps 66
    // messages, so the request still completes with 67 replies.
    twoStarts.insert(twoStarts.begin() + 3, msgs[0]);
    twoStarts.erase(twoStarts.begin() + 4);
    auto twoEnds = msgs;
    // Replacing the last data message with the end keeps the count but sends two ends.
    twoEnds[64] = msgs.back();
    auto otherModel = msgs;
    // Reframes the payload of msgs[7] for model 6: skipping six header bytes and dropping checksum
    // and F7 leaves just the payload.
    otherModel[7] = frameByHand(6, 0x7B, std::vector<uint8_t>(msgs[7].begin() + 6, msgs[7].end() - 2));
    auto stranger = msgs;
    // A well-framed message of an unrelated function in place of a data message.
    stranger[2] = frameByHand(8, 0x08, { 1 });
    auto halfDump = cabDumpByHand(std::vector<uint32_t>(words.begin(), words.begin() + 1024), 3, 8, 0);
    halfDump[0] = frameByHand(8, 0x7A, { 0, 3, 0x00, 0x08 }); // a start declaring 1024 words

    struct Case
    {
        const char* what;
        std::vector<std::vector<uint8_t>> replies;
    };
    const Case cases[] = {
        { "data before the start", withStatus(8, swapped) },
        { "two starts", withStatus(8, twoStarts) },
        { "two ends", withStatus(8, twoEnds) },
        { "a message of another model", withStatus(8, otherModel) },
        { "a stranger", withStatus(8, stranger) },
        { "a bad check word", withStatus(8, cabDumpByHand(words, 3, 8, xorOf(words) ^ 0x80000000u)) },
    };
    for (const auto& c : cases)
    {
        auto request = captureRequest(8, 4, c.replies);
        auto out = std::make_unique<M::PAYLOAD_CAB_DUMP>();
        EXPECT_FALSE(M::Parse_Sysex_Cab_Dump(request.get(), out.get())) << c.what;
    }

    // A dump that leaves words unfilled is refused even though its check word matches
    // the words it sent and the record's other words are zero.
    {
        auto replies = withStatus(8, halfDump);
        // Built by hand with the reply count set to the 35 replies sent (1 + 1 + 32 + 1), so the
        // request completes although only 1024 words arrive.
        auto request = std::make_unique<ZELMidiMessage>(messageOf(frameByHand(8, 0x40, { 4, 0 })), 3000);
        request->setExpectedResponseCount(static_cast<int>(replies.size()));
        for (const auto& r : replies)
            request->receivedMessage(messageOf(r));
        auto out = std::make_unique<M::PAYLOAD_CAB_DUMP>();
        EXPECT_FALSE(M::Parse_Sysex_Cab_Dump(request.get(), out.get()));
    }

    // A bad check word fails with the words kept in the record.
    {
        auto request = captureRequest(8, 4, withStatus(8, cabDumpByHand(words, 3, 8, xorOf(words) ^ 1u)));
        auto out = std::make_unique<M::PAYLOAD_CAB_DUMP>();
        // The words are decoded into the record before the check word is compared, so a check word
        // failure leaves them in place.
        EXPECT_FALSE(M::Parse_Sysex_Cab_Dump(request.get(), out.get()));
        EXPECT_TRUE(std::equal(words.begin(), words.end(), out->words));
    }

    // A STATUS belongs to a capture request only; a plain CAB_DUMP request has none.
    {
        // A request whose function is 0x19 instead of the capture function; the same replies with
        // a STATUS first are refused.
        auto request = std::make_unique<ZELMidiMessage>(messageOf(frameByHand(8, 0x19, {})), 3000);
        auto replies = withStatus(8, msgs);
        request->setExpectedResponseCount(static_cast<int>(replies.size()));
        for (const auto& r : replies)
            request->receivedMessage(messageOf(r));
        auto out = std::make_unique<M::PAYLOAD_CAB_DUMP>();
        EXPECT_FALSE(M::Parse_Sysex_Cab_Dump(request.get(), out.get()));

        auto plain = std::make_unique<ZELMidiMessage>(messageOf(frameByHand(8, 0x19, {})), 3000);
        // Without the STATUS, the 66 dump messages are what this request takes, and it succeeds.
        plain->setExpectedResponseCount(static_cast<int>(msgs.size()));
        for (const auto& r : msgs)
            plain->receivedMessage(messageOf(r));
        EXPECT_TRUE(M::Parse_Sysex_Cab_Dump(plain.get(), out.get()));
    }

    // 66 of 67 replies: not complete, refused.
    auto partial = captureRequest(8, 4, withStatus(8, std::vector<std::vector<uint8_t>>(msgs.begin(), msgs.end() - 1)));
    // The last message, the end, is missing, so 66 of the 67 replies the request waits for arrive.
    auto out = std::make_unique<M::PAYLOAD_CAB_DUMP>();
    EXPECT_FALSE(M::Parse_Sysex_Cab_Dump(partial.get(), out.get()));
    auto complete = std::make_unique<M::PAYLOAD_CONTROL_IRCAP_COMPLETE>();
    EXPECT_FALSE(M::Parse_Completed_Sysex_Control_IR_Cap(partial.get(), complete.get()));
}

TEST(SysExRawDumpTest, WholeRawDumpChecks)
{
    const auto words = testWords(8192, 3);
    const auto msgs = rawDumpByHand(words, 6, xorOf(words));

    juce::MemoryBlock blob;
    ASSERT_TRUE(M::Create_Sysex_RawIR_Dump(words.data(), 6, blob));
    const auto* b = static_cast<const uint8_t*>(blob.getData());
    EXPECT_TRUE(std::vector<uint8_t>(b, b + blob.getSize()) == join(msgs));
    // 11-byte start, 256 data messages of 170 bytes, 13-byte end.
    EXPECT_EQ(blob.getSize(), 11u + 256u * 170u + 13u);
    auto rawOut = std::make_unique<M::PAYLOAD_RAWIR_DUMP>();
    ASSERT_TRUE(M::Verify_RawIR_Dump_Blob(blob.getData(), blob.getSize(), 6, rawOut.get()));
    EXPECT_TRUE(std::equal(words.begin(), words.end(), rawOut->words));
    // A blob framed for model 6 is refused when verified as model 3.
    EXPECT_FALSE(M::Verify_RawIR_Dump_Blob(blob.getData(), blob.getSize(), 3, rawOut.get()));
    // A raw dump is not accepted as a cab dump: its start, data and end functions differ.
    EXPECT_FALSE(M::Verify_Cab_Dump_Blob(blob.getData(), blob.getSize(), 6, nullptr));

    auto request = captureRequest(6, 5, withStatus(6, msgs));
    ASSERT_EQ(request->GetInternalMessageState(), eZELMsgComplete);
    auto out = std::make_unique<M::PAYLOAD_RAWIR_DUMP>();
    ASSERT_TRUE(M::Parse_Sysex_RawIR_Dump(request.get(), out.get()));
    EXPECT_TRUE(std::equal(words.begin(), words.end(), out->words));

    auto complete = std::make_unique<M::PAYLOAD_CONTROL_IRCAP_COMPLETE>();
    // Completed capture results keep the request's operation, the STATUS fields and, for operation
    // 5, the raw dump.
    ASSERT_TRUE(M::Parse_Completed_Sysex_Control_IR_Cap(request.get(), complete.get()));
    EXPECT_EQ(complete->sent.operation, 5);
    EXPECT_EQ(complete->status.function, 0x40);
    EXPECT_EQ(complete->status.result, 0);
    EXPECT_EQ(complete->rawDump.words[8191], words[8191]);

    auto missing = msgs;
    missing.erase(missing.begin() + 100);
    // Dropping one data message and adding a STATUS keeps 259 replies, so the request completes
    // and only the gap can cause the refusal.
    missing.push_back(frameByHand(6, 0x64, { 0x40, 0x00 })); // keep the reply count
    auto withGap = captureRequest(6, 5, withStatus(6, missing));
    EXPECT_FALSE(M::Parse_Sysex_RawIR_Dump(withGap.get(), out.get()));
    EXPECT_FALSE(M::Parse_Completed_Sysex_Control_IR_Cap(withGap.get(), complete.get()));

    auto badCheck = captureRequest(6, 5, withStatus(6, rawDumpByHand(words, 6, xorOf(words) ^ 4u)));
    EXPECT_FALSE(M::Parse_Sysex_RawIR_Dump(badCheck.get(), out.get()));

    auto cabRequest = std::make_unique<ZELMidiMessage>(messageOf(frameByHand(6, 0x19, {})), 3000);
    // This request has no capture operation, so raw dump parsing refuses it.
    EXPECT_FALSE(M::Parse_Sysex_RawIR_Dump(cabRequest.get(), out.get())) << "raw dumps answer capture requests only";

    auto wrongFunction = msgs;
    // msgs[3] is a data message; its function byte at index 5 is replaced with a value neither
    // dump uses.
    wrongFunction[3][5] = 0x65;
    auto odd = captureRequest(6, 5, withStatus(6, wrongFunction));
    EXPECT_FALSE(M::Parse_Sysex_RawIR_Dump(odd.get(), out.get()));
}

TEST(SysExCaptureTest, CompletedCaptureRequests)
{
    // A plain operation: the STATUS is recorded, its result is not judged here.
    auto poll = captureRequest(3, 6, { frameByHand(3, 0x64, { 0x40, 0x03 }) });
    // Operation 6 expects one reply, so the single STATUS completes the request; its result 3 is
    // stored as received.
    auto complete = std::make_unique<M::PAYLOAD_CONTROL_IRCAP_COMPLETE>();
    ASSERT_TRUE(M::Parse_Completed_Sysex_Control_IR_Cap(poll.get(), complete.get()));
    EXPECT_EQ(complete->sent.operation, 6);
    EXPECT_EQ(complete->status.result, 3);

    const auto words = testWords(2048, 5);
    auto dump = captureRequest(3, 4, withStatus(3, cabDumpByHand(words, 101, 3, xorOf(words))));
    ASSERT_TRUE(M::Parse_Completed_Sysex_Control_IR_Cap(dump.get(), complete.get()));
    EXPECT_EQ(complete->cabDump.cabNumber, M::CAB_NUMBER(101));
    EXPECT_TRUE(std::equal(words.begin(), words.end(), complete->cabDump.words));

    // A dump operation whose replies fill the count without the dump it asked for.
    for (const auto& [operation, replies] : { std::pair<uint8_t, size_t> { 4, 67 }, { 5, 259 } })
    {
        // Enough STATUS replies to complete the request with no dump among them; completion alone
        // is not success for a dump operation.
        const std::vector<std::vector<uint8_t>> acks(replies, frameByHand(3, 0x64, { 0x40, 0x00 }));
        auto noDump = captureRequest(3, operation, acks);
        ASSERT_EQ(noDump->GetInternalMessageState(), eZELMsgComplete);
        EXPECT_FALSE(M::Parse_Completed_Sysex_Control_IR_Cap(noDump.get(), complete.get())) << int(operation);
    }

    // A request that is not a capture request is refused, as are null request and null output
    // pointers.
    auto wrong = std::make_unique<ZELMidiMessage>(messageOf(frameByHand(3, 0x08, {})), 3000);
    EXPECT_FALSE(M::Parse_Completed_Sysex_Control_IR_Cap(wrong.get(), complete.get()));
    EXPECT_FALSE(M::Parse_Completed_Sysex_Control_IR_Cap(nullptr, complete.get()));
    EXPECT_FALSE(M::Parse_Completed_Sysex_Control_IR_Cap(dump.get(), nullptr));
}

TEST(SysExCabDumpTest, PackingLeavesTheConnectedModelAlone)
{
    // g_deviceId is shared, so the test saves it and restores it at the end for tests that run
    // after it.
    const uint8_t before = M::g_deviceId.load();
    M::g_deviceId.store(8);
    const auto words = testWords(2048, 1);
    juce::MemoryBlock blob;
    // Packing for model 3 frames every message with that model but must not set the connected
    // model.
    ASSERT_TRUE(M::Create_Sysex_Cab_Dump(words.data(), M::CAB_NUMBER(100), 3, blob));
    EXPECT_EQ(M::g_deviceId.load(), 8);
    EXPECT_EQ(blob.getSize(), 10904u);
    // 200 does not fit the one-byte layout of model 3.
    EXPECT_FALSE(M::Create_Sysex_Cab_Dump(words.data(), M::CAB_NUMBER(200), 3, blob)) << "cab 200 cannot be sent to model 3";
    EXPECT_EQ(blob.getSize(), 10904u) << "a refused dump leaves the output alone";
    EXPECT_FALSE(M::Create_Sysex_Cab_Dump(nullptr, M::CAB_NUMBER(1), 3, blob));
    M::g_deviceId.store(before);
}
