// The requests that the device operations send, the reply dispatcher and its handlers,
// and the accessors of what the replies delivered.

#include "TonmiraCommunicator.h"

#include "Devices/Vantor/VantorCabNames.h"
#include "Devices/Vantor/VantorCabNumbers.h"
#include "EffectManager.h"
#include "IRUtilities.h"
#include "ZELAlerts.h"
#include "ZELMidiMessage.h"
#include "ZELMidiProcessing.h"
#include "ZELUtilities.h"

#include <cstring>

namespace
{
// The effect ids whose parameters the two cab dump steps request. Each of those steps asks only
// when the current grid holds its id.
constexpr uint16_t kCab1EffectId = 108;
constexpr uint16_t kCab2EffectId = 109;

// Reads a fixed-size name field that need not end in a zero byte. It stops at the first zero or at
// maxLength, whichever comes first, so a field of maxLength non-zero bytes yields maxLength
// characters and nothing beyond the field is read.
juce::String nameFromBytes(const char* bytes, size_t maxLength)
{
    size_t n = 0;
    while (n < maxLength && bytes[n] != 0)
        ++n;
    return juce::String(juce::CharPointer_ASCII(bytes), n);
}

// Copies the first reply the request collected into reply. It is false when no reply arrived or it
// could not be read, and every single-reply handler then answers Refused.
bool firstReply(ZELMidiMessage& request, juce::MidiMessage& reply)
{
    return request.getReceivedMessageCount() > 0 && request.getReceivedMessage(reply, 0);
}

// A field of the message a request sent.
uint32_t sentField(const ZELMidiMessage& request, const SYSEX_MSG_TABLE* table, uint32_t fieldId)
{
    // Reads a value back out of the bytes that were actually sent, at the position and width the
    // sysex table gives for fieldId. Handlers compare a reply with what was sent, not with state
    // that may have moved on since.
    return DecodeIntegerFromBuffer(&request.getMidiMessage(), SysExTable_GetIndex(table, fieldId),
                                   SysExTable_GetByteCount(table, fieldId));
}

// The request's message, when its builder framed one.
bool framed(ZELMidiMessage& request, bool built, const juce::MidiMessage& message)
{
    // Only a message the builder framed replaces the request's message. On failure the request is
    // left as it was, and sendRequest reports NotBuilt.
    if (built)
        request.setMidiMessage(message);
    return built;
}

// A request whose message a catalogue builder frames for the model.
bool framedBy(bool (*create)(juce::MidiMessage*, uint8_t), ZELMidiMessage& request, uint8_t model)
{
    juce::MidiMessage message;
    return framed(request, create(&message, model), message);
}

// Every capture step sends the same control message and differs only in operation and argument.
// This builder writes into the request itself rather than into a MidiMessage.
bool controlCapture(ZELMidiMessage& request, ZELSysexMsg::CONTROL_IRCAP_OPERATION operation, uint8_t argument,
                    uint8_t model)
{
    ZELSysexMsg::PAYLOAD_CONTROL_IRCAP payload;
    payload.operation = operation;
    payload.argument = argument;
    return ZELSysexMsg::Create_Sysex_Control_IR_Cap(&request, &payload, model);
}
} // namespace

//==============================================================================
// Senders

