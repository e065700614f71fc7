/*
 * Builds and checks the device family's SysEx frames and reads their fields. CreateSysExMessage
 * makes a zeroed block of payload plus 8 bytes. It writes the header with SysExHelper_AddHeader,
 * copies the payload to byte 6, lets SysExHelper_AddFooter add the checksum and F7, and copies the
 * result into the MidiMessage with SysExHelper_SetMessage. The decoders read a received message's
 * raw bytes: integers as little-endian 7-bit groups, text up to a zero byte. Field tables are
 * arrays ended by a row of three SYSEX_TABLE_END values, and the lookups walk them from the start.
 */
#include "ZELSysexHelper.h"

#include <cstring>

// The rows are not in numeric order (0x61 to 0x63 come last, 0x67 to 0x69 after 0x7C) and 0x3D has
// no row, so a lookup by function byte must scan the table rather than index into it.
const STRING_VALUE_LIST g_Sysex_Mesages[SYSEX_MESSAGE_NAME_COUNT + 1] = {
    { 0x00, "SYSEX_WHO_AM_I" },
    { 0x01, "SYSEX_PARAM_DUMP" },
    { 0x02, "SYSEX_PARAM_SET" },
    { 0x03, "SYSEX_PATCH_DUMP" },
    { 0x04, "SYSEX_PATCH_RCV" },
    { 0x05, "SYSEX_PLACE_EFFECT" },
    { 0x06, "SYSEX_CONNECT_EFFECT" },
    { 0x07, "SYSEX_MODIFIER_SET" },
    { 0x08, "SYSEX_QUERY_VERSION" },
    { 0x09, "SYSEX_SET_NAME" },
    { 0x0A, "SYSEX_CABIR_RCV" },
    { 0x0B, "SYSEX_CHECKSUM" },
    { 0x0C, "SYSEX_SET_GRID" },
    { 0x0D, "SYSEX_TUNER" },
    { 0x0E, "SYSEX_QUERY_STATES" },
    { 0x0F, "SYSEX_QUERY_NAME" },
    { 0x10, "SYSEX_TEMPO" },
    { 0x11, "SYSEX_XY" },
    { 0x12, "SYSEX_CABNAME" },
    { 0x13, "SYSEX_CPU_LOAD" },
    { 0x14, "SYSEX_PATCHNUM" },
    { 0x15, "SYSEX_QUERY_NAME_BY_NUM" },
    { 0x16, "SYSEX_GET_PARAM_INFO" },
    { 0x17, "SYSEX_GET_MIDI_CHANNEL" },
    { 0x18, "SYSEX_GET_MODIFIER_INFO" },
    { 0x19, "SYSEX_CAB_DUMP" },
    { 0x1A, "SYSEX_GLOBAL_BLOCK_USED" },
    { 0x1B, "SYSEX_GLOBAL_PATCH" },
    { 0x1C, "SYSEX_BANK_DUMP" },
    { 0x1D, "SYSEX_SAVE_PATCH" },
    { 0x1E, "SYSEX_SET_BYPASS" },
    { 0x1F, "SYSEX_GET_ALL_PARAMS" },
    { 0x20, "SYSEX_GET_GRID" },
    { 0x21, "SYSEX_RESYNC" },
    { 0x22, "SYSEX_SET_DEFAULTS" },
    { 0x23, "SYSEX_LOOPER_STATE" },
    { 0x24, "SYSEX_MOVE_EFFECT" },
    { 0x25, "SYSEX_FW_UPDATE" },
    { 0x26, "SYSEX_FPGA_UPDATE" },
    { 0x27, "SYSEX_MICRO_UPDATE" },
    { 0x28, "SYSEX_GET_PARAM_STRINGS" },
    { 0x29, "SYSEX_SET_SCENE" },
    { 0x2A, "SYSEX_GET_FLAGS" },
    { 0x2B, "SYSEX_MODIFIER_DUMP" },
    { 0x2C, "SYSEX_MODIFIER" },
    { 0x2D, "SYSEX_SET_CAB_NAME" },
    { 0x2E, "SYSEX_SET_PARAM_DIRECT" },
    { 0x2F, "SYSEX_BPM" },
    { 0x30, "SYSEX_GET_GRAPH" },
    { 0x31, "SYSEX_SN_DATA" },
    { 0x32, "SYSEX_MULTIMSG_START" },
    { 0x33, "SYSEX_MULTIMSG_END" },
    { 0x34, "SYSEX_ERASE_SECTOR" },
    { 0x35, "SYSEX_GET_CONFIG" },
    { 0x36, "SYSEX_GET_GRAPHN" },
    { 0x37, "SYSEX_EDIT_EFFECT" },
    { 0x38, "SYSEX_BROADCAST_KNOB" },
    { 0x39, "SYSEX_BROADCAST_MODIFIER" },
    { 0x3A, "SYSEX_GET_POSITION" },
    { 0x3B, "SYSEX_SET_MODPARAM_DIRECT" },
    { 0x3C, "SYSEX_RECALL_PATCH" },
    { 0x3E, "SYSEX_MUTE" },
    { 0x3F, "SYSEX_SET_IRCAP_NAME" },
    { 0x40, "SYSEX_CONTROL_IRCAP" },
    { 0x41, "SYSEX_DELETE_CABIR" },
    { 0x42, "SYSEX_EDITOR_DISCONNECT" },
    { 0x43, "SYSEX_DUMP_SYSTEM" },
    { 0x44, "SYSEX_CAB_BANK_DUMP" },
    { 0x45, "SYSEX_LAYOUT_SET" },
    { 0x46, "SYSEX_PATCH_PLUS_CAB_DUMP" },
    { 0x47, "SYSEX_GET_SYSINFO" },
    { 0x48, "SYSEX_FSGRID" },
    { 0x64, "SYSEX_STATUS_MSG" },
    { 0x6A, "SYSEX_FPGA_UPDATE_START" },
    { 0x6B, "SYSEX_FPGA_UPDATE_DATA" },
    { 0x6C, "SYSEX_FPGA_UPDATE_END" },
    { 0x6D, "SYSEX_MICRO_UPDATE_START" },
    { 0x6E, "SYSEX_MICRO_UPDATE_DATA" },
    { 0x6F, "SYSEX_MICRO_UPDATE_END" },
    { 0x74, "SYSEX_EFFECT_START" },
    { 0x75, "SYSEX_EFFECT_DATA" },
    { 0x76, "SYSEX_EFFECT_END" },
    { 0x77, "SYSEX_PATCH_START" },
    { 0x78, "SYSEX_PATCH_DATA" },
    { 0x79, "SYSEX_PATCH_END" },
    { 0x7A, "SYSEX_CABIR_START" },
    { 0x7B, "SYSEX_CABIR_DATA" },
    { 0x7C, "SYSEX_CABIR_END" },
    { 0x67, "SYSEX_RAWIR_START" },
    { 0x68, "SYSEX_RAWIR_DATA" },
    { 0x69, "SYSEX_RAWIR_END" },
    { 0x7D, "SYSEX_FW_UPDATE_START" },
    { 0x7E, "SYSEX_FW_UPDATE_DATA" },
    { 0x7F, "SYSEX_FW_UPDATE_END" },
    { 0x61, "SYSEX_SYSTEM_DATA_START" },
    { 0x62, "SYSEX_SYSTEM_DATA" },
    { 0x63, "SYSEX_SYSTEM_DATA_END" },
    { STRING_VALUE_LIST_END, nullptr },
};

