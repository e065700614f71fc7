/*
 * Lets an enabled knob keep wheel events; a disabled knob, or a wheel without vertical movement,
 * passes them to the base component.
 */
#include "TonmiraRotaryKnob.h"

#include "ZELControlSupport.h"

void TonmiraRotaryKnob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    ZELControl_StepForWheel(*this, *this, wheel);
    if (!isEnabled() || ZELControl_WheelDirection(wheel) == 0)
        juce::Component::mouseWheelMove(e, wheel);
}
