#pragma once

#include "ZELRotaryKnob.h"

// The application's knob: while enabled it keeps the mouse wheel, so turning it does not also
// scroll its panel. A disabled knob, and a wheel event without vertical movement, pass the
// wheel on.
class TonmiraRotaryKnob : public ZELRotaryKnob
{
public:
    using ZELRotaryKnob::ZELRotaryKnob;

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
};
