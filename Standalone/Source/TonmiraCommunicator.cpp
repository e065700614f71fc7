/*
 * Runs the app's conversations with the device, one TonmiraStateMachine per operation, each a
 * fixed list of steps. initializeStateMachine registers the operations in the order that
 * processLoop scans them. A starter such as queryDevice or sendSysexIR refuses while its operation
 * runs; otherwise it triggers the operation and stores the arguments it needs. Each processLoop
 * tick then advances the first enabled operation by one step. A request step leaves
 * m_pendingRequest, which all operations share, and the request is judged once the reply
 * dispatcher marks its user data. finishOperation hides busy indicators through the command bus,
 * raises alerts and broadcasts codes. Send IR instead hands its dump to the MIDI streamer and
 * tracks its own outcome.
 */
#include "TonmiraCommunicator.h"

#include "Devices/Vantor/VantorCabNumbers.h"
#include "EffectManager.h"
#include "TonmiraDeviceModels.h"
#include "TonmiraServices.h"
#include "ZELAlerts.h"
#include "ZELClock.h"
#include "ZELMidiMessage.h"
#include "ZELMidiProcessing.h"

#include <algorithm>

namespace
{
// Used as the leading name in the time-out and refusal alert texts.
constexpr const char* kAppName = "Tonmira 3";
} // namespace

// Returns null for outcomes that are not failures, so setSendIROutcome shows no alert for them.
const char* TonmiraCommunicator::sendIRFailureText(SEND_IR_OUTCOME outcome)
{
    switch (outcome)
    {
        case eSendIRDeviceError:  return "The IR transfer did not complete: the device reported an error.";
        case eSendIRTimeOut:      return "The IR transfer did not complete: the device did not answer in time.";
        case eSendIRDisconnected: return "The IR transfer did not complete: the connection to the device was lost.";
        case eSendIRNotSent:      return "The IR transfer did not complete: the transfer could not be started.";
        case eSendIRNone:
        case eSendIRRunning:
        case eSendIRComplete:
        case eSendIRCancelled:    break;
    }
    return nullptr;
}

// Delegates to the main constructor with the ZELMidiProcessing singleton.
TonmiraCommunicator::TonmiraCommunicator() : TonmiraCommunicator(ZELMidiProcessing::getInstance()) {}

TonmiraCommunicator::TonmiraCommunicator(ZELMidiProcessing* midi)
{
    initializeClassVariables(midi);
    // Runs after the variables are set, because each operation's trigger listener captures this.
    initializeStateMachine();
}

TonmiraCommunicator::~TonmiraCommunicator()
{
    // Letting go of the requests is safe even while the MIDI processing thread still holds
    // one: it keeps its own share until it is done with it.
    m_pendingRequest.reset();
    // Drains the queue one element at a time, letting go of each remaining request share.
    while (! m_sentRequests.empty())
        m_sentRequests.pop();
    // Frees the EffectManager allocated in initializeClassVariables; this object owns it.
    delete m_effectManager;
}

void TonmiraCommunicator::initializeClassVariables(ZELMidiProcessing* midi)
{
    m_midiProc = midi;
    // With no target, ProgressBar_Show and WaitCursor_Show do nothing until setCommandTarget
    // supplies one.
    m_commandTarget = nullptr;
    m_pendingRequest.reset();
    m_changeCode = 0;
    m_captureMode = 0;
    m_captureMethod = 0;
    m_captureCabSlot = CAB_NUMBER();
    m_captureName = {};
    m_modelNumber = ZELSysexMsg::MODEL_NONE;
    // Cleared together with the model number, so isModelSet-based checks such as
    // hasVerifiedCabDevice start out false.
    m_modelKnown = false;
    m_patchNumber = 0xFFFFFFFFu;
    m_displayOffset = 0;
    m_requestedDevice = ZELSysexMsg::MODEL_NONE;
    m_versionRecord = {};
    m_sysInfoRecord = {};
    // Owned here and deleted in the destructor.
    m_effectManager = new EffectManager();
}

// Every step is added with a flag that is true unless the step appears in skippedOnTimeOut.
// Example: for App Disconnect, eSMMute and eSMTonmiraDisconnect get false and the begin and
// complete steps get true.
void TonmiraCommunicator::addOperation(TonmiraStateMachine& op, const char* name, TONMIRA_CODE start,
                                       TONMIRA_CODE end, std::initializer_list<STATE_MACHINE_COMMANDS> steps,
                                       std::initializer_list<STATE_MACHINE_COMMANDS> skippedOnTimeOut)
{
    op.SetName(name);
    op.SetCodes(start, end);
    for (auto step : steps)
        op.AddState(step, std::find(skippedOnTimeOut.begin(), skippedOnTimeOut.end(), step) == skippedOnTimeOut.end());
    // Triggering the operation calls tellWork.
    op.setTriggerListener([this] { tellWork(); });
    // Registration order is the priority order processLoop uses when more than one operation is
    // enabled.
    m_operations.add(&op);
}

