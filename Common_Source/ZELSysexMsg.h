#pragma once

#include "ZELMidiMessage.h"
#include "ZELSysexHelper.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

// Why a whole dump (a .syx file's content or a blob of messages) is refused.
enum IR_DUMP_RESULT
{
    eIRDumpOk = 0,
    eIRDumpEmpty,                // no bytes at all
    eIRDumpNotADump,             // does not begin with a message of the device family
    eIRDumpBadMessage,           // a message with a broken frame, a wrong checksum or a wrong length
    eIRDumpStrayBytes,           // bytes before, between or after the messages
    eIRDumpUnexpectedMessage,    // a message of another kind, or one after the end message
    eIRDumpMissingStart,         // data or end before the start message
    eIRDumpRepeatedStart,
    eIRDumpBadWordCount,         // a start or data message declaring another number of words
    eIRDumpTooManyWords,
    eIRDumpMissingWords,         // the end message came before every word
    eIRDumpBadCheckWord,
    eIRDumpRepeatedEnd,
    eIRDumpMissingEnd,           // the dump stops before its end message
};

// The device protocol's message catalogue: the connected model, the payload records and
// (further down) the static builders and parsers of every message the system uses.
//
// Threading: the builders, parsers and tables keep no state and run on any thread (the message
// thread, the MIDI processing thread, the workers). The one shared value is g_deviceId, changed
// on the message thread (the model the user asks for, none once the link is closed) and read
// anywhere, hence atomic.
class ZELSysexMsg
{
public:
    ZELSysexMsg() = delete;

    // Model bytes.
    static constexpr uint8_t MODEL_VANTOR = 3;
    static constexpr uint8_t MODEL_CORVANE = 6;
    static constexpr uint8_t MODEL_STELLIX = 7;
    static constexpr uint8_t MODEL_BREVIK = 8;
    static constexpr uint8_t MODEL_BROADCAST = 127; // who-am-I only
    static constexpr uint8_t MODEL_NONE = 254;

    // The model of the connected device (MODEL_NONE when there is none). Read by the MIDI
    // processing thread while the message thread changes it, hence atomic. Builders take
    // the model they frame for as an argument and never change this value.
    static std::atomic<uint8_t> g_deviceId;
    static uint8_t ConnectedModel() { return g_deviceId.load(std::memory_order_acquire); }

    // The two numberings of a device's cab slots. They differ by the number of factory
    // cabs, so each has a type of its own and one cannot be passed for the other.
    //
    // CAB_NUMBER: the slot number that an IR dump start message and an IR capture name
    // carry: user cab slots from 0, then the four scratchpads.
    struct CAB_NUMBER
    {
        constexpr CAB_NUMBER() = default;
        constexpr explicit CAB_NUMBER(uint32_t v) : value(v) {}
        constexpr bool operator==(CAB_NUMBER other) const { return value == other.value; }
        constexpr bool operator!=(CAB_NUMBER other) const { return value != other.value; }
        uint32_t value = 0;
    };

    // CAB_INDEX: the position in the device's cab-name list (factory cabs first, then user
    // cabs, then the scratchpads), as the CABNAME request and reply carry it.
    struct CAB_INDEX
    {
        constexpr CAB_INDEX() = default;
        constexpr explicit CAB_INDEX(uint32_t v) : value(v) {}
        constexpr bool operator==(CAB_INDEX other) const { return value == other.value; }
        constexpr bool operator!=(CAB_INDEX other) const { return value != other.value; }
        uint32_t value = 0;
    };

    // QUERY_VERSION reply.
    struct PAYLOAD_QUERY_VERSION
    {
        uint32_t majorVersion = 0;
        uint32_t minorVersion = 0;
        uint32_t furtherValues[4] = {};
        float version = 0.0f; // major + minor / 100
        uint8_t model = 0;    // byte 4 of the reply
    };

    // GET_SYSINFO reply: four device values; value 2 is the number of user cab slots.
    struct PAYLOAD_GET_SYSINFO
    {
        static constexpr int USER_CAB_COUNT = 2;
        uint16_t values[4] = {}; // value 0 keeps only its low 8 bits
    };

    // ---- Payload records -------------------------------------------------------------

