#pragma once

#include "ZELUtilities.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// The frame of every message of the device family:
//   F0 | 00 7D 51 | model | function | payload (n bytes, each below 0x80) | checksum | F7
// The checksum is the XOR of every byte from the F0 through the last payload byte,
// masked to 7 bits. A message with an n-byte payload is n + 8 bytes long.

constexpr uint8_t SYSEX_START = 0xF0;
constexpr uint8_t SYSEX_END = 0xF7;
constexpr uint8_t SYSEX_MANUFACTURER_ID[3] = { 0x00, 0x7D, 0x51 };
constexpr uint32_t SYSEX_HEADER_SIZE = 6;
constexpr uint32_t SYSEX_FRAME_OVERHEAD = 8;
constexpr uint32_t SYSEX_PAYLOAD_START = 6;
// No message of the protocol comes near this; fields and payloads beyond it are refused.
constexpr uint32_t SYSEX_MAX_MESSAGE_SIZE = 65536;

// Function bytes (byte 5 of a message).
enum SYSEX_FUNCTION : uint8_t
{
    SYSEX_WHO_AM_I = 0x00,
    SYSEX_PARAM_DUMP = 0x01,
    SYSEX_PARAM_SET = 0x02,
    SYSEX_PATCH_DUMP = 0x03,
    SYSEX_PATCH_RCV = 0x04,
    SYSEX_PLACE_EFFECT = 0x05,
    SYSEX_CONNECT_EFFECT = 0x06,
    SYSEX_MODIFIER_SET = 0x07,
    SYSEX_QUERY_VERSION = 0x08,
    SYSEX_SET_NAME = 0x09,
    SYSEX_CABIR_RCV = 0x0A,
    SYSEX_CHECKSUM = 0x0B,
    SYSEX_SET_GRID = 0x0C,
    SYSEX_TUNER = 0x0D,
    SYSEX_QUERY_STATES = 0x0E,
    SYSEX_QUERY_NAME = 0x0F,
    SYSEX_TEMPO = 0x10,
    SYSEX_XY = 0x11,
    SYSEX_CABNAME = 0x12,
    SYSEX_CPU_LOAD = 0x13,
    SYSEX_PATCHNUM = 0x14,
    SYSEX_QUERY_NAME_BY_NUM = 0x15,
    SYSEX_GET_PARAM_INFO = 0x16,
    SYSEX_GET_MIDI_CHANNEL = 0x17,
    SYSEX_GET_MODIFIER_INFO = 0x18,
    SYSEX_CAB_DUMP = 0x19,
    SYSEX_GLOBAL_BLOCK_USED = 0x1A,
    SYSEX_GLOBAL_PATCH = 0x1B,
    SYSEX_BANK_DUMP = 0x1C,
    SYSEX_SAVE_PATCH = 0x1D,
    SYSEX_SET_BYPASS = 0x1E,
    SYSEX_GET_ALL_PARAMS = 0x1F,
    SYSEX_GET_GRID = 0x20,
    SYSEX_RESYNC = 0x21,
    SYSEX_SET_DEFAULTS = 0x22,
    SYSEX_LOOPER_STATE = 0x23,
    SYSEX_MOVE_EFFECT = 0x24,
    SYSEX_FW_UPDATE = 0x25,
    SYSEX_FPGA_UPDATE = 0x26,
    SYSEX_MICRO_UPDATE = 0x27,
    SYSEX_GET_PARAM_STRINGS = 0x28,
    SYSEX_SET_SCENE = 0x29,
    SYSEX_GET_FLAGS = 0x2A,
    SYSEX_MODIFIER_DUMP = 0x2B,
    SYSEX_MODIFIER = 0x2C,
    SYSEX_SET_CAB_NAME = 0x2D,
    SYSEX_SET_PARAM_DIRECT = 0x2E,
    SYSEX_BPM = 0x2F,
    SYSEX_GET_GRAPH = 0x30,
    SYSEX_SN_DATA = 0x31,
    SYSEX_MULTIMSG_START = 0x32,
    SYSEX_MULTIMSG_END = 0x33,
    SYSEX_ERASE_SECTOR = 0x34,
    SYSEX_GET_CONFIG = 0x35,
    SYSEX_GET_GRAPHN = 0x36,
    SYSEX_EDIT_EFFECT = 0x37,
    SYSEX_BROADCAST_KNOB = 0x38,
    SYSEX_BROADCAST_MODIFIER = 0x39,
    SYSEX_GET_POSITION = 0x3A,
    SYSEX_SET_MODPARAM_DIRECT = 0x3B,
    SYSEX_RECALL_PATCH = 0x3C,
    SYSEX_MUTE = 0x3E,
    SYSEX_SET_IRCAP_NAME = 0x3F,
    SYSEX_CONTROL_IRCAP = 0x40,
    SYSEX_DELETE_CABIR = 0x41,
    SYSEX_EDITOR_DISCONNECT = 0x42,
    SYSEX_DUMP_SYSTEM = 0x43,
    SYSEX_CAB_BANK_DUMP = 0x44,
    SYSEX_LAYOUT_SET = 0x45,
    SYSEX_PATCH_PLUS_CAB_DUMP = 0x46,
    SYSEX_GET_SYSINFO = 0x47,
    SYSEX_FSGRID = 0x48,
    SYSEX_SYSTEM_DATA_START = 0x61,
    SYSEX_SYSTEM_DATA = 0x62,
    SYSEX_SYSTEM_DATA_END = 0x63,
    SYSEX_STATUS_MSG = 0x64,
    SYSEX_RAWIR_START = 0x67,
    SYSEX_RAWIR_DATA = 0x68,
    SYSEX_RAWIR_END = 0x69,
    SYSEX_FPGA_UPDATE_START = 0x6A,
    SYSEX_FPGA_UPDATE_DATA = 0x6B,
    SYSEX_FPGA_UPDATE_END = 0x6C,
    SYSEX_MICRO_UPDATE_START = 0x6D,
    SYSEX_MICRO_UPDATE_DATA = 0x6E,
    SYSEX_MICRO_UPDATE_END = 0x6F,
    SYSEX_EFFECT_START = 0x74,
    SYSEX_EFFECT_DATA = 0x75,
    SYSEX_EFFECT_END = 0x76,
    SYSEX_PATCH_START = 0x77,
    SYSEX_PATCH_DATA = 0x78,
    SYSEX_PATCH_END = 0x79,
    SYSEX_CABIR_START = 0x7A,
    SYSEX_CABIR_DATA = 0x7B,
    SYSEX_CABIR_END = 0x7C,
    SYSEX_FW_UPDATE_START = 0x7D,
    SYSEX_FW_UPDATE_DATA = 0x7E,
    SYSEX_FW_UPDATE_END = 0x7F,
};