void TonmiraCommunicator::initializeStateMachine()
{
    addOperation(m_whoAmI, "Who am I", eTonmiraCodeWhoAmIStart, eTonmiraCodeWhoAmIEnd,
                 { eSMBeginCommunications, eSMWhoAmI, eSMCompleteCommunications });
    // Query device ends with a disconnect step of its own, after the model and the system
    // information have been read.
    addOperation(m_queryDevice, "Query device", eTonmiraCodeQueryDeviceStart, eTonmiraCodeQueryDeviceEnd,
                 { eSMBeginCommunications, eSMQueryDeviceModel, eSMQuerySysInfo, eSMTonmiraDisconnect,
                   eSMCompleteCommunications });

    // App Disconnect passes over a step whose request goes unanswered (a refusal still fails it).
    addOperation(m_appDisconnect, "App Disconnect", eTonmiraCodeAppDisconnectStart, eTonmiraCodeAppDisconnectEnd,
                 { eSMBeginCommunications, eSMMute, eSMTonmiraDisconnect, eSMCompleteCommunications },
                 { eSMMute, eSMTonmiraDisconnect });

    // The init step starts the stream and the check step waits for it. Neither sends a request of
    // its own.
    addOperation(m_sendIR, "Send IR", eTonmiraCodeSendIRStart, eTonmiraCodeSendIREnd,
                 { eSMBeginCommunications, eSMCabIRImportInit, eSMCabIRImportCheck, eSMCompleteCommunications });
    // Start and end codes are the same, so listeners get one code at both ends.
    addOperation(m_irCaptureGUI, "IR Capture GUI", eTonmiraCodeIRCaptureGUI, eTonmiraCodeIRCaptureGUI,
                 { eSMBeginCommunications, eSMIRCaptureGUI, eSMCompleteCommunications });
    addOperation(m_setIRCaptureModeAndMethod, "Set IR Capture mode and method", eTonmiraCodeSetIRCaptureModeStart,
                 eTonmiraCodeSetIRCaptureModeEnd,
                 { eSMBeginCommunications, eSMIRCaptureSetModeAndMethod, eSMCompleteCommunications });
    addOperation(m_setIRCaptureName, "Set IR Capture name", eTonmiraCodeSetIRCaptureNameStart,
                 eTonmiraCodeSetIRCaptureNameEnd,
                 { eSMBeginCommunications, eSMIRCaptureSetName, eSMCompleteCommunications });
    addOperation(m_setIRCaptureCabSlot, "Set IR Capture cab slot", eTonmiraCodeSetIRCaptureCabSlotStart,
                 eTonmiraCodeSetIRCaptureCabSlotEnd,
                 { eSMBeginCommunications, eSMIRCaptureSetCabSlot, eSMCompleteCommunications });
    addOperation(m_irCaptureTest, "IR Capture test", eTonmiraCodeIRCaptureTestStart, eTonmiraCodeIRCaptureTestEnd,
                 { eSMBeginCommunications, eSMIRCaptureTest, eSMCompleteCommunications });
    // Sets the name again, starts the capture, polls until it finishes, then fetches the raw
    // result, all in one operation.
    addOperation(m_performIRCapture, "Perform IR Capture", eTonmiraCodePerformIRCaptureStart,
                 eTonmiraCodePerformIRCaptureEnd,
                 { eSMBeginCommunications, eSMIRCaptureSetName, eSMPerformIRCapture, eSMQueryIRCapture,
                   eSMIRCaptureDumpRaw, eSMCompleteCommunications });
    addOperation(m_irCaptureDumpRaw, "IR Capture dump raw", eTonmiraCodeIRCaptureDumpRawStart,
                 eTonmiraCodeIRCaptureDumpRawEnd,
                 { eSMBeginCommunications, eSMIRCaptureDumpRaw, eSMCompleteCommunications });
    addOperation(m_irCaptureDumpCab, "IR Capture dump cab", eTonmiraCodeIRCaptureDumpCabStart,
                 eTonmiraCodeIRCaptureDumpCabEnd,
                 { eSMBeginCommunications, eSMIRCaptureDumpCab, eSMCompleteCommunications });
    addOperation(m_saveIRCaptureToUserCab, "Save IR Capture to user cab slot",
                 eTonmiraCodeSaveIRCaptureToUserCabStart, eTonmiraCodeSaveIRCaptureToUserCabEnd,
                 { eSMBeginCommunications, eSMIRCaptureSetCabSlot, eSMIRCaptureSaveToUserCabSlot,
                   eSMCompleteCommunications });
    addOperation(m_saveIRCaptureToDisk, "Save IR Capture to disk", eTonmiraCodeSaveIRCaptureToDiskStart,
                 eTonmiraCodeSaveIRCaptureToDiskEnd,
                 { eSMBeginCommunications, eSMIRCaptureSaveToDisk, eSMCompleteCommunications });
    addOperation(m_hardwareMute, "Hardware Mute", eTonmiraCodeHardwareMuteStart, eTonmiraCodeHardwareMuteEnd,
                 { eSMBeginCommunications, eSMMute, eSMCompleteCommunications });
    addOperation(m_refreshCabNames, "Refresh Cab Names", eTonmiraCodeRefreshCabNamesStart,
                 eTonmiraCodeRefreshCabNamesEnd,
                 { eSMBeginCommunications, eSMGetAllCabNames, eSMGetScratchpadCabName, eSMCompleteCommunications });
    // Reads the whole current preset step by step; loadPresetData clears the old values before
    // these steps run.
    addOperation(m_loadPreset, "Load Preset", eTonmiraCodeLoadPresetStart, eTonmiraCodeLoadPresetEnd,
                 { eSMBeginCommunications, eSMConfigDisplayOffset, eSMPresetQueryStates, eSMGetCurrentPatchNum,
                   eSMPresetQueryGrid, eSMCab1QueryParams, eSMCab2QueryParams, eSMPresetQueryName,
                   eSMCompleteCommunications });
    addOperation(m_setMultipleParams, "Set Multiple Params", eTonmiraCodeSetMultipleParamsStart,
                 eTonmiraCodeSetMultipleParamsEnd, { eSMBeginCommunications, eSMSetParams, eSMCompleteCommunications });
}

