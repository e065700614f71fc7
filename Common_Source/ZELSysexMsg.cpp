#include "ZELSysexMsg.h"

#include <cstring>
#include <initializer_list>

std::atomic<uint8_t> ZELSysexMsg::g_deviceId { ZELSysexMsg::MODEL_NONE };

#define ZEL_TABLE_END                                                                                            \
    {                                                                                                            \
        SYSEX_TABLE_END, SYSEX_TABLE_END, SYSEX_TABLE_END                                                        \
    }

const SYSEX_MSG_TABLE ZELSysexMsg::g_QUERY_VERSION[] = { { 0, 6, 1 }, { 1, 7, 1 },  { 2, 8, 1 },   { 3, 9, 1 },
                                                         { 4, 10, 1 }, { 5, 11, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_GET_SYSINFO[] = { { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 2 }, { 3, 12, 2 },
                                                       ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABNAME_Outgoing[] = { { 0, 6, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_CABNAME[] = { { 0, 6, 2 }, { 1, 8, 32 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_MULTIMSG_START[] = { { 0, 6, 1 }, { 1, 7, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_QUERY_STATES[] = { { 0, 6, 5 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_SET_SCENE[] = { { 0, 6, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_GRID[] = { { 0, 6, 2 }, { 1, 8, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_DUMP_outgoing[] = { { 0, 6, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_DUMP_incoming[] = {
    { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 3 }, { 3, 13, 1 }, { 4, 14, 2 }, { 5, 16, 2 }, { 6, 18, SYSEX_TEXT_FIELD },
    ZEL_TABLE_END
};
const SYSEX_MSG_TABLE ZELSysexMsg::g_QUERY_NAME[] = { { 0, 6, 32 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PATCHNUM[] = { { 0, 6, 1 }, { 1, 7, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_SET_OUT[] = { { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 3 }, { 3, 13, 1 },
                                                         ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_PARAM_SET_IN[] = {
    { 0, 6, 2 }, { 1, 8, 2 }, { 2, 10, 3 }, { 4, 13, 1 }, { 5, 14, 2 }, { 6, 16, 2 }, { 7, 18, SYSEX_TEXT_FIELD },
    ZEL_TABLE_END
};
const SYSEX_MSG_TABLE ZELSysexMsg::g_GET_CONFIG_Outgoing[] = { { 0, 6, 2 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_GET_CONFIG_Incoming[] = { { 0, 6, 2 }, { 1, 8, 3 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_MUTE[] = { { 0, 6, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_STATUS_MSG[] = { { 0, 6, 1 }, { 1, 7, 1 }, ZEL_TABLE_END };
const SYSEX_MSG_TABLE ZELSysexMsg::g_TUNER[] = { { 0, 6, 1 }, { 1, 7, 1 }, { 2, 8, 1 }, ZEL_TABLE_END };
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
        if (!EncodeIntegerToBuffer(payload, offset, value, count))
            return false;
        offset += count;
    }
    if (offset != size)
        return false;
    juce::MidiMessage built;
    if (CreateSysExMessage(&built, function, static_cast<const uint8_t*>(payload.getData()), size, model) == 0)
        return false;
    *msg = built;
    return true;
}

bool buildEmpty(juce::MidiMessage* msg, uint8_t function, uint8_t model)
{
    return msg != nullptr && CreateSysExMessage(msg, function, nullptr, 0, model) != 0;
}

// The common checks of every parser: a SysEx message of at least 6 bytes with the
// expected function byte.
bool isMessageOf(const juce::MidiMessage* msg, uint8_t function)
{
    if (msg == nullptr || !msg->isSysEx() || SysExHelper_Size(*msg) < SYSEX_HEADER_SIZE)
        return false;
    return SysExHelper_Bytes(*msg)[5] == function;
}

size_t sizeOf(const juce::MidiMessage* msg) { return SysExHelper_Size(*msg); }

uint32_t field(const juce::MidiMessage* msg, const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    return DecodeIntegerFromBuffer(msg, SysExTable_GetIndex(table, fieldId), SysExTable_GetByteCount(table, fieldId));
}

// An open-ended text field: up to its zero byte, and never into the checksum and F7.
juce::String textField(const juce::MidiMessage* msg, const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    const uint32_t index = SysExTable_GetIndex(table, fieldId);
    const auto* bytes = SysExHelper_Bytes(*msg);
    size_t end = sizeOf(msg);
    if (end >= 2 && bytes[end - 1] == SYSEX_END)
        end -= 2;
    juce::String text;
    for (size_t i = index; i < end && bytes[i] != 0; ++i)
        text += juce::String::charToString(static_cast<juce::juce_wchar>(bytes[i]));
    return text;
}

bool isCompleteRequestOf(const ZELMidiMessage* request, uint8_t function)
{
    return request != nullptr && request->getSentMessageOpcode() == function
           && request->getReceivedMessageCount() == request->getExpectedResponseCount();
}

bool replyAt(const ZELMidiMessage* request, int index, juce::MidiMessage& reply)
{
    return request->getReceivedMessage(reply, index) && reply.isSysEx()
           && SysExHelper_Size(reply) >= SYSEX_HEADER_SIZE;
}
} // namespace

// ---- Builders ----------------------------------------------------------------------------

bool ZELSysexMsg::Create_Sysex_WhoAmI(juce::MidiMessage* msg) { return buildEmpty(msg, SYSEX_WHO_AM_I, MODEL_BROADCAST); }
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
    if (out == nullptr || !isMessageOf(msg, SYSEX_STATUS_MSG) || sizeOf(msg) <= 7)
        return false;
    out->function = SysExHelper_Bytes(*msg)[6];
    out->result = SysExHelper_Bytes(*msg)[7];
    return true;
}

bool ZELSysexMsg::Parse_Sysex_WhoAmI(const juce::MidiMessage* msg, uint8_t* model)
{
    PAYLOAD_STATUSMSG status;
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
    out->majorVersion = field(msg, g_QUERY_VERSION, 0);
    out->minorVersion = field(msg, g_QUERY_VERSION, 1);
    for (uint32_t i = 0; i < 4; ++i)
        out->furtherValues[i] = skipFurtherValues ? 0 : field(msg, g_QUERY_VERSION, 2 + i);
    out->version = static_cast<float>(out->majorVersion) + static_cast<float>(out->minorVersion) / 100.0f;
    out->model = SysExHelper_Bytes(*msg)[4];
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Get_SysInfo(const juce::MidiMessage* msg, PAYLOAD_GET_SYSINFO* out,
                                         PAYLOAD_STATUSMSG* status)
{
    if (out == nullptr || status == nullptr)
        return false;
    if (isMessageOf(msg, SYSEX_GET_SYSINFO))
    {
        for (uint32_t i = 0; i < 4; ++i)
            out->values[i] = static_cast<uint16_t>(field(msg, g_GET_SYSINFO, i));
        out->values[0] &= 0xFF;
        return true;
    }
    if (isMessageOf(msg, SYSEX_STATUS_MSG))
        Parse_Sysex_Status_Msg(msg, status);
    return false;
}

bool ZELSysexMsg::Parse_Single_Sysex_Cabname(const juce::MidiMessage* msg, CABNAME* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_CABNAME) || sizeOf(msg) <= 40)
        return false;
    out->cabIndex = CAB_INDEX(field(msg, g_CABNAME, 0));
    const auto* name = SysExHelper_Bytes(*msg) + SysExTable_GetIndex(g_CABNAME, 1);
    std::memcpy(out->name, name, sizeof(out->name));
    out->format = name[31];
    out->name[31] = 0;
    return true;
}

bool ZELSysexMsg::Parse_Sysex_Multimsg_Start(const juce::MidiMessage* msg, PAYLOAD_MUTLIMSG_START* out)
{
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
    out->first.clear();
    out->second.clear();
    if (!isMessageOf(msg, SYSEX_GET_GRID))
        return false;
    const size_t size = sizeOf(msg);
    if (size <= SYSEX_FRAME_OVERHEAD || (size - SYSEX_FRAME_OVERHEAD) % 4 != 0)
        return false;
    const uint32_t firstCount = SysExTable_GetByteCount(g_GRID, 0);
    const uint32_t secondCount = SysExTable_GetByteCount(g_GRID, 1);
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
        out->effectId = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 0));
        out->paramId = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 1));
        out->value = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 2));
        out->field4 = static_cast<uint8_t>(field(msg, g_PARAM_SET_IN, 4));
        out->field5 = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 5));
        out->field6 = static_cast<uint16_t>(field(msg, g_PARAM_SET_IN, 6));
        out->text = textField(msg, g_PARAM_SET_IN, 7);
        return true;
    }
    PAYLOAD_STATUSMSG status;
    Parse_Sysex_Status_Msg(msg, &status);
    return false;
}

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

bool ZELSysexMsg::Parse_Sysex_Get_Display_Offset(const juce::MidiMessage* msg, PAYLOAD_DISPLAY_OFFSET* out)
{
    PAYLOAD_GET_CONFIG config;
    if (out == nullptr || !Parse_Sysex_Get_Config(msg, &config))
        return false;
    out->displayOffset = config.value;
    return true;
}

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
    if (isSuccessStatus(msg))
    {
        *out = {};
        return true;
    }
    if (!isMessageOf(msg, SYSEX_LOOPER_STATE))
        return false;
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
    const uint32_t idCount = SysExTable_GetByteCount(g_BROADCAST_KNOB_incoming, 1);
    const uint32_t valueCount = SysExTable_GetByteCount(g_BROADCAST_KNOB_incoming, 2);
    const uint32_t pairSize = idCount + valueCount;
    if (size < SYSEX_FRAME_OVERHEAD || (size - SYSEX_FRAME_OVERHEAD) % pairSize != 0)
        return false;
    const size_t pairs = (size - SYSEX_FRAME_OVERHEAD) / pairSize;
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
        out->bytes[1] = 0;
        out->bytes[2] = 0;
        return true;
    }
    if (!isMessageOf(msg, SYSEX_BROADCAST_MODIFIER))
        return false;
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
    for (int bit = 0; bit < 7; ++bit)
        out->bits[bit] = (out->flags >> bit) & 1;
    return true;
}

bool ZELSysexMsg::Parse_Sysex_System_Data_Start(const juce::MidiMessage* msg, PAYLOAD_SYSTEM_DATA_START* out)
{
    if (out == nullptr || !isMessageOf(msg, SYSEX_SYSTEM_DATA_START))
        return false;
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
    if (states == nullptr || scene == nullptr || !isCompleteRequestOf(request, SYSEX_QUERY_STATES))
        return false;
    const int count = request->getReceivedMessageCount();
    for (int i = 0; i < count; ++i)
    {
        juce::MidiMessage reply;
        if (!replyAt(request, i, reply))
            return false;
        if (isMessageOf(&reply, SYSEX_QUERY_STATES))
        {
            states->clearQuick();
            const size_t size = SysExHelper_Size(reply);
            if (size < 7 || (size - 7) % 5 != 0)
                return false;
            const uint32_t wordSize = SysExTable_GetByteCount(g_QUERY_STATES, 0);
            for (size_t at = SYSEX_PAYLOAD_START; at + wordSize < size; at += wordSize)
            {
                const uint32_t word = DecodeIntegerFromBuffer(&reply, static_cast<uint32_t>(at), wordSize);
                EFFECT_STATE state;
                state.effectId = static_cast<uint8_t>(word >> 24);
                state.byte2 = static_cast<uint8_t>(word >> 16);
                state.byte1 = static_cast<uint8_t>(word >> 8);
                state.flags = static_cast<uint8_t>(word);
                states->add(state);
            }
        }
        else if (!Parse_Sysex_Set_Scene(&reply, scene))
        {
            return false;
        }
    }
    return true;
}

bool ZELSysexMsg::Parse_Completed_Sysex_Cabname(const ZELMidiMessage* request, PAYLOAD_CABNAMES* out)
{
    if (out == nullptr || !isCompleteRequestOf(request, SYSEX_CABNAME))
        return false;
    uint32_t announced = 0;
    uint32_t appended = 0;
    bool ok = true;
    const int count = request->getReceivedMessageCount();
    for (int i = 0; i < count && ok; ++i)
    {
        juce::MidiMessage reply;
        CABNAME name;
        PAYLOAD_MUTLIMSG_START start;
        if (!replyAt(request, i, reply))
            ok = false;
        else if (Parse_Single_Sysex_Cabname(&reply, &name))
        {
            out->add(name);
            ++appended;
        }
        else if (Parse_Sysex_Multimsg_Start(&reply, &start))
            announced = start.itemCount;
        else if (!Parse_Sysex_Multimsg_End(&reply))
            ok = false;
    }
    if (announced > 0 && appended != announced)
        return false;
    return ok;
}

bool ZELSysexMsg::Parse_Completed_Sysex_Param_Dump(const ZELMidiMessage* request,
                                                   juce::Array<PAYLOAD_PARAM_SET_IN>* out)
{
    if (out == nullptr || !isCompleteRequestOf(request, SYSEX_PARAM_DUMP))
        return false;
    uint32_t announced = 0;
    uint32_t appended = 0;
    bool ok = true;
    const int count = request->getReceivedMessageCount();
    for (int i = 0; i < count && ok; ++i)
    {
        juce::MidiMessage reply;
        PAYLOAD_PARAM_SET_IN item;
        PAYLOAD_MUTLIMSG_START start;
        if (!replyAt(request, i, reply))
            ok = false;
        else if (Parse_Single_Sysex_Param_Dump(&reply, &item))
        {
            out->add(item);
            ++appended;
        }
        else if (Parse_Sysex_Multimsg_Start(&reply, &start))
            announced = start.itemCount;
        else if (!Parse_Sysex_Multimsg_End(&reply))
            ok = false;
    }
    if (announced > 0 && appended != announced)
        return false;
    return ok;
}
