#pragma once

#include "TonmiraStateMachine.h"
#include "ZELGrid.h"
#include "ZELSysexMsg.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>
#include <memory>
#include <queue>

class EffectManager;
class TonmiraCommandBus;
class ZELMidiMessage;
class ZELMidiProcessing;

// The operation numbers that controlIRCapture takes (0 to 4 and 7 start an operation).
using CONTROL_IRCAP_OPERATION = ZELSysexMsg::CONTROL_IRCAP_OPERATION;

// How the last Send IR ended, as the panels read it before they report a transfer.
enum SEND_IR_OUTCOME
{
    eSendIRNone = 0,        // no transfer asked for yet
    eSendIRRunning = 1,     // Send IR has not ended yet
    eSendIRComplete = 2,    // every message was acknowledged
    eSendIRDeviceError = 3, // the device refused a message
    eSendIRTimeOut = 4,     // the device stopped answering
    eSendIRDisconnected = 5,// the connection was lost during the transfer
    eSendIRCancelled = 6,   // the user cancelled the transfer
    eSendIRNotSent = 7,     // nothing was sent (no dump or not a whole one, unknown cab slots, stream refused)
};

// The application's single point of contact with the connected device. Runs every
// device exchange as a named operation, one step per tick of the main window's timer,
// and reports start and end codes through the change broadcaster. An operation ends with
// its end code only when the device did what each of its steps asked; a refusal, a reply
// that cannot be used or too many time-outs end it with code 1 and an alert.
//
// Threading: message thread only; the main window's heartbeat runs processLoop, the panels start
// operations and read the device records. What crosses to the MIDI processing thread is the
// requests (queued on ZELMidiProcessing, shared with it, each guarding its own fields) and the IR
// stream (SysExMultiMsgTimer); the communicator polls their state on its tick and never waits.
class TonmiraCommunicator : public juce::ChangeBroadcaster
{
public:
    // Bits of a request's user data.
    static constexpr uint32_t kUserDataOwnedByOperation = 1;
    static constexpr uint32_t kUserDataReplySeen = 2;
    static constexpr uint32_t kUserDataRefused = 4;     // refused by the device, or its reply unusable
    static constexpr uint32_t kUserDataNotItsReply = 8; // answered by a reply meant for an earlier request
    static constexpr uint32_t kUserDataAlertShown = 16; // the reply's own alert has been shown

    static constexpr uint32_t kRequestTimeOutMs = 3000;
    // How long Perform IR Capture keeps asking whether the capture has finished.
    static constexpr uint32_t kCapturePollDeadlineMs = 60000;

    static constexpr int kOperationCount = 18;
    // The oldest firmware of a Vantor, Corvane or Stellix that the application works with.
    static constexpr int kRequiredFirmwareMajor = 13;
    static constexpr int kRequiredFirmwareMinor = 0;

    // Requests are shared with the MIDI processing thread, which keeps its own hold on a
    // request while it is queued or in flight.
    using Request = std::shared_ptr<ZELMidiMessage>;
    using CAB_INDEX = ZELSysexMsg::CAB_INDEX;
    using CAB_NUMBER = ZELSysexMsg::CAB_NUMBER;

    // Talks through the process's MIDI processing singleton.
    TonmiraCommunicator();
    // Talks through the given MIDI processing object (not owned; may be null).
    explicit TonmiraCommunicator(ZELMidiProcessing* midi);
    ~TonmiraCommunicator() override;

    // Wiring and the tick.
    void setCommandTarget(TonmiraCommandBus* target);
    void processLoop(bool cancel);

    // Starting operations; each is false while the operation it would start runs.
    bool whoAmI();
    bool queryDevice();
    // Releases the device's output mute first unless told not to (a device that has not said
    // who it is has nothing to release), then signs the editor off.
    bool appDisconnect(bool releaseMute = true);
    bool sendSysexIR(const uint8_t* data, int size);
    // The capture is saved to the user cab slot with the given number.
    bool controlIRCapture(int operation, uint8_t mode, uint8_t method, const juce::String& name, CAB_NUMBER cabSlot);
    bool muteOutput(bool mute);
    bool refreshCabNames();
    bool loadPresetData();
    bool setMultiParameters(const juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT>& params);

