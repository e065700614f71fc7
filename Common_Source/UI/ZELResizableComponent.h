#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The scaling mixin of skinned controls and panels: the owner sets a window scaling factor,
// the control decides in ScalingFactorChanged how to apply it, and the control remembers
// where it sits unscaled. A plain base class, inherited beside a juce::Component base.
class ZELResizableComponent
{
public:
    ZELResizableComponent() = default;
    virtual ~ZELResizableComponent() = default;

    // Stores the factor and calls ScalingFactorChanged(apply), also when the factor is unchanged.
    void SetScalingFactor(double factor, bool apply);

    // Records the bounds only while the recorded rectangle is empty, so the first non-empty
    // rectangle (the unscaled place) stays.
    void SetDefaultBounds(const juce::Rectangle<int>& bounds);

    // Always overwrites the recorded rectangle.
    void SetDefaultBounds(int x, int y, int width, int height);

    // Each of x, y, width and height times the factor, rounded to the nearest integer with
    // ties to even, independently.
    static void ScaleBounds(const juce::Rectangle<int>& source, double factor, juce::Rectangle<int>& result);

protected:
    virtual void ScalingFactorChanged(bool apply) = 0;

    // The usual ScalingFactorChanged of a control, on the component it is: record the current
    // bounds as the default ones, and when apply is set give it a uniform scale transform.
    void ApplyDefaultScaling(juce::Component& component, bool apply);

    double m_scalingFactor = 1.0;
    juce::Rectangle<int> m_defaultBounds;
};