// Every step command that asks the device something has one row: the catalogue builder
// that frames its request for the connected model (and sets how many replies it expects),
// and, for a step that may have nothing to ask, the test of whether it has.
TonmiraCommunicator::SENT TonmiraCommunicator::sendRequest(TonmiraStateMachine& op,
                                                           STATE_MACHINE_COMMANDS command)
{
    using M = ZELSysexMsg;
    using C = TonmiraCommunicator;
    using Op = TonmiraStateMachine;
    using R = ZELMidiMessage;
    // One entry per asking command. sendRequest calls asks first, when it is present, and build
    // only if asks said yes.
    struct ROW
    {
        STATE_MACHINE_COMMANDS command;
        bool (*build)(C& c, Op& running, R& request, uint8_t model);
        bool (*asks)(const C& c, const Op& running, uint8_t model) = nullptr; // null: always
    };
    static const ROW rows[] = {
        { eSMWhoAmI, [](C&, Op&, R& r, uint8_t) {
              juce::MidiMessage m;
              return framed(r, M::Create_Sysex_WhoAmI(&m), m);
          } },
        { eSMQueryDeviceModel, [](C&, Op&, R& r, uint8_t m) { return framedBy(&M::Create_Sysex_Query_Version, r, m); } },
        { eSMQuerySysInfo, [](C&, Op&, R& r, uint8_t m) { return framedBy(&M::Create_Sysex_Get_SysInfo, r, m); } },
        { eSMIRCaptureGUI, [](C&, Op&, R& r, uint8_t m) { return controlCapture(r, M::IRCAP_ENTER, 0, m); } },
        { eSMIRCaptureSetModeAndMethod, [](C& c, Op&, R& r, uint8_t m) {
              // Mode and method are ORed into one byte, so their bits must not overlap for the
              // device to read them apart.
              const auto argument = static_cast<uint8_t>(c.m_captureMode | c.m_captureMethod);
              return controlCapture(r, M::IRCAP_SET_MODE, argument, m);
          } },
        { eSMIRCaptureSetName, [](C& c, Op&, R& r, uint8_t model) {
              M::PAYLOAD_IRCAP_NAME payload;
              // The slot and name come from communicator state set before the capture run. Both
              // the set-name and set-cab-slot steps send this same message.
              payload.cabNumber = c.m_captureCabSlot;
              payload.setName(c.m_captureName);
              juce::MidiMessage m;
              return framed(r, M::Create_Sysex_Set_IRCap_Name(&m, &payload, model), m);
          } },
        { eSMIRCaptureTest, [](C&, Op&, R& r, uint8_t m) { return controlCapture(r, M::IRCAP_TEST, 0, m); } },
        { eSMPerformIRCapture, [](C&, Op&, R& r, uint8_t m) { return controlCapture(r, M::IRCAP_CAPTURE, 0, m); } },
        { eSMQueryIRCapture, [](C&, Op&, R& r, uint8_t m) { return controlCapture(r, M::IRCAP_POLL, 0, m); } },
        { eSMIRCaptureDumpRaw, [](C&, Op&, R& r, uint8_t m) { return controlCapture(r, M::IRCAP_DUMP_RAW, 0, m); } },
        { eSMIRCaptureDumpCab, [](C&, Op&, R& r, uint8_t m) { return controlCapture(r, M::IRCAP_DUMP_CAB, 0, m); } },
        { eSMIRCaptureSaveToUserCabSlot,
          [](C&, Op&, R& r, uint8_t m) { return controlCapture(r, M::IRCAP_SAVE, 0, m); } },
        { eSMTonmiraDisconnect,
          [](C&, Op&, R& r, uint8_t m) { return framedBy(&M::Create_Sysex_Editor_Disconnect, r, m); } },
        { eSMMute, [](C&, Op& running, R& r, uint8_t model) {
              M::PAYLOAD_MUTE payload;
              // The mute value is the operation's argument. The test below sends nothing when that
              // argument is zero, so this builder only ever frames a non-zero value.
              payload.value = running.m_commandArgument;
              juce::MidiMessage m;
              return framed(r, M::Create_Sysex_Mute(&m, &payload, model), m);
          }, [](const C&, const Op& running, uint8_t) { return running.m_commandArgument != 0; } },
        { eSMGetAllCabNames, [](C&, Op&, R& r, uint8_t m) {
              M::PAYLOAD_GET_CABNAME payload;
              // A single request for every cab at once. processCabName tells it apart by reading
              // this index back from the sent bytes.
              payload.cabIndex = CAB_INDEX(M::PAYLOAD_GET_CABNAME::ALL_CABS);
              return M::Create_Sysex_Cabname(&r, &payload, m);
          }, [](const C&, const Op&, uint8_t m) { return HasCabIRs(m); } },
        { eSMGetScratchpadCabName, [](C& c, Op& running, R& r, uint8_t m) {
              // A run's names are gathered from its first request on and kept once all are in.
              if (running.m_scratchpadCounter == 0)
                  c.m_scratchpadsRead.clear();
              M::PAYLOAD_GET_CABNAME payload;
              // m_scratchpadCounter runs 0 to 3 across the run, and processCabName advances it
              // when each name is accepted. The builder therefore asks for the next slot each time
              // this step repeats.
              payload.cabIndex = c.scratchpadCabIndex(running.m_scratchpadCounter);
              return M::Create_Sysex_Cabname(&r, &payload, m);
          } },
        { eSMPresetQueryStates, [](C&, Op&, R& r, uint8_t m) { return M::Create_Sysex_Query_States(&r, m); } },
        { eSMPresetQueryGrid, [](C&, Op&, R& r, uint8_t m) { return framedBy(&M::Create_Sysex_Get_Grid, r, m); } },
        { eSMCab1QueryParams, [](C&, Op&, R& r, uint8_t m) { return M::Create_Sysex_Param_Dump(&r, kCab1EffectId, m); },
          [](const C& c, const Op&, uint8_t) { return c.m_grid.FindEffectId(kCab1EffectId); } },
        { eSMCab2QueryParams, [](C&, Op&, R& r, uint8_t m) { return M::Create_Sysex_Param_Dump(&r, kCab2EffectId, m); },
          [](const C& c, const Op&, uint8_t) { return c.m_grid.FindEffectId(kCab2EffectId); } },
        { eSMPresetQueryName, [](C&, Op&, R& r, uint8_t m) { return framedBy(&M::Create_Sysex_Query_Name, r, m); } },
        { eSMGetCurrentPatchNum, [](C&, Op&, R& r, uint8_t m) { return framedBy(&M::Create_Sysex_Patchnum, r, m); } },
        { eSMSetParams, [](C&, Op& running, R& r, uint8_t model) {
              // The oldest parameter not yet acknowledged; it leaves the list with its acknowledgement.
              const auto param = running.m_paramList.getFirst();
              juce::MidiMessage m;
              return framed(r, M::Create_Sysex_Param_Set(&m, &param, model), m);
          }, [](const C&, const Op& running, uint8_t) { return ! running.m_paramList.isEmpty(); } },
        { eSMConfigDisplayOffset,
          [](C&, Op&, R& r, uint8_t m) { return framedBy(&M::Create_Sysex_Get_Display_Offset, r, m); } },
    };
    // Steps 10 and 11, and 16 and 18, send the same request.
    const auto same = command == eSMIRCaptureSetCabSlot ? eSMIRCaptureSetName
                      : command == eSMIRCaptureSaveToDisk ? eSMIRCaptureDumpCab
                                                          : command;
    // Rows are looked up after the aliasing above, so the aliased commands share the row, builder
    // and test of the command they map to.
    const auto* row =
        std::find_if(std::begin(rows), std::end(rows), [same](const ROW& r) { return r.command == same; });
    // A command without a row, or no MIDI processor, sends nothing at all. No request is queued in
    // either case.
    if (row == std::end(rows) || m_midiProc == nullptr)
        return SENT::NothingToSend;

    // The model is read once and handed to both the test and the builder, so the two cannot see
    // different models.
    const auto model = ZELSysexMsg::ConnectedModel();
    if (row->asks != nullptr && ! row->asks(*this, op, model))
        return SENT::NothingToSend;
    // The request is shared by the sent queue, the MIDI processor and m_pendingRequest. It gives
    // up after kRequestTimeOutMs.
    auto request = std::make_shared<ZELMidiMessage>(kRequestTimeOutMs);
    if (! row->build(*this, op, *request, model))
        return SENT::NotBuilt;
    // The ownership flag is set before queuing. processCompletedMessages later ORs its verdict
    // bits into this same user data rather than replacing it.
    request->setUserData(kUserDataOwnedByOperation);
    // Pushed before it is handed to the processor, so the dispatcher, which looks only at the
    // queue's front, meets requests in the order they were sent.
    m_sentRequests.push(request);
    m_midiProc->EnqueueOutgoingMessage(request);
    m_pendingRequest = request;
    return SENT::Sent;
}