//==============================================================================
// Wiring and connection state

void TonmiraCommunicator::setCommandTarget(TonmiraCommandBus* target)
{
    // A null argument is ignored, so this call cannot clear a target once one is set.
    if (target != nullptr)
        m_commandTarget = target;
}

void TonmiraCommunicator::closeMidiPorts()
{
    if (m_midiProc != nullptr)
        m_midiProc->closeMidi();
    // Device identity is reset along with the ports, including the global g_deviceId that
    // ConnectedModel-style lookups read.
    m_modelNumber = ZELSysexMsg::MODEL_NONE;
    m_requestedDevice = ZELSysexMsg::MODEL_NONE;
    // A later connection must verify its device again.
    m_modelKnown = false;
    ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE;
}

bool TonmiraCommunicator::portsUp() const
{
    return m_midiProc != nullptr && m_midiProc->QueryMidiConnections();
}

bool TonmiraCommunicator::isDeviceConnected() const { return portsUp(); }

// A cab device counts as verified only when the model is set, the ports are up and the model has
// cab IRs, all at once.
bool TonmiraCommunicator::hasVerifiedCabDevice() const
{
    return isModelSet() && isDeviceConnected() && HasCabIRs(ZELSysexMsg::ConnectedModel());
}

int TonmiraCommunicator::getScratchpadCount() const { return TonmiraDeviceModels::scratchpadCountOf(m_versionRecord); }

// A snapshot for display: the streamer state, plus which of three operations is enabled.
TonmiraCommunicator::LinkActivity TonmiraCommunicator::getLinkActivity() const
{
    LinkActivity activity;
    if (m_midiProc != nullptr)
    {
        const auto state = m_midiProc->streamer.GetTimerState();
        activity.streamRunning = state == eSysexTimerRunning;
        activity.streamPaused = state == eSysexTimerPaused;
    }
    activity.sendingIR = m_sendIR.IsEnabled();
    activity.querying = m_queryDevice.IsEnabled();
    activity.refreshingNames = m_refreshCabNames.IsEnabled();
    return activity;
}

// Returns -1 when there is nothing to show, otherwise the acknowledged fraction. For example, 4 of
// 10 messages acknowledged gives 0.4.
double TonmiraCommunicator::getTransferProgress() const
{
    if (m_midiProc == nullptr)
        return -1.0;
    const auto& streamer = m_midiProc->streamer;
    const auto state = streamer.GetTimerState();
    // A stream that has just completed stays full until Send IR ends.
    if (state != eSysexTimerRunning && !(state == eSysexTimerComplete && m_sendIR.IsEnabled()))
        return -1.0;
    const auto total = streamer.GetMessageCount();
    // Guards the division when the stream holds no messages.
    if (total <= 0)
        return -1.0;
    return juce::jlimit(0.0, 1.0, (double) streamer.GetAcknowledgedCount() / (double) total);
}

// Each starter calls this after its own running check, so the alert appears only for a call that
// would otherwise have been accepted.
bool TonmiraCommunicator::deviceOnLine() const
{
    if (portsUp())
        return true;
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kNoDeviceText);
    return false;
}

bool TonmiraCommunicator::tellLinkLoss(const juce::String& text)
{
    // Shows the alert only while m_linkLossTold is unset, then sets it; the return value says
    // whether this call showed it.
    if (m_linkLossTold)
        return false;
    m_linkLossTold = true;
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", text);
    return true;
}

// True if any registered operation is enabled, not only the one processLoop is currently stepping.
bool TonmiraCommunicator::isStateMachineExecuting() const
{
    for (auto* op : m_operations)
        if (op->IsEnabled())
            return true;
    return false;
}

//==============================================================================
// Starting operations

bool TonmiraCommunicator::whoAmI()
{
    // A second call while the operation runs returns false and leaves the model state as it is.
    // Unlike the other starters, no ports check is made here.
    if (m_whoAmI.IsEnabled())
        return false;
    m_whoAmI.Trigger();
    // Allows up to 10 repeats of a step whose request times out, before retryOrGiveUp ends or
    // passes the step.
    m_whoAmI.m_retryLimit = 10;
    m_modelNumber = ZELSysexMsg::MODEL_NONE;
    m_modelKnown = false;
    return true;
}

bool TonmiraCommunicator::queryDevice()
{
    if (m_queryDevice.IsEnabled())
        return false;
    m_queryDevice.Trigger();
    m_queryDevice.m_retryLimit = 10;
    // Clears the old version record, so getScratchpadCount reads an empty record until the query
    // refills it.
    m_versionRecord = {};
    m_modelKnown = false;
    return true;
}