namespace
{
// Callers take this pointer only after growing the block, and they still test it for null before
// writing.
uint8_t* bytesOf(juce::MemoryBlock& block) { return static_cast<uint8_t*>(block.getData()); }
} // namespace

int SysExHelper_AddHeader(juce::MemoryBlock& block, uint8_t function, uint8_t model)
{
    // Passing true zero-fills any bytes added by growing; a block that is already longer is not
    // shrunk, so bytes past the header keep their contents.
    block.ensureSize(SYSEX_HEADER_SIZE, true);
    auto* b = bytesOf(block);
    if (b == nullptr)
        return 0;
    b[0] = SYSEX_START;
    b[1] = SYSEX_MANUFACTURER_ID[0];
    b[2] = SYSEX_MANUFACTURER_ID[1];
    b[3] = SYSEX_MANUFACTURER_ID[2];
    b[4] = model;
    b[5] = function;
    return static_cast<int>(SYSEX_HEADER_SIZE);
}

int SysExHelper_AddFooter(juce::MemoryBlock& block, uint32_t bodyLength)
{
    // The sum is taken in 64 bits so a huge bodyLength cannot wrap. A bodyLength of 65534 gives
    // 65536 and is accepted; 65535 is refused.
    if (static_cast<uint64_t>(bodyLength) + 2 > SYSEX_MAX_MESSAGE_SIZE)
        return 0;
    block.ensureSize(bodyLength + 2, true);
    auto* b = bytesOf(block);
    if (b == nullptr)
        return 0;
    // The checksum covers the F0 and the header too, not just the payload, and it sits directly
    // after the body.
    b[bodyLength] = CalculateChecksum(b, bodyLength);
    b[bodyLength + 1] = SYSEX_END;
    return static_cast<int>(bodyLength + 2);
}