//==============================================================================
// The reply dispatcher

bool TonmiraCommunicator::isRequestInFlight() const
{
    // Only the oldest request counts. A later pending request does not make this true once the
    // front is no longer pending.
    return ! m_sentRequests.empty() && m_sentRequests.front()->GetMessageState() == eZELMsgPending;
}

// Hands the oldest request, once the MIDI processing thread is done with it, to the handler
// of its function, and marks it seen so that its operation can judge it.
void TonmiraCommunicator::processCompletedMessages()
{
    if (m_sentRequests.empty())
        return;
    auto request = m_sentRequests.front();
    const auto state = request->GetMessageState();
    // A pending front holds back every request behind it, so requests are judged strictly in
    // sending order, one per call.
    if (state == eZELMsgPending)
        return;

    // Maps the opcode of a sent request to the member function that reads its replies, and to the
    // alert shown when that function refuses.
    struct HANDLER
    {
        uint8_t function;
        REPLY (TonmiraCommunicator::*handle)(ZELMidiMessage&);
        const char* alert; // shown when the reply is refused; null: the operation says what failed
    };
    using C = TonmiraCommunicator;
    static const HANDLER handlers[] = {
        { SYSEX_CONTROL_IRCAP, &C::processControlIRCap, "An error has occurred in the IR capture process." },
        { SYSEX_SET_IRCAP_NAME, &C::processStatusReply, "Unable to set the name for the captured IR." },
        { SYSEX_WHO_AM_I, &C::processWhoAmI, "Unable to validate connected device." },
        { SYSEX_QUERY_VERSION, &C::processQueryDeviceVersion, "Unable to validate connected device." },
        { SYSEX_GET_SYSINFO, &C::processGetSysInfo, nullptr },
        { SYSEX_EDITOR_DISCONNECT, &C::processStatusReply, nullptr },
        { SYSEX_MUTE, &C::processStatusReply, nullptr },
        { SYSEX_CABNAME, &C::processCabName, nullptr },
        { SYSEX_GET_GRID, &C::processGetGrid, nullptr },
        { SYSEX_PARAM_DUMP, &C::processParamDump, nullptr },
        { SYSEX_QUERY_STATES, &C::processQueryStates, nullptr },
        { SYSEX_QUERY_NAME, &C::processQueryName, nullptr },
        { SYSEX_PATCHNUM, &C::processPatchNum, nullptr },
        { SYSEX_PARAM_SET, &C::processParamSet, nullptr },
        { SYSEX_GET_CONFIG, &C::processDisplayOffset, nullptr },
    };
    // The lookup uses the opcode that was sent, not that of whatever came back, so the handler of
    // the question decides whether the answer fits.
    const auto function = request->getSentMessageOpcode();
    const auto* handler = std::find_if(std::begin(handlers), std::end(handlers),
                                       [function](const HANDLER& h) { return h.function == function; });
    // A request that ended in any state other than complete, or whose opcode has no handler, gets
    // no verdict bits. Only the seen bit below is added.
    if (state == eZELMsgComplete && handler != std::end(handlers))
    {
        // The owning operation reads these bits to decide whether it may go on.
        uint32_t verdict = 0;
        // Calls the handler through the member pointer on this communicator. Each handler returns
        // one of the three REPLY values.
        switch ((this->*handler->handle)(*request))
        {
            case REPLY::Taken:
                break;
            case REPLY::NotItsReply:
                verdict = kUserDataNotItsReply;
                break;
            case REPLY::Refused:
                verdict = kUserDataRefused;
                // Rows with a null alert leave the message to the operation. kUserDataAlertShown
                // tells the operation that a box has already been shown.
                if (handler->alert != nullptr)
                {
                    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", handler->alert);
                    verdict |= kUserDataAlertShown;
                }
                break;
        }
        // ORed in so that the ownership flag set in sendRequest is kept alongside the verdict.
        request->setUserData(request->getUserData() | verdict);
    }

    // A request that no operation owns goes with the queue's hold on it.
    m_sentRequests.pop();
    // Added last, after any verdict bits, so an operation that sees the seen bit also finds the
    // verdict already in place.
    request->setUserData(request->getUserData() | kUserDataReplySeen);
}