bool TonmiraCommunicator::appDisconnect(bool releaseMute)
{
    if (m_appDisconnect.IsEnabled())
        return false;
    m_appDisconnect.Trigger();
    // Without a mute value the mute step has nothing to send and is passed.
    m_appDisconnect.m_commandArgument = releaseMute ? ZELSysexMsg::PAYLOAD_MUTE::MUTE_OFF : 0;
    // With a limit of 0, the first time-out ends the retries. Because the mute and disconnect
    // steps were added as skipped on time-out, they are then passed instead of failing.
    m_appDisconnect.m_retryLimit = 0;
    return true;
}

bool TonmiraCommunicator::sendSysexIR(const uint8_t* data, int size)
{
    // A refused call leaves the dump of the transfer in progress alone.
    if (m_sendIR.IsEnabled() || ! deviceOnLine())
        return false;
    // MemoryBlock::replaceAll copies the bytes, so the caller's buffer may go away after this
    // returns.
    if (data != nullptr && size > 0)
        m_irDumpBlob.replaceAll(data, static_cast<size_t>(size));
    else
        m_irDumpBlob.reset();
    m_sendIR.Trigger();
    m_irStreamStarted = false;
    m_sendIROutcome = eSendIRRunning;
    // Cleared per transfer; irStreamFinished sets it again only when the last message alone went
    // unconfirmed.
    m_sendIRLastPartUnconfirmed = false;
    return true;
}

bool TonmiraCommunicator::controlIRCapture(int operation, uint8_t mode, uint8_t method, const juce::String& name,
                                           CAB_NUMBER cabSlot)
{
    // Each supported operation code maps to its own state machine. Any other code returns false
    // before anything is checked or stored.
    TonmiraStateMachine* op = nullptr;
    switch (operation)
    {
        case ZELSysexMsg::IRCAP_ENTER:    op = &m_irCaptureGUI; break;
        case ZELSysexMsg::IRCAP_TEST:     op = &m_irCaptureTest; break;
        case ZELSysexMsg::IRCAP_CAPTURE:  op = &m_performIRCapture; break;
        case ZELSysexMsg::IRCAP_SAVE:     op = &m_saveIRCaptureToUserCab; break;
        case ZELSysexMsg::IRCAP_DUMP_CAB: op = &m_irCaptureDumpCab; break;
        case ZELSysexMsg::IRCAP_SET_MODE: op = &m_setIRCaptureModeAndMethod; break;
        default: return false;
    }
    // Arguments are kept only when the call is accepted: a running operation keeps its own.
    if (op->IsEnabled() || ! deviceOnLine())
        return false;
    switch (operation)
    {
        case ZELSysexMsg::IRCAP_CAPTURE:
            m_captureName = name;
            m_captureCabSlot = cabSlot;
            // A fresh capture clears the completion flag and the poll clock, so
            // capturePollingOverdue measures from this capture's first poll.
            m_performIRCapture.setIRCaptureCompleteFlag(false);
            m_capturePollStarted = false;
            break;
        case ZELSysexMsg::IRCAP_SAVE:
            m_captureName = name;
            m_captureCabSlot = cabSlot;
            break;
        case ZELSysexMsg::IRCAP_SET_MODE:
            m_captureMode = mode;
            m_captureMethod = method;
            break;
        default: break;
    }
    op->Trigger();
    if (operation == ZELSysexMsg::IRCAP_CAPTURE)
        m_performIRCapture.m_retryLimit = 3;
    return true;
}

bool TonmiraCommunicator::muteOutput(bool mute)
{
    if (m_hardwareMute.IsEnabled() || ! deviceOnLine())
        return false;
    m_hardwareMute.Trigger();
    // The mute value travels as the operation's argument and is read when the eSMMute step sends
    // its request.
    m_hardwareMute.m_commandArgument = mute ? ZELSysexMsg::PAYLOAD_MUTE::MUTE_ON : ZELSysexMsg::PAYLOAD_MUTE::MUTE_OFF;
    m_hardwareMute.m_retryLimit = 0;
    return true;
}

bool TonmiraCommunicator::refreshCabNames()
{
    if (m_refreshCabNames.IsEnabled() || ! deviceOnLine())
        return false;
    m_refreshCabNames.Trigger();
    return true;
}

bool TonmiraCommunicator::loadPresetData()
{
    if (m_loadPreset.IsEnabled() || ! deviceOnLine())
        return false;
    m_loadPreset.Trigger();
    // The old preset's effect data and grid are cleared at the same moment the new load is
    // triggered.
    if (m_effectManager != nullptr)
    {
        m_effectManager->MarkEffectValueForResync();
        m_effectManager->ClearModifiersTable();
        m_effectManager->ClearScenes();
        // The previous preset's values must not be taken for this one's.
        m_effectManager->DeleteEffectValues();
    }
    m_grid.RemoveAll();
    return true;
}