int CreateSysExMessage(juce::MidiMessage* out, uint8_t function, const uint8_t* payload, uint32_t payloadSize,
                       uint8_t model)
{
    // Each refusal returns before out is touched, so a failed build leaves the caller's message as
    // it was.
    if (out == nullptr || static_cast<uint64_t>(payloadSize) + SYSEX_FRAME_OVERHEAD > SYSEX_MAX_MESSAGE_SIZE)
        return 0;
    // Example: a 3-byte payload gives total 11. The header fills bytes 0 to 5 and the payload
    // bytes 6 to 8. AddFooter gets a body length of 9, puts the checksum at byte 9 and F7 at byte
    // 10, and the function returns 11.
    const uint32_t total = payloadSize + SYSEX_FRAME_OVERHEAD;
    // The block is created zeroed, which is why a null payload leaves zero bytes in the message.
    juce::MemoryBlock block(total, true);
    if (SysExHelper_AddHeader(block, function, model) == 0)
        return 0;
    if (payload != nullptr && payloadSize > 0)
        std::memcpy(bytesOf(block) + SYSEX_PAYLOAD_START, payload, payloadSize);
    if (SysExHelper_AddFooter(block, SYSEX_HEADER_SIZE + payloadSize) == 0)
        return 0;
    SysExHelper_SetMessage(*out, block.getData(), total);
    return static_cast<int>(total);
}

void SysExHelper_SetMessage(juce::MidiMessage& target, const void* bytes, size_t size)
{
    // Assigning from a named local picks copy assignment, not move assignment.
    const juce::MidiMessage copy(bytes, static_cast<int>(size));
    target = copy;
}

bool EncodeIntegerToBuffer(juce::MemoryBlock& block, uint32_t index, uint32_t value, uint32_t count)
{
    // Five groups carry 35 bits, enough for any 32-bit value.
    if (count == 0 || count > 5)
        return false;
    const uint64_t end = static_cast<uint64_t>(index) + count;
    if (end > SYSEX_MAX_MESSAGE_SIZE)
        return false;
    block.ensureSize(static_cast<size_t>(end), true);
    auto* b = bytesOf(block);
    if (b == nullptr)
        return false;
    // Example: value 300 with count 2 writes 0x2C (300 & 0x7F = 44) and then 0x02 (300 >> 7),
    // since 2 * 128 + 44 = 300.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t shift = 7 * i;
        b[index + i] = shift < 32 ? static_cast<uint8_t>((value >> shift) & 0x7F) : 0;
    }
    return true;
}