    // STATUS reply: the function byte it answers and the result (0 = success).
    struct PAYLOAD_STATUSMSG
    {
        uint8_t function = 0;
        uint8_t result = 0;
    };

    // CABNAME request: one cab, or ALL_CABS for every name at once.
    struct PAYLOAD_GET_CABNAME
    {
        static constexpr uint32_t ALL_CABS = 16383;
        CAB_INDEX cabIndex;
    };

    // One CABNAME reply: 31 name characters (the 32nd byte forced to 0) and the device IR
    // format byte that the device keeps in the 32nd name byte.
    struct CABNAME
    {
        CAB_INDEX cabIndex;
        char name[32] = {};
        uint8_t format = 0;
    };
    using PAYLOAD_CABNAMES = juce::Array<CABNAME>;

    // MULTIMSG_START: opens a reply of itemCount item messages.
    struct PAYLOAD_MUTLIMSG_START
    {
        uint32_t firstValue = 0;
        uint32_t itemCount = 0;
    };

    // One 32-bit effect state word of a QUERY_STATES reply, split from the top byte down.
    struct EFFECT_STATE
    {
        static constexpr uint8_t X_STATE_FLAG = 0x02;
        uint8_t effectId = 0; // bits 24..31
        uint8_t byte2 = 0;    // bits 16..23
        uint8_t byte1 = 0;    // bits 8..15
        uint8_t flags = 0;    // bits 0..7
        bool isXState() const { return (flags & X_STATE_FLAG) != 0; }
    };
    using PAYLOAD_QUERY_STATES = juce::Array<EFFECT_STATE>;

    struct PAYLOAD_SET_SCENE
    {
        uint32_t scene = 0;
    };

    // GET_GRID reply: the grid's pairs as two lists of equal length.
    struct PAYLOAD_GRID
    {
        std::vector<uint16_t> first;
        std::vector<uint16_t> second;
    };

    // PARAM_SET request.
    struct PAYLOAD_PARAM_SET_OUT
    {
        uint16_t effectId = 0;
        uint16_t paramId = 0;
        uint16_t value = 0;
        uint8_t action = 1;
    };

    // PARAM_SET reply and one PARAM_DUMP item.
    struct PAYLOAD_PARAM_SET_IN
    {
        uint16_t effectId = 0;
        uint16_t paramId = 0;
        uint16_t value = 0; // the low 16 bits of the 21-bit field
        uint8_t field4 = 0;
        uint16_t field5 = 0;
        uint16_t field6 = 0;
        juce::String text; // the value as the device formats it
    };

    struct PAYLOAD_QUERY_NAME
    {
        uint8_t name[32] = {};
    };

    // PATCHNUM reply: two 7-bit values that together make the preset number.
    struct PAYLOAD_PATCHNUM
    {
        uint32_t first = 0;
        uint32_t second = 0;
    };

    struct PAYLOAD_GET_CONFIG
    {
        static constexpr uint16_t DISPLAY_OFFSET_ID = 0x2FE;
        uint16_t configId = 0;
        uint16_t value = 0;
    };

    struct PAYLOAD_DISPLAY_OFFSET
    {
        uint16_t reserved = 0; // never written by the parser
        uint16_t displayOffset = 0;
    };

    // MUTE request: MUTE_ON silences the device's output, MUTE_OFF restores it.
    struct PAYLOAD_MUTE
    {
        static constexpr uint8_t MUTE_ON = 2;
        static constexpr uint8_t MUTE_OFF = 1;
        uint8_t value = MUTE_ON;
    };

    // One modifier's settings; kept by the preset value cache, filled by no message.
    struct PAYLOAD_MODIFIER_SET_IN
    {
        uint16_t effectId = 0;
        uint16_t paramId = 0;
        uint16_t source = 0;
        uint16_t minimum = 0;
        uint16_t maximum = 0;
        uint16_t start = 0;
        uint16_t end = 0;
        uint16_t slope = 0;
        uint16_t damping = 0;
        juce::String text;
    };