bool TonmiraCommunicator::setMultiParameters(const juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT>& params)
{
    // An empty list is refused, so a Set Multiple Params operation always has at least one
    // parameter to send.
    if (params.isEmpty() || m_setMultipleParams.IsEnabled() || ! deviceOnLine())
        return false;
    m_setMultipleParams.Trigger();
    // Stored on the operation, where paramsNotSet reads it if the operation stops early.
    m_setMultipleParams.m_paramList = params;
    return true;
}

//==============================================================================
// The tick

void TonmiraCommunicator::processLoop(bool cancel)
{
    // Cancelling goes over every enabled operation, not just the first.
    if (cancel)
    {
        for (auto* op : m_operations)
        {
            if (! op->IsEnabled())
                continue;
            // An operation still at its first step, or with no request out, stops at once.
            // Otherwise it gets a normal step, so its outstanding request is judged before it
            // stops.
            if (op->GetState() == eSMBeginCommunications || m_pendingRequest == nullptr)
                finishOperation(*op, eSMExitCancelled);
            else
                executeStateMachine(*op);
        }
    }
    else
    {
        // One step per tick for the first enabled operation only; later enabled operations wait
        // until it finishes.
        for (auto* op : m_operations)
        {
            if (op->IsEnabled())
            {
                executeStateMachine(*op);
                break;
            }
        }
    }
    // Runs on every tick, cancelled or not, after the operation step.
    processCompletedMessages();
}

void TonmiraCommunicator::executeStateMachine(TonmiraStateMachine& op)
{
    if (! op.IsEnabled())
        return;
    // Shown again on every tick of a running operation.
    showBusyIndicators(op);
    // With the ports down no step runs; the operation ends only once its request has been settled.
    if (! portsUp())
    {
        stopOnceNothingIsPending(op);
        return;
    }

    const auto command = op.GetState();
    if (command == eSMBeginCommunications)
    {
        // Broadcast on every tick the step runs, until it moves on.
        TONMIRA_CODE start, end;
        op.GetCodes(start, end);
        broadcastChangeMessage(start);
    }
    else if (command == eSMCompleteCommunications)
    {
        TONMIRA_CODE start, end;
        op.GetCodes(start, end);
        broadcastChangeMessage(end);
        finishOperation(op, eSMExitComplete);
        return;
    }

    // A request still out (this step's, or one left by an operation this one interrupted)
    // is seen through before the step does anything else.
    if (m_pendingRequest != nullptr)
        judgePendingRequest(op, command);
    else
        performCommand(op, command);
}

void TonmiraCommunicator::showBusyIndicators(const TonmiraStateMachine& op)
{
    if (op.GetDisplayProgressBar() && op.HasMinimumRunTimeElapsed())
        ProgressBar_Show(true);
    if (op.GetDisplayWaitCursor())
        WaitCursor_Show(true);
}

// With the ports down an operation stops, but not while its request is still with the
// MIDI processing thread or its reply not yet handled.
void TonmiraCommunicator::stopOnceNothingIsPending(TonmiraStateMachine& op)
{
    if (m_pendingRequest != nullptr)
    {
        const auto state = m_pendingRequest->GetMessageState();
        // Keeps waiting while the request is with the MIDI thread or its reply has not been marked
        // as seen.
        if (state == eZELMsgPending || (m_pendingRequest->getUserData() & kUserDataReplySeen) == 0)
            return;
        // Dropped only after its reply has been handled, so the reply dispatcher is done with it.
        m_pendingRequest.reset();
    }
    finishOperation(op, eSMExitNoConnection);
}

// Steps that need no request are settled in the first switch; request steps fall through to
// sendRequest.
void TonmiraCommunicator::performCommand(TonmiraStateMachine& op, STATE_MACHINE_COMMANDS command)
{
    switch (command)
    {
        case eSMBeginCommunications:
            op.MoveToNextState();
            return;
        case eSMCabIRImportInit:
            // Moves on both when streaming starts and when the dump is refused; it waits only
            // while an earlier stream is still active.
            if (startIRStream())
                op.MoveToNextState();
            return;
        case eSMCabIRImportCheck:
            if (irStreamFinished())
                op.MoveToNextState();
            return;
        case eSMCompleteCommunications:
        case eSMCabIRExport:
            op.MoveToNextState();
            return;
        case eSMWhoAmI:
        case eSMQueryDeviceModel:
        case eSMQuerySysInfo:
        case eSMIRCaptureGUI:
        case eSMIRCaptureSetModeAndMethod:
        case eSMIRCaptureSetName:
        case eSMIRCaptureSetCabSlot:
        case eSMIRCaptureTest:
        case eSMPerformIRCapture:
        case eSMQueryIRCapture:
        case eSMIRCaptureDumpRaw:
        case eSMIRCaptureDumpCab:
        case eSMIRCaptureSaveToUserCabSlot:
        case eSMIRCaptureSaveToDisk:
        case eSMTonmiraDisconnect:
        case eSMMute:
        case eSMGetAllCabNames:
        case eSMGetScratchpadCabName:
        case eSMPresetQueryStates:
        case eSMPresetQueryGrid:
        case eSMCab1QueryParams:
        case eSMCab2QueryParams:
        case eSMPresetQueryName:
        case eSMGetCurrentPatchNum:
        case eSMSetParams:
        case eSMConfigDisplayOffset:
            break;
    }
    // Any step whose value compares above eSMConfigDisplayOffset is passed without a request.
    if (command > eSMConfigDisplayOffset)
    {
        op.MoveToNextState();
        return;
    }

    // The capture poll is ended by a deadline rather than by the retry count.
    if (command == eSMQueryIRCapture && capturePollingOverdue())
    {
        // The device never reported the capture as finished.
        finishOperation(op, eSMExitTimeOut);
        return;
    }
    switch (sendRequest(op, command))
    {
        case SENT::Sent:
            // The step stays where it is. On a later tick m_pendingRequest is set, so
            // judgePendingRequest handles it.
            break; // judged once its reply has been handled
        case SENT::NothingToSend:
            // A step with nothing to send, such as a mute step without a mute value, is passed.
            op.MoveToNextState();
            break;
        case SENT::NotBuilt:
            // A request that could not be built fails the operation with the refusal alert.
            finishOperation(op, eSMExitRefused);
            break;
    }
}

