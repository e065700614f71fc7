#include "ZELLedComponent.h"

ZELLedComponent::ZELLedComponent(int x, int y, const juce::String& name, const juce::Image& onImage,
                                 const juce::Image& offImage)
    : m_name(name), m_onImage(onImage), m_offImage(offImage)
{
    setBounds(onImage.getBounds().withPosition(x, y));
}

void ZELLedComponent::enablementChanged()
{
    repaint();
    juce::Component::enablementChanged();
}

void ZELLedComponent::paint(juce::Graphics& g)
{
    const auto& image = isEnabled() ? m_onImage : m_offImage;
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}