    // Messages the device sends unasked; parsed, acted on by nothing.
    struct PAYLOAD_TUNER
    {
        uint32_t values[3] = {};
    };
    struct PAYLOAD_LOOPER_STATE
    {
        uint8_t state = 0;
        uint8_t position = 0;
    };
    struct PAYLOAD_BROADCAST_KNOB
    {
        static constexpr int MAX_PAIRS = 16;
        int count = 0;
        uint16_t ids[MAX_PAIRS] = {};
        uint8_t values[MAX_PAIRS] = {};
    };
    struct PAYLOAD_BROADCAST_MODIFIER
    {
        uint8_t bytes[3] = {};
    };
    struct PAYLOAD_EFFECT_START
    {
        uint16_t first = 0;
        uint16_t second = 0;
        uint8_t flags = 0;
        bool bits[7] = {};
    };
    struct PAYLOAD_SYSTEM_DATA_START
    {
        uint32_t value = 0;
    };
    struct PAYLOAD_PATCH_PLUS_CAB_DUMP
    {
        uint8_t first = 0;
        uint8_t second = 0;
    };

    // ---- IR transfer and capture records ------------------------------------------------

    // A cab IR dump: CABIR_START, 64 CABIR_DATA of 32 words, CABIR_END with the XOR of the
    // 2048 words. A raw capture dump: RAWIR_START, 256 RAWIR_DATA, RAWIR_END (8192 words).
    static constexpr int WORDS_PER_DATA_MESSAGE = 32;
    static constexpr int CAB_IR_WORDS = 2048;
    static constexpr int RAW_IR_WORDS = 8192;
    static constexpr int CAB_DUMP_DATA_MESSAGES = CAB_IR_WORDS / WORDS_PER_DATA_MESSAGE;
    static constexpr int RAW_DUMP_DATA_MESSAGES = RAW_IR_WORDS / WORDS_PER_DATA_MESSAGE;
    static constexpr size_t DATA_MESSAGE_SIZE = 170;
    static constexpr size_t END_MESSAGE_SIZE = 13;
    static constexpr size_t CAB_DUMP_MAX_SIZE = 10905;

    // Models 6, 7 and 8 carry the cab number of CABIR_START in two bytes, every other
    // model in one.
    static bool HasTwoByteCabNumber(uint8_t model)
    {
        return model == MODEL_CORVANE || model == MODEL_STELLIX || model == MODEL_BREVIK;
    }
    // Largest cab number the model's CABIR_START can carry: 16383 or 127.
    static uint32_t MaxCabNumber(uint8_t model) { return HasTwoByteCabNumber(model) ? 16383u : 127u; }
    // Bytes of a whole cab IR dump for the model: 10905 for models 6 to 8, else 10904.
    static size_t CabDumpSize(uint8_t model) { return HasTwoByteCabNumber(model) ? 10905u : 10904u; }

    enum CONTROL_IRCAP_OPERATION : uint8_t
    {
        IRCAP_ENTER = 0,
        IRCAP_TEST = 1,
        IRCAP_CAPTURE = 2,
        IRCAP_SAVE = 3,
        IRCAP_DUMP_CAB = 4,
        IRCAP_DUMP_RAW = 5,
        IRCAP_POLL = 6,
        IRCAP_SET_MODE = 7,
    };

