#pragma once

#include "ZELResizableComponent.h"

// A two-image indicator: the on image while enabled, the off image while disabled. Its own
// setting is what it shows: a disabled parent (a panel under an overlay) does not put it out.
class ZELLedComponent : public juce::Component,
                        public ZELResizableComponent,
                        public juce::SettableTooltipClient,
                        private juce::ComponentListener
{
public:
    // Sized to the on image (0 x 0 without one), top-left corner at (x, y). The name is kept
    // apart; the component's own name stays empty.
    ZELLedComponent(int x, int y, const juce::String& name, const juce::Image& onImage, const juce::Image& offImage);
    ~ZELLedComponent() override;

    bool IsLit() const { return m_lit; }

    const juce::String& GetName() const { return m_name; }

    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    void setTooltip(const juce::String& text) override { juce::SettableTooltipClient::setTooltip(text); }
    juce::String getTooltip() override { return juce::SettableTooltipClient::getTooltip(); }

protected:
    void ScalingFactorChanged(bool apply) override { ApplyDefaultScaling(*this, apply); }

private:
    // Told of each change of the LED's own setting, whatever its parents are.
    void componentEnablementChanged(juce::Component&) override;

    bool m_lit = true; // a component starts enabled
    juce::String m_name;
    juce::Image m_onImage, m_offImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELLedComponent)
};
