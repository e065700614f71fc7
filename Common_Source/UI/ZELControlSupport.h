#pragma once

// Small helpers the skinned controls share.

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;
class ZELEffectParam;

// A copy of the font, or the framework's default font when there is none, at the height.
juce::Font ZELControl_FontOrDefault(const juce::Font* font, float height);

// The direction of a wheel event: +1 when the wheel is pushed away from the user (up), -1
// towards the user (down), 0 without vertical movement. A reversed device counts the other way.
int ZELControl_WheelDirection(const juce::MouseWheelDetails& wheel);

// Whether the focus came from the user: a click or the Tab key (a value control then reports
// code 1).
bool ZELControl_FocusedByUser(juce::Component::FocusChangeType cause);

// The step of a value control for the Up or Down arrow (codes 5 to 8); false for other keys.
bool ZELControl_StepForArrow(ZELEffectParam& control, const juce::KeyPress& key);

// The step of an enabled value control for a wheel event with vertical movement (5 to 8); false
// when it sent none. Nothing while a device modifier drives the control.
bool ZELControl_StepForWheel(ZELEffectParam& control, const juce::Component& component,
                             const juce::MouseWheelDetails& wheel);