// The protocol's vocabulary: function byte -> "SYSEX_..." name (97 rows and the end row).
constexpr int SYSEX_MESSAGE_NAME_COUNT = 97;
extern const STRING_VALUE_LIST g_Sysex_Mesages[SYSEX_MESSAGE_NAME_COUNT + 1];

// One row of a message's field table. A row of three SYSEX_TABLE_END values ends a table;
// a byte count of SYSEX_TEXT_FIELD marks a text field running to its zero byte.
struct SYSEX_MSG_TABLE
{
    uint32_t fieldId;
    uint32_t byteIndex; // counted from the F0; the first payload byte has index 6
    uint32_t byteCount;
};

constexpr uint32_t SYSEX_TABLE_END = 0xFFFFFFFFu;
constexpr uint32_t SYSEX_TEXT_FIELD = 0xFFFFFFFFu;
constexpr uint32_t SYSEX_NO_FIELD = 0xFFFFFFFFu;

// Grows the block to at least 6 bytes and writes F0 00 7D 51 model function. Returns 6.
int SysExHelper_AddHeader(juce::MemoryBlock& block, uint8_t function, uint8_t model);

// Grows the block to at least n + 2 bytes and writes the checksum of bytes 0..n-1 at byte n
// and F7 at byte n + 1. Returns n + 2, or 0 (nothing written) for a length beyond the limit.
int SysExHelper_AddFooter(juce::MemoryBlock& block, uint32_t bodyLength);

