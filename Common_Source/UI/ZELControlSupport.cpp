/*
 * Free helpers the skinned controls share: a font copy at a height, the vertical direction of a
 * wheel event, whether a focus change came from the user, and the step sent for an arrow key or a
 * wheel turn. Both step helpers take their code from the control's GetStepChangeBroadcastCode and
 * broadcast it asynchronously.
 */
#include "ZELControlSupport.h"

#include "SkinManager.h"
#include "ZELEffectParam.h"

juce::Font ZELControl_FontOrDefault(const juce::Font* font, float height)
{
    juce::Font result = font != nullptr ? *font : juce::Font();
    result.setHeight(height);
    return result;
}

int ZELControl_WheelDirection(const juce::MouseWheelDetails& wheel)
{
    // Only deltaY counts; with isReversed set, a deltaY of 0.2 becomes -0.2 and gives -1.
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    return delta > 0.0f ? 1 : (delta < 0.0f ? -1 : 0);
}

bool ZELControl_FocusedByUser(juce::Component::FocusChangeType cause)
{
    return cause == juce::Component::focusChangedByMouseClick || cause == juce::Component::focusChangedByTabKey;
}

bool ZELControl_StepForArrow(ZELEffectParam& control, const juce::KeyPress& key)
{
    const bool up = key.isKeyCode(juce::KeyPress::upKey);
    if (!up && !key.isKeyCode(juce::KeyPress::downKey))
        return false;
    control.broadcastChangeCode(control.GetStepChangeBroadcastCode(up, juce::ModifierKeys::getCurrentModifiers()));
    return true;
}

bool ZELControl_StepForWheel(ZELEffectParam& control, const juce::Component& component,
                             const juce::MouseWheelDetails& wheel)
{
    const int direction = ZELControl_WheelDirection(wheel);
    // Nothing is sent when disabled, when scrolled only sideways, or when driven by a device
    // modifier.
    if (!component.isEnabled() || direction == 0 || control.GetModifierState())
        return false;
    control.broadcastChangeCode(
        control.GetStepChangeBroadcastCode(direction > 0, juce::ModifierKeys::getCurrentModifiers()));
    return true;
}