//==============================================================================
// Handlers

namespace
{
// Turns a bool into Taken or Refused. NotItsReply never comes from this helper; handlers return it
// explicitly.
template <typename Verdict>
Verdict verdictOf(bool taken)
{
    return taken ? Verdict::Taken : Verdict::Refused;
}
} // namespace

// Stores the model the device reported through setModelNumber. A missing or unreadable reply is
// refused, and the dispatcher then shows its validation alert.
TonmiraCommunicator::REPLY TonmiraCommunicator::processWhoAmI(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    uint8_t model = 0;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_WhoAmI(&reply, &model))
        return REPLY::Refused;
    setModelNumber(model);
    return REPLY::Taken;
}

// m_modelKnown is set only here, on a version reply that was read. isUserCabCountKnown depends on
// it.
TonmiraCommunicator::REPLY TonmiraCommunicator::processQueryDeviceVersion(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Query_Version(&reply, &version, true))
        return REPLY::Refused;
    m_versionRecord = version;
    m_modelKnown = true;
    return REPLY::Taken;
}

// A STATUS payload is passed to the parser, but only the parser's result decides the verdict.
TonmiraCommunicator::REPLY TonmiraCommunicator::processGetSysInfo(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO info;
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    if (firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Get_SysInfo(&reply, &info, &status))
    {
        m_sysInfoRecord = info;
        return REPLY::Taken;
    }
    // Unknown from now on: an IR is not sent until the count is known again.
    m_sysInfoRecord = {};
    // No alert row exists for this opcode, so the operation reports the failure itself.
    return REPLY::Refused;
}

