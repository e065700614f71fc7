/*
 * Checks, byte for byte, how SysEx frames are built and validated, how integers are split into
 * 7-bit groups and read back, how text fields are read, and how field tables give offsets and
 * sizes. Every frame has a six-byte header (F0, three fixed bytes, model, function), then the
 * payload, a checksum and F7, so a frame is eight bytes plus its payload. Expected frames are
 * compared both with literal hex and with frameByHand's own framing of the same model, function
 * and payload. hexText, bytesOf and messageOf convert between juce messages, byte vectors and text
 * for these comparisons.
 */
#include "SysexBytes.h"
#include "ZELSysexHelper.h"

#include <gtest/gtest.h>

namespace
{
// Rows are field id, byte offset and byte count. Fields 0, 1 and 3 sit back to back from offset 6
// (6+2=8, 8+2=10), so the payload sums to 2+2+5 = 9 bytes. The end row stops every lookup.
const SYSEX_MSG_TABLE kTable[] = {
    { 0, 6, 2 },
    { 1, 8, 2 },
    { 3, 10, 5 }, // id 2 skipped
    { SYSEX_TABLE_END, SYSEX_TABLE_END, SYSEX_TABLE_END },
};
// Field 1 is a text field, and its marker stands in the count slot. The table therefore has no
// fixed payload size.
const SYSEX_MSG_TABLE kTextTable[] = {
    { 0, 6, 2 },
    { 1, 8, SYSEX_TEXT_FIELD },
    { SYSEX_TABLE_END, SYSEX_TABLE_END, SYSEX_TABLE_END },
};
} // namespace

// Each case is checked three ways: the returned length must be the payload size plus the 8 framing
// bytes, the bytes must match the literal hex, and they must equal frameByHand's framing.
TEST(SysExFrameTest, MessagesAreFramedByteExact)
{
    struct Case
    {
        const char* what;
        uint8_t model, function;
        std::vector<uint8_t> payload;
        const char* expected;
    };
    const Case cases[] = {
        { "QUERY_VERSION to model 3", 3, 0x08, {}, "F0 00 7D 51 03 08 57 F7" },
        { "who-am-I, broadcast", 127, 0x00, {}, "F0 00 7D 51 7F 00 23 F7" },
        { "MUTE 2 to model 3", 3, 0x3E, { 0x02 }, "F0 00 7D 51 03 3E 02 63 F7" },
        { "PARAM_SET to model 8", 8, 0x02, { 0x6A, 0x00, 0x03, 0x00, 0x64, 0x00, 0x00, 0x01 },
          "F0 00 7D 51 08 02 6A 00 03 00 64 00 00 01 5A F7" },
        { "IR dump start to model 6", 6, 0x7A, { 0x04, 0x03, 0x00, 0x10 }, "F0 00 7D 51 06 7A 04 03 00 10 37 F7" },
    };
    for (const auto& c : cases)
    {
        juce::MidiMessage msg;
        // An empty vector's data() need not be null, so empty payloads are passed as an explicit
        // nullptr with length 0.
        const int n = CreateSysExMessage(&msg, c.function, c.payload.empty() ? nullptr : c.payload.data(),
                                         static_cast<uint32_t>(c.payload.size()), c.model);
        EXPECT_EQ(n, static_cast<int>(c.payload.size() + 8)) << c.what;
        EXPECT_EQ(hexText(bytesOf(msg)), c.expected) << c.what;
        EXPECT_EQ(bytesOf(msg), frameByHand(c.model, c.function, c.payload)) << c.what;
    }
}

TEST(SysExFrameTest, NullPayloadLeavesZerosAndNullOutIsRefused)
{
    juce::MidiMessage msg;
    // A null payload with a non-zero length still yields a full 10-byte frame (2+8), whose two
    // payload bytes are zero.
    ASSERT_EQ(CreateSysExMessage(&msg, 0x3E, nullptr, 2, 3), 10);
    EXPECT_EQ(bytesOf(msg), frameByHand(3, 0x3E, { 0, 0 }));
    EXPECT_EQ(CreateSysExMessage(nullptr, 0x3E, nullptr, 0, 3), 0);

    // The copy taken before the oversized call shows that a refused build leaves the existing
    // message as it was, not half-written.
    const juce::MidiMessage before = msg;
    EXPECT_EQ(CreateSysExMessage(&msg, 0x3E, nullptr, SYSEX_MAX_MESSAGE_SIZE, 3), 0);
    EXPECT_EQ(bytesOf(msg), bytesOf(before));
}