    struct PAYLOAD_CABIR_START
    {
        CAB_NUMBER cabNumber;
        uint32_t sampleCount = CAB_IR_WORDS;
    };
    struct PAYLOAD_CABIR_DATA
    {
        uint32_t wordCount = 0; // at most 32
        uint32_t words[WORDS_PER_DATA_MESSAGE] = {};
    };
    struct PAYLOAD_CABIR_END
    {
        uint32_t checkWord = 0; // XOR of all 2048 words
    };
    struct PAYLOAD_RAWIR_START
    {
        uint8_t first = 0;
        uint16_t second = 0; // the number of words that follow
    };
    struct PAYLOAD_RAWIR_DATA
    {
        uint16_t wordCount = 0;
        uint32_t words[WORDS_PER_DATA_MESSAGE] = {};
    };
    struct PAYLOAD_RAWIR_END
    {
        uint32_t checkWord = 0; // XOR of all 8192 words
    };
    struct PAYLOAD_CAB_DUMP
    {
        CAB_NUMBER cabNumber;
        uint32_t words[CAB_IR_WORDS] = {};
    };
    struct PAYLOAD_RAWIR_DUMP
    {
        uint32_t words[RAW_IR_WORDS] = {};
    };
    struct PAYLOAD_CONTROL_IRCAP
    {
        uint8_t operation = IRCAP_ENTER;
        uint8_t argument = 0;
    };
    struct PAYLOAD_CONTROL_IRCAP_COMPLETE
    {
        PAYLOAD_CONTROL_IRCAP sent;
        PAYLOAD_STATUSMSG status;
        PAYLOAD_CAB_DUMP cabDump;
        PAYLOAD_RAWIR_DUMP rawDump;
    };
    // SET_IRCAP_NAME: the slot that will receive the capture and its name. The builder
    // sends printable ASCII only: the name ends at its first zero byte and is padded with
    // spaces; any other byte outside 0x20..0x7E goes out as '_', the one rule of every name
    // (ZELName_PrintableAsciiChar).
    struct PAYLOAD_IRCAP_NAME
    {
        static constexpr int NAME_BYTES = 31;
        CAB_NUMBER cabNumber;
        uint8_t name[NAME_BYTES] = {};
        // The first 31 characters as printable ASCII (ZELName_ToPrintableAscii: any other
        // character becomes one '_'); zeros after a shorter name.
        void setName(const juce::String& text);
    };

    static const SYSEX_MSG_TABLE g_CABIR_START_Corvane[];
    static const SYSEX_MSG_TABLE g_CABIR_START[];
    static const SYSEX_MSG_TABLE g_CABIR_DATA[];
    static const SYSEX_MSG_TABLE g_CABIR_END[];
    static const SYSEX_MSG_TABLE g_RAWIR_START[];
    static const SYSEX_MSG_TABLE g_RAWIR_DATA[];
    static const SYSEX_MSG_TABLE g_RAWIR_END[];
    static const SYSEX_MSG_TABLE g_CONTROL_IRCAP[];
    static const SYSEX_MSG_TABLE g_SET_IR_CAP_NAME[];

    // Builders of the dump messages. The model is always given: a dump is framed for the
    // device it is meant for, which need not be the connected one.
    // CABIR_START refuses a cab number or sample count that does not fit its field (a cab
    // number above 127 on one-byte models, above 16383 on the others).
    static bool Create_Sysex_Cabir_Start(juce::MidiMessage* msg, const PAYLOAD_CABIR_START* payload, uint8_t model);
    // Refuses a word count above 32; word slots beyond the count are sent as zeros.
    static bool Create_Sysex_Cabir_Data(juce::MidiMessage* msg, const PAYLOAD_CABIR_DATA* payload, uint8_t model);
    static bool Create_Sysex_Cabir_End(juce::MidiMessage* msg, const PAYLOAD_CABIR_END* payload, uint8_t model);
    static bool Create_Sysex_Set_IRCap_Name(juce::MidiMessage* msg, const PAYLOAD_IRCAP_NAME* payload,
                                            uint8_t model = ConnectedModel());
    // Expects 67 replies for IRCAP_DUMP_CAB, 259 for IRCAP_DUMP_RAW, otherwise 1.
    static bool Create_Sysex_Control_IR_Cap(ZELMidiMessage* request, const PAYLOAD_CONTROL_IRCAP* payload,
                                            uint8_t model = ConnectedModel());

    // Whole dumps as one blob of messages (the content of a .syx file, or what a device
    // sends). The cab dump is CabDumpSize(model) bytes.
    static bool Create_Sysex_Cab_Dump(const uint32_t* words, CAB_NUMBER cabNumber, uint8_t model,
                                      juce::MemoryBlock& out);
    static bool Create_Sysex_RawIR_Dump(const uint32_t* words, uint8_t model, juce::MemoryBlock& out);