// The reply of a request that the device only acknowledges (mute, disconnect, capture name):
// its STATUS, echoing the request, with result 0.
TonmiraCommunicator::REPLY TonmiraCommunicator::processStatusReply(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    // Taken needs all four checks: a reply arrived, it reads as STATUS, it echoes the opcode that
    // was sent, and its result is 0. A STATUS for another request is refused, not treated as
    // NotItsReply.
    return verdictOf<REPLY>(firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status)
                            && status.function == request.getSentMessageOpcode() && status.result == 0);
}

TonmiraCommunicator::REPLY TonmiraCommunicator::processCabName(ZELMidiMessage& request)
{
    ZELSysexMsg::PAYLOAD_CABNAMES names;
    // The cab-name answer spans several replies, so the whole collection is parsed. whole is false
    // if any part is missing or unreadable.
    const bool whole = ZELSysexMsg::Parse_Completed_Sysex_Cabname(&request, &names);
    // Field 0 of the outgoing CABNAME message is the requested cab index. It distinguishes the
    // all-cabs request from a single scratchpad request.
    const auto asked = CAB_INDEX(sentField(request, ZELSysexMsg::g_CABNAME_Outgoing, 0));
    if (asked == CAB_INDEX(ZELSysexMsg::PAYLOAD_GET_CABNAME::ALL_CABS))
    {
        // A list that is not whole would number the user cabs wrongly, so that a transfer
        // could land in another cab than the one the user picked: the previous list stays.
        if (! whole)
            return REPLY::Refused;
        // Replaces the whole list in one step. The previous contents end up in names and are
        // dropped with it.
        m_allCabs.swapWith(names);
        return REPLY::Taken;
    }

    if (! whole)
        return REPLY::Refused;
    // A name of another cab than the one asked for answers an earlier request.
    if (names.getFirst().cabIndex != asked)
        return REPLY::NotItsReply;
    // The counter belongs to the refresh operation and is shared with sendRequest, whose
    // scratchpad row reads it to pick the slot to ask for.
    auto& counter = m_refreshCabNames.m_scratchpadCounter;
    // With two names already accepted, the counter must be 2, m_scratchpadsRead must hold exactly
    // 2 entries, and the asked index must equal scratchpadCabIndex(2). Any mismatch, or a counter
    // already at 4, marks the reply as answering some other request.
    if (counter >= 4 || m_scratchpadsRead.size() != counter || asked != scratchpadCabIndex(counter))
        return REPLY::NotItsReply;
    m_scratchpadsRead.add(names.getFirst());
    ++counter;
    // The visible list changes only after the fourth name. A run that stops earlier leaves the
    // previous four scratchpads in place.
    if (counter == 4)
        m_scratchpads = m_scratchpadsRead;
    return REPLY::Taken;
}

TonmiraCommunicator::REPLY TonmiraCommunicator::processGetGrid(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    bool ok = false;
    // Without a reply, m_gridReply is emptied. Either way m_grid is rebuilt from it, so the cab
    // dump steps' tests use the grid from this reply, not from an earlier preset.
    if (firstReply(request, reply))
        ok = ZELSysexMsg::Parse_Sysex_Get_Grid(&reply, &m_gridReply);
    else
        m_gridReply = {};
    m_grid.InitializeFromPayload(&m_gridReply);
    return verdictOf<REPLY>(ok);
}

TonmiraCommunicator::REPLY TonmiraCommunicator::processParamDump(ZELMidiMessage& request)
{
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_IN> values;
    // A parameter dump spans several replies, so the completed request as a whole is parsed. A
    // parse failure discards all values.
    if (! ZELSysexMsg::Parse_Completed_Sysex_Param_Dump(&request, &values))
        return REPLY::Refused;
    for (const auto& v : values)
    {
        // Defaults to X for an effect not listed in m_effectStates, since getEffectXYState then
        // leaves the value untouched.
        int xy = eXYStateX;
        getEffectXYState(v.effectId, xy);
        if (m_effectManager != nullptr)
            m_effectManager->SetParamValue(static_cast<XY_STATE>(xy), v);
    }
    return REPLY::Taken;
}

TonmiraCommunicator::REPLY TonmiraCommunicator::processQueryStates(ZELMidiMessage& request)
{
    // Fills m_effectStates and m_scene directly from the request. getEffectXYState reads these, so
    // later parameter values are filed under X or Y according to the last states reply.
    if (! ZELSysexMsg::Parse_Sysex_Query_States(&request, &m_effectStates, &m_scene))
        return REPLY::Refused;
    if (m_effectManager != nullptr)
        m_effectManager->SetSceneStates(m_scene.scene, m_effectStates);
    return REPLY::Taken;
}