TEST(SysExFrameTest, HeaderAndFooterGrowTheBlock)
{
    juce::MemoryBlock block;
    // AddHeader returns the block's new size, 6. AddFooter is then given that size and returns 8
    // after appending its two bytes.
    EXPECT_EQ(SysExHelper_AddHeader(block, 0x47, 7), 6);
    ASSERT_EQ(block.getSize(), 6u);
    EXPECT_EQ(SysExHelper_AddFooter(block, 6), 8);
    ASSERT_EQ(block.getSize(), 8u);
    const auto* b = static_cast<const uint8_t*>(block.getData());
    // A header and a footer with nothing between them must equal a framed empty payload, checksum
    // included.
    EXPECT_EQ(hexText(std::vector<uint8_t>(b, b + 8)), hexText(frameByHand(7, 0x47, {})));
    EXPECT_EQ(SysExHelper_AddFooter(block, 0xFFFFFFFFu), 0) << "a length that would wrap is refused";
}

TEST(SysExFrameTest, ValidFrameNeedsHeaderChecksumAndEnd)
{
    // The 8-byte frame holds the header in bytes 0 to 5, the checksum in byte 6 and F7 in byte 7.
    const auto good = frameByHand(3, 0x08, {});
    EXPECT_TRUE(SysExHelper_IsValidFrame(good.data(), good.size()));
    auto badSum = good;
    badSum[6] ^= 1;
    EXPECT_FALSE(SysExHelper_IsValidFrame(badSum.data(), badSum.size()));
    auto badId = good;
    // Byte 3 is the last of the three fixed bytes after F0, and any other value there must fail.
    badId[3] = 0x52;
    EXPECT_FALSE(SysExHelper_IsValidFrame(badId.data(), badId.size()));
    // One byte short drops the F7, so the frame is invalid even though its checksum is right.
    EXPECT_FALSE(SysExHelper_IsValidFrame(good.data(), good.size() - 1));
    EXPECT_FALSE(SysExHelper_IsValidFrame(nullptr, 8));
}

// Groups hold 7 bits each, lowest first. For 2048: 2048 & 0x7F = 0, then 2048 >> 7 = 16 (0x10),
// giving "00 10". For 515 the groups are 3 and 4. Bits beyond count*7 are dropped: 65535 in two
// groups reads 7F 7F like 16383, and 200 in one group keeps 200 & 0x7F = 0x48.
TEST(SysExIntegerTest, EncodeWritesSevenBitGroupsLeastSignificantFirst)
{
    struct Case
    {
        uint32_t value, count;
        const char* expected;
    };
    const Case cases[] = {
        { 2048, 2, "00 10" },          { 16383, 2, "7F 7F" },
        { 0xFFFFFFFFu, 5, "7F 7F 7F 7F 0F" }, { 200, 1, "48" },
        { 65535, 2, "7F 7F" },         { 100, 3, "64 00 00" },
        { 0xDEADBEEFu, 5, "6F 7D 36 75 0D" }, { 515, 2, "03 04" },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock block;
        // Encoding at index 0 into an empty block must grow it to exactly count bytes, because the
        // whole block is compared.
        ASSERT_TRUE(EncodeIntegerToBuffer(block, 0, c.value, c.count));
        const auto* b = static_cast<const uint8_t*>(block.getData());
        EXPECT_EQ(hexText(std::vector<uint8_t>(b, b + block.getSize())), c.expected) << c.value;
    }
}

TEST(SysExIntegerTest, EncodeRefusesFieldsThatCannotBeNumbers)
{
    struct Case
    {
        uint32_t index, count;
    };
    // Index plus count beyond 32 bits, a text-field marker as count, an absurd index.
    const Case cases[] = { { 0xFFFFFFFFu, 2 }, { 6, SYSEX_TEXT_FIELD }, { 0xFFFFFFFEu, 5 }, { 0, 0 }, { 0, 6 },
                           { SYSEX_MAX_MESSAGE_SIZE, 1 } };
    for (const auto& c : cases)
    {
        juce::MemoryBlock block(4, true);
        // The block starts as four zero bytes. A refused encode must neither grow it nor write
        // into it.
        EXPECT_FALSE(EncodeIntegerToBuffer(block, c.index, 0x1234, c.count)) << c.index << "+" << c.count;
        EXPECT_EQ(block.getSize(), 4u) << "nothing grown";
        EXPECT_EQ(hexText(std::vector<uint8_t>(4, 0)),
                  hexText(std::vector<uint8_t>(static_cast<const uint8_t*>(block.getData()),
                                               static_cast<const uint8_t*>(block.getData()) + 4)));
    }
}