    // The outcome of the last Send IR; read it at Send IR's end code before telling the
    // user that the IR has arrived.
    SEND_IR_OUTCOME getSendIROutcome() const { return m_sendIROutcome; }
    // True from the start of Send IR to its end code.
    bool isSendIRActive() const { return m_sendIR.IsEnabled(); }
    // True from the start of Hardware Mute until it has ended, however it ended.
    bool isHardwareMuteActive() const { return m_hardwareMute.IsEnabled(); }
    // True from the start of Refresh Cab Names until it has ended, however it ended.
    bool isRefreshingCabNames() const { return m_refreshCabNames.IsEnabled(); }
    // What the user is told of an outcome that is a failure; null for the others.
    static const char* sendIRFailureText(SEND_IR_OUTCOME outcome);

    // Whether a transfer, a query or a name refresh is under way, as the Send rules and the
    // progress bar read it. The IR stream may run or pause before Send IR's start code arrives
    // and stays complete until its end code.
    struct LinkActivity
    {
        bool streamRunning = false;   // the IR stream goes out
        bool streamPaused = false;    // the IR stream waits for the device
        bool sendingIR = false;       // Send IR, from its start to its end code
        bool querying = false;        // Query Device
        bool refreshingNames = false; // Refresh Cab Names, however it ends
    };
    LinkActivity getLinkActivity() const;
    // The share of the IR stream's messages the device has acknowledged while it runs (and once
    // complete until Send IR has ended), 0 to 1; -1 for no transfer with messages to count.
    double getTransferProgress() const;

    // The user hears of a lost link once: the first part to notice (a transfer or a capture it
    // cut short, the heartbeat) says it in its own words; the others say nothing more until a
    // device is connected again (linkEstablished). True when the text was shown now.
    bool tellLinkLoss(const juce::String& text);
    bool isLinkLossTold() const { return m_linkLossTold; }
    void linkEstablished() { m_linkLossTold = false; }
    // What an operation asked for without a device says (every such refusal says it).
    static constexpr const char* kNoDeviceText = "No device is connected.";
    // What the user is told of a transfer whose every message reached the device but whose last
    // acknowledgement was lost or unreadable (the outcome stays a time-out or a device error).
    static constexpr const char* kSendIRLastPartUnconfirmedText =
        "The device did not confirm the last part of the transfer; the IR may have been stored.";
    // True when the last Send IR failed that way.
    bool wasSendIRLastPartUnconfirmed() const { return m_sendIRLastPartUnconfirmed; }
    // What the time-out of a capture's save to a user cab adds: the save itself went to the
    // device, only its acknowledgement never came or could not be read.
    static constexpr const char* kCaptureSaveUnconfirmedText =
        "The device did not confirm the save to the user cab; the IR may have been stored.";

    // Connection state.
    void closeMidiPorts();
    void setRequestedDevice(uint8_t model)
    {
        m_requestedDevice = model;
        tellWork();
    }
    uint8_t getRequestedDevice() const { return m_requestedDevice; }
    void setModelNumber(uint8_t model) { m_modelNumber = model; }
    uint8_t getModelNumber() const { return m_modelNumber; }
    bool isModelSet() const { return m_modelKnown; }
    // The device must be identified again: work for the heartbeat.
    void resetModelFlag()
    {
        m_modelKnown = false;
        tellWork();
    }
    bool isDeviceConnected() const;
    bool isStateMachineExecuting() const;
    // True while an operation runs or a reply still waits for the dispatcher: the heartbeat
    // then has to tick.
    bool hasWorkPending() const { return isStateMachineExecuting() || !m_sentRequests.empty(); }
    // Told on the message thread when there is new work for the heartbeat: an operation was
    // started, another device was asked for, or the device is to be identified again.
    void setWorkListener(std::function<void()> listener) { m_workListener = std::move(listener); }
    int getChangeMessage() const { return m_changeCode; }
    ZELMidiProcessing* getMidiProc() const { return m_midiProc; }
    // True while the oldest request sent is still with the MIDI processing thread.
    bool isRequestInFlight() const;