// Builds F0 header payload checksum F7 into out for the given model. A null payload leaves
// zeros. Returns n + 8, or 0 (out untouched) for a null out or a payload beyond the limit.
// The payload is copied unchanged: callers pack numbers with EncodeIntegerToBuffer.
int CreateSysExMessage(juce::MidiMessage* out, uint8_t function, const uint8_t* payload, uint32_t payloadSize,
                       uint8_t model);

// Writes value as count 7-bit groups from index, least significant first, growing the
// block as needed; bits above 7 * count are dropped. Refused (false, nothing written) when
// count is 0 or above 5 (a 32-bit value never needs more) or the field would end beyond
// SYSEX_MAX_MESSAGE_SIZE.
bool EncodeIntegerToBuffer(juce::MemoryBlock& block, uint32_t index, uint32_t value, uint32_t count);

// Value of count 7-bit groups from index (each byte masked to 7 bits, least significant
// first). 0 for a null or empty message, or when the field would end past the message.
uint32_t DecodeIntegerFromBuffer(const juce::MidiMessage* msg, uint32_t index, uint32_t count);

// The same from a run of bytes of the given size.
inline uint32_t DecodeIntegerFromBytes(const uint8_t* bytes, size_t size, uint32_t index, uint32_t count)
{
    if (bytes == nullptr || size == 0)
        return 0;
    if (static_cast<uint64_t>(index) + count > size)
        return 0;
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t shift = 7 * i;
        if (shift >= 32)
            break;
        value |= static_cast<uint32_t>(bytes[index + i] & 0x7F) << shift;
    }
    return value;
}

// Text from index up to the first zero byte, never past the message's last byte; each
// byte is one character (0x80..0xFF read as Latin-1). Empty for a null message or an index
// not below the length.
juce::String DecodeStringFromBuffer(const juce::MidiMessage* msg, uint32_t index);

// Byte index / byte count of the first row with the field id; SYSEX_NO_FIELD when the table
// is null or has no such row.
uint32_t SysExTable_GetIndex(const SYSEX_MSG_TABLE* table, uint32_t fieldId);
uint32_t SysExTable_GetByteCount(const SYSEX_MSG_TABLE* table, uint32_t fieldId);

// Sum of the byte counts of all rows: the payload length of an outgoing message. 0 for a
// null table and for a table with a text field or a sum beyond the limit.
uint32_t SysExTable_GetPayloadSize(const SYSEX_MSG_TABLE* table);

// Model byte of a stored message: true when the block has at least 6 bytes and begins
// F0 00 7D 51; the model untouched otherwise.
bool ParseModelFromSysex(const juce::MemoryBlock& block, uint8_t& model);

// True when the bytes form a whole frame: at least 8 bytes, F0 00 7D 51 first, F7 last and
// the byte before the F7 equal to the checksum of everything before it.
bool SysExHelper_IsValidFrame(const uint8_t* bytes, size_t size);

// Replaces the message with a copy of the bytes. The framework's move assignment of a
// MidiMessage does not free the storage of a message longer than 8 bytes, so a message
// that may already hold a long one is only ever assigned by copy, as here.
void SysExHelper_SetMessage(juce::MidiMessage& target, const void* bytes, size_t size);

// Access to a message's bytes as unsigned values.
inline const uint8_t* SysExHelper_Bytes(const juce::MidiMessage& msg)
{
    return reinterpret_cast<const uint8_t*>(msg.getRawData());
}
inline size_t SysExHelper_Size(const juce::MidiMessage& msg)
{
    return msg.getRawDataSize() > 0 ? static_cast<size_t>(msg.getRawDataSize()) : 0;
}
