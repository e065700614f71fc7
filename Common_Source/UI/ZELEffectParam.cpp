/*
 * Implements the shared change-code channel, the units text table, and the step and
 * modifier-pattern rules. broadcastChangeCode stores the code and the extra value under
 * m_changeLock before the message goes out, and both getters take the same lock.
 */
#include "ZELEffectParam.h"

const STRING_VALUE_LIST g_paramUnitsStrings[] = {
    { eUnitsNone, "" },
    { eUnitsDecibel, "dB" },
    { eUnitsHertz, "Hz" },
    { eUnitsSeconds, "sec" },
    { eUnitsMilliseconds, "ms" },
    { eUnitsPercent, "%" },
    { eUnitsDegrees, "deg" },
    { eUnitsCents, "ct" },
    { eUnitsPicofarad, "pF" },
    { STRING_VALUE_LIST_END, "" },
};

void ZELEffectParam::broadcastChangeCode(PARAM_CHANGE_CODE code, bool synchronous, uint32_t extra)
{
    {
        const juce::ScopedLock sl(m_changeLock);
        m_changeCode = code;
        m_extraValue = extra;
    }
    if (synchronous)
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

PARAM_CHANGE_CODE ZELEffectParam::getChangeCode() const
{
    const juce::ScopedLock sl(m_changeLock);
    return m_changeCode;
}

uint32_t ZELEffectParam::getExtraValue() const
{
    const juce::ScopedLock sl(m_changeLock);
    return m_extraValue;
}

void ZELEffectParam::SetUnits(PARAM_UNITS units)
{
    // A repeated value returns before UnitsChanged, so a control reacts only to a real change.
    if (units == m_units)
        return;
    m_units = units;
    m_unitsText = GetStringByValue(g_paramUnitsStrings, static_cast<int>(units));
    UnitsChanged();
}

PARAM_CHANGE_CODE ZELEffectParam::GetStepChangeBroadcastCode(bool up, const juce::ModifierKeys&) const
{
    int granularity = m_stepGranularity;
    // With granularity 0 and Command alone held, it becomes 1, so an up step sends code 6. Any
    // nonzero granularity swaps to 0.
    if (IsSwapGranularityMode())
        granularity = granularity == 0 ? 1 : 0;
    if (up)
        return granularity == 0 ? eParamStepUp : eParamStepUpGranularity1;
    return granularity == 0 ? eParamStepDown : eParamStepDownGranularity1;
}

bool ZELEffectParam::matches(const KeyPattern& pattern)
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    // Every key must match: Command with Shift held fits no pattern, and the set-to-default
    // pattern holds only with all three keys up.
    return mods.isShiftDown() == pattern.shift && mods.isCommandDown() == pattern.command
           && mods.isAltDown() == pattern.alt;
}