// The retry rule: a request is judged once the reply dispatcher has handled its reply or
// seen its time-out. A refusal fails the operation; a time-out, or a reply meant for an
// earlier request, asks again until the retries are used up.
void TonmiraCommunicator::judgePendingRequest(TonmiraStateMachine& op, STATE_MACHINE_COMMANDS command)
{
    const auto state = m_pendingRequest->GetMessageState();
    const auto userData = m_pendingRequest->getUserData();
    // Nothing is decided until the request has left the pending state and its reply has been
    // marked as seen.
    if (state == eZELMsgPending || (userData & kUserDataReplySeen) == 0)
        return;
    // Released before the outcome is decided, so a retry or the next step can send on a later
    // tick.
    m_pendingRequest.reset();

    // A device that does not report its system information is still verified when its
    // firmware fixes the number of user cab slots.
    const bool refusalPassedOver = command == eSMQuerySysInfo && isUserCabCountKnown();
    // A time-out and a reply that belongs to an earlier request are handled the same way: the step
    // is asked again.
    if (state == eZELMsgTimedOut || (userData & kUserDataNotItsReply) != 0)
        retryOrGiveUp(op);
    else if ((userData & kUserDataRefused) != 0 && ! refusalPassedOver)
        finishOperation(op, eSMExitRefused, (userData & kUserDataAlertShown) != 0);
    else
        op.MoveToNextState();
}

void TonmiraCommunicator::retryOrGiveUp(TonmiraStateMachine& op)
{
    // Retries continue while the incremented count stays at or below the limit. For example, with
    // m_retryLimit 3, a count that reaches 4 gives up.
    if (op.IncrementRetryCount() <= op.m_retryLimit)
        return; // the same command is performed again on the next tick
    // The per-step flag from addOperation decides between ending with a time-out and passing the
    // step.
    if (op.GetStateFailOnTimeOut())
        finishOperation(op, eSMExitTimeOut);
    else
        op.MoveToNextState();
}

bool TonmiraCommunicator::capturePollingOverdue()
{
    const auto now = ZELClock_Get().nowMs();
    // The first poll only starts the clock; the deadline is measured from it on later polls.
    if (! m_capturePollStarted)
    {
        m_capturePollStarted = true;
        m_capturePollStart = now;
        return false;
    }
    // Once the elapsed time passes kCapturePollDeadlineMs, the caller ends the capture with a
    // time-out.
    return ZELClock_Elapsed(m_capturePollStart, now) > kCapturePollDeadlineMs;
}

void TonmiraCommunicator::finishOperation(TonmiraStateMachine& op, STATE_MACHINE_EXIT_CODE exitCode, bool alertShown)
{
    // Stopped first, so the operation is no longer enabled while alerts and listeners run.
    op.Stop(exitCode);

    // If no outcome was recorded yet, completion counts as complete and every other exit counts as
    // disconnected. That includes a cancel or a time-out, and the link-loss alert follows.
    if (&op == &m_sendIR && m_sendIROutcome == eSendIRRunning)
        setSendIROutcome(exitCode == eSMExitComplete ? eSendIRComplete : eSendIRDisconnected);

    // Whatever ended the operation, the progress bar and the wait cursor go.
    if (op.GetDisplayProgressBar())
        ProgressBar_Show(false);
    if (op.GetDisplayWaitCursor())
        WaitCursor_Show(false);

    // Every failing exit broadcasts eTonmiraCodeCommError, so listeners learn that the operation
    // ended without success.
    switch (exitCode)
    {
        case eSMExitTimeOut:
            if (op.getDisplayTimeOutMessage())
                showTimeOutAlert(op);
            broadcastChangeMessage(eTonmiraCodeCommError);
            break;
        case eSMExitRefused:
            // A reply with an alert of its own has said what went wrong.
            if (! alertShown)
                showRefusedAlert(op);
            broadcastChangeMessage(eTonmiraCodeCommError);
            break;
        case eSMExitNoConnection:
        case eSMExitCancelled:
            // Listeners must learn that the operation is over; the lost link itself is
            // reported by the main window.
            broadcastChangeMessage(eTonmiraCodeCommError);
            break;
        case eSMExitNeverRun:
        case eSMExitRunning:
        case eSMExitComplete:
            break;
    }
}

