// Feeds arbitrary bytes to the stream splitter and to every reply parser: no input may
// crash, read out of bounds or trip a sanitizer.
#include "FuzzSupport.h"
#include "SysexStreamParser.h"
#include "ZELSysexMsg.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Runs one message through every single-message parser and the string and frame helpers, ignoring
// every result; only memory behaviour is under test. Each parser writes into its own payload
// object.
void parseOne(const juce::MidiMessage& m)
{
    using M = ZELSysexMsg;
    M::PAYLOAD_STATUSMSG status;
    uint8_t model = 0;
    M::PAYLOAD_QUERY_VERSION version;
    M::PAYLOAD_GET_SYSINFO sysinfo;
    M::CABNAME cab;
    M::PAYLOAD_MUTLIMSG_START start;
    M::PAYLOAD_SET_SCENE scene;
    M::PAYLOAD_GRID grid;
    M::PAYLOAD_QUERY_NAME name;
    M::PAYLOAD_PATCHNUM patch;
    M::PAYLOAD_PARAM_SET_IN param;
    M::PAYLOAD_GET_CONFIG config;
    M::PAYLOAD_DISPLAY_OFFSET offset;
    M::PAYLOAD_TUNER tuner;
    M::PAYLOAD_LOOPER_STATE looper;
    M::PAYLOAD_BROADCAST_KNOB knob;
    M::PAYLOAD_BROADCAST_MODIFIER modifier;
    M::PAYLOAD_EFFECT_START effect;
    M::PAYLOAD_SYSTEM_DATA_START system;
    M::PAYLOAD_PATCH_PLUS_CAB_DUMP patchPlus;

    M::Parse_Sysex_Status_Msg(&m, &status);
    M::Parse_Sysex_WhoAmI(&m, &model);
    M::Parse_Sysex_Query_Version(&m, &version, false);
    // Takes the status object the status parser has just filled, or left alone, from this same
    // message.
    M::Parse_Sysex_Get_SysInfo(&m, &sysinfo, &status);
    M::Parse_Single_Sysex_Cabname(&m, &cab);
    M::Parse_Sysex_Multimsg_Start(&m, &start);
    M::Parse_Sysex_Multimsg_End(&m);
    M::Parse_Sysex_Set_Scene(&m, &scene);
    M::Parse_Sysex_Get_Grid(&m, &grid);
    M::Parse_Sysex_Query_Name(&m, &name);
    M::Parse_Sysex_Patchnum(&m, &patch);
    M::Parse_Sysex_Param_Set(&m, &param);
    M::Parse_Single_Sysex_Param_Dump(&m, &param);
    M::Parse_Sysex_Get_Config(&m, &config);
    M::Parse_Sysex_Get_Display_Offset(&m, &offset);
    M::Parse_Sysex_Tuner(&m, &tuner);
    M::Parse_Sysex_Looper_State(&m, &looper);
    M::Parse_Sysex_Broadcast_Knob(&m, &knob);
    M::Parse_Sysex_Broadcast_Modifier(&m, &modifier);
    M::Parse_Sysex_Effect_Start(&m, &effect);
    M::Parse_Sysex_System_Data_Start(&m, &system);
    M::Parse_Sysex_Patch_Plus_Cab_Dump(&m, &patchPlus);
    M::PAYLOAD_CABIR_START cabStart;
    M::PAYLOAD_CABIR_DATA cabData;
    M::PAYLOAD_CABIR_END cabEnd;
    M::PAYLOAD_RAWIR_START rawStart;
    M::PAYLOAD_RAWIR_DATA rawData;
    M::PAYLOAD_RAWIR_END rawEnd;
    M::PAYLOAD_CONTROL_IRCAP capture;
    M::Parse_Sysex_Cabir_Start(&m, &cabStart);
    M::Parse_Sysex_Cabir_Data(&m, &cabData);
    M::Parse_Sysex_Cabir_End(&m, &cabEnd);
    M::Parse_Sysex_RawIR_Start(&m, &rawStart);
    M::Parse_Sysex_RawIR_Data(&m, &rawData);
    M::Parse_Sysex_RawIR_End(&m, &rawEnd);
    M::Parse_Sysex_Control_IR_Cap(&m, &capture);
    // Decodes a string from offset 6 whatever the message's function byte is, so short and odd
    // messages reach the decoder too.
    DecodeStringFromBuffer(&m, 6);
    SysExHelper_IsValidFrame(SysExHelper_Bytes(m), SysExHelper_Size(m));
}

