#pragma once

#include "ZELSysexMsg.h"
#include "ZELUtilities.h"

#include <juce_core/juce_core.h>

#include <functional>

// The change codes of the device communicator: 1 for a failed operation, then a start and
// an end code for each device operation.
enum TONMIRA_CODE
{
    eTonmiraCodeNone = 0,
    eTonmiraCodeCommError = 1,
    eTonmiraCodeWhoAmIStart = 2,
    eTonmiraCodeWhoAmIEnd = 3,
    eTonmiraCodeQueryDeviceStart = 4,
    eTonmiraCodeQueryDeviceEnd = 5,
    eTonmiraCodeSendIRStart = 6,
    eTonmiraCodeSendIREnd = 7,
    eTonmiraCodeIRCaptureGUI = 8,
    eTonmiraCodeSetIRCaptureModeStart = 10,
    eTonmiraCodeSetIRCaptureModeEnd = 11,
    eTonmiraCodeSetIRCaptureNameStart = 14,
    eTonmiraCodeSetIRCaptureNameEnd = 15,
    eTonmiraCodeSetIRCaptureCabSlotStart = 16,
    eTonmiraCodeSetIRCaptureCabSlotEnd = 17,
    eTonmiraCodeIRCaptureTestStart = 18,
    eTonmiraCodeIRCaptureTestEnd = 19,
    eTonmiraCodePerformIRCaptureStart = 20,
    eTonmiraCodePerformIRCaptureEnd = 21,
    eTonmiraCodeIRCaptureDumpRawStart = 22,
    eTonmiraCodeIRCaptureDumpRawEnd = 23,
    eTonmiraCodeIRCaptureDumpCabStart = 24,
    eTonmiraCodeIRCaptureDumpCabEnd = 25,
    eTonmiraCodeSaveIRCaptureToUserCabStart = 26,
    eTonmiraCodeSaveIRCaptureToUserCabEnd = 27,
    eTonmiraCodeSaveIRCaptureToDiskStart = 28,
    eTonmiraCodeSaveIRCaptureToDiskEnd = 29,
    eTonmiraCodeAppDisconnectStart = 30,
    eTonmiraCodeAppDisconnectEnd = 31,
    eTonmiraCodeHardwareMuteStart = 32,
    eTonmiraCodeHardwareMuteEnd = 33,
    eTonmiraCodeRefreshCabNamesStart = 34,
    eTonmiraCodeRefreshCabNamesEnd = 35,
    eTonmiraCodeLoadPresetStart = 36,
    eTonmiraCodeLoadPresetEnd = 37,
    eTonmiraCodeSetMultipleParamsStart = 38,
    eTonmiraCodeSetMultipleParamsEnd = 39,
};

// The step commands of a device operation.
enum STATE_MACHINE_COMMANDS
{
    eSMBeginCommunications = 0,
    eSMCompleteCommunications = 1,
    eSMWhoAmI = 2,
    eSMQueryDeviceModel = 3,
    eSMQuerySysInfo = 4,
    eSMCabIRExport = 5,
    eSMCabIRImportInit = 6,
    eSMCabIRImportCheck = 7,
    eSMIRCaptureGUI = 8,
    eSMIRCaptureSetModeAndMethod = 9,
    eSMIRCaptureSetName = 10,
    eSMIRCaptureSetCabSlot = 11,
    eSMIRCaptureTest = 12,
    eSMPerformIRCapture = 13,
    eSMQueryIRCapture = 14,
    eSMIRCaptureDumpRaw = 15,
    eSMIRCaptureDumpCab = 16,
    eSMIRCaptureSaveToUserCabSlot = 17,
    eSMIRCaptureSaveToDisk = 18,
    eSMTonmiraDisconnect = 19,
    eSMMute = 20,
    eSMGetAllCabNames = 21,
    eSMGetScratchpadCabName = 22,
    eSMPresetQueryStates = 23,
    eSMPresetQueryGrid = 24,
    eSMCab1QueryParams = 25,
    eSMCab2QueryParams = 26,
    eSMPresetQueryName = 27,
    eSMGetCurrentPatchNum = 28,
    eSMSetParams = 29,
    eSMConfigDisplayOffset = 30,
};

// How the last run of an operation ended.
enum STATE_MACHINE_EXIT_CODE
{
    eSMExitNeverRun = 0,
    eSMExitRunning = 1,
    eSMExitComplete = 2,
    eSMExitNoConnection = 3,
    eSMExitTimeOut = 4,
    eSMExitCancelled = 5,
    eSMExitRefused = 6, // the device refused a step, or what it sent for it cannot be used
};

// The texts of the step commands, shown in the time-out alert.
extern const STRING_VALUE_LIST g_presetStateStrings[];

// One device operation: a named, ordered list of step commands with a start and an end
// change code. The communicator walks it one step per tick.
class TonmiraStateMachine
{
public:
    TonmiraStateMachine();

    void Init();
    void Trigger();
    // Told each time the operation is triggered: whoever drives the steps wakes for them.
    void setTriggerListener(std::function<void()> listener) { m_onTrigger = std::move(listener); }
    void Stop(STATE_MACHINE_EXIT_CODE exitCode);

    STATE_MACHINE_COMMANDS GetState() const;
    bool GetStateFailOnTimeOut() const;
    void MoveToNextState();
    bool HasMinimumRunTimeElapsed() const;
    uint32_t IncrementRetryCount();
    uint32_t GetRetryCount() const { return m_retryCount; }
    int GetStepIndex() const { return m_stepIndex; }

    void AddState(STATE_MACHINE_COMMANDS command, bool failOnTimeOut);

    void SetCodes(TONMIRA_CODE start, TONMIRA_CODE end);
    void GetCodes(TONMIRA_CODE& start, TONMIRA_CODE& end) const;
    void SetName(const juce::String& name);
    void GetName(juce::String& name) const;
    bool IsEnabled() const { return m_enabled; }
    STATE_MACHINE_EXIT_CODE GetExitCode() const { return m_exitCode; }
    STATE_MACHINE_COMMANDS GetLastCmdExecuted() const { return m_lastCmdExecuted; }
    bool GetDisplayProgressBar() const { return m_showProgressBar; }
    bool GetDisplayWaitCursor() const { return m_showWaitCursor; }
    bool getDisplayTimeOutMessage() const { return m_showTimeOutAlert; }
    void setIRCaptureCompleteFlag(bool complete) { m_captureComplete = complete; }
    bool getIRCaptureCompleteFlag() const { return m_captureComplete; }
    uint32_t GetStartTime() const { return m_startTime; }

    // Read and written directly by the communicator.
    uint32_t m_retryLimit = 2;
    uint8_t m_commandArgument = 0;
    uint16_t m_scratchpadCounter = 0;
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> m_paramList;

private:
    bool m_enabled = false;
    int m_stepIndex = 0;
    TONMIRA_CODE m_startCode = eTonmiraCodeNone;
    TONMIRA_CODE m_endCode = eTonmiraCodeNone;
    juce::Array<STATE_MACHINE_COMMANDS> m_steps;
    juce::Array<bool> m_failOnTimeOut;
    juce::String m_name;
    const bool m_showProgressBar = true;
    const bool m_showWaitCursor = true;
    const bool m_showTimeOutAlert = true;
    bool m_captureComplete = false;
    uint32_t m_startTime = 0;
    uint32_t m_retryCount = 0;
    STATE_MACHINE_EXIT_CODE m_exitCode = eSMExitNeverRun;
    STATE_MACHINE_COMMANDS m_lastCmdExecuted = eSMBeginCommunications;
    std::function<void()> m_onTrigger;
};
