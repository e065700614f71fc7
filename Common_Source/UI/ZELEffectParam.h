#pragma once

#include "ZELUtilities.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// What the user did to a value control; the owner reads it back in its change callback.
enum PARAM_CHANGE_CODE : uint32_t
{
    eParamEditCancelled = 0,        // readout: Escape in its editor
    eParamFocused = 1,              // focused or clicked
    eParamPressed = 2,              // button pressed or toggled
    eParamModifierMenu = 3,         // modifier menu asked for
    eParamDragged = 4,              // value dragged, or a track click
    eParamStepUp = 5,               // step up, granularity 0
    eParamStepUpGranularity1 = 6,   // step up, granularity 1 (the swap pattern held)
    eParamStepDown = 7,             // step down, granularity 0
    eParamStepDownGranularity1 = 8, // step down, granularity 1 (the swap pattern held)
    eParamSetToDefault = 9,
    eParamTypedValue = 10,          // a typed value accepted
    eParamSecondaryButton = 11,
};

// The units a control appends to its readout text.
enum PARAM_UNITS : uint32_t
{
    eUnitsNone = 0,
    eUnitsDecibel = 1,
    eUnitsHertz = 2,
    eUnitsSeconds = 3,
    eUnitsMilliseconds = 4,
    eUnitsPercent = 5,
    eUnitsDegrees = 6,
    eUnitsCents = 7,
    eUnitsPicofarad = 8,
};

// The scale GetValue reports on: 1 the integer range, anything else 0..65534.
enum PARAM_TYPE : uint32_t
{
    eParamTypeDefault = 0,
    eParamTypeIntegerRange = 1,
};

// Text of each PARAM_UNITS value.
extern const STRING_VALUE_LIST g_paramUnitsStrings[];

// The interface every value control implements: one change broadcaster, the code of the last
// gesture, the modifier-key patterns, the step-code rule, the parameter type and units, and the
// alpha values of the enabled and disabled look. Controls report gestures; owners decide.
class ZELEffectParam : public virtual juce::ChangeBroadcaster
{
public:
    // Which of Shift, Command and Alt must be down (all others up) for a mode to hold.
    struct KeyPattern
    {
        bool shift;
        bool command;
        bool alt;
    };

    ZELEffectParam() = default;
    virtual ~ZELEffectParam() = default;

    // Stores code and extra value under the lock, then sends a change message, synchronously
    // when asked. Asynchronous messages still pending merge: the listener reads the latest code.
    void broadcastChangeCode(PARAM_CHANGE_CODE code, bool synchronous = false, uint32_t extra = 0);

    // The code of the last broadcast (0 before any). Safe from any thread.
    PARAM_CHANGE_CODE getChangeCode() const;
    uint32_t getExtraValue() const;

    void SetParameterType(PARAM_TYPE type) { m_parameterType = type; }
    PARAM_TYPE GetParameterType() const { return m_parameterType; }

    // Does nothing when the units are unchanged; otherwise stores them, their text, and calls
    // UnitsChanged.
    void SetUnits(PARAM_UNITS units);
    PARAM_UNITS GetUnits() const { return m_units; }
    const juce::String& GetUnitsText() const { return m_unitsText; }

    bool GetModifierState() const { return m_deviceModifierState; }
    bool HasModifier() const { return m_hasModifier; }

    // Step code of one wheel or arrow step: 5/7 at granularity 0, 6/8 at granularity 1, the
    // granularity swapped while Command alone is held. The argument is not consulted: the rule
    // reads the current modifier keys itself.
    PARAM_CHANGE_CODE GetStepChangeBroadcastCode(bool up, const juce::ModifierKeys& unused) const;

    // Whether the current Shift, Command and Alt keys match each pattern exactly.
    bool IsAlternateMode() const { return matches(m_alternatePattern); }
    bool IsSwapGranularityMode() const { return matches(m_swapGranularityPattern); }
    bool IsSetToDefaultMode() const { return matches(m_setToDefaultPattern); }

    float GetEnabledAlpha() const { return m_enabledAlpha; }
    float GetDisabledAlpha() const { return m_disabledAlpha; }

    // The operations each control provides, in this order.
    virtual void GetSelectedString(juce::String& out) { out = {}; }
    virtual void HideReadoutEditor() {}
    virtual bool IsReadoutEditing() { return false; }
    virtual uint16_t GetValue() = 0;
    virtual uint16_t GetSecondaryValue() = 0;
    virtual float GetValueDirect() = 0;
    virtual void UpdateControl(uint16_t first, uint16_t second, const juce::String& text) = 0;
    virtual void SetSecondaryValue(uint16_t) {}
    virtual void ModifierStateChanged() = 0;
    virtual void UnitsChanged() = 0;
    virtual void MinMaxChanged() = 0;
    virtual void HasModifierChanged() = 0;
    virtual void MouseScrollingChanged() = 0;

protected:
    static bool matches(const KeyPattern& pattern);

    KeyPattern m_alternatePattern { false, false, true };
    KeyPattern m_swapGranularityPattern { false, true, false };
    KeyPattern m_setToDefaultPattern { false, false, false };
    PARAM_CHANGE_CODE m_changeCode = eParamEditCancelled;
    uint32_t m_extraValue = 0;
    juce::CriticalSection m_changeLock;
    PARAM_TYPE m_parameterType = eParamTypeDefault;
    bool m_hasModifier = false;
    bool m_deviceModifierState = false;
    juce::String m_unitsText;
    PARAM_UNITS m_units = eUnitsNone;
    bool m_clampToRange = false;
    float m_rangeMinimum = 0.0f;
    float m_rangeMaximum = 0.0f;
    float m_enabledAlpha = 1.0f;
    float m_disabledAlpha = 0.6f;
    int m_stepGranularity = 0;
};