// Decoding masks each byte to 7 bits. It returns 0 when index plus count lies past the message or
// wraps in 32 bits. Case {4, 1} reads the model byte, 3.
TEST(SysExIntegerTest, DecodeReadsOnlyInsideTheMessage)
{
    const auto bytes = hexBytes("F0 00 7D 51 03 08 57 F7"); // 8 bytes, no payload
    const auto msg = messageOf(bytes);
    struct Case
    {
        uint32_t index, count, expected;
    };
    const Case cases[] = {
        { 6, 2, 0x57 | (0x77u << 7) }, // checksum and F7 (masked to 0x77)
        { 7, 2, 0 },                   // would end past the message
        { 0xFFFFFFFFu, 2, 0 },         // index plus count wraps in 32 bits
        { 1, 0xFFFFFFFFu, 0 },
        { 4, 1, 3 },
        { 0, 8, 0x70 | (0x00u << 7) | (0x7Du << 14) | (0x51u << 21) | (0x03u << 28) }, // groups past bit 31 dropped
    };
    // In case {0, 8} the groups at shifts 0, 7, 14, 21 and 28 are kept, with 0xF0 masked to 0x70.
    // The sixth group would start at bit 35 and is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeIntegerFromBuffer(&msg, c.index, c.count), c.expected) << c.index << "+" << c.count;
    EXPECT_EQ(DecodeIntegerFromBuffer(nullptr, 0, 1), 0u);
}

TEST(SysExIntegerTest, EncodeThenDecodeRoundTrips)
{
    for (uint32_t count = 1; count <= 5; ++count)
        for (uint32_t value : { 0u, 1u, 127u, 128u, 16383u, 2097151u, 0x0FFFFFFFu, 0xFFFFFFFFu })
        {
            juce::MemoryBlock block;
            ASSERT_TRUE(EncodeIntegerToBuffer(block, 6, value, count));
            // Padding the block to index + count + 2 leaves room for the checksum and F7 slots, so
            // the decoded field lies inside the message.
            block.ensureSize(6 + count + 2, true);
            juce::MidiMessage msg(block.getData(), static_cast<int>(block.getSize()));
            // Only count*7 bits survive. With count 2, 14 bits are kept and 0xFFFFFFFF comes back
            // as 16383. Five groups (35 bits) hold all 32 bits.
            const uint64_t mask = count >= 5 ? 0xFFFFFFFFull : ((1ull << (7 * count)) - 1);
            EXPECT_EQ(DecodeIntegerFromBuffer(&msg, 6, count), static_cast<uint32_t>(value & mask));
        }
}

TEST(SysExTextTest, DecodeStringStopsAtZeroOrTheEnd)
{
    // In this 12-byte message, the text at offset 6 is 'A', 'b', 0, and the text at offset 9 has
    // no zero before the checksum and F7.
    const auto msg = messageOf({ 0xF0, 0, 0x7D, 0x51, 3, 1, 'A', 'b', 0, 'c', 0x55, 0xF7 });
    EXPECT_EQ(DecodeStringFromBuffer(&msg, 6), "Ab");
    // With no zero byte the string runs to the end of the message and takes the checksum 0x55 and
    // the F7 as characters, unmasked.
    EXPECT_EQ(DecodeStringFromBuffer(&msg, 9), juce::String("c") + juce::String::charToString(0x55)
                                                   + juce::String::charToString(0xF7));
    // Index 12 equals the length, so nothing is read. 0xFFFFFFFF must not wrap around into the
    // message.
    EXPECT_EQ(DecodeStringFromBuffer(&msg, 12), "");
    EXPECT_EQ(DecodeStringFromBuffer(&msg, 0xFFFFFFFFu), "");
    EXPECT_EQ(DecodeStringFromBuffer(nullptr, 6), "");
}

