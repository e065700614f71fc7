/*
 * Tests the ZELEffectParam base through a stub subclass whose overrides do nothing except count
 * UnitsChanged calls. The tests cover how the held modifier keys pick the step codes and the
 * modes, and how change codes queued before the message loop runs merge into one callback while a
 * synchronous broadcast arrives at once. They also cover when SetUnits notifies and the text for
 * each unit. ScopedModifiers holds the keys for each case, and ChangeSpy records the codes the
 * control broadcasts.
 */
#include "GuiHarness.h"
#include "UI/ZELEffectParam.h"

#include <gtest/gtest.h>

namespace
{
// Each getter returns 0 and each hook is empty except UnitsChanged. That one is counted so the
// notification from SetUnits can be seen.
class FakeControl final : public ZELEffectParam
{
public:
    uint16_t GetValue() override { return 0; }
    uint16_t GetSecondaryValue() override { return 0; }
    float GetValueDirect() override { return 0.0f; }
    void UpdateControl(uint16_t, uint16_t, const juce::String&) override {}
    void ModifierStateChanged() override {}
    void UnitsChanged() override { ++unitsChanges; }
    void MinMaxChanged() override {}
    void HasModifierChanged() override {}
    void MouseScrollingChanged() override {}
    int unitsChanges = 0;
};

const auto kCommand = juce::ModifierKeys::commandModifier;
const auto kShift = juce::ModifierKeys::shiftModifier;
const auto kAlt = juce::ModifierKeys::altModifier;

TEST(ZELEffectParamTest, StepCodesAndModesFollowTheExactModifierPatterns)
{
    // Only exactly Command gives the granularity-1 codes and swaps granularity, and only bare Alt
    // is alternate mode. Only nothing held is set-to-default mode. Adding Shift to Command or Alt
    // turns these back into plain steps.
    const struct
    {
        const char* held;
        int modifiers;
        PARAM_CHANGE_CODE up, down;
        bool alternate, setToDefault;
    } cases[] = {
        { "nothing", 0, eParamStepUp, eParamStepDown, false, true },
        { "Command", kCommand, eParamStepUpGranularity1, eParamStepDownGranularity1, false, false },
        { "Command+Shift", kCommand | kShift, eParamStepUp, eParamStepDown, false, false },
        { "Alt", kAlt, eParamStepUp, eParamStepDown, true, false },
        { "Alt+Shift", kAlt | kShift, eParamStepUp, eParamStepDown, false, false },
        { "Shift", kShift, eParamStepUp, eParamStepDown, false, false },
    };
    FakeControl control;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.held);
        const ScopedModifiers held { juce::ModifierKeys(c.modifiers) };
        // The argument is not consulted; the keys held are.
        EXPECT_EQ(control.GetStepChangeBroadcastCode(true, juce::ModifierKeys(kCommand)), c.up);
        EXPECT_EQ(control.GetStepChangeBroadcastCode(false, {}), c.down);
        EXPECT_EQ(control.IsAlternateMode(), c.alternate);
        EXPECT_EQ(control.IsSetToDefaultMode(), c.setToDefault);
        EXPECT_EQ(control.IsSwapGranularityMode(), c.modifiers == kCommand);
    }
}

TEST(ZELEffectParamTest, PendingAsynchronousCodesMergeIntoOneCallbackReadingTheLatest)
{
    FakeControl control;
    ChangeSpy spy(control);
    // Before any broadcast, the code reads eParamEditCancelled.
    EXPECT_EQ(control.getChangeCode(), eParamEditCancelled);
    // Two asynchronous broadcasts arrive as nothing until the loop runs. Then they arrive as one
    // callback that reads the later code, 9.
    control.broadcastChangeCode(eParamDragged);
    control.broadcastChangeCode(eParamSetToDefault);
    EXPECT_EQ(spy.count(), 0u);
    runPendingMessages();
    EXPECT_EQ(spy.codes(), std::vector<int>({ 9 }));

    // The true argument makes the broadcast synchronous, and 77 is stored as the extra value for
    // getExtraValue.
    control.broadcastChangeCode(eParamPressed, true, 77);
    EXPECT_EQ(spy.codes(), std::vector<int>({ 9, 2 })) << "a synchronous broadcast arrives before it returns";
    EXPECT_EQ(control.getExtraValue(), 77u);
}

TEST(ZELEffectParamTest, UnitsChangeOnlyWhenTheyDiffer)
{
    FakeControl control;
    // A fresh control already holds eUnitsNone, so setting it does not notify. Setting dB twice
    // notifies only once.
    control.SetUnits(eUnitsNone);
    EXPECT_EQ(control.unitsChanges, 0);
    control.SetUnits(eUnitsDecibel);
    control.SetUnits(eUnitsDecibel);
    EXPECT_EQ(control.unitsChanges, 1);
    EXPECT_EQ(control.GetUnitsText(), "dB");
    // An out-of-range unit gives empty text rather than failing.
    control.SetUnits(static_cast<PARAM_UNITS>(42));
    EXPECT_EQ(control.GetUnitsText(), "");

    // The unit strings in table order, for the indexes 0 to 8.
    const char* expected[] = { "", "dB", "Hz", "sec", "ms", "%", "deg", "ct", "pF" };
    for (int units = 0; units < 9; ++units)
        EXPECT_EQ(GetStringByValue(g_paramUnitsStrings, units), expected[units]);
}
} // namespace
