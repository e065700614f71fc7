/*
 * Tests for TonmiraStateMachine, which runs an operation as a list of commands added with
 * AddState. Trigger starts a run and resets its per-run fields, and MoveToNextState advances one
 * step unless the current command is held by its condition. Stop ends a run, records an exit code
 * and keeps the last command reached. Retry counts restart with each step, and a minimum run time
 * is measured on a clock that may wrap. The command-to-text table is checked entry by entry.
 */
#include "TestSeams.h"
#include "TonmiraStateMachine.h"

#include <gtest/gtest.h>

namespace
{
// Every step is added with the flag set to true; GetStateFailOnTimeOut reports that flag.
TonmiraStateMachine makeOperation(std::initializer_list<STATE_MACHINE_COMMANDS> steps)
{
    TonmiraStateMachine op;
    for (auto s : steps)
        op.AddState(s, true);
    return op;
}
} // namespace

// A fresh machine is disabled, reports eSMExitNeverRun, keeps a retry limit of 2 and has all three
// display options on.
TEST(TonmiraStateMachineTest, NewOperationIsIdleWithDefaults)
{
    TonmiraStateMachine op;
    EXPECT_FALSE(op.IsEnabled());
    EXPECT_EQ(op.GetExitCode(), eSMExitNeverRun);
    EXPECT_EQ(op.m_retryLimit, 2u);
    EXPECT_EQ(op.m_commandArgument, 0);
    EXPECT_TRUE(op.GetDisplayProgressBar());
    EXPECT_TRUE(op.GetDisplayWaitCursor());
    EXPECT_TRUE(op.getDisplayTimeOutMessage());
    TONMIRA_CODE start, end;
    op.GetCodes(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

// With two steps, the second move runs past the end. GetState then reports
// eSMCompleteCommunications and the fail-on-timeout flag reads false.
TEST(TonmiraStateMachineTest, StateAndFlagPastTheEnd)
{
    TonmiraStateMachine op;
    op.AddState(eSMBeginCommunications, true);
    op.AddState(eSMQueryDeviceModel, true);
    op.Trigger();
    op.MoveToNextState();
    EXPECT_EQ(op.GetState(), eSMQueryDeviceModel);
    EXPECT_TRUE(op.GetStateFailOnTimeOut());
    op.MoveToNextState();
    EXPECT_EQ(op.GetState(), eSMCompleteCommunications);
    EXPECT_FALSE(op.GetStateFailOnTimeOut());
}

TEST(TonmiraStateMachineTest, StopKeepsLastCommandAndTriggerResets)
{
    ManualClock clock;
    auto op = makeOperation({ eSMBeginCommunications, eSMQueryDeviceModel, eSMCompleteCommunications });
    op.Trigger();
    op.m_retryLimit = 10;
    op.m_commandArgument = 2;
    op.m_scratchpadCounter = 3;
    op.m_paramList.add({});
    op.MoveToNextState();
    op.Stop(eSMExitTimeOut);
    EXPECT_FALSE(op.IsEnabled());
    EXPECT_EQ(op.GetExitCode(), eSMExitTimeOut);
    EXPECT_EQ(op.GetLastCmdExecuted(), eSMQueryDeviceModel);

    // Triggering again rewinds to the first step and restores every field the previous run
    // changed: retry limit 10 back to 2, argument, scratchpad counter and parameter list.
    op.Trigger();
    EXPECT_TRUE(op.IsEnabled());
    EXPECT_EQ(op.GetExitCode(), eSMExitRunning);
    EXPECT_EQ(op.GetLastCmdExecuted(), eSMBeginCommunications);
    EXPECT_EQ(op.GetState(), eSMBeginCommunications);
    EXPECT_EQ(op.m_retryLimit, 2u);
    EXPECT_EQ(op.m_commandArgument, 0);
    EXPECT_EQ(op.m_scratchpadCounter, 0);
    EXPECT_TRUE(op.m_paramList.isEmpty());
}

// IncrementRetryCount returns the new count (1, 2, 3), and moving to the next step starts it again
// at 1.
TEST(TonmiraStateMachineTest, RetryCountRestartsWithEachStep)
{
    auto op = makeOperation({ eSMBeginCommunications, eSMWhoAmI, eSMCompleteCommunications });
    op.Trigger();
    EXPECT_EQ(op.IncrementRetryCount(), 1u);
    EXPECT_EQ(op.IncrementRetryCount(), 2u);
    EXPECT_EQ(op.IncrementRetryCount(), 3u);
    op.MoveToNextState();
    EXPECT_EQ(op.IncrementRetryCount(), 1u);
}

// A held step keeps the step index unchanged. The scratchpad name step holds at counter 3 and
// advances at 4, set-params holds while parameters remain, and the capture query holds until the
// capture-complete flag is set.
TEST(TonmiraStateMachineTest, HeldCommandsAdvanceOnlyWhenTheirConditionHolds)
{
    {
        auto op = makeOperation({ eSMGetScratchpadCabName, eSMCompleteCommunications });
        op.Trigger();
        op.m_scratchpadCounter = 3;
        op.MoveToNextState();
        EXPECT_EQ(op.GetStepIndex(), 0);
        op.m_scratchpadCounter = 4;
        op.MoveToNextState();
        EXPECT_EQ(op.GetStepIndex(), 1);
    }
    {
        auto op = makeOperation({ eSMSetParams, eSMCompleteCommunications });
        op.Trigger();
        op.m_paramList.add({});
        op.MoveToNextState();
        EXPECT_EQ(op.GetStepIndex(), 0);
        op.m_paramList.clear();
        op.MoveToNextState();
        EXPECT_EQ(op.GetStepIndex(), 1);
    }
    {
        auto op = makeOperation({ eSMQueryIRCapture, eSMCompleteCommunications });
        op.Trigger();
        op.MoveToNextState();
        EXPECT_EQ(op.GetStepIndex(), 0);
        op.setIRCaptureCompleteFlag(true);
        op.Init();
        op.Trigger();
        EXPECT_TRUE(op.getIRCaptureCompleteFlag()); // neither Init nor Trigger clears it
        op.MoveToNextState();
        EXPECT_EQ(op.GetStepIndex(), 1);
    }
}

// A held move is not a new step, so the count continues from 1 to 2 instead of restarting.
TEST(TonmiraStateMachineTest, HeldCommandKeepsCountingRetries)
{
    auto op = makeOperation({ eSMGetScratchpadCabName, eSMCompleteCommunications });
    op.Trigger();
    op.IncrementRetryCount();
    op.MoveToNextState(); // held
    EXPECT_EQ(op.IncrementRetryCount(), 2u);
}

TEST(TonmiraStateMachineTest, MinimumRunTimeIsMoreThan125Ms)
{
    // The clock starts 16 ticks before the 32-bit wrap, so after 125 ms it reads 109. The elapsed
    // time must still come out as 125, not as a huge or negative value.
    ManualClock clock(0xFFFFFFF0u); // across the counter's wrap
    TonmiraStateMachine op;
    op.Trigger();
    clock.advance(125);
    EXPECT_FALSE(op.HasMinimumRunTimeElapsed());
    clock.advance(1);
    EXPECT_TRUE(op.HasMinimumRunTimeElapsed());
}

TEST(TonmiraStateMachineTest, CommandTextsTable)
{
    struct Row
    {
        int command;
        const char* text;
    };
    // Commands 2 and 31 have no entry, so their lookup yields an empty string.
    const Row rows[] = {
        { 0, "begin communications" }, { 1, "complete communications" }, { 2, "" },
        { 3, "query_device_model" }, { 4, "query_sys_info" }, { 5, "cabir_export" },
        { 6, "cabir_import_init" }, { 7, "cabir_import_check" }, { 8, "ir_capture_gui" },
        { 9, "ir_capture_set_mode_and_method" }, { 10, "ir_capture_set_name" },
        { 11, "ir_capture_set_cab_slot" }, { 12, "ir_capture_test" }, { 13, "perform_ir_capture" },
        { 14, "query_ir_capture" }, { 15, "ir_capture_dump_raw" }, { 16, "ir_capture_dump_cab" },
        { 17, "ir_capture_save_to_user_cab_slot" }, { 18, "ir_capture_save_to_disk" },
        { 19, "tonmira_disconnect" }, { 20, "mute" }, { 21, "get_all_cab_names" },
        { 22, "get_scratchpad_cab_name" }, { 23, "preset_query_states" }, { 24, "preset_query_grid" },
        { 25, "cab1_query_params" }, { 26, "cab2_query_params" }, { 27, "preset_query_name" },
        { 28, "get_current_patch_num" }, { 29, "set_params" }, { 30, "config_display_offset" },
        { 31, "" },
    };
    for (const auto& r : rows)
        EXPECT_EQ(GetStringByValue(g_presetStateStrings, r.command), juce::String(r.text)) << r.command;

    int count = 0;
    // The table ends at the 0xFFFFFFFF sentinel. Commands 0 through 30 without 2 give exactly 30
    // entries.
    while (g_presetStateStrings[count].value != 0xFFFFFFFFu)
        ++count;
    EXPECT_EQ(count, 30);
    // 25 and 26 stand after 30.
    EXPECT_EQ(g_presetStateStrings[28].value, 25u);
    EXPECT_EQ(g_presetStateStrings[29].value, 26u);
}