uint32_t DecodeIntegerFromBuffer(const juce::MidiMessage* msg, uint32_t index, uint32_t count)
{
    if (msg == nullptr)
        return 0;
    // A null message is caught here; the size and range checks happen in DecodeIntegerFromBytes.
    return DecodeIntegerFromBytes(SysExHelper_Bytes(*msg), SysExHelper_Size(*msg), index, count);
}

juce::String DecodeStringFromBuffer(const juce::MidiMessage* msg, uint32_t index)
{
    if (msg == nullptr)
        return {};
    const auto* bytes = SysExHelper_Bytes(*msg);
    const size_t size = SysExHelper_Size(*msg);
    juce::String text;
    // An index at or past the size yields an empty string. Each byte becomes the code point of the
    // same value, so 0xE9 reads as U+00E9.
    for (size_t i = index; i < size && bytes[i] != 0; ++i)
        text += juce::String::charToString(static_cast<juce::juce_wchar>(bytes[i]));
    return text;
}

namespace
{
bool isEndRow(const SYSEX_MSG_TABLE& row)
{
    // All three fields must hold the marker. A text-field row has only its byteCount at the same
    // value, so it is not mistaken for the end of the table.
    return row.fieldId == SYSEX_TABLE_END && row.byteIndex == SYSEX_TABLE_END && row.byteCount == SYSEX_TABLE_END;
}

// With duplicate field ids the first row wins. A table without an end row would be read past its
// end.
const SYSEX_MSG_TABLE* findRow(const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    if (table == nullptr)
        return nullptr;
    for (const auto* row = table; !isEndRow(*row); ++row)
        if (row->fieldId == fieldId)
            return row;
    return nullptr;
}
} // namespace

uint32_t SysExTable_GetIndex(const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    const auto* row = findRow(table, fieldId);
    return row != nullptr ? row->byteIndex : SYSEX_NO_FIELD;
}

uint32_t SysExTable_GetByteCount(const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    const auto* row = findRow(table, fieldId);
    return row != nullptr ? row->byteCount : SYSEX_NO_FIELD;
}

uint32_t SysExTable_GetPayloadSize(const SYSEX_MSG_TABLE* table)
{
    if (table == nullptr)
        return 0;
    uint64_t sum = 0;
    for (const auto* row = table; !isEndRow(*row); ++row)
    {
        // A text field has no fixed length, so the payload size cannot be known in advance.
        if (row->byteCount == SYSEX_TEXT_FIELD)
            return 0;
        sum += row->byteCount;
        // The limit is checked after each row, and the sum is held in 64 bits, so it cannot wrap
        // before the limit is seen.
        if (sum + SYSEX_FRAME_OVERHEAD > SYSEX_MAX_MESSAGE_SIZE)
            return 0;
    }
    return static_cast<uint32_t>(sum);
}

bool ParseModelFromSysex(const juce::MemoryBlock& block, uint8_t& model)
{
    // Only the five leading bytes are checked; a block with a bad checksum or no F7 still yields
    // its model.
    if (block.getSize() < SYSEX_HEADER_SIZE)
        return false;
    const auto* b = static_cast<const uint8_t*>(block.getData());
    if (b[0] != SYSEX_START || b[1] != SYSEX_MANUFACTURER_ID[0] || b[2] != SYSEX_MANUFACTURER_ID[1]
        || b[3] != SYSEX_MANUFACTURER_ID[2])
        return false;
    model = b[4];
    return true;
}

bool SysExHelper_IsValidFrame(const uint8_t* bytes, size_t size)
{
    // Requiring at least 8 bytes makes every index below valid, including size - 2.
    if (bytes == nullptr || size < SYSEX_FRAME_OVERHEAD)
        return false;
    if (bytes[0] != SYSEX_START || bytes[1] != SYSEX_MANUFACTURER_ID[0] || bytes[2] != SYSEX_MANUFACTURER_ID[1]
        || bytes[3] != SYSEX_MANUFACTURER_ID[2] || bytes[size - 1] != SYSEX_END)
        return false;
    // For an 11-byte frame the checksum of bytes 0 to 8 is compared with byte 9.
    return bytes[size - 2] == CalculateChecksum(bytes, size - 2);
}