    static bool Parse_Sysex_Cabir_Start(const juce::MidiMessage* msg, PAYLOAD_CABIR_START* out);
    // The word count must be 32 and all 32 words must lie inside the message.
    static bool Parse_Sysex_Cabir_Data(const juce::MidiMessage* msg, PAYLOAD_CABIR_DATA* out);
    static bool Parse_Sysex_Cabir_End(const juce::MidiMessage* msg, PAYLOAD_CABIR_END* out);
    static bool Parse_Sysex_RawIR_Start(const juce::MidiMessage* msg, PAYLOAD_RAWIR_START* out);
    static bool Parse_Sysex_RawIR_Data(const juce::MidiMessage* msg, PAYLOAD_RAWIR_DATA* out);
    static bool Parse_Sysex_RawIR_End(const juce::MidiMessage* msg, PAYLOAD_RAWIR_END* out);
    static bool Parse_Sysex_Control_IR_Cap(const juce::MidiMessage* msg, PAYLOAD_CONTROL_IRCAP* out);

    // Whole-dump checks over a completed request (CAB_DUMP or CONTROL_IRCAP for a cab dump,
    // CONTROL_IRCAP for a raw dump): the replies but the capture request's acknowledgement,
    // back to back, must pass the same rule as a dump blob (Check_*_Dump_Blob) for the
    // request's model. The words received stay in the record when only the check word fails.
    static bool Parse_Sysex_Cab_Dump(const ZELMidiMessage* request, PAYLOAD_CAB_DUMP* out);
    static bool Parse_Sysex_RawIR_Dump(const ZELMidiMessage* request, PAYLOAD_RAWIR_DUMP* out);
    // A completed CONTROL_IRCAP request: its first reply is the device's STATUS echoing
    // CONTROL_IRCAP (recorded, its result not judged here); a dump operation the device
    // accepted also holds the whole dump it asked for, every other request nothing more.
    static bool Parse_Completed_Sysex_Control_IR_Cap(const ZELMidiMessage* request,
                                                     PAYLOAD_CONTROL_IRCAP_COMPLETE* out);

    // Whole-dump checks over a blob: exactly the messages of one dump for the model, back
    // to back from byte 0 with nothing after them, each with a good checksum and its exact
    // length. out (may be null) is written only when the dump passes.
    static bool Verify_Cab_Dump_Blob(const void* bytes, size_t size, uint8_t model, PAYLOAD_CAB_DUMP* out);
    static bool Verify_RawIR_Dump_Blob(const void* bytes, size_t size, uint8_t model, PAYLOAD_RAWIR_DUMP* out);

    // The same checks, saying why a dump is refused; the one place the rule of a whole dump
    // lives (Verify_*_Blob, the dump requests' parsers, the IR utilities' unpacking and the
    // check before an IR is sent all come here). A model above
    // 0x7F, or a blob whose first message is framed for another model, is eIRDumpNotADump.
    static IR_DUMP_RESULT Check_Cab_Dump_Blob(const void* bytes, size_t size, uint8_t model, PAYLOAD_CAB_DUMP* out);
    static IR_DUMP_RESULT Check_RawIR_Dump_Blob(const void* bytes, size_t size, uint8_t model,
                                                PAYLOAD_RAWIR_DUMP* out);
    // The rule's message-by-message walk alone, without the one-pass check that the checks
    // above try first on a blob laid out as a whole dump: for tests that hold the two to the
    // same answers. words (room for the kind's words) and cabNumber may be null.
    static IR_DUMP_RESULT Walk_Dump_Blob(bool rawDump, const void* bytes, size_t size, uint8_t model, uint32_t* words,
                                         uint32_t* cabNumber);

    // The same check of a cab dump, handing out only its word at index (below CAB_IR_WORDS),
    // written only when the dump passes: a look at one word without unpacking them all.
    static IR_DUMP_RESULT Check_Cab_Dump_Blob_Word(const void* bytes, size_t size, uint8_t model, uint32_t index,
                                                   uint32_t& word);