    // Every change code at the moment it is broadcast (change messages merge; this does not).
    void setChangeCodeObserver(std::function<void(int)> observer) { m_codeObserver = std::move(observer); }

    // Device information.
    void getDeviceInfo(ZELSysexMsg::PAYLOAD_QUERY_VERSION& out) const { out = m_versionRecord; }
    void getSystemInfo(ZELSysexMsg::PAYLOAD_GET_SYSINFO& out) const { out = m_sysInfoRecord; }
    // Both records at once, as an IR is packed for the device.
    void readDeviceRecords(ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo) const
    {
        version = m_versionRecord;
        sysinfo = m_sysInfoRecord;
    }
    // A device whose version reply was parsed is connected (both ports up) and holds cab IRs:
    // an IR may be sent to it.
    bool hasVerifiedCabDevice() const;
    // The scratchpads of the device that gave its version (TonmiraDeviceModels::scratchpadCountOf).
    int getScratchpadCount() const;
    // The model a file is written for when no device is verified.
    static constexpr uint8_t kFileModelWithoutDevice = ZELSysexMsg::MODEL_STELLIX;
    // The one rule for the device records an IR is packed with (the model, its firmware, its
    // cab numbering), in two cases:
    //  - a dump written to a file (Save Mix to File, IR2Syx): the verified device's
    //    (hasVerifiedCabDevice), else zeroed with kFileModelWithoutDevice (a Stellix);
    //  - a dump bound for the device (send, the cab picker, the capture's user cabs): this
    //    communicator's records, else (no communicator) zeroed with the model asked for
    //    (ZELSysexMsg::ConnectedModel).
    // The Viv2Uza tool's channel dumps are always for a Stellix (IrChannelDumps::kTargetModel).
    static void recordsForFiles(const TonmiraCommunicator* communicator, ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
    static void recordsForDevice(const TonmiraCommunicator* communicator, ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                 ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
    // True once the device's number of user cab slots is known (a count of 0 is unknown).
    bool isUserCabCountKnown() const;
    int getCabinetCount() const;
    int getUserCabStartIndex() const;
    // The cab lists, appended to the outputs. The type of the numbers asked for says which
    // list: every cab by its index in the device's list, or the user cabs by the cab number
    // that a dump sent to them carries.
    void GetCabNames(juce::StringArray& names, juce::Array<CAB_INDEX>& indexes) const;
    void GetCabNames(juce::StringArray& names, juce::Array<CAB_NUMBER>& numbers) const;
    void GetCabFormat(juce::Array<uint8_t>& formats) const;
    void GetScratchPadCabs(juce::StringArray& names, juce::Array<CAB_INDEX>& indexes,
                           juce::Array<uint8_t>& formats) const;
    bool getCabName(CAB_INDEX cabIndex, juce::String& name, juce::String& label) const;
    bool getEffectXYState(uint16_t effectId, int& xyState) const;
    bool fillSmartCabData(uint16_t effectId, bool& leftUsed, juce::String& left, bool& rightUsed,
                          juce::String& right) const;
    void getCurrentPresetName(juce::String& name) const;
    bool getCurrentPresetNum(uint16_t& number, uint16_t& scene) const;
    uint8_t getIRCaptureMode() const { return m_captureMode; }
    uint8_t getIRCaptureMethod() const { return m_captureMethod; }
    juce::String getIRCaptureName() const { return m_captureName; }
    CAB_NUMBER getIRCaptureCabSlot() const { return m_captureCabSlot; }
    uint8_t* getCapturedIRDataSysex() { return m_capturedIRSysex; }
    double* getCapturedRawIRFloatingPtData() { return m_rawCaptureSamples; }
    const uint32_t* getCapturedRawIRWords() const { return m_rawCaptureWords; }
    const uint32_t* getCapturedCabIRWords() const { return m_capturedCabWords; }
    const ZELGrid& getGrid() const { return m_grid; }
    EffectManager* getEffectManager() const { return m_effectManager; }

    // The operations, in priority order (for tests and diagnostics).
    const TonmiraStateMachine& getOperation(int priorityIndex) const { return *m_operations[priorityIndex]; }

private:
    // What became of a request that was built for a step.
    enum class SENT
    {
        Sent,
        NothingToSend, // the step has nothing to ask (no cab IRs, no such cab block, no parameter left)
        NotBuilt,      // an argument does not fit its field: the step fails
    };
    // What a reply handler made of a completed request.
    enum class REPLY
    {
        Taken,
        Refused,     // the device refused, or what it sent cannot be used
        NotItsReply, // a reply meant for an earlier request of the same kind: ask again
    };

    void initializeClassVariables(ZELMidiProcessing* midi);
    void initializeStateMachine();
    void addOperation(TonmiraStateMachine& op, const char* name, TONMIRA_CODE start, TONMIRA_CODE end,
                      std::initializer_list<STATE_MACHINE_COMMANDS> steps,
                      std::initializer_list<STATE_MACHINE_COMMANDS> skippedOnTimeOut = {});

    // One step of an operation, by concern.
    void executeStateMachine(TonmiraStateMachine& op);
    void showBusyIndicators(const TonmiraStateMachine& op);
    void stopOnceNothingIsPending(TonmiraStateMachine& op);
    void performCommand(TonmiraStateMachine& op, STATE_MACHINE_COMMANDS command);
    void judgePendingRequest(TonmiraStateMachine& op, STATE_MACHINE_COMMANDS command);
    void retryOrGiveUp(TonmiraStateMachine& op);
    bool capturePollingOverdue();
    void finishOperation(TonmiraStateMachine& op, STATE_MACHINE_EXIT_CODE exitCode, bool alertShown = false);

    // Send IR.
    bool startIRStream();
    bool irStreamFinished();
    void setSendIROutcome(SEND_IR_OUTCOME outcome);

    void showTimeOutAlert(const TonmiraStateMachine& op) const;
    void showRefusedAlert(const TonmiraStateMachine& op) const;
    juce::String paramsNotSet(const TonmiraStateMachine& op) const;
    void broadcastChangeMessage(TONMIRA_CODE code);
    void ProgressBar_Show(bool show);
    void WaitCursor_Show(bool show);
    bool portsUp() const;
    // False, after saying so, when no device is connected: the operation asked for is refused.
    bool deviceOnLine() const;

    // The request of a step command, built by its row of the sender table.
    SENT sendRequest(TonmiraStateMachine& op, STATE_MACHINE_COMMANDS command);

    // The reply dispatcher and the handlers.
    void processCompletedMessages();
    REPLY processWhoAmI(ZELMidiMessage& request);
    REPLY processQueryDeviceVersion(ZELMidiMessage& request);
    REPLY processGetSysInfo(ZELMidiMessage& request);
    REPLY processStatusReply(ZELMidiMessage& request);
    REPLY processCabName(ZELMidiMessage& request);
    REPLY processGetGrid(ZELMidiMessage& request);
    REPLY processParamDump(ZELMidiMessage& request);
    REPLY processQueryStates(ZELMidiMessage& request);
    REPLY processQueryName(ZELMidiMessage& request);
    REPLY processPatchNum(ZELMidiMessage& request);
    REPLY processParamSet(ZELMidiMessage& request);
    REPLY processDisplayOffset(ZELMidiMessage& request);
    REPLY processControlIRCap(ZELMidiMessage& request);
    bool retrieveCapturedIRData();
    bool retrieveCapturedRawIRData();
    CAB_INDEX scratchpadCabIndex(int k) const;

    EffectManager* m_effectManager = nullptr;
    juce::Array<TonmiraStateMachine*> m_operations;

    TonmiraStateMachine m_whoAmI;
    TonmiraStateMachine m_queryDevice;
    TonmiraStateMachine m_sendIR;
    TonmiraStateMachine m_irCaptureGUI;
    TonmiraStateMachine m_setIRCaptureModeAndMethod;
    TonmiraStateMachine m_setIRCaptureName;
    TonmiraStateMachine m_setIRCaptureCabSlot;
    TonmiraStateMachine m_irCaptureTest;
    TonmiraStateMachine m_performIRCapture;
    TonmiraStateMachine m_irCaptureDumpRaw;
    TonmiraStateMachine m_irCaptureDumpCab;
    TonmiraStateMachine m_saveIRCaptureToUserCab;
    TonmiraStateMachine m_saveIRCaptureToDisk;
    TonmiraStateMachine m_hardwareMute;
    TonmiraStateMachine m_appDisconnect;
    TonmiraStateMachine m_refreshCabNames;
    TonmiraStateMachine m_loadPreset;
    TonmiraStateMachine m_setMultipleParams;

    ZELMidiProcessing* m_midiProc = nullptr;
    TonmiraCommandBus* m_commandTarget = nullptr;
    Request m_pendingRequest;
    int m_changeCode = 0;
    std::function<void(int)> m_codeObserver;

    uint8_t m_captureMode = 0;
    uint8_t m_captureMethod = 0;
    juce::String m_captureName;
    CAB_NUMBER m_captureCabSlot;
    uint32_t m_capturePollStart = 0;
    bool m_capturePollStarted = false;

    std::queue<Request> m_sentRequests;
    std::function<void()> m_workListener;
    void tellWork() const
    {
        if (m_workListener != nullptr)
            m_workListener();
    }
    uint8_t m_modelNumber = ZELSysexMsg::MODEL_NONE;
    bool m_modelKnown = false;
    juce::MemoryBlock m_irDumpBlob;
    SEND_IR_OUTCOME m_sendIROutcome = eSendIRNone;
    bool m_linkLossTold = false;
    bool m_sendIRLastPartUnconfirmed = false;
    bool m_irStreamStarted = false;

    ZELSysexMsg::PAYLOAD_CONTROL_IRCAP_COMPLETE m_captureReply;
    double m_rawCaptureSamples[8192] {};
    uint32_t m_rawCaptureWords[8192] {};
    uint32_t m_capturedCabWords[2048] {};
    uint8_t m_capturedIRSysex[10905] {};

    ZELSysexMsg::PAYLOAD_QUERY_VERSION m_versionRecord {};
    ZELSysexMsg::PAYLOAD_GET_SYSINFO m_sysInfoRecord {};
    ZELSysexMsg::PAYLOAD_CABNAMES m_allCabs;
    ZELSysexMsg::PAYLOAD_CABNAMES m_scratchpads;
    ZELSysexMsg::PAYLOAD_CABNAMES m_scratchpadsRead; // this run's names so far; kept once all four are in
    ZELSysexMsg::PAYLOAD_GRID m_gridReply;
    ZELGrid m_grid;
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN m_paramReply;
    ZELSysexMsg::PAYLOAD_QUERY_STATES m_effectStates;
    ZELSysexMsg::PAYLOAD_SET_SCENE m_scene {};
    ZELSysexMsg::PAYLOAD_QUERY_NAME m_presetName {};
    uint32_t m_patchNumber = 0xFFFFFFFFu;
    uint16_t m_displayOffset = 0;
    uint8_t m_requestedDevice = ZELSysexMsg::MODEL_NONE;

    JUCE_DECLARE_NON_COPYABLE(TonmiraCommunicator)
};