TEST(SysExTableTest, LooksUpFieldsAndSizes)
{
    EXPECT_EQ(SysExTable_GetIndex(kTable, 1), 8u);
    EXPECT_EQ(SysExTable_GetByteCount(kTable, 3), 5u);
    // Field 2 has no row, so both the offset lookup and the size lookup answer SYSEX_NO_FIELD.
    EXPECT_EQ(SysExTable_GetIndex(kTable, 2), SYSEX_NO_FIELD);
    EXPECT_EQ(SysExTable_GetByteCount(kTable, 2), SYSEX_NO_FIELD);
    EXPECT_EQ(SysExTable_GetIndex(nullptr, 0), SYSEX_NO_FIELD);
    // The sum is 2 + 2 + 5. A null table sums to 0.
    EXPECT_EQ(SysExTable_GetPayloadSize(kTable), 9u);
    EXPECT_EQ(SysExTable_GetPayloadSize(nullptr), 0u);
    EXPECT_EQ(SysExTable_GetPayloadSize(kTextTable), 0u) << "a text field's marker must not enter a sum";

    // A skipped field reads as 0 when its index is passed on.
    const auto msg = messageOf(frameByHand(3, 1, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    // Passing SYSEX_NO_FIELD on as index and count lands outside the 17-byte message, so the
    // decode yields 0 and does not fail.
    EXPECT_EQ(DecodeIntegerFromBuffer(&msg, SysExTable_GetIndex(kTable, 2), SysExTable_GetByteCount(kTable, 2)),
              0u);
}

// Only the F0, the three fixed bytes and the model byte are needed, so 6 bytes suffice and 5 do
// not. The model is preset to 99 to show that a failed parse leaves it untouched.
TEST(SysExModelTest, ModelIsReadFromStoredMessages)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool ok;
        uint8_t model;
    };
    const Case cases[] = {
        { hexBytes("F0 00 7D 51 06 7A"), true, 6 },
        { hexBytes("F0 00 7D 51 03"), false, 99 },
        { hexBytes("F0 00 7D 52 03 08 57 F7"), false, 99 },
        { hexBytes("F1 00 7D 51 03 08"), false, 99 },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock block(c.bytes.data(), c.bytes.size());
        uint8_t model = 99;
        EXPECT_EQ(ParseModelFromSysex(block, model), c.ok) << hexText(c.bytes);
        EXPECT_EQ(model, c.model);
    }
}

TEST(SysExVocabularyTest, FunctionNamesTableHasEveryRow)
{
    int rows = 0;
    // The list ends with a STRING_VALUE_LIST_END row, and the walk counts the rows before it.
    while (g_Sysex_Mesages[rows].value != STRING_VALUE_LIST_END)
        ++rows;
    EXPECT_EQ(rows, 97);
    EXPECT_EQ(GetStringByValue(g_Sysex_Mesages, 0x7A), "SYSEX_CABIR_START");
    EXPECT_EQ(GetStringByValue(g_Sysex_Mesages, 0x64), "SYSEX_STATUS_MSG");
    EXPECT_EQ(GetStringByValue(g_Sysex_Mesages, 0x63), "SYSEX_SYSTEM_DATA_END");
    // A value with no row gives an empty string, not a name.
    EXPECT_EQ(GetStringByValue(g_Sysex_Mesages, 0x3D), "") << "0x3D has no row";
    EXPECT_EQ(GetValueByString(g_Sysex_Mesages, "SYSEX_RAWIR_END"), 0x69u);

    // Every function byte appears once, and the enumeration agrees with the table.
    std::vector<int> seen(256, 0);
    // A tally per byte value catches any function byte that two rows share.
    for (int i = 0; i < rows; ++i)
        ++seen[static_cast<size_t>(g_Sysex_Mesages[i].value)];
    for (int b = 0; b < 256; ++b)
        EXPECT_LE(seen[static_cast<size_t>(b)], 1) << b;
    // Enum constants must map to names spelled the same, which ties the enumeration to the table.
    EXPECT_EQ(GetStringByValue(g_Sysex_Mesages, SYSEX_GET_SYSINFO), "SYSEX_GET_SYSINFO");
    EXPECT_EQ(GetStringByValue(g_Sysex_Mesages, SYSEX_FW_UPDATE_END), "SYSEX_FW_UPDATE_END");
}
