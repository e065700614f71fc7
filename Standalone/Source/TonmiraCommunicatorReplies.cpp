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
constexpr uint16_t kAllCabsIndex = 16383;
constexpr uint16_t kCab1EffectId = 108;
constexpr uint16_t kCab2EffectId = 109;

juce::String nameFromBytes(const char* bytes, size_t maxLength)
{
    size_t n = 0;
    while (n < maxLength && bytes[n] != 0)
        ++n;
    return juce::String(juce::CharPointer_ASCII(bytes), n);
}

bool firstReply(ZELMidiMessage& request, juce::MidiMessage& reply)
{
    return request.getReceivedMessageCount() > 0 && request.getReceivedMessage(reply, 0);
}

int dumpSizeForModel(uint8_t model)
{
    if (model == 6 || model == 7 || model == 8)
        return 10905;
    if (model == 3)
        return 10904;
    return 0;
}
} // namespace

//==============================================================================
// Senders

TonmiraCommunicator::Request TonmiraCommunicator::refuseToBuild()
{
    // A request that cannot be built (an argument that does not fit its field) fails its
    // step instead of being passed over.
    m_requestRefused = true;
    return nullptr;
}

TonmiraCommunicator::Request TonmiraCommunicator::enqueueRequest(Request request, uint32_t userData)
{
    request->setUserData(userData);
    m_sentRequests.push(request);
    m_midiProc->EnqueueOutgoingMessage(request);
    return request;
}

TonmiraCommunicator::Request TonmiraCommunicator::performRequestCommand(TonmiraStateMachine& op, STATE_MACHINE_COMMANDS command)
{
    const uint32_t ud = kUserDataOwnedByOperation;
    switch (static_cast<int>(command))
    {
        case eSMWhoAmI:                     return sendWhoAmI(ud);
        case eSMQueryDeviceModel:           return sendQueryDevice(ud);
        case eSMQuerySysInfo:               return sendGetSysInfo(ud);
        case eSMIRCaptureGUI:               return sendControlIRCapture(0, 0, ud);
        case eSMIRCaptureSetModeAndMethod:  return sendControlIRCapture(7, static_cast<uint8_t>(m_captureMode | m_captureMethod), ud);
        case eSMIRCaptureSetName:
        case eSMIRCaptureSetCabSlot:        return sendSetIRCaptureName(ud);
        case eSMIRCaptureTest:              return sendControlIRCapture(1, 0, ud);
        case eSMPerformIRCapture:           return sendControlIRCapture(2, 0, ud);
        case eSMQueryIRCapture:             return sendControlIRCapture(6, 0, ud);
        case eSMIRCaptureDumpRaw:           return sendControlIRCapture(5, 0, ud);
        case eSMIRCaptureDumpCab:
        case eSMIRCaptureSaveToDisk:        return sendControlIRCapture(4, 0, ud);
        case eSMIRCaptureSaveToUserCabSlot: return sendControlIRCapture(3, 0, ud);
        case eSMTonmiraDisconnect:          return sendAppDisconnect(ud);
        case eSMMute:                       return sendMute(op.m_commandArgument, ud);
        case eSMGetAllCabNames:             return queryAllCabinetNames(ud);
        case eSMGetScratchpadCabName:       return queryCabinetName(op, ud);
        case eSMPresetQueryStates:          return queryEffectStates(ud);
        case eSMPresetQueryGrid:            return queryPresetGrid(ud);
        case eSMCab1QueryParams:            return m_grid.FindEffectId(kCab1EffectId) ? sendParamDump(kCab1EffectId, ud) : nullptr;
        case eSMCab2QueryParams:            return m_grid.FindEffectId(kCab2EffectId) ? sendParamDump(kCab2EffectId, ud) : nullptr;
        case eSMPresetQueryName:            return queryPresetName(ud);
        case eSMGetCurrentPatchNum:         return queryPatchNum(ud);
        case eSMSetParams:                  return sendParamSet(op, ud);
        case eSMConfigDisplayOffset:        return queryDisplayOffset(ud);
        default:                            return nullptr;
    }
}

namespace
{
uint8_t connectedModel() { return ZELSysexMsg::g_deviceId.load(); }
} // namespace