    // ---- Field tables -----------------------------------------------------------------
    static const SYSEX_MSG_TABLE g_QUERY_VERSION[];
    static const SYSEX_MSG_TABLE g_GET_SYSINFO[];
    static const SYSEX_MSG_TABLE g_CABNAME_Outgoing[];
    static const SYSEX_MSG_TABLE g_CABNAME[];
    static const SYSEX_MSG_TABLE g_MULTIMSG_START[];
    static const SYSEX_MSG_TABLE g_QUERY_STATES[];
    static const SYSEX_MSG_TABLE g_SET_SCENE[];
    static const SYSEX_MSG_TABLE g_GRID[];
    static const SYSEX_MSG_TABLE g_PARAM_DUMP_outgoing[];
    static const SYSEX_MSG_TABLE g_PARAM_DUMP_incoming[];
    static const SYSEX_MSG_TABLE g_QUERY_NAME[];
    static const SYSEX_MSG_TABLE g_PATCHNUM[];
    static const SYSEX_MSG_TABLE g_PARAM_SET_OUT[];
    static const SYSEX_MSG_TABLE g_PARAM_SET_IN[];
    static const SYSEX_MSG_TABLE g_GET_CONFIG_Outgoing[];
    static const SYSEX_MSG_TABLE g_GET_CONFIG_Incoming[];
    static const SYSEX_MSG_TABLE g_MUTE[];
    static const SYSEX_MSG_TABLE g_STATUS_MSG[];
    static const SYSEX_MSG_TABLE g_TUNER[];
    static const SYSEX_MSG_TABLE g_LOOPER_STATE[];
    static const SYSEX_MSG_TABLE g_BROADCAST_KNOB_incoming[];
    static const SYSEX_MSG_TABLE g_BROADCAST_MODIFIER_incoming[];
    static const SYSEX_MSG_TABLE g_EFFECT_START[];
    static const SYSEX_MSG_TABLE g_SYSTEM_DATA_START[];
    static const SYSEX_MSG_TABLE g_PATCH_PLUS_CAB_DUMP[];

    // ---- Builders ---------------------------------------------------------------------
    // Each frames its message for the model given (by default the connected model) and
    // returns false only for a null argument.

    // WHO_AM_I, always to the broadcast model 127.
    static bool Create_Sysex_WhoAmI(juce::MidiMessage* msg);
    static bool Create_Sysex_Query_Version(juce::MidiMessage* msg, uint8_t model = ConnectedModel());
    static bool Create_Sysex_Get_SysInfo(juce::MidiMessage* msg, uint8_t model = ConnectedModel());
    static bool Create_Sysex_Get_Grid(juce::MidiMessage* msg, uint8_t model = ConnectedModel());
    static bool Create_Sysex_Query_Name(juce::MidiMessage* msg, uint8_t model = ConnectedModel());
    static bool Create_Sysex_Patchnum(juce::MidiMessage* msg, uint8_t model = ConnectedModel());
    static bool Create_Sysex_Editor_Disconnect(juce::MidiMessage* msg, uint8_t model = ConnectedModel());
    // GET_CONFIG for the display offset (configuration id 0x2FE).
    static bool Create_Sysex_Get_Display_Offset(juce::MidiMessage* msg, uint8_t model = ConnectedModel());

    static bool Create_Sysex_Param_Set(juce::MidiMessage* msg, const PAYLOAD_PARAM_SET_OUT* payload,
                                       uint8_t model = ConnectedModel());
    static bool Create_Sysex_Get_Config(juce::MidiMessage* msg, const PAYLOAD_GET_CONFIG* payload,
                                        uint8_t model = ConnectedModel());
    static bool Create_Sysex_Mute(juce::MidiMessage* msg, const PAYLOAD_MUTE* payload,
                                  uint8_t model = ConnectedModel());

    // Builders that prepare a request: the message becomes the request's sent message and
    // the request learns how many replies to expect.
    static bool Create_Sysex_Query_States(ZELMidiMessage* request, uint8_t model = ConnectedModel());
    static bool Create_Sysex_Cabname(ZELMidiMessage* request, const PAYLOAD_GET_CABNAME* payload,
                                     uint8_t model = ConnectedModel());
    static bool Create_Sysex_Param_Dump(ZELMidiMessage* request, uint16_t effectId,
                                        uint8_t model = ConnectedModel());

