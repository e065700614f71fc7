/*
 * Shows the LED's own enabled setting, through a listener on itself rather than isEnabled, which
 * also reflects disabled parents.
 */
#include "ZELLedComponent.h"

ZELLedComponent::ZELLedComponent(int x, int y, const juce::String& name, const juce::Image& onImage,
                                 const juce::Image& offImage)
    : m_name(name), m_onImage(onImage), m_offImage(offImage)
{
    setBounds(onImage.getBounds().withPosition(x, y));
    addComponentListener(this);
}

ZELLedComponent::~ZELLedComponent() { removeComponentListener(this); }

void ZELLedComponent::componentEnablementChanged(juce::Component&)
{
    // Called only when the setting flips.
    m_lit = !m_lit;
    repaint();
}

void ZELLedComponent::enablementChanged()
{
    // Repaints on any enablement notice.
    repaint();
    juce::Component::enablementChanged();
}

void ZELLedComponent::paint(juce::Graphics& g)
{
    const auto& image = m_lit ? m_onImage : m_offImage;
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}