TonmiraCommunicator::REPLY TonmiraCommunicator::processQueryName(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    return verdictOf<REPLY>(firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Query_Name(&reply, &m_presetName));
}

TonmiraCommunicator::REPLY TonmiraCommunicator::processPatchNum(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_PATCHNUM patch;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Patchnum(&reply, &patch))
        return REPLY::Refused;
    // Combines two MIDI data bytes of up to 7 bits each. For example, first 1 and second 5 give 1
    // × 128 + 5 = 133.
    m_patchNumber = patch.first * 128 + patch.second;
    return REPLY::Taken;
}

// The acknowledgement of one parameter of Set Multiple Params: the device's PARAM_SET echoing
// the effect and parameter sent. Only then does the parameter leave the operation's list.
TonmiraCommunicator::REPLY TonmiraCommunicator::processParamSet(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN value;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Param_Set(&reply, &value))
        return REPLY::Refused;
    // Fields 0 and 1 of the outgoing PARAM_SET message are the effect and parameter ids sent.
    const auto effectId = sentField(request, ZELSysexMsg::g_PARAM_SET_OUT, 0);
    const auto paramId = sentField(request, ZELSysexMsg::g_PARAM_SET_OUT, 1);
    // An echo of any other parameter leaves both the stored value and the operation's list
    // untouched.
    if (value.effectId != effectId || value.paramId != paramId)
        return REPLY::NotItsReply;

    m_paramReply = value;
    int xy = eXYStateX;
    getEffectXYState(m_paramReply.effectId, xy);
    if (m_effectManager != nullptr)
        m_effectManager->SetParamValue(static_cast<XY_STATE>(xy), m_paramReply);
    auto& list = m_setMultipleParams.m_paramList;
    // Removes the head only while it still matches. A second acknowledgement of the same parameter
    // therefore cannot drop the next one still waiting.
    if (! list.isEmpty() && list.getFirst().effectId == effectId && list.getFirst().paramId == paramId)
        list.remove(0);
    return REPLY::Taken;
}

TonmiraCommunicator::REPLY TonmiraCommunicator::processDisplayOffset(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_DISPLAY_OFFSET offset;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Get_Display_Offset(&reply, &offset))
        return REPLY::Refused;
    m_displayOffset = offset.displayOffset;
    return REPLY::Taken;
}

// A capture step is done only with the device's STATUS accepting it; a poll's STATUS says
// whether the capture has finished; a dump step also needs the whole dump it asked for.
TonmiraCommunicator::REPLY TonmiraCommunicator::processControlIRCap(ZELMidiMessage& request)
{
    // Cleared first, so a failed parse leaves no data from an earlier capture behind.
    m_captureReply = {};
    if (! ZELSysexMsg::Parse_Completed_Sysex_Control_IR_Cap(&request, &m_captureReply))
        return REPLY::Refused;
    const bool accepted = m_captureReply.status.result == 0;

    switch (m_captureReply.sent.operation)
    {
        // A poll is always Taken. Only a zero result sets the completion flag, and the operation
        // polls again otherwise.
        case ZELSysexMsg::IRCAP_POLL:
            // A non-zero result: the device is still capturing.
            if (accepted)
                m_performIRCapture.setIRCaptureCompleteFlag(true);
            return REPLY::Taken;
        case ZELSysexMsg::IRCAP_DUMP_CAB:
        {
            if (! accepted)
                return REPLY::Refused;
            // Copies the cab words, then clears the output buffer to the dump size for the
            // verified model before packing into it.
            retrieveCapturedIRData();
            // Uses the model from the version reply rather than the requested one, so packing
            // follows the device that actually answered.
            const auto model = m_versionRecord.model;
            if (HasCabIRs(model))
                std::memset(m_capturedIRSysex, 0, ZELSysexMsg::CabDumpSize(model));
            // A capture that cannot be packed as a dump for the verified device must not be
            // saved as if it were one.
            return verdictOf<REPLY>(HasCabIRs(model)
                                    && IR_PackUintToSysex(m_capturedCabWords, eIRExportNone, 0, m_versionRecord,
                                                          m_sysInfoRecord, m_capturedIRSysex));
        }
        case ZELSysexMsg::IRCAP_DUMP_RAW:
            // A refused STATUS skips the copy, leaving the raw buffers as they were.
            return accepted ? verdictOf<REPLY>(retrieveCapturedRawIRData()) : REPLY::Refused;
        default:
            return verdictOf<REPLY>(accepted);
    }
}

