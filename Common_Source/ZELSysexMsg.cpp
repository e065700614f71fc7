/*
 * Builds and parses one device family's SysEx messages. Each message is a 6-byte header (F0, three
 * manufacturer bytes, model, function), then fields laid out by a SYSEX_MSG_TABLE, then a checksum
 * byte and F7. Builders pass their values through buildFromTable or buildWords into
 * CreateSysExMessage. Single-message parsers check the frame and function with isMessageOf and
 * read fields by table. Request parsers take a ZELMidiMessage whose replies were collected until
 * its expected count was met, and judge those replies in order. Every IR dump check, of a blob or
 * of a capture request's replies, goes through checkDumpBlob, which tries a one-pass check of the
 * fixed layout before walking message by message.
 */
#include "ZELSysexMsg.h"

#include "SysexStreamParser.h"
#include "ZELMultiTarget.h"
#include "ZELNameUtilities.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>

std::atomic<uint8_t> ZELSysexMsg::g_deviceId { ZELSysexMsg::MODEL_NONE };

// Fills all three columns of a table's last row with SYSEX_TABLE_END; every table below ends with
// such a row.
#define ZEL_TABLE_END                                                                                            \
    {                                                                                                            \
        SYSEX_TABLE_END, SYSEX_TABLE_END, SYSEX_TABLE_END                                                        \
    }

