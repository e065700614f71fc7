/*
 * Holds one device operation as two index-aligned lists, the step commands and whether each fails
 * on a time-out, plus a cursor into them. Trigger resets the run state and starts the clock. The
 * communicator then reads GetState, handles that step and calls MoveToNextState, which holds three
 * steps until their conditions are met. Stop ends the run and records where it stood. The text
 * table ends with a 0xFFFFFFFF row whose text is null.
 */
#include "TonmiraStateMachine.h"

#include "ZELClock.h"

// Command 2 (who-am-I) has no text; the rows for 25 and 26 stand last.
const STRING_VALUE_LIST g_presetStateStrings[] = {
    { eSMBeginCommunications, "begin communications" },
    { eSMCompleteCommunications, "complete communications" },
    { eSMQueryDeviceModel, "query_device_model" },
    { eSMQuerySysInfo, "query_sys_info" },
    { eSMCabIRExport, "cabir_export" },
    { eSMCabIRImportInit, "cabir_import_init" },
    { eSMCabIRImportCheck, "cabir_import_check" },
    { eSMIRCaptureGUI, "ir_capture_gui" },
    { eSMIRCaptureSetModeAndMethod, "ir_capture_set_mode_and_method" },
    { eSMIRCaptureSetName, "ir_capture_set_name" },
    { eSMIRCaptureSetCabSlot, "ir_capture_set_cab_slot" },
    { eSMIRCaptureTest, "ir_capture_test" },
    { eSMPerformIRCapture, "perform_ir_capture" },
    { eSMQueryIRCapture, "query_ir_capture" },
    { eSMIRCaptureDumpRaw, "ir_capture_dump_raw" },
    { eSMIRCaptureDumpCab, "ir_capture_dump_cab" },
    { eSMIRCaptureSaveToUserCabSlot, "ir_capture_save_to_user_cab_slot" },
    { eSMIRCaptureSaveToDisk, "ir_capture_save_to_disk" },
    { eSMTonmiraDisconnect, "tonmira_disconnect" },
    { eSMMute, "mute" },
    { eSMGetAllCabNames, "get_all_cab_names" },
    { eSMGetScratchpadCabName, "get_scratchpad_cab_name" },
    { eSMPresetQueryStates, "preset_query_states" },
    { eSMPresetQueryGrid, "preset_query_grid" },
    { eSMPresetQueryName, "preset_query_name" },
    { eSMGetCurrentPatchNum, "get_current_patch_num" },
    { eSMSetParams, "set_params" },
    { eSMConfigDisplayOffset, "config_display_offset" },
    { eSMCab1QueryParams, "cab1_query_params" },
    { eSMCab2QueryParams, "cab2_query_params" },
    { 0xFFFFFFFF, nullptr },
};

TonmiraStateMachine::TonmiraStateMachine() { Init(); }

void TonmiraStateMachine::Init()
{
    // The steps, their flags, the name, the codes and the trigger listener all survive Init, so
    // each Trigger reruns the same list; only the run state starts over, with the retry limit back
    // at 2.
    m_exitCode = eSMExitNeverRun;
    m_lastCmdExecuted = eSMBeginCommunications;
    m_enabled = false;
    m_stepIndex = 0;
    m_startTime = 0;
    m_retryCount = 0;
    m_commandArgument = 0;
    m_retryLimit = 2;
    m_paramList.clear();
    m_scratchpadCounter = 0;
}

void TonmiraStateMachine::Trigger()
{
    Init();
    m_enabled = true;
    m_startTime = ZELClock_Get().nowMs();
    m_exitCode = eSMExitRunning;
    // Called last, after the run is marked running, so the listener already sees the new state.
    if (m_onTrigger != nullptr)
        m_onTrigger();
}

void TonmiraStateMachine::Stop(STATE_MACHINE_EXIT_CODE exitCode)
{
    m_enabled = false;
    m_exitCode = exitCode;
    // Records the step the run stopped at; a run that went past its last step records
    // eSMCompleteCommunications.
    m_lastCmdExecuted = GetState();
}

STATE_MACHINE_COMMANDS TonmiraStateMachine::GetState() const
{
    // Past the end reads as complete: with three steps added, index 3 gives
    // eSMCompleteCommunications.
    if (m_stepIndex < 0 || m_stepIndex >= m_steps.size())
        return eSMCompleteCommunications;
    return m_steps.getUnchecked(m_stepIndex);
}

bool TonmiraStateMachine::GetStateFailOnTimeOut() const
{
    if (m_stepIndex < 0 || m_stepIndex >= m_failOnTimeOut.size())
        return false;
    return m_failOnTimeOut.getUnchecked(m_stepIndex);
}

void TonmiraStateMachine::MoveToNextState()
{
    const auto command = GetState();
    // A hold leaves both the index and the retry count alone. The parameter step repeats until the
    // communicator has emptied the list, the scratchpad step until the counter reaches 4, and the
    // capture query until the complete flag is set.
    if (command == eSMSetParams && ! m_paramList.isEmpty())
        return;
    if (command == eSMGetScratchpadCabName && m_scratchpadCounter < 4)
        return;
    if (command == eSMQueryIRCapture && ! m_captureComplete)
        return;
    ++m_stepIndex;
    m_retryCount = 0;
}

bool TonmiraStateMachine::HasMinimumRunTimeElapsed() const
{
    // Strictly more than 125 ms since Trigger.
    return ZELClock_Elapsed(m_startTime, ZELClock_Get().nowMs()) > 125;
}

uint32_t TonmiraStateMachine::IncrementRetryCount() { return ++m_retryCount; }

void TonmiraStateMachine::AddState(STATE_MACHINE_COMMANDS command, bool failOnTimeOut)
{
    // Both arrays grow together, so any step index also reads its own time-out flag.
    m_steps.add(command);
    m_failOnTimeOut.add(failOnTimeOut);
}

void TonmiraStateMachine::SetCodes(TONMIRA_CODE start, TONMIRA_CODE end)
{
    m_startCode = start;
    m_endCode = end;
}

void TonmiraStateMachine::GetCodes(TONMIRA_CODE& start, TONMIRA_CODE& end) const
{
    start = m_startCode;
    end = m_endCode;
}

void TonmiraStateMachine::SetName(const juce::String& name) { m_name = name; }

void TonmiraStateMachine::GetName(juce::String& name) const { name = m_name; }