// Copies the full array size of m_capturedCabWords from the parsed dump. It returns true in every
// case.
bool TonmiraCommunicator::retrieveCapturedIRData()
{
    std::memcpy(m_capturedCabWords, m_captureReply.cabDump.words, sizeof(m_capturedCabWords));
    return true;
}

bool TonmiraCommunicator::retrieveCapturedRawIRData()
{
    std::memcpy(m_rawCaptureWords, m_captureReply.rawDump.words, sizeof(m_rawCaptureWords));
    // Each 32-bit word holds a float's bit pattern. memcpy reinterprets it without breaking
    // aliasing rules, and the value is widened to double.
    for (int i = 0; i < 8192; ++i)
    {
        float f;
        std::memcpy(&f, &m_rawCaptureWords[i], sizeof(f));
        m_rawCaptureSamples[i] = static_cast<double>(f);
    }
    return true;
}

//==============================================================================
// Accessors

TonmiraCommunicator::CAB_INDEX TonmiraCommunicator::scratchpadCabIndex(int k) const
{
    // The slot index depends on the version and sysinfo records and on where the user cabs start
    // in m_allCabs, so it can shift when either reply or the list changes.
    return GetScratchPadCabIndex(m_versionRecord, &m_sysInfoRecord, static_cast<uint32_t>(getUserCabStartIndex()), k);
}

bool TonmiraCommunicator::isUserCabCountKnown() const
{
    // Needs a version reply that was taken and a positive user cab count from the stored records.
    return m_modelKnown && GetUserCabCount(m_versionRecord, &m_sysInfoRecord) > 0;
}

int TonmiraCommunicator::getCabinetCount() const { return m_allCabs.size(); }

int TonmiraCommunicator::getUserCabStartIndex() const
{
    const int size = m_allCabs.size();
    // With no connected model the user count is 0, so start equals size and every listed cab
    // counts as factory.
    const int userCount =
        (ZELSysexMsg::ConnectedModel() == ZELSysexMsg::MODEL_NONE) ? 0
                                                                   : static_cast<int>(GetUserCabCount(m_versionRecord, &m_sysInfoRecord));
    // For example, 100 cabs with 20 user cabs give start 80. A user count above the list size
    // would make start negative, so size is returned and no user cabs are listed.
    const int start = size - userCount;
    return start < 0 ? size : start;
}

void TonmiraCommunicator::GetCabNames(juce::StringArray& names, juce::Array<CAB_INDEX>& indexes) const
{
    // Lists every cab, factory and user, with the index the device gave it, in device order.
    for (const auto& entry : m_allCabs)
    {
        names.add(nameFromBytes(entry.name, sizeof(entry.name)));
        indexes.add(entry.cabIndex);
    }
}

void TonmiraCommunicator::GetCabNames(juce::StringArray& names, juce::Array<CAB_NUMBER>& numbers) const
{
    // User cab slots are numbered from 0 in the order the device lists them.
    const int start = getUserCabStartIndex();
    // With start 80, list entries 80, 81 and so on get user numbers 0, 1 and so on.
    for (int i = start; i < m_allCabs.size(); ++i)
    {
        const auto& entry = m_allCabs.getReference(i);
        names.add(nameFromBytes(entry.name, sizeof(entry.name)));
        numbers.add(CAB_NUMBER(static_cast<uint32_t>(i - start)));
    }
}

void TonmiraCommunicator::GetCabFormat(juce::Array<uint8_t>& formats) const
{
    // Formats line up entry for entry with the names and indexes of the first GetCabNames.
    for (const auto& entry : m_allCabs)
        formats.add(entry.format);
}

void TonmiraCommunicator::GetScratchPadCabs(juce::StringArray& names, juce::Array<CAB_INDEX>& indexes,
                                            juce::Array<uint8_t>& formats) const
{
    // Reads the last complete set of four, not the set still being gathered.
    for (const auto& entry : m_scratchpads)
    {
        names.add(nameFromBytes(entry.name, sizeof(entry.name)));
        indexes.add(entry.cabIndex);
        formats.add(entry.format);
    }
}