    // ---- Parsers of one message ------------------------------------------------------
    // Each refuses a null argument, a message that is not SysEx or shorter than 6 bytes, a
    // different function byte and a failed length rule. A field running past the end of
    // the message reads as 0.
    static bool Parse_Sysex_Status_Msg(const juce::MidiMessage* msg, PAYLOAD_STATUSMSG* out);
    static bool Parse_Sysex_WhoAmI(const juce::MidiMessage* msg, uint8_t* model);
    static bool Parse_Sysex_Query_Version(const juce::MidiMessage* msg, PAYLOAD_QUERY_VERSION* out,
                                         bool skipFurtherValues);
    // True for a GET_SYSINFO reply; a STATUS instead fills status and gives false.
    static bool Parse_Sysex_Get_SysInfo(const juce::MidiMessage* msg, PAYLOAD_GET_SYSINFO* out,
                                       PAYLOAD_STATUSMSG* status);
    static bool Parse_Single_Sysex_Cabname(const juce::MidiMessage* msg, CABNAME* out);
    static bool Parse_Sysex_Multimsg_Start(const juce::MidiMessage* msg, PAYLOAD_MUTLIMSG_START* out);
    static bool Parse_Sysex_Multimsg_End(const juce::MidiMessage* msg);
    static bool Parse_Sysex_Set_Scene(const juce::MidiMessage* msg, PAYLOAD_SET_SCENE* out);
    static bool Parse_Sysex_Get_Grid(const juce::MidiMessage* msg, PAYLOAD_GRID* out);
    static bool Parse_Sysex_Query_Name(const juce::MidiMessage* msg, PAYLOAD_QUERY_NAME* out);
    static bool Parse_Sysex_Patchnum(const juce::MidiMessage* msg, PAYLOAD_PATCHNUM* out);
    // True for a PARAM_SET reply; a STATUS instead gives false.
    static bool Parse_Sysex_Param_Set(const juce::MidiMessage* msg, PAYLOAD_PARAM_SET_IN* out);
    static bool Parse_Single_Sysex_Param_Dump(const juce::MidiMessage* msg, PAYLOAD_PARAM_SET_IN* out);
    static bool Parse_Sysex_Get_Config(const juce::MidiMessage* msg, PAYLOAD_GET_CONFIG* out);
    static bool Parse_Sysex_Get_Display_Offset(const juce::MidiMessage* msg, PAYLOAD_DISPLAY_OFFSET* out);

    static bool Parse_Sysex_Tuner(const juce::MidiMessage* msg, PAYLOAD_TUNER* out);
    static bool Parse_Sysex_Looper_State(const juce::MidiMessage* msg, PAYLOAD_LOOPER_STATE* out);
    static bool Parse_Sysex_Broadcast_Knob(const juce::MidiMessage* msg, PAYLOAD_BROADCAST_KNOB* out);
    static bool Parse_Sysex_Broadcast_Modifier(const juce::MidiMessage* msg, PAYLOAD_BROADCAST_MODIFIER* out);
    static bool Parse_Sysex_Effect_Start(const juce::MidiMessage* msg, PAYLOAD_EFFECT_START* out);
    static bool Parse_Sysex_System_Data_Start(const juce::MidiMessage* msg, PAYLOAD_SYSTEM_DATA_START* out);
    static bool Parse_Sysex_Patch_Plus_Cab_Dump(const juce::MidiMessage* msg, PAYLOAD_PATCH_PLUS_CAB_DUMP* out);

    // ---- Parsers of a completed request ------------------------------------------------
    // The request's sent message must be of the matching function, every expected reply
    // must have arrived, and every reply must be framed for the model the request was sent
    // to (any model answers the broadcast who-am-I).

    // The states and the scene, one message each.
    static bool Parse_Sysex_Query_States(const ZELMidiMessage* request, PAYLOAD_QUERY_STATES* states,
                                         PAYLOAD_SET_SCENE* scene);
    // A list reply (every cab name, a parameter dump) is whole only as its MULTIMSG_START,
    // exactly the items it announced and its MULTIMSG_END, nothing else: every cab name at
    // its own index in order, every dump item of the effect asked for and each parameter
    // once. Its items are appended to out only when it is whole. The request for one cab
    // name holds that one name.
    static bool Parse_Completed_Sysex_Cabname(const ZELMidiMessage* request, PAYLOAD_CABNAMES* out);
    static bool Parse_Completed_Sysex_Param_Dump(const ZELMidiMessage* request,
                                                 juce::Array<PAYLOAD_PARAM_SET_IN>* out);
};