//==============================================================================
// Send IR

// Hands the dump to the streamer; true once the step is done (streaming, or refused with
// an alert), false while an earlier stream still runs.
bool TonmiraCommunicator::startIRStream()
{
    // With no MIDI processing there is nothing to stream; the step is settled as not sent.
    if (m_midiProc == nullptr)
    {
        setSendIROutcome(eSendIRNotSent);
        return true;
    }
    auto& streamer = m_midiProc->streamer;
    const auto state = streamer.GetTimerState();
    // Returns false so that the step is tried again on the next tick, once the earlier stream has
    // stopped.
    if (state == eSysexTimerRunning || state == eSysexTimerPaused)
        return false;

    // Sets the outcome directly rather than through setSendIROutcome, so only its own specific
    // alert is shown, not a second generic one.
    const auto refuse = [this](const char* title, const char* text) {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, title, text);
        m_sendIROutcome = eSendIRNotSent;
        return true;
    };
    const auto model = ZELSysexMsg::ConnectedModel();
    // An empty dump is refused before the dump check runs.
    if (m_irDumpBlob.getSize() == 0)
        return refuse("Import Cab Ir", "Error: Unable to set destination cab slot for import operation.");
    // The rule every .syx file is held to: one whole dump for the connected model.
    if (ZELSysexMsg::Check_Cab_Dump_Blob(m_irDumpBlob.getData(), m_irDumpBlob.getSize(), model, nullptr) != eIRDumpOk)
        return refuse("Error", "The IR was not sent: it is not a whole IR dump for the connected device.");
    // Without the device's user cab count, scratchpads and user cabs cannot be told apart,
    // so the dump would land in the wrong slot.
    if (! isUserCabCountKnown())
        return refuse("Error", "The IR was not sent: the device has not reported its number of user cab slots.");

    // The stream starts only if SetSysexStream accepted the dump, because && skips the second call
    // otherwise.
    m_irStreamStarted = streamer.SetSysexStream(static_cast<const uint8_t*>(m_irDumpBlob.getData()),
                                                static_cast<uint32_t>(m_irDumpBlob.getSize()), model)
                        && streamer.StartMessageStream(1);
    // Goes through setSendIROutcome, so the user sees the generic could-not-be-started text.
    if (! m_irStreamStarted)
        setSendIROutcome(eSendIRNotSent);
    // True either way: the check step that follows decides the outcome.
    return true;
}

// True once the streamer has stopped; the outcome is taken from the state it ended in.
bool TonmiraCommunicator::irStreamFinished()
{
    if (m_midiProc == nullptr)
        return true;
    const auto state = m_midiProc->streamer.GetTimerState();
    // Keeps the check step waiting while the stream is running or paused.
    if (state == eSysexTimerRunning || state == eSysexTimerPaused)
        return false;
    // An outcome that is already set, or a stream that never started, needs no further reading.
    if (m_sendIROutcome != eSendIRRunning || ! m_irStreamStarted)
        return true;
    // Every message but the last was acknowledged, and the last one's acknowledgement did not come
    // or could not be read: the device holds the whole dump and may well have stored it. The
    // transfer still counts as failed, only the user is told what may have happened.
    const auto& streamer = m_midiProc->streamer;
    // Example: 20 messages, 19 acknowledged and the stream timed out makes this true; 18
    // acknowledged makes it false.
    m_sendIRLastPartUnconfirmed =
        streamer.GetMessageCount() > 0 && streamer.GetAcknowledgedCount() + 1 == streamer.GetMessageCount()
        && (state == eSysexTimerTimeOut
            || (state == eSysexTimerDeviceError && streamer.GetDeviceError() == SysExMultiMsgTimer::NO_ACKNOWLEDGEMENT));
    switch (state)
    {
        case eSysexTimerComplete:           setSendIROutcome(eSendIRComplete); break;
        case eSysexTimerDeviceError:        setSendIROutcome(eSendIRDeviceError); break;
        case eSysexTimerOutputDisconnected: setSendIROutcome(eSendIRDisconnected); break;
        case eSysexTimerTimeOut:            setSendIROutcome(eSendIRTimeOut); break;
        case eSysexTimerCancelled:          setSendIROutcome(eSendIRCancelled); break;
        case eSysexTimerIdle:
        case eSysexTimerRunning:
        // Idle is the only one of these three states that can reach this switch, and it counts as
        // not sent.
        case eSysexTimerPaused:             setSendIROutcome(eSendIRNotSent); break;
    }
    return true;
}

void TonmiraCommunicator::setSendIROutcome(SEND_IR_OUTCOME outcome)
{
    m_sendIROutcome = outcome;
    // The unconfirmed-last-part text replaces the generic text only for a time-out or a device
    // error.
    const bool unconfirmed =
        m_sendIRLastPartUnconfirmed && (outcome == eSendIRTimeOut || outcome == eSendIRDeviceError);
    const char* text = unconfirmed ? kSendIRLastPartUnconfirmedText : sendIRFailureText(outcome);
    // A disconnect alert goes through tellLinkLoss, so it appears only while no link-loss alert
    // has already been shown.
    if (outcome == eSendIRDisconnected)
        tellLinkLoss(text);
    else if (text != nullptr)
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", text);
}