// Indexes 0 to a−1 address m_allCabs, and a to a+p−1 address m_scratchpads. Anything else returns
// false and leaves name and label unchanged.
bool TonmiraCommunicator::getCabName(CAB_INDEX cabIndex, juce::String& name, juce::String& label) const
{
    const int s = getUserCabStartIndex();
    const int a = m_allCabs.size();
    const int p = m_scratchpads.size();
    // An index equal to a+p passes this test but falls through to the final else.
    if (cabIndex.value > static_cast<uint32_t>(a + p))
        return false;
    const int index = static_cast<int>(cabIndex.value);
    bool prettify = false;
    juce::String found;

    if (index < a)
    {
        const auto& entry = m_allCabs.getReference(index);
        found = nameFromBytes(entry.name, sizeof(entry.name));
        // Labels count from 1. With s = 80, index 82 gives U003 and index 5 gives F006.
        if (index >= s)
            label = juce::String::formatted("U%.3d", index - s + 1);
        else
        {
            label = juce::String::formatted("F%.3d", index + 1);
            prettify = true;
        }
    }
    else if (index < a + p)
    {
        // The first scratchpad, at index a, gets label S001.
        const int k = index - a;
        const auto& entry = m_scratchpads.getReference(k);
        found = nameFromBytes(entry.name, sizeof(entry.name));
        label = juce::String::formatted("S%.3d", k + 1);
        prettify = true;
    }
    else
    {
        return false;
    }

    // A blank or all-space name reads EMPTY. Only factory and scratchpad names pass through
    // ReformatString; user names are shown as typed.
    found = found.trim();
    if (found.isEmpty())
        found = "EMPTY";
    else if (prettify)
        ReformatString(found);
    name = found;
    return true;
}

// Effect id 0 is rejected outright. xyState is written only on a match, so callers set their
// default first.
bool TonmiraCommunicator::getEffectXYState(uint16_t effectId, int& xyState) const
{
    if (effectId == 0)
        return false;
    for (const auto& s : m_effectStates)
    {
        if (s.effectId == effectId)
        {
            // Bit 0x02 of the state flags set gives X, and clear gives Y.
            xyState = (s.flags & 0x02) != 0 ? eXYStateX : eXYStateY;
            return true;
        }
    }
    return false;
}

bool TonmiraCommunicator::fillSmartCabData(uint16_t effectId, bool& leftUsed, juce::String& left, bool& rightUsed,
                                           juce::String& right) const
{
    // All outputs are cleared first, so an effect missing from the grid returns false with empty
    // strings and both flags false.
    left = {};
    right = {};
    leftUsed = false;
    rightUsed = false;
    if (! m_grid.FindEffectId(effectId))
        return false;

    int xy = eXYStateX;
    getEffectXYState(effectId, xy);
    const auto state = static_cast<XY_STATE>(xy);

    ZELSysexMsg::PAYLOAD_PARAM_SET_IN value;
    // Parameter 0 of the effect gives the left cab index. leftUsed is set even when that index
    // names no listed cab, leaving left empty.
    if (m_effectManager != nullptr && m_effectManager->GetCurrentValue(effectId, 0, state, value))
    {
        // The block uses a cab; one outside the device's lists gets no name rather than
        // another cab's.
        leftUsed = true;
        juce::String name, label;
        if (getCabName(CAB_INDEX(value.value), name, label))
            left = label + ": " + name;
    }

    ZELSysexMsg::PAYLOAD_PARAM_SET_IN mode;
    // The right cab is reported only when parameter 12's text contains "stereo" in any case. Its
    // index is then read from parameter 2.
    if (m_effectManager != nullptr && m_effectManager->GetCurrentValue(effectId, 12, state, mode)
        && mode.text.containsIgnoreCase("stereo") && m_effectManager->GetCurrentValue(effectId, 2, state, value))
    {
        rightUsed = true;
        juce::String name, label;
        if (getCabName(CAB_INDEX(value.value), name, label))
            right = label + ": " + name;
    }
    return true;
}

void TonmiraCommunicator::getCurrentPresetName(juce::String& name) const
{
    // The preset name field may fill its whole width without a terminator; nameFromBytes stops at
    // its size.
    name = nameFromBytes(reinterpret_cast<const char*>(m_presetName.name), sizeof(m_presetName.name));
}

bool TonmiraCommunicator::getCurrentPresetNum(uint16_t& number, uint16_t& scene) const
{
    // An all-ones patch number is treated as not known, and the outputs are left unchanged.
    if (m_patchNumber == 0xFFFFFFFFu)
        return false;
    // The device's display offset is added and the sum cut to 16 bits. For example, patch 0 with
    // offset 1 shows as 1.
    number = static_cast<uint16_t>(m_patchNumber + m_displayOffset);
    scene = static_cast<uint16_t>(m_scene.scene);
    return true;
}