TonmiraCommunicator::Request TonmiraCommunicator::sendWhoAmI(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_WhoAmI(&m))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendQueryDevice(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Query_Version(&m, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendGetSysInfo(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Get_SysInfo(&m, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendControlIRCapture(uint8_t operation, uint8_t argument, uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    auto request = std::make_shared<ZELMidiMessage>(kRequestTimeOutMs);
    ZELSysexMsg::PAYLOAD_CONTROL_IRCAP payload;
    payload.operation = operation;
    payload.argument = argument;
    if (! ZELSysexMsg::Create_Sysex_Control_IR_Cap(request.get(), &payload, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(request, userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendSetIRCaptureName(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    ZELSysexMsg::PAYLOAD_IRCAP_NAME payload;
    payload.cabNumber = ZELSysexMsg::CAB_NUMBER(m_captureCabSlot);
    payload.setName(m_captureName);
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Set_IRCap_Name(&m, &payload, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendAppDisconnect(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Editor_Disconnect(&m, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendMute(uint8_t value, uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    ZELSysexMsg::PAYLOAD_MUTE payload;
    payload.value = value;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Mute(&m, &payload, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::queryAllCabinetNames(uint32_t userData)
{
    if (m_midiProc == nullptr || ! HasCabIRs(connectedModel()))
        return nullptr;
    auto request = std::make_shared<ZELMidiMessage>(kRequestTimeOutMs);
    ZELSysexMsg::PAYLOAD_GET_CABNAME payload;
    payload.cabIndex = ZELSysexMsg::CAB_INDEX(kAllCabsIndex);
    if (! ZELSysexMsg::Create_Sysex_Cabname(request.get(), &payload, connectedModel()))
        return refuseToBuild();
    m_allCabsReplyExpected = true;
    return enqueueRequest(request, userData);
}

uint16_t TonmiraCommunicator::scratchpadCabIndex(int k) const
{
    return static_cast<uint16_t>(GetScratchPadOffset(m_versionRecord, &m_sysInfoRecord) + getUserCabStartIndex() + k);
}

TonmiraCommunicator::Request TonmiraCommunicator::queryCabinetName(TonmiraStateMachine& op, uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    // The counter moves on only when a scratchpad's name has been stored, so a lost or
    // refused reply asks for the same scratchpad again.
    const int k = op.m_scratchpadCounter;
    auto request = std::make_shared<ZELMidiMessage>(kRequestTimeOutMs);
    ZELSysexMsg::PAYLOAD_GET_CABNAME payload;
    payload.cabIndex = ZELSysexMsg::CAB_INDEX(scratchpadCabIndex(k));
    if (! ZELSysexMsg::Create_Sysex_Cabname(request.get(), &payload, connectedModel()))
        return refuseToBuild();
    if (k == 0)
        m_firstScratchpadReplyExpected = true;
    return enqueueRequest(request, userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::queryEffectStates(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    auto request = std::make_shared<ZELMidiMessage>(kRequestTimeOutMs);
    if (! ZELSysexMsg::Create_Sysex_Query_States(request.get(), connectedModel()))
        return refuseToBuild();
    return enqueueRequest(request, userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::queryPresetGrid(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Get_Grid(&m, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendParamDump(uint16_t effectId, uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    auto request = std::make_shared<ZELMidiMessage>(kRequestTimeOutMs);
    if (! ZELSysexMsg::Create_Sysex_Param_Dump(request.get(), effectId, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(request, userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::queryPresetName(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Query_Name(&m, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::queryPatchNum(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Patchnum(&m, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::sendParamSet(TonmiraStateMachine& op, uint32_t userData)
{
    if (m_midiProc == nullptr || op.m_paramList.isEmpty())
        return nullptr;
    auto param = op.m_paramList.getFirst();
    op.m_paramList.remove(0);
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Param_Set(&m, &param, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

TonmiraCommunicator::Request TonmiraCommunicator::queryDisplayOffset(uint32_t userData)
{
    if (m_midiProc == nullptr)
        return nullptr;
    juce::MidiMessage m;
    if (! ZELSysexMsg::Create_Sysex_Get_Display_Offset(&m, connectedModel()))
        return refuseToBuild();
    return enqueueRequest(std::make_shared<ZELMidiMessage>(m, kRequestTimeOutMs), userData);
}

//==============================================================================
// The reply dispatcher

bool TonmiraCommunicator::isRequestInFlight() const
{
    return ! m_sentRequests.empty() && m_sentRequests.front()->GetMessageState() == eZELMsgPending;
}

void TonmiraCommunicator::processCompletedMessages()
{
    if (m_sentRequests.empty())
        return;
    auto request = m_sentRequests.front();
    const auto state = request->GetMessageState();
    if (state == eZELMsgPending)
        return;

    if (state == eZELMsgComplete)
    {
        bool ok = true;
        const char* alert = nullptr;
        switch (request->getSentMessageOpcode())
        {
            case 0x40: ok = processControlIRCap(*request); alert = "An error has occurred in the IR capture process."; break;
            case 0x3F: ok = processSetIRCapName(*request); alert = "Unable to set the name for the captured IR."; break;
            case 0x00: ok = processWhoAmI(*request); alert = "Unable to validate connected device."; break;
            case 0x08: ok = processQueryDeviceVersion(*request); alert = "Unable to validate connected device."; break;
            case 0x47: ok = processGetSysInfo(*request); break;
            case 0x42: ok = processAppDisconnect(*request); break;
            case 0x3E: ok = processMute(*request); break;
            case 0x12: ok = processCabName(*request); break;
            case 0x20: ok = processGetGrid(*request); break;
            case 0x01: ok = processParamDump(*request); break;
            case 0x0E: ok = processQueryStates(*request); break;
            case 0x0F: ok = processQueryName(*request); break;
            case 0x14: ok = processPatchNum(*request); break;
            case 0x02: ok = processParamSet(*request); break;
            case 0x35: ok = processDisplayOffset(*request); break;
            default: break;
        }
        if (! ok)
        {
            // The owning operation reads this bit to decide whether it may go on.
            request->setUserData(request->getUserData() | kUserDataHandlerFailed);
            if (alert != nullptr)
                ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", alert);
        }
    }

    // A request that no operation owns goes with the queue's hold on it.
    m_sentRequests.pop();
    request->setUserData(request->getUserData() | kUserDataReplySeen);
}

//==============================================================================
// Handlers

bool TonmiraCommunicator::processWhoAmI(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    uint8_t model = 0;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_WhoAmI(&reply, &model))
        return false;
    setModelNumber(model);
    return true;
}

bool TonmiraCommunicator::processQueryDeviceVersion(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Query_Version(&reply, &version, true))
        return false;
    m_versionRecord = version;
    m_modelKnown = true;
    return true;
}

bool TonmiraCommunicator::processGetSysInfo(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO info;
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    if (firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Get_SysInfo(&reply, &info, &status))
    {
        m_sysInfoRecord = info;
        return true;
    }
    m_sysInfoRecord = {};
    return false;
}

bool TonmiraCommunicator::processAppDisconnect(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    return firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status) && status.result == 0;
}

bool TonmiraCommunicator::processMute(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    return firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status) && status.result == 0;
}

bool TonmiraCommunicator::processSetIRCapName(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_STATUSMSG status;
    return firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Status_Msg(&reply, &status) && status.result == 0;
}

bool TonmiraCommunicator::processCabName(ZELMidiMessage& request)
{
    if (m_allCabsReplyExpected)
    {
        m_allCabsReplyExpected = false;
        m_allCabs.clear();
        if (ZELSysexMsg::Parse_Completed_Sysex_Cabname(&request, &m_allCabs))
            return true;
        // A list missing names would number the user cabs wrongly, so that a transfer
        // could land in another cab than the one the user picked: keep none of it.
        m_allCabs.clear();
        return false;
    }

    if (m_firstScratchpadReplyExpected)
    {
        m_firstScratchpadReplyExpected = false;
        m_scratchpads.clear();
    }
    ZELSysexMsg::PAYLOAD_CABNAMES one;
    if (! ZELSysexMsg::Parse_Completed_Sysex_Cabname(&request, &one) || one.isEmpty())
        return false;

    // Each name goes to the scratchpad its reply names; one that answers another
    // scratchpad than the one asked for is refused, so the list never shifts.
    const int k = m_refreshCabNames.m_scratchpadCounter;
    if (k >= 4 || m_scratchpads.size() != k || one[0].cabIndex.value != scratchpadCabIndex(k))
        return false;
    m_scratchpads.add(one[0]);
    m_refreshCabNames.m_scratchpadCounter = static_cast<uint16_t>(k + 1);
    return true;
}

bool TonmiraCommunicator::processGetGrid(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    bool ok = false;
    if (firstReply(request, reply))
        ok = ZELSysexMsg::Parse_Sysex_Get_Grid(&reply, &m_gridReply);
    else
        m_gridReply = {};
    m_grid.InitializeFromPayload(&m_gridReply);
    return ok;
}

bool TonmiraCommunicator::processParamDump(ZELMidiMessage& request)
{
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_IN> values;
    if (! ZELSysexMsg::Parse_Completed_Sysex_Param_Dump(&request, &values))
        return false;
    for (const auto& v : values)
    {
        int xy = eXYStateX;
        getEffectXYState(v.effectId, xy);
        if (m_effectManager != nullptr)
            m_effectManager->SetParamValue(static_cast<XY_STATE>(xy), v);
    }
    return true;
}

bool TonmiraCommunicator::processQueryStates(ZELMidiMessage& request)
{
    if (request.getReceivedMessageCount() == 0)
        return false;
    if (! ZELSysexMsg::Parse_Sysex_Query_States(&request, &m_effectStates, &m_scene))
        return false;
    if (m_effectManager != nullptr)
        m_effectManager->SetSceneStates(m_scene.scene, m_effectStates);
    return true;
}

bool TonmiraCommunicator::processQueryName(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    return firstReply(request, reply) && ZELSysexMsg::Parse_Sysex_Query_Name(&reply, &m_presetName);
}

bool TonmiraCommunicator::processPatchNum(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_PATCHNUM patch;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Patchnum(&reply, &patch))
        return false;
    m_patchNumber = patch.first * 128 + patch.second;
    return true;
}

bool TonmiraCommunicator::processParamSet(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Param_Set(&reply, &m_paramReply))
        return false;
    int xy = eXYStateX;
    getEffectXYState(m_paramReply.effectId, xy);
    if (m_effectManager != nullptr)
        m_effectManager->SetParamValue(static_cast<XY_STATE>(xy), m_paramReply);
    return true;
}

bool TonmiraCommunicator::processDisplayOffset(ZELMidiMessage& request)
{
    juce::MidiMessage reply;
    ZELSysexMsg::PAYLOAD_DISPLAY_OFFSET offset;
    if (! firstReply(request, reply) || ! ZELSysexMsg::Parse_Sysex_Get_Display_Offset(&reply, &offset))
        return false;
    m_displayOffset = offset.displayOffset;
    return true;
}

bool TonmiraCommunicator::processControlIRCap(ZELMidiMessage& request)
{
    const int dumpSize = dumpSizeForModel(connectedModel());
    m_captureReply = {};
    juce::MidiMessage reply;
    if (! firstReply(request, reply))
        return false;
    if (! ZELSysexMsg::Parse_Completed_Sysex_Control_IR_Cap(&request, &m_captureReply))
        return false;

    switch (m_captureReply.sent.operation)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 7:
            return m_captureReply.status.result == 0;
        case 4:
        {
            retrieveCapturedIRData();
            if (dumpSize > 0)
                std::memset(m_capturedIRSysex, 0, static_cast<size_t>(dumpSize));
            // A dump that cannot be packed must not be saved as if it were the capture.
            return IR_PackUintToSysex(m_capturedCabWords, 0, 0, m_versionRecord, m_sysInfoRecord,
                                      m_capturedIRSysex);
        }
        case 5:
            return retrieveCapturedRawIRData();
        case 6:
            if (m_captureReply.status.result == 0)
                m_performIRCapture.setIRCaptureCompleteFlag(true);
            return true;
        default:
            return true;
    }
}

bool TonmiraCommunicator::retrieveCapturedIRData()
{
    std::memcpy(m_capturedCabWords, m_captureReply.cabDump.words, sizeof(m_capturedCabWords));
    return true;
}

bool TonmiraCommunicator::retrieveCapturedRawIRData()
{
    std::memcpy(m_rawCaptureWords, m_captureReply.rawDump.words, sizeof(m_rawCaptureWords));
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

bool TonmiraCommunicator::isUserCabCountKnown() const
{
    return m_modelKnown && GetUserCabCount(m_versionRecord, &m_sysInfoRecord) > 0;
}

int TonmiraCommunicator::getCabinetCount() const { return m_allCabs.size(); }

int TonmiraCommunicator::getUserCabStartIndex() const
{
    const int size = m_allCabs.size();
    const int userCount =
        (connectedModel() == 254) ? 0 : static_cast<int>(GetUserCabCount(m_versionRecord, &m_sysInfoRecord));
    const int start = size - userCount;
    return start < 0 ? size : start;
}

void TonmiraCommunicator::GetCabNames(juce::StringArray& names, juce::Array<uint16_t>& numbers, bool userOnly) const
{
    const int start = userOnly ? getUserCabStartIndex() : 0;
    for (int i = start; i < m_allCabs.size(); ++i)
    {
        const auto& entry = m_allCabs.getReference(i);
        names.add(nameFromBytes(entry.name, sizeof(entry.name)));
        numbers.add(userOnly ? static_cast<uint16_t>(i - start) : static_cast<uint16_t>(entry.cabIndex.value & 0xFFFF));
    }
}

void TonmiraCommunicator::GetCabFormat(juce::Array<uint8_t>& formats) const
{
    for (const auto& entry : m_allCabs)
        formats.add(entry.format);
}

void TonmiraCommunicator::GetScratchPadCabs(juce::StringArray& names, juce::Array<uint16_t>& numbers,
                                            juce::Array<uint8_t>& formats) const
{
    for (const auto& entry : m_scratchpads)
    {
        names.add(nameFromBytes(entry.name, sizeof(entry.name)));
        numbers.add(static_cast<uint16_t>(entry.cabIndex.value & 0xFFFF));
        formats.add(entry.format);
    }
}

bool TonmiraCommunicator::getCabName(uint16_t cabIndex, juce::String& name, juce::String& label) const
{
    const int s = getUserCabStartIndex();
    const int a = m_allCabs.size();
    const int p = m_scratchpads.size();
    const int index = cabIndex;
    bool prettify = false;
    juce::String found;

    if (index < a)
    {
        const auto& entry = m_allCabs.getReference(index);
        found = nameFromBytes(entry.name, sizeof(entry.name));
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

    found = found.trim();
    if (found.isEmpty())
        found = "EMPTY";
    else if (prettify)
        ReformatString(found);
    name = found;
    return true;
}

bool TonmiraCommunicator::getEffectXYState(uint16_t effectId, int& xyState) const
{
    if (effectId == 0)
        return false;
    for (const auto& s : m_effectStates)
    {
        if (s.effectId == effectId)
        {
            xyState = (s.flags & 0x02) != 0 ? eXYStateX : eXYStateY;
            return true;
        }
    }
    return false;
}

bool TonmiraCommunicator::fillSmartCabData(uint16_t effectId, bool& leftUsed, juce::String& left, bool& rightUsed,
                                           juce::String& right) const
{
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
    if (m_effectManager != nullptr && m_effectManager->GetCurrentValue(effectId, 0, state, value))
    {
        // The block uses a cab; one outside the device's lists gets no name rather than
        // another cab's.
        leftUsed = true;
        juce::String name, label;
        if (getCabName(value.value, name, label))
            left = label + ": " + name;
    }

    ZELSysexMsg::PAYLOAD_PARAM_SET_IN mode;
    if (m_effectManager != nullptr && m_effectManager->GetCurrentValue(effectId, 12, state, mode)
        && mode.text.containsIgnoreCase("stereo") && m_effectManager->GetCurrentValue(effectId, 2, state, value))
    {
        rightUsed = true;
        juce::String name, label;
        if (getCabName(value.value, name, label))
            right = label + ": " + name;
    }
    return true;
}

void TonmiraCommunicator::getCurrentPresetName(juce::String& name) const
{
    name = nameFromBytes(reinterpret_cast<const char*>(m_presetName.name), sizeof(m_presetName.name));
}

bool TonmiraCommunicator::getCurrentPresetNum(uint16_t& number, uint16_t& scene) const
{
    if (m_patchNumber == 0xFFFFFFFFu)
        return false;
    number = static_cast<uint16_t>(m_patchNumber + m_displayOffset);
    scene = static_cast<uint16_t>(m_scene.scene);
    return true;
}