// Sends each multi-message request into the completed-reply parsers with every split message
// attached as one of its replies, so code that runs only once a request has gathered its answers
// sees fuzzed data.
void parseRequests(const std::vector<juce::MidiMessage>& replies, uint8_t model)
{
    using M = ZELSysexMsg;
    // Each call builds a fresh request with no payload for the input's model. Its expected reply
    // count equals the number of messages, zero included, so every message is taken as a reply.
    auto request = [&](uint8_t function) {
        auto r = std::make_unique<ZELMidiMessage>(3000);
        juce::MidiMessage sent;
        CreateSysExMessage(&sent, function, nullptr, 0, model);
        r->setMidiMessage(sent);
        r->setExpectedResponseCount(static_cast<int>(replies.size()));
        for (const auto& m : replies)
            r->receivedMessage(m);
        return r;
    };
    M::PAYLOAD_QUERY_STATES states;
    M::PAYLOAD_SET_SCENE scene;
    M::Parse_Sysex_Query_States(request(SYSEX_QUERY_STATES).get(), &states, &scene);
    M::PAYLOAD_CABNAMES names;
    M::Parse_Completed_Sysex_Cabname(request(SYSEX_CABNAME).get(), &names);
    juce::Array<M::PAYLOAD_PARAM_SET_IN> items;
    M::Parse_Completed_Sysex_Param_Dump(request(SYSEX_PARAM_DUMP).get(), &items);

    // The capture request is read three ways: as a whole capture, and as its cab dump and its raw
    // dump on their own, the last two writing into the whole capture's own members.
    auto complete = std::make_unique<M::PAYLOAD_CONTROL_IRCAP_COMPLETE>();
    auto capture = request(SYSEX_CONTROL_IRCAP);
    M::Parse_Completed_Sysex_Control_IR_Cap(capture.get(), complete.get());
    M::Parse_Sysex_Cab_Dump(capture.get(), &complete->cabDump);
    M::Parse_Sysex_RawIR_Dump(capture.get(), &complete->rawDump);
    M::Parse_Sysex_Cab_Dump(request(SYSEX_CAB_DUMP).get(), &complete->cabDump);
}
} // namespace

// The first input byte is the model byte; the remaining bytes are what the device would send.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A single byte leaves nothing after the model byte to parse.
    if (size < 2)
        return 0;
    const uint8_t model = data[0];

    // The rest of the input as one message, as the MIDI input would deliver a SysEx.
    if (data[1] == SYSEX_START)
        parseOne(juce::MidiMessage(data + 1, static_cast<int>(size - 1)));

    // The input split as a stream, for its own model byte and for any SysEx.
    for (uint8_t pattern : { model, uint8_t(254), uint8_t(255) })
    {
        // A fresh parser for each of the three patterns, so no state carries from one pass to the
        // next.
        SysexStreamParser parser;
        parser.SetSysexStream(data + 1, size - 1, pattern);
        std::vector<juce::MidiMessage> messages;
        juce::MidiMessage m;
        // The count check runs after each fetch, so at most 4096 messages are kept and parsed,
        // which bounds time and memory on inputs that split into many tiny messages.
        while (parser.GetNextMessage(m) && messages.size() < 4096)
        {
            parseOne(m);
            messages.push_back(m);
        }
        // Replays this pass's messages, possibly none, as the replies to each request.
        parseRequests(messages, model);
    }

    // The input as a whole dump blob.
    auto cab = std::make_unique<ZELSysexMsg::PAYLOAD_CAB_DUMP>();
    // Both verifiers take the whole remainder under the input's model byte, however the stream
    // splitter divided it.
    ZELSysexMsg::Verify_Cab_Dump_Blob(data + 1, size - 1, model, cab.get());
    auto raw = std::make_unique<ZELSysexMsg::PAYLOAD_RAWIR_DUMP>();
    ZELSysexMsg::Verify_RawIR_Dump_Blob(data + 1, size - 1, model, raw.get());
    return 0;
}