// In each row the first number is the field id that field() and the SysExTable_* lookups take, the
// second the field's byte index in the whole message, and the third its width in bytes. For
// example, the version reply holds six one-byte fields at bytes 6 to 11, and the sysinfo reply
// holds four two-byte fields at 6, 8, 10 and 12.
const SYSEX_MSG_TABLE ZELSysexMsg::g_QUERY_VERSION[] = { { 0, 6, 1 }, { 1, 7, 1 },  { 2, 8, 1 },   { 3, 9, 1 },
                                                         { 4, 10, 1 }, { 5, 11, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_GET_SYSINFO[] = { { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 2 }, { 3, 12, 2 },
                                                       ZEL_TABLE_END };
// The outgoing cab name request carries only the two-byte cab index; the reply adds the 32-byte
// name at byte 8, so a whole reply reaches byte 39.
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABNAME_Outgoing[] = { { 0, 6, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABNAME[] = { { 0, 6, 2 }, { 1, 8, 32 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_MULTIMSG_START[] = { { 0, 6, 1 }, { 1, 7, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_QUERY_STATES[] = { { 0, 6, 5 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_SET_SCENE[] = { { 0, 6, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_GRID[] = { { 0, 6, 2 }, { 1, 8, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_DUMP_outgoing[] = { { 0, 6, 2 }, ZEL_TABLE_END };
// Field 6 has no fixed width: textField reads it from byte 18 up to a zero byte or the message's
// checksum.
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_DUMP_incoming[] = {
    { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 3 }, { 3, 13, 1 }, { 4, 14, 2 }, { 5, 16, 2 }, { 6, 18, SYSEX_TEXT_FIELD },
    ZEL_TABLE_END
};
const SYSEX_MSG_TABLE ZELSysexMsg::g_QUERY_NAME[] = { { 0, 6, 32 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PATCHNUM[] = { { 0, 6, 1 }, { 1, 7, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_SET_OUT[] = { { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 3 }, { 3, 13, 1 },
                                                         ZEL_TABLE_END };
// The ids skip 3 while the bytes run on (10 + 3 = 13), so the readers of this table ask for ids 4
// to 7 for the fields after the value.
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_SET_IN[] = {
    { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 3 }, { 4, 13, 1 }, { 5, 14, 2 }, { 6, 16, 2 }, { 7, 18, SYSEX_TEXT_FIELD },
    ZEL_TABLE_END
};
const SYSEX_MSG_TABLE ZELSysexMsg::g_GET_CONFIG_Outgoing[] = { { 0, 6, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_GET_CONFIG_Incoming[] = { { 0, 6, 2 }, { 1, 8, 3 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_MUTE[] = { { 0, 6, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_STATUS_MSG[] = { { 0, 6, 1 }, { 1, 7, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_TUNER[] = { { 0, 6, 1 }, { 1, 7, 1 }, { 2, 8, 1 }, ZEL_TABLE_END };
// The looper and broadcast tables number their fields from 1 or 2, not 0, and their readers ask
// for those ids.
const SYSEX_MSG_TABLE ZELSysexMsg::g_LOOPER_STATE[] = { { 1, 6, 1 }, { 2, 7, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_BROADCAST_KNOB_incoming[] = { { 1, 6, 2 }, { 2, 8, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_BROADCAST_MODIFIER_incoming[] = { { 2, 6, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_EFFECT_START[] = { { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_SYSTEM_DATA_START[] = { { 0, 6, 3 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PATCH_PLUS_CAB_DUMP[] = { { 0, 6, 1 }, { 1, 7, 1 }, ZEL_TABLE_END };

#undef ZEL_TABLE_END

namespace
{
// Lays the values out field after field (each at the running offset, with its table
// width) and frames the payload.
bool buildFromTable(juce::MidiMessage* msg, uint8_t function, const SYSEX_MSG_TABLE* table,
                    std::initializer_list<uint32_t> values, uint8_t model)
{
    if (msg == nullptr)
        return false;
    const uint32_t size = SysExTable_GetPayloadSize(table);
    juce::MemoryBlock payload(size, true);
    uint32_t offset = 0;
    uint32_t fieldId = 0;
    for (uint32_t value : values)
    {
        const uint32_t count = SysExTable_GetByteCount(table, fieldId++);
        // fieldId counts the values given, so the values must come in the table's field order from
        // id 0. Any failed encode fails the whole build.
        if (!EncodeIntegerToBuffer(payload, offset, value, count))
            return false;
        offset += count;
    }
    // Too few values would leave the end of the payload unwritten; this refuses that. For
    // g_PARAM_SET_OUT, four values at running offsets 0, 2, 4 and 7 end at 8.
    if (offset != size)
        return false;
    // The message is built in a local and copied out only on success, so *msg keeps its old
    // content on every failure.
    juce::MidiMessage built;
    if (CreateSysExMessage(&built, function, static_cast<const uint8_t*>(payload.getData()), size, model) == 0)
        return false;
    *msg = built;
    return true;
}

// Frames a message with no payload bytes. Returns false for a null msg or when CreateSysExMessage
// returns 0.
bool buildEmpty(juce::MidiMessage* msg, uint8_t function, uint8_t model)
{
    return msg != nullptr && CreateSysExMessage(msg, function, nullptr, 0, model) != 0;
}

// A message's bytes read where they lie: the dump check walks a whole file of messages
// without copying each into a MidiMessage.
struct SysexSpan
{
    // Points into a message or blob that must outlive the span; nothing is copied or owned.
    const uint8_t* bytes;
    size_t size;
};

SysexSpan spanOf(const juce::MidiMessage& msg) { return { SysExHelper_Bytes(msg), SysExHelper_Size(msg) }; }

// The common checks of every parser: a SysEx message of at least 6 bytes with the
// expected function byte.
bool isMessageOf(SysexSpan msg, uint8_t function)
{
    // A null or short message, or one not starting with SYSEX_START, fails before byte 5 is read.
    if (msg.bytes == nullptr || msg.size < SYSEX_HEADER_SIZE || msg.bytes[0] != SYSEX_START)
        return false;
    return msg.bytes[5] == function;
}

bool isMessageOf(const juce::MidiMessage* msg, uint8_t function)
{
    return msg != nullptr && isMessageOf(spanOf(*msg), function);
}

// msg must not be null; each caller here calls this only after msg has been checked.
size_t sizeOf(const juce::MidiMessage* msg) { return SysExHelper_Size(*msg); }

// Decodes one table field straight from the span by its byte index and width, handing
// DecodeIntegerFromBytes the span's size.
uint32_t field(SysexSpan msg, const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    return DecodeIntegerFromBytes(msg.bytes, msg.size, SysExTable_GetIndex(table, fieldId),
                                  SysExTable_GetByteCount(table, fieldId));
}

// The same read on a MidiMessage, for parsers that already hold one.
uint32_t field(const juce::MidiMessage* msg, const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    return DecodeIntegerFromBuffer(msg, SysExTable_GetIndex(table, fieldId), SysExTable_GetByteCount(table, fieldId));
}

// An open-ended text field: up to its zero byte, and never into the checksum and F7.
juce::String textField(const juce::MidiMessage* msg, const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    const uint32_t index = SysExTable_GetIndex(table, fieldId);
    const auto* bytes = SysExHelper_Bytes(*msg);
    // The trailing checksum and F7 are cut off only when the last byte is F7. For example, a
    // 22-byte reply with its text at 18 reads bytes 18 and 19 at most.
    size_t end = sizeOf(msg);
    if (end >= 2 && bytes[end - 1] == SYSEX_END)
        end -= 2;
    juce::String text;
    // Each byte becomes one character as it stands, with no decoding. A zero byte ends the text
    // early, and an index at or past the end yields an empty string.
    for (size_t i = index; i < end && bytes[i] != 0; ++i)
        text += juce::String::charToString(static_cast<juce::juce_wchar>(bytes[i]));
    return text;
}

// Every expected reply is in, and no more: a request completes once its count reaches a
// lowered expected count, and replies beyond the count announced do not form the reply
// that was announced, so such a request is refused.
bool isCompleteRequestOf(const ZELMidiMessage* request, uint8_t function)
{
    // The opcode must match as well, so a completed request of another kind is never parsed as
    // this one.
    return request != nullptr && request->getSentMessageOpcode() == function
           && request->getReceivedMessageCount() == request->getExpectedResponseCount();
}

// A reply of the request: SysEx of at least 6 bytes, framed for the model the request was
// sent to (any model of the family answers a request sent to the broadcast model).
bool replyAt(const ZELMidiMessage* request, int index, juce::MidiMessage& reply)
{
    // Fails when no reply is at index, when it is not SysEx, or when it is shorter than the
    // header; after this, bytes 4 and 5 can be read.
    if (!request->getReceivedMessage(reply, index) || !reply.isSysEx() || SysExHelper_Size(reply) < SYSEX_HEADER_SIZE)
        return false;
    const auto& sent = request->getMidiMessage();
    // A sent message too short to carry a model accepts a reply of any model.
    if (SysExHelper_Size(sent) < SYSEX_HEADER_SIZE)
        return true;
    // For example, a request sent to the broadcast model accepts a reply from any model, while one
    // sent to model m accepts only replies whose byte 4 is m.
    const uint8_t sentModel = SysExHelper_Bytes(sent)[4];
    return sentModel == ZELSysexMsg::MODEL_BROADCAST || SysExHelper_Bytes(reply)[4] == sentModel;
}

// A list reply is whole only as its MULTIMSG_START announcing N items, exactly N items
// and its MULTIMSG_END, in that order and nothing else; accept(item, position, earlier)
// judges each item against its place in the list. The items are appended to `out` only
// when the list is whole.
template <typename Item, typename Accept>
bool collectListItems(const ZELMidiMessage* request, bool (*parseItem)(const juce::MidiMessage*, Item*),
                      Accept&& accept, juce::Array<Item>& out)
{
    // count includes the start and the end, so fewer than two replies cannot form a list.
    const int count = request->getReceivedMessageCount();
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_MUTLIMSG_START start;
    // Widened to 64 bits so that an announced count near the top of its range cannot wrap when 2
    // is added. A start announcing 3 items needs exactly 5 replies.
    if (count < 2 || !replyAt(request, 0, reply) || !ZELSysexMsg::Parse_Sysex_Multimsg_Start(&reply, &start)
        || static_cast<int64_t>(start.itemCount) + 2 != count)
        return false;
    juce::Array<Item> items;
    // Replies 1 to count − 2 are the items; accept sees each item's position counted from 0 and
    // the items already taken.
    for (int i = 1; i < count - 1; ++i)
    {
        Item item;
        if (!replyAt(request, i, reply) || !parseItem(&reply, &item) || !accept(item, i - 1, items))
            return false;
        items.add(item);
    }
    // The last reply must be the end; anything else refuses the whole list.
    if (!replyAt(request, count - 1, reply) || !ZELSysexMsg::Parse_Sysex_Multimsg_End(&reply))
        return false;
    // Appended, not assigned: out keeps whatever it held before, and on any failure it is left
    // unchanged.
    out.addArray(items);
    return true;
}
} // namespace

// ---- Builders ----------------------------------------------------------------------------

bool ZELSysexMsg::Create_Sysex_WhoAmI(juce::MidiMessage* msg) { return buildEmpty(msg, SYSEX_WHO_AM_I, MODEL_BROADCAST); }
// Each request below is a bare frame with no payload, addressed to the given model; the WhoAmI
// request above is fixed to MODEL_BROADCAST.
bool ZELSysexMsg::Create_Sysex_Query_Version(juce::MidiMessage* msg, uint8_t model)
{
    return buildEmpty(msg, SYSEX_QUERY_VERSION, model);
}
bool ZELSysexMsg::Create_Sysex_Get_SysInfo(juce::MidiMessage* msg, uint8_t model)
{
    return buildEmpty(msg, SYSEX_GET_SYSINFO, model);
}
bool ZELSysexMsg::Create_Sysex_Get_Grid(juce::MidiMessage* msg, uint8_t model)
{
    return buildEmpty(msg, SYSEX_GET_GRID, model);
}
bool ZELSysexMsg::Create_Sysex_Query_Name(juce::MidiMessage* msg, uint8_t model)
{
    return buildEmpty(msg, SYSEX_QUERY_NAME, model);
}
bool ZELSysexMsg::Create_Sysex_Patchnum(juce::MidiMessage* msg, uint8_t model)
{
    return buildEmpty(msg, SYSEX_PATCHNUM, model);
}
bool ZELSysexMsg::Create_Sysex_Editor_Disconnect(juce::MidiMessage* msg, uint8_t model)
{
    return buildEmpty(msg, SYSEX_EDITOR_DISCONNECT, model);
}

// The display offset is fetched as a GET_CONFIG request with configId set to DISPLAY_OFFSET_ID,
// and read back by Parse_Sysex_Get_Display_Offset.
bool ZELSysexMsg::Create_Sysex_Get_Display_Offset(juce::MidiMessage* msg, uint8_t model)
{
    PAYLOAD_GET_CONFIG config;
    config.configId = PAYLOAD_GET_CONFIG::DISPLAY_OFFSET_ID;
    return Create_Sysex_Get_Config(msg, &config, model);
}

bool ZELSysexMsg::Create_Sysex_Param_Set(juce::MidiMessage* msg, const PAYLOAD_PARAM_SET_OUT* payload, uint8_t model)
{
    if (payload == nullptr)
        return false;
    // The four values go in g_PARAM_SET_OUT's order: effect id in 2 bytes, param id in 2, value in
    // 3 and action in 1.
    return buildFromTable(msg, SYSEX_PARAM_SET, g_PARAM_SET_OUT,
                          { payload->effectId, payload->paramId, payload->value, payload->action }, model);
}

bool ZELSysexMsg::Create_Sysex_Get_Config(juce::MidiMessage* msg, const PAYLOAD_GET_CONFIG* payload, uint8_t model)
{
    if (payload == nullptr)
        return false;
    return buildFromTable(msg, SYSEX_GET_CONFIG, g_GET_CONFIG_Outgoing, { payload->configId }, model);
}

bool ZELSysexMsg::Create_Sysex_Mute(juce::MidiMessage* msg, const PAYLOAD_MUTE* payload, uint8_t model)
{
    if (payload == nullptr)
        return false;
    return buildFromTable(msg, SYSEX_MUTE, g_MUTE, { payload->value }, model);
}

// Fills a request to be sent and tracked; its replies are read back with Parse_Sysex_Query_States
// once the count is reached.
bool ZELSysexMsg::Create_Sysex_Query_States(ZELMidiMessage* request, uint8_t model)
{
    if (request == nullptr)
        return false;
    juce::MidiMessage msg;
    if (!buildEmpty(&msg, SYSEX_QUERY_STATES, model))
        return false;
    request->setMidiMessage(msg);
    request->setExpectedResponseCount(2); // the states and the scene
    return true;
}

// For a single cab no expected count is set here, so the request keeps the count it already had;
// Parse_Completed_Sysex_Cabname then wants exactly one reply.
bool ZELSysexMsg::Create_Sysex_Cabname(ZELMidiMessage* request, const PAYLOAD_GET_CABNAME* payload, uint8_t model)
{
    if (request == nullptr || payload == nullptr)
        return false;
    juce::MidiMessage msg;
    if (!buildFromTable(&msg, SYSEX_CABNAME, g_CABNAME_Outgoing, { payload->cabIndex.value }, model))
        return false;
    request->setMidiMessage(msg);
    if (payload->cabIndex.value == PAYLOAD_GET_CABNAME::ALL_CABS)
        request->setExpectedResponseCount(3); // raised to N + 2 by the MULTIMSG_START
    return true;
}

// effectId goes as one 2-byte field. Parse_Completed_Sysex_Param_Dump reads it back from this
// message to check every item.
bool ZELSysexMsg::Create_Sysex_Param_Dump(ZELMidiMessage* request, uint16_t effectId, uint8_t model)
{
    if (request == nullptr)
        return false;
    juce::MidiMessage msg;
    if (!buildFromTable(&msg, SYSEX_PARAM_DUMP, g_PARAM_DUMP_outgoing, { effectId }, model))
        return false;
    request->setMidiMessage(msg);
    request->setExpectedResponseCount(3); // raised to N + 2 by the MULTIMSG_START
    return true;
}

// ---- Parsers of one message ---------------------------------------------------------------

bool ZELSysexMsg::Parse_Sysex_Status_Msg(const juce::MidiMessage* msg, PAYLOAD_STATUSMSG* out)
{
    // Bytes 6 and 7 are needed, so the message must be at least 8 bytes long. function echoes the
    // function being answered, and the callers here read a result of 0 as success.
    if (out == nullptr || !isMessageOf(msg, SYSEX_STATUS_MSG) || sizeOf(msg) <= 7)
        return false;
    out->function = SysExHelper_Bytes(*msg)[6];
    out->result = SysExHelper_Bytes(*msg)[7];
    return true;
}

bool ZELSysexMsg::Parse_Sysex_WhoAmI(const juce::MidiMessage* msg, uint8_t* model)
{
    PAYLOAD_STATUSMSG status;
    // The WhoAmI reply is a status message. A nonzero result is refused, and the model is taken
    // from the reply's header byte 4.
    if (model == nullptr || !Parse_Sysex_Status_Msg(msg, &status) || status.result != 0)
        return false;
    *model = SysExHelper_Bytes(*msg)[4];
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Query_Version(const juce::MidiMessage* msg, PAYLOAD_QUERY_VERSION* out,
                                           bool skipFurtherValues)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_QUERY_VERSION))
        return false;
    // Fields 0 and 1 are the major and minor parts; fields 2 to 5 fill furtherValues unless
    // skipFurtherValues sets them to zero.
    out->majorVersion = field(msg, g_QUERY_VERSION, 0);
    out->minorVersion = field(msg, g_QUERY_VERSION, 1);
    for (uint32_t i = 0; i < 4; ++i)
        out->furtherValues[i] = skipFurtherValues ? 0 : field(msg, g_QUERY_VERSION, 2 + i);
    // Minor is taken as hundredths: major 3 with minor 5 gives 3.05, and with minor 12 gives 3.12.
    out->version = static_cast<float>(out->majorVersion) + static_cast<float>(out->minorVersion) / 100.0f;
    // model comes from the reply's header byte, not from a payload field.
    out->model = SysExHelper_Bytes(*msg)[4];
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Get_SysInfo(const juce::MidiMessage* msg, PAYLOAD_GET_SYSINFO* out,
                                         PAYLOAD_STATUSMSG* status)
{
    // Both outputs are required even though one call writes at most one of them.
    if (out == nullptr || status == nullptr)
        return false;
    if (isMessageOf(msg, SYSEX_GET_SYSINFO))
    {
        for (uint32_t i = 0; i < 4; ++i)
            out->values[i] = static_cast<uint16_t>(field(msg, g_GET_SYSINFO, i));
        // Only the low 8 bits of the first value are kept: a decoded 0x1234 becomes 0x34.
        out->values[0] &= 0xFF;
        return true;
    }
    // A status reply fills status when it parses but still returns false, so the caller tells a
    // refusal from an unrelated message by inspecting status.
    if (isMessageOf(msg, SYSEX_STATUS_MSG))
        Parse_Sysex_Status_Msg(msg, status);
    return false;
}

bool ZELSysexMsg::Parse_Single_Sysex_Cabname(const juce::MidiMessage* msg, CABNAME* out)
{
    // More than 40 bytes are needed, since the name's 32 bytes at 8 end at byte 39.
    if (out == nullptr || !isMessageOf(msg, SYSEX_CABNAME) || sizeOf(msg) <= 40)
        return false;
    out->cabIndex = CAB_INDEX(field(msg, g_CABNAME, 0));
    const auto* name = SysExHelper_Bytes(*msg) + SysExTable_GetIndex(g_CABNAME, 1);
    std::memcpy(out->name, name, sizeof(out->name));
    // The 32nd name byte is taken as the format before it is overwritten with a terminator, so the
    // name keeps at most 31 characters.
    out->format = name[31];
    out->name[31] = 0;
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Multimsg_Start(const juce::MidiMessage* msg, PAYLOAD_MUTLIMSG_START* out)
{
    // firstValue is one byte at 6 and itemCount two bytes at 7; collectListItems compares
    // itemCount + 2 with the replies received.
    if (out == nullptr || !isMessageOf(msg, SYSEX_MULTIMSG_START))
        return false;
    out->firstValue = field(msg, g_MULTIMSG_START, 0);
    out->itemCount = field(msg, g_MULTIMSG_START, 1);
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Multimsg_End(const juce::MidiMessage* msg)
{
    return isMessageOf(msg, SYSEX_MULTIMSG_END);
}

bool ZELSysexMsg::Parse_Sysex_Set_Scene(const juce::MidiMessage* msg, PAYLOAD_SET_SCENE* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_SET_SCENE))
        return false;
    out->scene = field(msg, g_SET_SCENE, 0);
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Get_Grid(const juce::MidiMessage* msg, PAYLOAD_GRID* out)
{
    if (out == nullptr || msg == nullptr)
        return false;
    // Both lists are cleared before the function check, so a failed parse of a non-null msg still
    // leaves them empty.
    out->first.clear();
    out->second.clear();
    if (!isMessageOf(msg, SYSEX_GET_GRID))
        return false;
    const size_t size = sizeOf(msg);
    // The payload must be whole 4-byte pairs of two 2-byte values; 12 payload bytes give three
    // pairs.
    if (size <= SYSEX_FRAME_OVERHEAD || (size - SYSEX_FRAME_OVERHEAD) % 4 != 0)
        return false;
    const uint32_t firstCount = SysExTable_GetByteCount(g_GRID, 0);
    const uint32_t secondCount = SysExTable_GetByteCount(g_GRID, 1);
    // The loop stops before the checksum and F7; each step reads the first value, then the second
    // right after it.
    for (size_t position = SYSEX_PAYLOAD_START; position < size - 2; position += firstCount + secondCount)
    {
        const auto at = static_cast<uint32_t>(position);
        out->first.push_back(static_cast<uint16_t>(DecodeIntegerFromBuffer(msg, at, firstCount)));
        out->second.push_back(static_cast<uint16_t>(DecodeIntegerFromBuffer(msg, at + firstCount, secondCount)));
    }
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Query_Name(const juce::MidiMessage* msg, PAYLOAD_QUERY_NAME* out)
{
    // More than 38 bytes are needed so the 32 name bytes from 6 lie inside the message. The name
    // is copied raw, with no terminator added.
    if (out == nullptr || !isMessageOf(msg, SYSEX_QUERY_NAME) || sizeOf(msg) <= 38)
        return false;
    std::memcpy(out->name, SysExHelper_Bytes(*msg) + SysExTable_GetIndex(g_QUERY_NAME, 0), sizeof(out->name));
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Patchnum(const juce::MidiMessage* msg, PAYLOAD_PATCHNUM* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_PATCHNUM))
        return false;
    out->first = field(msg, g_PATCHNUM, 0);
    out->second = field(msg, g_PATCHNUM, 1);
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Param_Set(const juce::MidiMessage* msg, PAYLOAD_PARAM_SET_IN* out)
{
    if (out == nullptr || msg == nullptr)
        return false;
    if (isMessageOf(msg, SYSEX_PARAM_SET))
    {
        // Reads ids 0, 1, 2 and 4 to 7; the incoming table has no id 3.
        out->effectId = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 0));
        out->paramId = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 1));
        out->value = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 2));
        out->field4 = static_cast<uint8_t>(field(msg, g_PARAM_SET_IN, 4));
        out->field5 = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 5));
        out->field6 = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 6));
        out->text = textField(msg, g_PARAM_SET_IN, 7);
        return true;
    }
    // Anything else returns false; the status parse here writes nothing into out.
    PAYLOAD_STATUSMSG status;
    Parse_Sysex_Status_Msg(msg, &status);
    return false;
}

// Reads the same fields as a PARAM_SET reply, but laid out by g_PARAM_DUMP_incoming with
// consecutive ids 0 to 6. collectListItems calls it once for each item.
bool ZELSysexMsg::Parse_Single_Sysex_Param_Dump(const juce::MidiMessage* msg, PAYLOAD_PARAM_SET_IN* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_PARAM_DUMP))
        return false;
    out->effectId = static_cast<uint16_t>(field(msg, g_PARAM_DUMP_incoming, 0));
    out->paramId = static_cast<uint16_t>(field(msg, g_PARAM_DUMP_incoming, 1));
    out->value = static_cast<uint16_t>(field(msg, g_PARAM_DUMP_incoming, 2));
    out->field4 = static_cast<uint8_t>(field(msg, g_PARAM_DUMP_incoming, 3));
    out->field5 = static_cast<uint16_t>(field(msg, g_PARAM_DUMP_incoming, 4));
    out->field6 = static_cast<uint16_t>(field(msg, g_PARAM_DUMP_incoming, 5));
    out->text = textField(msg, g_PARAM_DUMP_incoming, 6);
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Get_Config(const juce::MidiMessage* msg, PAYLOAD_GET_CONFIG* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_GET_CONFIG))
        return false;
    out->configId = static_cast<uint16_t>(field(msg, g_GET_CONFIG_Incoming, 0));
    out->value = static_cast<uint16_t>(field(msg, g_GET_CONFIG_Incoming, 1));
    return true;
}

// Any GET_CONFIG reply is accepted; its configId is not compared with DISPLAY_OFFSET_ID.
bool ZELSysexMsg::Parse_Sysex_Get_Display_Offset(const juce::MidiMessage* msg, PAYLOAD_DISPLAY_OFFSET* out)
{
    PAYLOAD_GET_CONFIG config;
    if (out == nullptr || !Parse_Sysex_Get_Config(msg, &config))
        return false;
    out->displayOffset = config.value;
    return true;
}

// Three one-byte fields at 6, 7 and 8, stored as decoded.
bool ZELSysexMsg::Parse_Sysex_Tuner(const juce::MidiMessage* msg, PAYLOAD_TUNER* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_TUNER))
        return false;
    for (uint32_t i = 0; i < 3; ++i)
        out->values[i] = field(msg, g_TUNER, i);
    return true;
}

namespace
{
// True only for a status message whose result is 0; the looper and broadcast parsers take such an
// acknowledgement as an all-clear state.
bool isSuccessStatus(const juce::MidiMessage* msg)
{
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    return ZELSysexMsg::Parse_Sysex_Status_Msg(msg, &status) && status.result == 0;
}
} // namespace

bool ZELSysexMsg::Parse_Sysex_Looper_State(const juce::MidiMessage* msg, PAYLOAD_LOOPER_STATE* out)
{
    if (out == nullptr)
        return false;
    // An acknowledgement resets the state to its zero value and still counts as parsed.
    if (isSuccessStatus(msg))
    {
        *out = {};
        return true;
    }
    if (!isMessageOf(msg, SYSEX_LOOPER_STATE))
        return false;
    // Ids 1 and 2 sit at bytes 6 and 7.
    out->state = static_cast<uint8_t>(field(msg, g_LOOPER_STATE, 1));
    out->position = static_cast<uint8_t>(field(msg, g_LOOPER_STATE, 2));
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Broadcast_Knob(const juce::MidiMessage* msg, PAYLOAD_BROADCAST_KNOB* out)
{
    if (out == nullptr)
        return false;
    if (isSuccessStatus(msg))
    {
        *out = {};
        return true;
    }
    if (!isMessageOf(msg, SYSEX_BROADCAST_KNOB))
        return false;
    const size_t size = sizeOf(msg);
    // Each pair is a 2-byte id followed by a 1-byte value, 3 bytes in all.
    const uint32_t idCount = SysExTable_GetByteCount(g_BROADCAST_KNOB_incoming, 1);
    const uint32_t valueCount = SysExTable_GetByteCount(g_BROADCAST_KNOB_incoming, 2);
    const uint32_t pairSize = idCount + valueCount;
    // The payload must be whole pairs: 9 payload bytes give 3 pairs, while 10 are refused.
    if (size < SYSEX_FRAME_OVERHEAD || (size - SYSEX_FRAME_OVERHEAD) % pairSize != 0)
        return false;
    const size_t pairs = (size - SYSEX_FRAME_OVERHEAD) / pairSize;
    // Pairs beyond MAX_PAIRS are dropped without failing; count tells how many entries were
    // filled.
    out->count = static_cast<int>(juce::jmin<size_t>(pairs, PAYLOAD_BROADCAST_KNOB::MAX_PAIRS));
    for (int i = 0; i < out->count; ++i)
    {
        const uint32_t at = SYSEX_PAYLOAD_START + static_cast<uint32_t>(i) * pairSize;
        out->ids[i] = static_cast<uint16_t>(DecodeIntegerFromBuffer(msg, at, idCount));
        out->values[i] = static_cast<uint8_t>(DecodeIntegerFromBuffer(msg, at + idCount, valueCount));
    }
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Broadcast_Modifier(const juce::MidiMessage* msg, PAYLOAD_BROADCAST_MODIFIER* out)
{
    if (out == nullptr)
        return false;
    if (isSuccessStatus(msg))
    {
        // An acknowledgement clears bytes 1 and 2 only; byte 0 keeps its value.
        out->bytes[1] = 0;
        out->bytes[2] = 0;
        return true;
    }
    if (!isMessageOf(msg, SYSEX_BROADCAST_MODIFIER))
        return false;
    // A modifier message writes bytes[2] alone, from the one-byte field at 6.
    out->bytes[2] = static_cast<uint8_t>(field(msg, g_BROADCAST_MODIFIER_incoming, 2));
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Effect_Start(const juce::MidiMessage* msg, PAYLOAD_EFFECT_START* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_EFFECT_START))
        return false;
    out->first = static_cast<uint16_t>(field(msg, g_EFFECT_START, 0));
    out->second = static_cast<uint16_t>(field(msg, g_EFFECT_START, 1));
    out->flags = static_cast<uint8_t>(field(msg, g_EFFECT_START, 2));
    // Bits 0 to 6 of the flags each go to one entry: flags 0x05 set bits[0] and bits[2] and clear
    // the other five.
    for (int bit = 0; bit < 7; ++bit)
        out->bits[bit] = (out->flags >> bit) & 1;
    return true;
}

bool ZELSysexMsg::Parse_Sysex_System_Data_Start(const juce::MidiMessage* msg, PAYLOAD_SYSTEM_DATA_START* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_SYSTEM_DATA_START))
        return false;
    // Three bytes at 6 are read as one integer.
    out->value = field(msg, g_SYSTEM_DATA_START, 0);
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Patch_Plus_Cab_Dump(const juce::MidiMessage* msg, PAYLOAD_PATCH_PLUS_CAB_DUMP* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_PATCH_PLUS_CAB_DUMP))
        return false;
    out->first = static_cast<uint8_t>(field(msg, g_PATCH_PLUS_CAB_DUMP, 0));
    out->second = static_cast<uint8_t>(field(msg, g_PATCH_PLUS_CAB_DUMP, 1));
    return true;
}

// ---- Parsers of a completed request --------------------------------------------------------

bool ZELSysexMsg::Parse_Sysex_Query_States(const ZELMidiMessage* request, PAYLOAD_QUERY_STATES* states,
                                           PAYLOAD_SET_SCENE* scene)
{
    // The request must be complete, and its replies, in whatever order, must be exactly one states
    // message and one scene message.
    if (states == nullptr || scene == nullptr || !isCompleteRequestOf(request, SYSEX_QUERY_STATES))
        return false;
    // The states and the scene, one message each.
    bool statesRead = false, sceneRead = false;
    const int count = request->getReceivedMessageCount();
    for (int i = 0; i < count; ++i)
    {
        juce::MidiMessage reply;
        if (!replyAt(request, i, reply))
            return false;
        if (isMessageOf(&reply, SYSEX_QUERY_STATES))
        {
            // A second states message refuses the whole request.
            if (statesRead)
                return false;
            statesRead = true;
            states->clearQuick();
            const size_t size = SysExHelper_Size(reply);
            // What follows 7 bytes of framing must be whole 5-byte words: a 17-byte reply holds
            // (17 − 7) / 5 = 2 words.
            if (size < 7 || (size - 7) % 5 != 0)
                return false;
            const uint32_t wordSize = SysExTable_GetByteCount(g_QUERY_STATES, 0);
            // at + wordSize < size keeps each word clear of the message's last byte.
            for (size_t at = SYSEX_PAYLOAD_START; at + wordSize < size; at += wordSize)
            {
                const uint32_t word = DecodeIntegerFromBuffer(&reply, static_cast<uint32_t>(at), wordSize);
                EFFECT_STATE state;
                // The decoded word is split into four bytes, most significant first: 0x12345678
                // gives effectId 0x12, byte2 0x34, byte1 0x56 and flags 0x78.
                state.effectId = static_cast<uint8_t>(word >> 24);
                state.byte2 = static_cast<uint8_t>(word >> 16);
                state.byte1 = static_cast<uint8_t>(word >> 8);
                state.flags = static_cast<uint8_t>(word);
                states->add(state);
            }
        }
        else if (sceneRead || !Parse_Sysex_Set_Scene(&reply, scene))
        {
            // Any reply that is neither states nor a scene, or a second scene, refuses the
            // request.
            return false;
        }
        else
        {
            sceneRead = true;
        }
    }
    // Both must have been seen; a request completed without one of them fails here.
    return statesRead && sceneRead;
}

bool ZELSysexMsg::Parse_Completed_Sysex_Cabname(const ZELMidiMessage* request, PAYLOAD_CABNAMES* out)
{
    if (out == nullptr || !isCompleteRequestOf(request, SYSEX_CABNAME))
        return false;
    // The request's own outgoing cab index decides the shape of the replies: ALL_CABS means a
    // list, and anything else means one name.
    if (field(&request->getMidiMessage(), g_CABNAME_Outgoing, 0) == PAYLOAD_GET_CABNAME::ALL_CABS)
    {
        // The device lists its cabs in order: the name at position i is cab i.
        return collectListItems<CABNAME>(
            request, &Parse_Single_Sysex_Cabname,
            [](const CABNAME& name, int position, const PAYLOAD_CABNAMES&) {
                // Each name's cab index must equal its position counted from 0, so the list 0, 1,
                // 2 is taken but 0, 2, 1 is refused.
                return name.cabIndex == CAB_INDEX(static_cast<uint32_t>(position));
            },
            *out);
    }
    // One cab: its one name (which cab it names is the caller's to judge).
    juce::MidiMessage reply;
    CABNAME name;
    // Exactly one reply, a cab name, is accepted.
    if (request->getReceivedMessageCount() != 1 || !replyAt(request, 0, reply)
        || !Parse_Single_Sysex_Cabname(&reply, &name))
        return false;
    out->add(name);
    return true;
}

bool ZELSysexMsg::Parse_Completed_Sysex_Param_Dump(const ZELMidiMessage* request,
                                                   juce::Array<PAYLOAD_PARAM_SET_IN>* out)
{
    if (out == nullptr || !isCompleteRequestOf(request, SYSEX_PARAM_DUMP))
        return false;
    // Every item is a parameter of the effect asked for, each parameter once.
    const auto effectId = static_cast<uint16_t>(field(&request->getMidiMessage(), g_PARAM_DUMP_outgoing, 0));
    // The effect id comes from the sent request, so items naming another effect are refused.
    return collectListItems<PAYLOAD_PARAM_SET_IN>(
        request, &Parse_Single_Sysex_Param_Dump,
        [effectId](const PAYLOAD_PARAM_SET_IN& item, int, const juce::Array<PAYLOAD_PARAM_SET_IN>& earlier) {
            // Each item is compared with every earlier one, so a repeated paramId anywhere refuses
            // the list; the work grows with the square of the item count.
            return item.effectId == effectId
                   && std::none_of(earlier.begin(), earlier.end(), [&item](const PAYLOAD_PARAM_SET_IN& e) {
                          return e.paramId == item.paramId;
                      });
        },
        *out);
}

// ---- IR transfer and capture ----------------------------------------------------------------

#define ZEL_TABLE_END                                                                                            \
    {                                                                                                            \
        SYSEX_TABLE_END, SYSEX_TABLE_END, SYSEX_TABLE_END                                                        \
    }
// For models with HasTwoByteCabNumber, the cab number is split into a high and a low 7-bit byte at
// 6 and 7, with the sample count at 8. Other models send the cab in one byte at 6 and the count at
// 7.
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABIR_START_Corvane[] = { { 0, 6, 1 }, { 1, 7, 1 }, { 2, 8, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABIR_START[] = { { 0, 6, 1 }, { 1, 7, 2 }, ZEL_TABLE_END };
// Data messages carry a 2-byte word count at 6, then 160 bytes from byte 8 that parseWords reads
// as 32 words of 5 bytes.
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABIR_DATA[] = { { 0, 6, 2 }, { 1, 8, 160 }, ZEL_TABLE_END };
// End messages carry one 5-byte check word at 6.
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABIR_END[] = { { 0, 6, 5 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_RAWIR_START[] = { { 0, 6, 1 }, { 1, 7, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_RAWIR_DATA[] = { { 0, 6, 2 }, { 1, 8, 160 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_RAWIR_END[] = { { 0, 6, 5 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_CONTROL_IRCAP[] = { { 0, 6, 1 }, { 1, 7, 1 }, ZEL_TABLE_END };
// A 2-byte cab number followed by 31 name bytes.
const SYSEX_MSG_TABLE ZELSysexMsg::g_SET_IR_CAP_NAME[] = { { 0, 6, 2 }, { 1, 8, 31 }, ZEL_TABLE_END };
#undef ZEL_TABLE_END

void ZELSysexMsg::PAYLOAD_IRCAP_NAME::setName(const juce::String& text)
{
    // Names go to the device as printable ASCII, cleaned the one way every IR name is.
    std::memset(name, 0, sizeof(name));
    // The text is cut to NAME_BYTES characters before cleaning. The loop drops anything past
    // NAME_BYTES, and unused bytes stay zero from the memset.
    const auto clean = ZELName_ToPrintableAscii(text.substring(0, NAME_BYTES));
    int i = 0;
    for (auto p = clean.getCharPointer(); !p.isEmpty() && i < NAME_BYTES; ++i)
        name[i] = static_cast<uint8_t>(p.getAndAdvance());
}

namespace
{
bool isWhole5ByteWordMessage(SysexSpan msg, const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    // The field must end before the checksum byte.
    const uint64_t end = static_cast<uint64_t>(SysExTable_GetIndex(table, fieldId)) + SysExTable_GetByteCount(table, fieldId);
    // The field plus the checksum and F7 must fit. A data message's words end at 8 + 160 = 168, so
    // it needs at least 170 bytes; an end message needs 6 + 5 + 2 = 13.
    return end + 2 <= msg.size;
}

// Data messages: a count of 32 and 32 five-byte words, all inside the message.
bool parseWords(SysexSpan msg, uint8_t function, const SYSEX_MSG_TABLE* table, uint32_t& count, uint32_t* words)
{
    if (!isMessageOf(msg, function) || !isWhole5ByteWordMessage(msg, table, 1))
        return false;
    count = field(msg, table, 0);
    // A count other than 32 refuses the message, though count has already been written to the
    // caller.
    if (count != static_cast<uint32_t>(ZELSysexMsg::WORDS_PER_DATA_MESSAGE))
        return false;
    const uint32_t index = SysExTable_GetIndex(table, 1);
    // 160 bytes over 32 words gives 5 bytes per word.
    const uint32_t wordSize = SysExTable_GetByteCount(table, 1) / ZELSysexMsg::WORDS_PER_DATA_MESSAGE;
    const auto* bytes = msg.bytes;
    const size_t size = msg.size;
    // The fast path runs only when all the words fit inside the message, which
    // isWhole5ByteWordMessage has already ensured for these tables.
    if (wordSize == 5 && static_cast<uint64_t>(index) + 5u * count <= size)
    {
        // Five 7-bit groups a word, least significant first (the top group's high bits fall off).
        const uint8_t* p = bytes + index;
        for (uint32_t i = 0; i < count; ++i, p += 5)
            words[i] = static_cast<uint32_t>(p[0] & 0x7F) | static_cast<uint32_t>(p[1] & 0x7F) << 7
                       | static_cast<uint32_t>(p[2] & 0x7F) << 14 | static_cast<uint32_t>(p[3] & 0x7F) << 21
                       | static_cast<uint32_t>(p[4] & 0x7F) << 28;
        return true;
    }
    // Otherwise each word is read through DecodeIntegerFromBytes at its own offset.
    for (uint32_t i = 0; i < count; ++i)
        words[i] = DecodeIntegerFromBytes(bytes, size, index + i * wordSize, wordSize);
    return true;
}

bool buildWords(juce::MidiMessage* msg, uint8_t function, const SYSEX_MSG_TABLE* table, uint32_t count,
                const uint32_t* words, uint8_t model)
{
    // count may be below 32. The payload still has the table's full size, the words past count
    // stay zero, and the count field says count.
    if (msg == nullptr || count > static_cast<uint32_t>(ZELSysexMsg::WORDS_PER_DATA_MESSAGE))
        return false;
    const uint32_t size = SysExTable_GetPayloadSize(table);
    juce::MemoryBlock payload(size, true);
    const uint32_t countBytes = SysExTable_GetByteCount(table, 0);
    const uint32_t wordSize = SysExTable_GetByteCount(table, 1) / ZELSysexMsg::WORDS_PER_DATA_MESSAGE;
    // The count goes first, at payload offset 0, then word i at countBytes + i × wordSize: with 2
    // count bytes, word 3 starts at 2 + 15 = 17.
    if (!EncodeIntegerToBuffer(payload, 0, count, countBytes))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!EncodeIntegerToBuffer(payload, countBytes + i * wordSize, words[i], wordSize))
            return false;
    juce::MidiMessage built;
    if (CreateSysExMessage(&built, function, static_cast<const uint8_t*>(payload.getData()), size, model) == 0)
        return false;
    *msg = built;
    return true;
}

// These read header bytes 4 and 5 with no size check of their own.
uint8_t modelOf(const juce::MidiMessage& msg) { return SysExHelper_Bytes(msg)[4]; }
uint8_t functionOf(const juce::MidiMessage& msg) { return SysExHelper_Bytes(msg)[5]; }

bool isDumpRequest(const ZELMidiMessage* request)
{
    if (request == nullptr)
        return false;
    const uint8_t function = request->getSentMessageOpcode();
    // A cab dump request or a capture request counts only when complete; which dump it holds is
    // decided by the caller.
    return (function == SYSEX_CAB_DUMP || function == SYSEX_CONTROL_IRCAP)
           && request->getReceivedMessageCount() == request->getExpectedResponseCount();
}
} // namespace

bool ZELSysexMsg::Create_Sysex_Cabir_Start(juce::MidiMessage* msg, const PAYLOAD_CABIR_START* payload, uint8_t model)
{
    // The cab number is limited by MaxCabNumber for the model, and the sample count to 16383, the
    // most that two 7-bit groups hold.
    if (payload == nullptr || payload->cabNumber.value > MaxCabNumber(model) || payload->sampleCount > 16383)
        return false;
    const uint32_t cab = payload->cabNumber.value;
    // For example, cab 300 on a two-byte model is sent as 2 and 44, since 300 >> 7 = 2 and 300 &
    // 0x7F = 44.
    if (HasTwoByteCabNumber(model))
        return buildFromTable(msg, SYSEX_CABIR_START, g_CABIR_START_Corvane,
                              { (cab >> 7) & 0x7F, cab & 0x7F, payload->sampleCount }, model);
    return buildFromTable(msg, SYSEX_CABIR_START, g_CABIR_START, { cab, payload->sampleCount }, model);
}

bool ZELSysexMsg::Create_Sysex_Cabir_Data(juce::MidiMessage* msg, const PAYLOAD_CABIR_DATA* payload, uint8_t model)
{
    if (payload == nullptr)
        return false;
    // buildWords refuses a wordCount above 32.
    return buildWords(msg, SYSEX_CABIR_DATA, g_CABIR_DATA, payload->wordCount, payload->words, model);
}

bool ZELSysexMsg::Create_Sysex_Cabir_End(juce::MidiMessage* msg, const PAYLOAD_CABIR_END* payload, uint8_t model)
{
    if (payload == nullptr)
        return false;
    // checkWord goes as one 5-byte field.
    return buildFromTable(msg, SYSEX_CABIR_END, g_CABIR_END, { payload->checkWord }, model);
}

bool ZELSysexMsg::Create_Sysex_Set_IRCap_Name(juce::MidiMessage* msg, const PAYLOAD_IRCAP_NAME* payload,
                                              uint8_t model)
{
    // The cab number must fit in two 7-bit bytes.
    if (msg == nullptr || payload == nullptr || payload->cabNumber.value > 16383)
        return false;
    const uint32_t size = SysExTable_GetPayloadSize(g_SET_IR_CAP_NAME);
    juce::MemoryBlock bytes(size, true);
    const uint32_t cabBytes = SysExTable_GetByteCount(g_SET_IR_CAP_NAME, 0);
    if (!EncodeIntegerToBuffer(bytes, 0, payload->cabNumber.value, cabBytes))
        return false;
    auto* name = static_cast<uint8_t*>(bytes.getData()) + cabBytes;
    bool ended = false;
    // The name is sent padded: from the first zero byte on, every remaining place becomes a space,
    // and each byte before it goes through ZELName_PrintableAsciiChar.
    for (int i = 0; i < PAYLOAD_IRCAP_NAME::NAME_BYTES; ++i)
    {
        const uint8_t c = payload->name[i];
        ended = ended || c == 0;
        name[i] = ended ? uint8_t(' ') : static_cast<uint8_t>(ZELName_PrintableAsciiChar(c));
    }
    juce::MidiMessage built;
    if (CreateSysExMessage(&built, SYSEX_SET_IRCAP_NAME, static_cast<const uint8_t*>(bytes.getData()), size, model)
        == 0)
        return false;
    *msg = built;
    return true;
}

bool ZELSysexMsg::Create_Sysex_Control_IR_Cap(ZELMidiMessage* request, const PAYLOAD_CONTROL_IRCAP* payload,
                                              uint8_t model)
{
    if (request == nullptr || payload == nullptr)
        return false;
    juce::MidiMessage msg;
    if (!buildFromTable(&msg, SYSEX_CONTROL_IRCAP, g_CONTROL_IRCAP, { payload->operation, payload->argument }, model))
        return false;
    request->setMidiMessage(msg);
    // Only the two dump operations set an expected count: the acknowledgement, the start, the data
    // messages and the end. Other operations keep the request's existing count.
    if (payload->operation == IRCAP_DUMP_CAB)
        request->setExpectedResponseCount(1 + 1 + CAB_DUMP_DATA_MESSAGES + 1);
    else if (payload->operation == IRCAP_DUMP_RAW)
        request->setExpectedResponseCount(1 + 1 + RAW_DUMP_DATA_MESSAGES + 1);
    return true;
}

namespace
{
// Appends the message's raw bytes over its whole length; it always returns true, so the && chains
// stay uniform.
bool appendMessage(juce::MemoryBlock& out, const juce::MidiMessage& msg)
{
    out.append(msg.getRawData(), SysExHelper_Size(msg));
    return true;
}
} // namespace

// words must hold CAB_DUMP_DATA_MESSAGES × 32 words; the check word is computed over CAB_IR_WORDS
// of them.
bool ZELSysexMsg::Create_Sysex_Cab_Dump(const uint32_t* words, CAB_NUMBER cabNumber, uint8_t model,
                                        juce::MemoryBlock& out)
{
    if (words == nullptr)
        return false;
    // The dump is built in a local block, so out changes only when every message was built.
    juce::MemoryBlock dump;
    juce::MidiMessage msg;
    PAYLOAD_CABIR_START start;
    start.cabNumber = cabNumber;
    if (!Create_Sysex_Cabir_Start(&msg, &start, model) || !appendMessage(dump, msg))
        return false;
    for (int k = 0; k < CAB_DUMP_DATA_MESSAGES; ++k)
    {
        PAYLOAD_CABIR_DATA data;
        data.wordCount = WORDS_PER_DATA_MESSAGE;
        // Message k carries words 32k to 32k + 31; message 2 carries words 64 to 95.
        std::memcpy(data.words, words + k * WORDS_PER_DATA_MESSAGE, sizeof(data.words));
        if (!Create_Sysex_Cabir_Data(&msg, &data, model) || !appendMessage(dump, msg))
            return false;
    }
    PAYLOAD_CABIR_END end;
    end.checkWord = CalculateChecksumDWord(words, CAB_IR_WORDS);
    if (!Create_Sysex_Cabir_End(&msg, &end, model) || !appendMessage(dump, msg))
        return false;
    out = dump;
    return true;
}

bool ZELSysexMsg::Create_Sysex_RawIR_Dump(const uint32_t* words, uint8_t model, juce::MemoryBlock& out)
{
    if (words == nullptr)
        return false;
    juce::MemoryBlock dump;
    juce::MidiMessage msg;
    // The raw start carries 0 and RAW_IR_WORDS; readRawStart later compares that second field with
    // the raw dump's word count.
    if (!buildFromTable(&msg, SYSEX_RAWIR_START, g_RAWIR_START, { 0, RAW_IR_WORDS }, model) || !appendMessage(dump, msg))
        return false;
    for (int k = 0; k < RAW_DUMP_DATA_MESSAGES; ++k)
        if (!buildWords(&msg, SYSEX_RAWIR_DATA, g_RAWIR_DATA, WORDS_PER_DATA_MESSAGE, words + k * WORDS_PER_DATA_MESSAGE,
                        model)
            || !appendMessage(dump, msg))
            return false;
    if (!buildFromTable(&msg, SYSEX_RAWIR_END, g_RAWIR_END, { CalculateChecksumDWord(words, RAW_IR_WORDS) }, model)
        || !appendMessage(dump, msg))
        return false;
    out = dump;
    return true;
}

namespace
{
// The dump messages' readers work on the bytes; the public parsers and the dump check share them.
bool parseCabirStart(SysexSpan msg, ZELSysexMsg::PAYLOAD_CABIR_START& out)
{
    // The model in the header decides the start message's layout, so the same function byte is
    // read two ways.
    if (!isMessageOf(msg, SYSEX_CABIR_START))
        return false;
    if (ZELSysexMsg::HasTwoByteCabNumber(msg.bytes[4]))
    {
        const uint32_t high = field(msg, ZELSysexMsg::g_CABIR_START_Corvane, 0) & 0xFF;
        const uint32_t low = field(msg, ZELSysexMsg::g_CABIR_START_Corvane, 1) & 0x7F;
        // The inverse of the builder: a high byte of 2 and a low byte of 44 give (2 << 7) | 44 =
        // 300.
        out.cabNumber = ZELSysexMsg::CAB_NUMBER((high << 7) | low);
        out.sampleCount = field(msg, ZELSysexMsg::g_CABIR_START_Corvane, 2);
    }
    else
    {
        out.cabNumber = ZELSysexMsg::CAB_NUMBER(field(msg, ZELSysexMsg::g_CABIR_START, 0));
        out.sampleCount = field(msg, ZELSysexMsg::g_CABIR_START, 1);
    }
    return true;
}

// first is read but nothing here checks it; second is the declared word count.
bool parseRawirStart(SysexSpan msg, ZELSysexMsg::PAYLOAD_RAWIR_START& out)
{
    if (!isMessageOf(msg, SYSEX_RAWIR_START))
        return false;
    out.first = static_cast<uint8_t>(field(msg, ZELSysexMsg::g_RAWIR_START, 0));
    out.second = static_cast<uint16_t>(field(msg, ZELSysexMsg::g_RAWIR_START, 1));
    return true;
}

// The check word is read only when its 5 bytes and the frame's last two bytes fit in the message.
bool parseCheckWord(SysexSpan msg, uint8_t function, const SYSEX_MSG_TABLE* table, uint32_t& checkWord)
{
    if (!isMessageOf(msg, function) || !isWhole5ByteWordMessage(msg, table, 0))
        return false;
    checkWord = field(msg, table, 0);
    return true;
}
} // namespace

// Each public parser forwards to a span reader; a null msg or out gives false.
bool ZELSysexMsg::Parse_Sysex_Cabir_Start(const juce::MidiMessage* msg, PAYLOAD_CABIR_START* out)
{
    return out != nullptr && msg != nullptr && parseCabirStart(spanOf(*msg), *out);
}

bool ZELSysexMsg::Parse_Sysex_Cabir_Data(const juce::MidiMessage* msg, PAYLOAD_CABIR_DATA* out)
{
    if (out == nullptr || msg == nullptr)
        return false;
    uint32_t count = 0;
    // Words are read into a local array and copied out only on success.
    uint32_t words[WORDS_PER_DATA_MESSAGE];
    if (!parseWords(spanOf(*msg), SYSEX_CABIR_DATA, g_CABIR_DATA, count, words))
        return false;
    out->wordCount = count;
    std::memcpy(out->words, words, sizeof(words));
    return true;
}

bool ZELSysexMsg::Parse_Sysex_RawIR_Data(const juce::MidiMessage* msg, PAYLOAD_RAWIR_DATA* out)
{
    if (out == nullptr || msg == nullptr)
        return false;
    uint32_t count = 0;
    uint32_t words[WORDS_PER_DATA_MESSAGE];
    if (!parseWords(spanOf(*msg), SYSEX_RAWIR_DATA, g_RAWIR_DATA, count, words))
        return false;
    // The raw payload stores the count in 16 bits.
    out->wordCount = static_cast<uint16_t>(count);
    std::memcpy(out->words, words, sizeof(words));
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Cabir_End(const juce::MidiMessage* msg, PAYLOAD_CABIR_END* out)
{
    return out != nullptr && msg != nullptr && parseCheckWord(spanOf(*msg), SYSEX_CABIR_END, g_CABIR_END, out->checkWord);
}

bool ZELSysexMsg::Parse_Sysex_RawIR_End(const juce::MidiMessage* msg, PAYLOAD_RAWIR_END* out)
{
    return out != nullptr && msg != nullptr && parseCheckWord(spanOf(*msg), SYSEX_RAWIR_END, g_RAWIR_END, out->checkWord);
}

bool ZELSysexMsg::Parse_Sysex_RawIR_Start(const juce::MidiMessage* msg, PAYLOAD_RAWIR_START* out)
{
    return out != nullptr && msg != nullptr && parseRawirStart(spanOf(*msg), *out);
}

bool ZELSysexMsg::Parse_Sysex_Control_IR_Cap(const juce::MidiMessage* msg, PAYLOAD_CONTROL_IRCAP* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_CONTROL_IRCAP))
        return false;
    out->operation = static_cast<uint8_t>(field(msg, g_CONTROL_IRCAP, 0));
    out->argument = static_cast<uint8_t>(field(msg, g_CONTROL_IRCAP, 1));
    return true;
}

namespace
{
// The messages of one kind of dump and how to read them.
struct DUMP_KIND
{
    // The function bytes of the start, data and end messages, and the full word count a start
    // message must declare.
    uint8_t start, data, end;
    uint32_t words;
    // The start message's cab number (0 for a raw dump) and declared word count.
    bool (*readStart)(SysexSpan msg, uint32_t& cab, uint32_t& count);
    // The 32 words of a data message; false when its word count is not 32.
    bool (*readData)(SysexSpan msg, uint32_t* words);
    // Reads the check word of an end message whose frame fits.
    bool (*readEnd)(SysexSpan msg, uint32_t& checkWord);
    // How a data message lays out its count and words.
    const SYSEX_MSG_TABLE* dataTable;
};

// The readers of the two kinds: the start messages differ, the data and end messages of
// both carry their words the same way.
bool readCabStart(SysexSpan msg, uint32_t& cab, uint32_t& count)
{
    ZELSysexMsg::PAYLOAD_CABIR_START start;
    if (!parseCabirStart(msg, start))
        return false;
    cab = start.cabNumber.value;
    count = start.sampleCount;
    return true;
}

bool readRawStart(SysexSpan msg, uint32_t& cab, uint32_t& count)
{
    ZELSysexMsg::PAYLOAD_RAWIR_START start;
    if (!parseRawirStart(msg, start))
        return false;
    // A raw dump has no cab number, so 0 is reported for it.
    cab = 0;
    count = start.second;
    return true;
}

// Templated so that each kind gets plain function pointers bound to its function byte and table.
template <uint8_t function, const SYSEX_MSG_TABLE* table>
bool readDataWords(SysexSpan msg, uint32_t* words)
{
    uint32_t count = 0;
    // The count is discarded, since parseWords refuses any count but 32.
    return parseWords(msg, function, table, count, words);
}

template <uint8_t function, const SYSEX_MSG_TABLE* table>
bool readCheckWord(SysexSpan msg, uint32_t& checkWord)
{
    return parseCheckWord(msg, function, table, checkWord);
}

const DUMP_KIND k_cabDumpKind {
    SYSEX_CABIR_START, SYSEX_CABIR_DATA, SYSEX_CABIR_END, ZELSysexMsg::CAB_IR_WORDS, &readCabStart,
    &readDataWords<SYSEX_CABIR_DATA, ZELSysexMsg::g_CABIR_DATA>, &readCheckWord<SYSEX_CABIR_END, ZELSysexMsg::g_CABIR_END>,
    ZELSysexMsg::g_CABIR_DATA,
};
const DUMP_KIND k_rawDumpKind {
    SYSEX_RAWIR_START, SYSEX_RAWIR_DATA, SYSEX_RAWIR_END, ZELSysexMsg::RAW_IR_WORDS, &readRawStart,
    &readDataWords<SYSEX_RAWIR_DATA, ZELSysexMsg::g_RAWIR_DATA>, &readCheckWord<SYSEX_RAWIR_END, ZELSysexMsg::g_RAWIR_END>,
    ZELSysexMsg::g_RAWIR_DATA,
};

// A start message is the 6-byte header, its payload and 2 closing bytes: 3 payload bytes give 11,
// and the two-byte cab layout's 4 give 12.
size_t startMessageSize(const DUMP_KIND& kind, uint8_t model)
{
    return (kind.start == SYSEX_CABIR_START && ZELSysexMsg::HasTwoByteCabNumber(model)) ? 12u : 11u;
}

// Where a data message keeps its word count and its words, as its table lays them out: the
// count in two bytes at 6, then the 32 words of five bytes each from byte 8.
constexpr size_t kDataCountAt = 6;
constexpr size_t kDataWordsAt = 8;
constexpr size_t kDataWordBytes = 5 * ZELSysexMsg::WORDS_PER_DATA_MESSAGE;
// With 32 words, 8 + 160 + 2 = 170 bytes, the size DATA_MESSAGE_SIZE must have.
static_assert(kDataWordsAt + kDataWordBytes + 2 == ZELSysexMsg::DATA_MESSAGE_SIZE, "a data message is its words framed");
static_assert(kDataWordBytes % 8 == 0, "the words are read eight bytes at a time");
// 160 / 8 = 20 lanes of eight bytes per data message.
constexpr size_t kDataLanes = kDataWordBytes / 8;

// The fast path hard-codes this layout, so it runs only when the data table matches it.
bool dataMessageLaidOutAsRead(const SYSEX_MSG_TABLE* table)
{
    return SysExTable_GetIndex(table, 0) == kDataCountAt && SysExTable_GetByteCount(table, 0) == 2
           && SysExTable_GetIndex(table, 1) == kDataWordsAt && SysExTable_GetByteCount(table, 1) == kDataWordBytes;
}

// The data messages of a whole dump, their words' bytes read eight at a time: each begins
// with the given eight bytes, ends with its end byte and its checksum matches; lanes gets the
// XOR of the bytes at each of the 160 places of a message over all messages, highBits the OR
// of all of them (whose high bits must be clear).
ZEL_MULTI_TARGET bool dataMessagesSumUp(const uint8_t* first, size_t messages, uint64_t header, uint8_t headerXor,
                                        uint64_t* lanes, uint64_t& highBits)
{
    for (size_t m = 0; m < messages; ++m)
    {
        // Data messages follow one another with no gap, each DATA_MESSAGE_SIZE bytes long.
        const uint8_t* msg = first + m * ZELSysexMsg::DATA_MESSAGE_SIZE;
        uint64_t head = 0;
        // The first eight bytes are compared as one integer, in the same memory order in which
        // header was built.
        std::memcpy(&head, msg, 8);
        if (head != header || msg[ZELSysexMsg::DATA_MESSAGE_SIZE - 1] != SYSEX_END)
            return false;
        // sum collects the XOR of this message's word bytes, and high collects their OR.
        uint64_t sum = 0, high = 0;
        for (size_t k = 0; k < kDataLanes; ++k)
        {
            uint64_t v = 0;
            std::memcpy(&v, msg + kDataWordsAt + 8 * k, 8);
            lanes[k] ^= v;
            sum ^= v;
            high |= v;
        }
        highBits |= high;
        // Folding the halves XORs all eight bytes of sum into its low byte.
        sum ^= sum >> 32;
        sum ^= sum >> 16;
        sum ^= sum >> 8;
        // The checksum is taken as the 7-bit XOR of every byte before it, the header's and the
        // words'. For example, a header XOR of 0x15 and word bytes XORing to 0x2A give 0x3F.
        if (((static_cast<uint8_t>(sum) ^ headerXor) & 0x7F) != msg[ZELSysexMsg::DATA_MESSAGE_SIZE - 2])
            return false;
    }
    return true;
}

// The XOR of the words that the data messages hold, from the XOR of their bytes at each place:
// a word is five 7-bit groups at bits 0, 7, 14, 21 and 28, least significant first, so the
// groups of all words can be XORed apart and put together once.
uint32_t checkWordOfLanes(const uint64_t* lanes)
{
    // The lanes are read back as the 160 bytes of one message's word area.
    uint8_t bytes[kDataWordBytes];
    std::memcpy(bytes, lanes, sizeof(bytes));
    uint8_t groups[5] = {};
    // The byte at position at belongs to word at / 5 and to group at % 5, so group g of every word
    // ends up in groups[g].
    for (size_t at = 0; at < kDataWordBytes; ++at)
        groups[at % 5] ^= bytes[at];
    uint32_t word = 0;
    // XOR acts bit by bit and the groups lie at disjoint bits, so shifting the XORed groups equals
    // XORing the words. The top group's bits beyond 32 fall off, as in the word reader.
    for (uint32_t g = 0; g < 5; ++g)
        word |= static_cast<uint32_t>(groups[g] & 0x7F) << (7 * g);
    return word;
}

// A message's first and last byte are the only ones with the high bit set.
bool onlyFrameBytesHigh(const uint8_t* msg, size_t length)
{
    // Checks bytes 1 to length − 2.
    for (size_t i = 1; i + 1 < length; ++i)
        if (msg[i] & 0x80)
            return false;
    return true;
}

// The common case of the rule below, in one pass and without searching for the messages: a
// blob exactly as long as a whole dump, whose messages stand where a whole dump puts them
// (start, data messages of 32 words, end), each a good frame of the model with nothing but
// 7-bit bytes between its first and last byte. The walk below cuts such a blob into the same
// messages, so the same checks of each give the same result. True with the cab number when
// the dump is whole; false for anything else, which the walk then checks. The words are not
// decoded: their check word is put together from their bytes (wholeDumpWords reads them).
bool wholeDumpInPlace(const DUMP_KIND& kind, const uint8_t* blob, size_t size, uint8_t model, uint32_t& cab)
{
    // The size must be exactly the start, every data message and the end. For 4 data messages with
    // an 11-byte start, that is 11 + 4 × 170 + END_MESSAGE_SIZE.
    const size_t startSize = startMessageSize(kind, model);
    const size_t dataMessages = kind.words / ZELSysexMsg::WORDS_PER_DATA_MESSAGE;
    if (size != startSize + dataMessages * ZELSysexMsg::DATA_MESSAGE_SIZE + ZELSysexMsg::END_MESSAGE_SIZE
        || !dataMessageLaidOutAsRead(kind.dataTable))
        return false;

    // The frame check requires a valid frame, this model, the expected function, and no high bits
    // except in the first and last bytes.
    const auto frame = [&](const uint8_t* at, size_t length, uint8_t function) {
        return SysExHelper_IsValidFrame(at, length) && at[4] == model && at[5] == function && onlyFrameBytesHigh(at, length);
    };
    uint32_t declared = 0;
    // The start must parse and declare the kind's full word count.
    if (!frame(blob, startSize, kind.start) || !kind.readStart({ blob, startSize }, cab, declared) || declared != kind.words)
        return false;

    // Every data message begins with the same eight bytes: the frame, the model, the function
    // and the count of 32 words in two 7-bit groups.
    const uint8_t head[8] = { SYSEX_START, SYSEX_MANUFACTURER_ID[0], SYSEX_MANUFACTURER_ID[1], SYSEX_MANUFACTURER_ID[2],
                              model, kind.data, static_cast<uint8_t>(ZELSysexMsg::WORDS_PER_DATA_MESSAGE & 0x7F),
                              static_cast<uint8_t>(ZELSysexMsg::WORDS_PER_DATA_MESSAGE >> 7) };
    // The eight bytes become one integer in memory order, matching how each data message's first
    // eight bytes are read.
    uint64_t header = 0;
    std::memcpy(&header, head, 8);
    // headerXor brings these eight bytes into each message's checksum check.
    uint8_t headerXor = 0;
    for (auto b : head)
        headerXor ^= b;
    uint64_t lanes[kDataLanes] = {};
    uint64_t highBits = 0;
    // Any high bit among the word bytes refuses the fast path.
    if (!dataMessagesSumUp(blob + startSize, dataMessages, header, headerXor, lanes, highBits)
        || (highBits & 0x8080808080808080ull) != 0)
        return false;

    // The end message sits right after the last data message.
    const uint8_t* end = blob + startSize + dataMessages * ZELSysexMsg::DATA_MESSAGE_SIZE;
    uint32_t checkWord = 0;
    // The check word must equal the XOR of all the words, put together from the lanes.
    return frame(end, ZELSysexMsg::END_MESSAGE_SIZE, kind.end) && kind.readEnd({ end, ZELSysexMsg::END_MESSAGE_SIZE }, checkWord)
           && checkWordOfLanes(lanes) == checkWord;
}

// The words of a dump that wholeDumpInPlace found whole.
void wholeDumpWords(const DUMP_KIND& kind, const uint8_t* blob, uint8_t model, uint32_t* words)
{
    // Runs only after wholeDumpInPlace said yes, so no byte here has its high bit set and none
    // needs masking.
    const uint8_t* msg = blob + startMessageSize(kind, model);
    const size_t dataMessages = kind.words / ZELSysexMsg::WORDS_PER_DATA_MESSAGE;
    for (size_t m = 0; m < dataMessages; ++m, msg += ZELSysexMsg::DATA_MESSAGE_SIZE)
    {
        const uint8_t* p = msg + kDataWordsAt;
        // Writes kind.words words, in message order.
        for (int i = 0; i < ZELSysexMsg::WORDS_PER_DATA_MESSAGE; ++i, p += 5)
            *words++ = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 7 | static_cast<uint32_t>(p[2]) << 14
                       | static_cast<uint32_t>(p[3]) << 21 | static_cast<uint32_t>(p[4]) << 28;
    }
}

// Whether the words of a dump whose check word alone is wrong are handed out.
enum class WORDS_ON_BAD_CHECK_WORD
{
    // Withheld leaves the caller's words untouched on a bad check word; Delivered copies them in
    // before the failure result is returned.
    Withheld,
    Delivered,
};

// The one rule of a whole dump, for a blob and for the replies of a dump request alike:
// walks it message by message and says exactly why it is refused. A dump is whole only
// with its start message declaring the full word count, every data message of 32 words,
// and its end message with the XOR of the words, each framed for the model with a good
// checksum and its exact length, back to back from byte 0 with nothing after them.
// wordsOut (room for kind.words) and cabOut may be null; both are written only on
// success, and the words also for a bad check word when asked to.
// walkOnly leaves out the one-pass check of a dump laid out whole, for tests that hold the two
// to the same answers.
IR_DUMP_RESULT checkDumpBlob(const DUMP_KIND& kind, const void* blob, size_t size, uint8_t model, uint32_t* wordsOut,
                             uint32_t* cabOut, WORDS_ON_BAD_CHECK_WORD onBadCheckWord = WORDS_ON_BAD_CHECK_WORD::Withheld,
                             bool walkOnly = false)
{
    // A null or empty blob is reported apart from one that is not a dump.
    if (blob == nullptr || size == 0)
        return eIRDumpEmpty;
    const auto* header = static_cast<const uint8_t*>(blob);
    // The first message's header must match the manufacturer and the model; a MIDI data byte
    // cannot carry a model above 0x7F.
    if (model > 0x7F || size < SYSEX_HEADER_SIZE || header[0] != SYSEX_START
        || header[1] != SYSEX_MANUFACTURER_ID[0] || header[2] != SYSEX_MANUFACTURER_ID[1]
        || header[3] != SYSEX_MANUFACTURER_ID[2] || header[4] != model)
        return eIRDumpNotADump;

    // The messages are cut as SysexStreamParser cuts them, on the blob itself.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return eIRDumpNotADump;

    // A yes from the one-pass check ends here with Ok; a no falls through to the walk, which names
    // the reason.
    if (!walkOnly)
    {
        uint32_t inPlaceCab = 0;
        if (wholeDumpInPlace(kind, header, size, model, inPlaceCab))
        {
            if (wordsOut != nullptr)
                wholeDumpWords(kind, header, model, wordsOut);
            if (cabOut != nullptr)
                *cabOut = inPlaceCab;
            return eIRDumpOk;
        }
    }
    // FindMessage looks for messages that begin with this header.
    const uint8_t pattern[] = { SYSEX_START, SYSEX_MANUFACTURER_ID[0], SYSEX_MANUFACTURER_ID[1],
                                SYSEX_MANUFACTURER_ID[2], model };

    // Words gather here and reach wordsOut only at the end, so a refused blob leaves wordsOut
    // untouched unless words are delivered on a bad check word.
    std::vector<uint32_t> words;
    words.reserve(kind.words);
    bool seenStart = false, seenEnd = false;
    uint32_t cab = 0, declared = 0;
    size_t consumed = 0;

    for (;;)
    {
        size_t first = 0, last = 0;
        // The search starts at consumed, the end of the previous message.
        if (!SysexStreamParser::FindMessage(header, size, pattern, sizeof(pattern), consumed, first, last))
            break;
        const SysexSpan msg { header + first, last - first + 1 };
        const auto* bytes = msg.bytes;
        const auto length = msg.size;
        // A message found past consumed means bytes between messages that belong to none.
        if (first != consumed)
            return eIRDumpStrayBytes;
        consumed += length;

        if (!SysExHelper_IsValidFrame(bytes, length) || bytes[4] != model)
            return eIRDumpBadMessage;

        const auto function = bytes[5];
        // After the end, every message is refused, and another end is reported as repeated.
        if (seenEnd)
            return function == kind.end ? eIRDumpRepeatedEnd : eIRDumpUnexpectedMessage;

        if (function == kind.start)
        {
            if (seenStart)
                return eIRDumpRepeatedStart;
            // The start must have its exact size for the model before its fields are read.
            if (length != startMessageSize(kind, model) || !kind.readStart(msg, cab, declared))
                return eIRDumpBadMessage;
            if (declared != kind.words)
                return eIRDumpBadWordCount;
            seenStart = true;
        }
        else if (function == kind.data)
        {
            if (!seenStart)
                return eIRDumpMissingStart;
            if (length != ZELSysexMsg::DATA_MESSAGE_SIZE)
                return eIRDumpBadMessage;
            uint32_t data[ZELSysexMsg::WORDS_PER_DATA_MESSAGE];
            // A data message whose count is not 32 is reported as a bad word count.
            if (!kind.readData(msg, data))
                return eIRDumpBadWordCount;
            // Room is checked before a word is taken.
            if (words.size() + ZELSysexMsg::WORDS_PER_DATA_MESSAGE > declared)
                return eIRDumpTooManyWords;
            // Because declared equals kind.words, words never grows past the room wordsOut must
            // have.
            words.insert(words.end(), std::begin(data), std::end(data));
        }
        else if (function == kind.end)
        {
            if (!seenStart)
                return eIRDumpMissingStart;
            uint32_t checkWord = 0;
            if (length != ZELSysexMsg::END_MESSAGE_SIZE || !kind.readEnd(msg, checkWord))
                return eIRDumpBadMessage;
            // The end arrived before all declared words, for example after only 3 of 4 data
            // messages.
            if (words.size() != declared)
                return eIRDumpMissingWords;
            // The stored check word must equal CalculateChecksumDWord over all the words.
            if (CalculateChecksumDWord(words.data(), static_cast<uint32_t>(words.size())) != checkWord)
            {
                if (wordsOut != nullptr && onBadCheckWord == WORDS_ON_BAD_CHECK_WORD::Delivered)
                    std::copy(words.begin(), words.end(), wordsOut);
                return eIRDumpBadCheckWord;
            }
            seenEnd = true;
        }
        else
        {
            return eIRDumpUnexpectedMessage;
        }
    }

    // Trailing bytes that form no message are stray.
    if (consumed != size)
        return eIRDumpStrayBytes;
    if (!seenStart)
        return eIRDumpMissingStart;
    if (!seenEnd)
        return eIRDumpMissingEnd;

    if (wordsOut != nullptr)
        std::copy(words.begin(), words.end(), wordsOut);
    if (cabOut != nullptr)
        *cabOut = cab;
    return eIRDumpOk;
}

// The dump that a completed dump request received, as one blob: its replies in order,
// leaving out the acknowledgement of a capture request (a STATUS echoing it). False for a
// reply that is not SysEx of the request's model, and for a STATUS where none belongs.
bool dumpOfReplies(const ZELMidiMessage* request, juce::MemoryBlock& blob)
{
    // Only a capture request's replies may include its acknowledgement.
    const bool capture = request->getSentMessageOpcode() == SYSEX_CONTROL_IRCAP;
    const int count = request->getReceivedMessageCount();
    for (int i = 0; i < count; ++i)
    {
        juce::MidiMessage reply;
        if (!replyAt(request, i, reply))
            return false;
        // A status is skipped only when it echoes CONTROL_IRCAP; its result is not checked here.
        if (functionOf(reply) == SYSEX_STATUS_MSG)
        {
            ZELSysexMsg::PAYLOAD_STATUSMSG status;
            if (!capture || !ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status)
                || status.function != SYSEX_CONTROL_IRCAP)
                return false;
            continue;
        }
        // Every other reply is appended whole, so the blob holds the replies back to back, just as
        // a blob dump would.
        blob.append(reply.getRawData(), SysExHelper_Size(reply));
    }
    return true;
}

// A dump request's replies through the one dump rule, for the model the request was sent to.
IR_DUMP_RESULT checkDumpReplies(const DUMP_KIND& kind, const ZELMidiMessage* request, uint32_t* words, uint32_t* cab)
{
    juce::MemoryBlock blob;
    if (!dumpOfReplies(request, blob))
        return eIRDumpUnexpectedMessage;
    // The model is the one the request was sent to, read from its header; on a bad check word the
    // words are still handed over.
    return checkDumpBlob(kind, blob.getData(), blob.getSize(), modelOf(request->getMidiMessage()), words, cab,
                         WORDS_ON_BAD_CHECK_WORD::Delivered);
}
} // namespace

bool ZELSysexMsg::Parse_Sysex_Cab_Dump(const ZELMidiMessage* request, PAYLOAD_CAB_DUMP* out)
{
    if (out == nullptr || !isDumpRequest(request))
        return false;
    uint32_t cab = 0;
    // On a bad check word, out->words is written even though false is returned.
    if (checkDumpReplies(k_cabDumpKind, request, out->words, &cab) != eIRDumpOk)
        return false;
    out->cabNumber = CAB_NUMBER(cab);
    return true;
}

bool ZELSysexMsg::Parse_Sysex_RawIR_Dump(const ZELMidiMessage* request, PAYLOAD_RAWIR_DUMP* out)
{
    // A raw dump only comes from a capture request, never from a plain cab dump request.
    if (out == nullptr || !isDumpRequest(request) || request->getSentMessageOpcode() != SYSEX_CONTROL_IRCAP)
        return false;
    return checkDumpReplies(k_rawDumpKind, request, out->words, nullptr) == eIRDumpOk;
}

bool ZELSysexMsg::Parse_Completed_Sysex_Control_IR_Cap(const ZELMidiMessage* request,
                                                       PAYLOAD_CONTROL_IRCAP_COMPLETE* out)
{
    if (out == nullptr || !isCompleteRequestOf(request, SYSEX_CONTROL_IRCAP))
        return false;
    // The sent operation decides what the replies must be.
    if (!Parse_Sysex_Control_IR_Cap(&request->getMidiMessage(), &out->sent))
        return false;

    // The device's acknowledgement comes first: a STATUS echoing CONTROL_IRCAP.
    juce::MidiMessage reply;
    if (request->getReceivedMessageCount() < 1 || !replyAt(request, 0, reply)
        || !Parse_Sysex_Status_Msg(&reply, &out->status) || out->status.function != SYSEX_CONTROL_IRCAP)
        return false;

    // A refused dump comes without its dump; an accepted one only with the dump it asked for.
    const bool refused = out->status.result != 0;
    // A refused request must hold its acknowledgement and nothing else.
    switch (out->sent.operation)
    {
    case IRCAP_DUMP_CAB:
        return refused ? request->getReceivedMessageCount() == 1 : Parse_Sysex_Cab_Dump(request, &out->cabDump);
    case IRCAP_DUMP_RAW:
        return refused ? request->getReceivedMessageCount() == 1 : Parse_Sysex_RawIR_Dump(request, &out->rawDump);
    default:
        // Other operations get only the acknowledgement.
        return request->getReceivedMessageCount() == 1;
    }
}

IR_DUMP_RESULT ZELSysexMsg::Check_Cab_Dump_Blob(const void* bytes, size_t size, uint8_t model, PAYLOAD_CAB_DUMP* out)
{
    // With no out the blob is only checked; with one, the words and cab number are written only on
    // success.
    if (out == nullptr)
        return checkDumpBlob(k_cabDumpKind, bytes, size, model, nullptr, nullptr);
    // The rule writes the words only when the dump is whole.
    uint32_t cab = 0;
    const auto result = checkDumpBlob(k_cabDumpKind, bytes, size, model, out->words, &cab);
    if (result == eIRDumpOk)
        out->cabNumber = CAB_NUMBER(cab);
    return result;
}

// Runs only the walk and takes either kind; words and cabNumber may be null.
IR_DUMP_RESULT ZELSysexMsg::Walk_Dump_Blob(bool rawDump, const void* bytes, size_t size, uint8_t model,
                                           uint32_t* words, uint32_t* cabNumber)
{
    return checkDumpBlob(rawDump ? k_rawDumpKind : k_cabDumpKind, bytes, size, model, words, cabNumber,
                         WORDS_ON_BAD_CHECK_WORD::Withheld, true);
}

IR_DUMP_RESULT ZELSysexMsg::Check_Cab_Dump_Blob_Word(const void* bytes, size_t size, uint8_t model, uint32_t index,
                                                     uint32_t& word)
{
    // An index out of range is flagged in debug builds and refused in every build.
    jassert(index < static_cast<uint32_t>(CAB_IR_WORDS));
    if (index >= static_cast<uint32_t>(CAB_IR_WORDS))
        return eIRDumpBadWordCount;
    const auto result = checkDumpBlob(k_cabDumpKind, bytes, size, model, nullptr, nullptr);
    if (result == eIRDumpOk)
    {
        // A whole dump has one layout: its start message, then data messages of 32 words
        // back to back. The high bits are dropped as the words' reader drops them.
        const auto* p = static_cast<const uint8_t*>(bytes) + startMessageSize(k_cabDumpKind, model)
                        + (index / WORDS_PER_DATA_MESSAGE) * DATA_MESSAGE_SIZE + kDataWordsAt
                        + 5 * (index % WORDS_PER_DATA_MESSAGE);
        // For example, index 70 is word 6 of data message 2, at start size + 2 × 170 + 8 + 30.
        word = static_cast<uint32_t>(p[0] & 0x7F) | static_cast<uint32_t>(p[1] & 0x7F) << 7
               | static_cast<uint32_t>(p[2] & 0x7F) << 14 | static_cast<uint32_t>(p[3] & 0x7F) << 21
               | static_cast<uint32_t>(p[4] & 0x7F) << 28;
    }
    return result;
}

// A raw dump has no cab number to report, only its words when out is given.
IR_DUMP_RESULT ZELSysexMsg::Check_RawIR_Dump_Blob(const void* bytes, size_t size, uint8_t model,
                                                  PAYLOAD_RAWIR_DUMP* out)
{
    return checkDumpBlob(k_rawDumpKind, bytes, size, model, out != nullptr ? out->words : nullptr, nullptr);
}

// Boolean forms of the two checks above.
bool ZELSysexMsg::Verify_Cab_Dump_Blob(const void* bytes, size_t size, uint8_t model, PAYLOAD_CAB_DUMP* out)
{
    return Check_Cab_Dump_Blob(bytes, size, model, out) == eIRDumpOk;
}

bool ZELSysexMsg::Verify_RawIR_Dump_Blob(const void* bytes, size_t size, uint8_t model, PAYLOAD_RAWIR_DUMP* out)
{
    return Check_RawIR_Dump_Blob(bytes, size, model, out) == eIRDumpOk;
}
