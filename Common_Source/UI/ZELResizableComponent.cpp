/*
 * Holds the scaling factor and unscaled bounds that skinned controls share; SetScalingFactor
 * leaves how to apply the factor to the subclass, through ScalingFactorChanged.
 */
#include "ZELResizableComponent.h"


void ZELResizableComponent::SetScalingFactor(double factor, bool apply)
{
    m_scalingFactor = factor;
    ScalingFactorChanged(apply);
}

void ZELResizableComponent::SetDefaultBounds(const juce::Rectangle<int>& bounds)
{
    if (m_defaultBounds.isEmpty())
        m_defaultBounds = bounds;
}

void ZELResizableComponent::SetDefaultBounds(int x, int y, int width, int height)
{
    m_defaultBounds = { x, y, width, height };
}

void ZELResizableComponent::ScaleBounds(const juce::Rectangle<int>& source, double factor,
                                        juce::Rectangle<int>& result)
{
    // E.g. (10, 20, 30, 40) at factor 1.5 gives (15, 30, 45, 60).
    result = { juce::roundToInt(source.getX() * factor), juce::roundToInt(source.getY() * factor),
               juce::roundToInt(source.getWidth() * factor), juce::roundToInt(source.getHeight() * factor) };
}

void ZELResizableComponent::ApplyDefaultScaling(juce::Component& component, bool apply)
{
    // Only the first non-empty bounds stick, so later calls do not replace the recorded place.
    SetDefaultBounds(component.getBounds());
    if (apply)
        component.setTransform(juce::AffineTransform::scale(static_cast<float>(m_scalingFactor)));
}