//==============================================================================
// Alerts and notifications

void TonmiraCommunicator::showTimeOutAlert(const TonmiraStateMachine& op) const
{
    juce::String text;
    const auto last = op.GetLastCmdExecuted();
    // A time-out on the model query gets a checklist instead of the generic operation and step
    // text.
    if (last == eSMQueryDeviceModel)
    {
        text = "A time-out has occurred while attempting to query the firmware version. Please verify the "
               "following:\n\n1) The connected device matches the selected device.\n2) The device is connected "
               "to the computer and powered on.";
        // Extra checks are listed only for models whose firmware is checked. The minor version is
        // padded to two digits: minor 5 with major 3 would read 3.05.
        if (TonmiraDeviceModels::isFirmwareChecked(ZELSysexMsg::g_deviceId))
            text << "\n3) The device driver is properly installed.\n4) The device is running firmware version "
                 << kRequiredFirmwareMajor << "." << juce::String(kRequiredFirmwareMinor).paddedLeft('0', 2)
                 << " or later.";
    }
    else
    {
        juce::String name;
        op.GetName(name);
        if (name.isEmpty())
            name = "<no user-readable name>";
        // The step is named from g_presetStateStrings. A step missing there is shown by its number
        // instead.
        auto commandText = GetStringByValue(g_presetStateStrings, static_cast<int>(last));
        if (commandText.isEmpty())
            commandText = juce::String(static_cast<int>(last)) + " <no user-readable text>";
        text << kAppName << " was unable to complete the following communication request: " << name << " : "
             << commandText << paramsNotSet(op);
        // Only a time-out on the actual save step of a save-to-user-cab operation adds the
        // unconfirmed-save note.
        if (&op == &m_saveIRCaptureToUserCab && last == eSMIRCaptureSaveToUserCabSlot)
            text << "\n\n" << kCaptureSaveUnconfirmedText;
    }
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Communication time-out", text);
}

void TonmiraCommunicator::showRefusedAlert(const TonmiraStateMachine& op) const
{
    juce::String name;
    op.GetName(name);
    // Same step-name lookup and number fallback as the time-out alert.
    auto commandText = GetStringByValue(g_presetStateStrings, static_cast<int>(op.GetLastCmdExecuted()));
    if (commandText.isEmpty())
        commandText = juce::String(static_cast<int>(op.GetLastCmdExecuted())) + " <no user-readable text>";
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error",
                                juce::String(kAppName) + " was unable to complete the following communication request: "
                                    + name + " : " + commandText + paramsNotSet(op));
}

// For an operation that stopped with parameters still to set: which ones the device did not take.
juce::String TonmiraCommunicator::paramsNotSet(const TonmiraStateMachine& op) const
{
    // An empty list adds nothing, so alerts for most operations end with the step name.
    if (op.m_paramList.isEmpty())
        return {};
    juce::StringArray items;
    // Example: one parameter with effect 12, parameter 3, value 7 yields "Not set: effect 12
    // parameter 3 (value 7)." after a blank line.
    for (const auto& p : op.m_paramList)
        items.add("effect " + juce::String(p.effectId) + " parameter " + juce::String(p.paramId) + " (value "
                  + juce::String(p.value) + ")");
    return "\n\nNot set: " + items.joinIntoString(", ") + ".";
}

void TonmiraCommunicator::broadcastChangeMessage(TONMIRA_CODE code)
{
    // Stored first, so change listeners that read m_changeCode see this code.
    m_changeCode = code;
    // The observer is called at once for every code; change listeners are told through JUCE's
    // change message.
    if (m_codeObserver)
        m_codeObserver(code);
    sendChangeMessage();
}

void TonmiraCommunicator::ProgressBar_Show(bool show)
{
    // Sent through the command bus, so it can be called from any thread; with no target, nothing
    // is shown.
    if (m_commandTarget != nullptr)
        m_commandTarget->ExecuteCommand(show ? eCmdShowCommProgressBar : eCmdHideCommProgressBar);
}

void TonmiraCommunicator::WaitCursor_Show(bool show)
{
    if (m_commandTarget != nullptr)
        m_commandTarget->ExecuteCommand(show ? eCmdShowWaitCursor : eCmdHideWaitCursor);
}

void TonmiraCommunicator::recordsForFiles(const TonmiraCommunicator* communicator,
                                          ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                          ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo)
{
    // File records come from the device only when it is a verified cab device; otherwise both
    // records are zeroed and marked with kFileModelWithoutDevice.
    if (communicator != nullptr && communicator->hasVerifiedCabDevice())
    {
        communicator->readDeviceRecords(version, sysinfo);
        return;
    }
    version = {};
    sysinfo = {};
    version.model = kFileModelWithoutDevice;
}

void TonmiraCommunicator::recordsForDevice(const TonmiraCommunicator* communicator,
                                           ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                           ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo)
{
    // Unlike recordsForFiles, any communicator supplies its records, verified or not. Without one,
    // both records are zeroed and tagged with the connected model.
    if (communicator != nullptr)
    {
        communicator->readDeviceRecords(version, sysinfo);
        return;
    }
    version = {};
    sysinfo = {};
    version.model = ZELSysexMsg::ConnectedModel();
}
