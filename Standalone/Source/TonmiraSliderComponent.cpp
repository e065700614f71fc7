/*
 * Wraps the base slider for the mixer strip's level. The constructor copies the engine, command
 * bus and skin out of the services once, and the readout overrides show the bottom of the range as
 * "OFF" without units and every other level in decibels.
 */
#include "TonmiraSliderComponent.h"

#include "TonmiraServices.h"
#include "UI/ZELControlSupport.h"

namespace
{
// The bottom of the level range, where the slot is off, and what the readout shows there.
constexpr double kOffLevel = -68.0;
constexpr const char* kOffText = "OFF";
// As long as the base's readout takes.
constexpr int kReadoutMaxLength = 100;
} // namespace

TonmiraSliderComponent::TonmiraSliderComponent(TonmiraServices* services, const juce::Rectangle<int>& bounds,
                                               const juce::Rectangle<int>& boundsWithoutUnits, int trackX, int trackY,
                                               int thumbX, int thumbY, int travelStart, int travelEnd,
                                               const juce::String& text, bool vertical, const juce::Image& track,
                                               const juce::Image& thumb, const juce::Image& thumbDown)
    : ZELSliderComponent(bounds, boundsWithoutUnits, trackX, trackY, thumbX, thumbY, travelStart, travelEnd, text,
                         vertical, track, thumb, thumbDown),
      m_services(services)
{
    // With no services, all three pointers stay null, so code using the getters must allow for
    // that.
    if (services != nullptr)
    {
        m_processing = services->getTonmiraProcessing();
        m_commandTarget = services->getTonmiraCommandTarget();
        m_skin = services->getTonmiraSkin();
    }
    setWantsKeyboardFocus(false);
}

void TonmiraSliderComponent::SetReadoutInfo(const juce::Rectangle<int>& bounds, const juce::Image& background,
                                            const juce::Font* font, float fontHeight, uint32_t colour,
                                            int justification, const juce::Rectangle<int>& textRect)
{
    ZELSliderComponent::SetReadoutInfo(bounds, background, font, fontHeight, colour, justification, textRect);
    // The allowed characters are the digits, a point, a minus and the letters of "OFF" in either
    // case, so "off" can be typed. The number field is given the OFF text with the value -68.
    if (auto* readout = GetReadout())
    {
        readout->SetNumberField(kOffText, static_cast<float>(kOffLevel));
        readout->setInputRestrictions(kReadoutMaxLength, "0123456789.-OFof");
    }
}

void TonmiraSliderComponent::setEnabled(bool enabled)
{
    // Enabling again does not bring the number back; "----" stays until the next SetReadoutText.
    if (!enabled)
        SetReadoutTextOnly("----");
    juce::Component::setEnabled(enabled);
}

void TonmiraSliderComponent::SetReadoutText(const juce::String& text)
{
    // The check compares text, not numbers. -68 formats as "-68.00", so only that exact string
    // shows OFF, while "-68.0" or "-68" take the decibel branch.
    if (text != juce::String::formatted("%.2f", kOffLevel))
    {
        SetUnits(eUnitsDecibel);
        ZELSliderComponent::SetReadoutText(text);
        return;
    }
    SetUnits(eUnitsNone);
    SetReadoutTextOnly(kOffText);
    SetValueDirect(static_cast<float>(kOffLevel));
}

void TonmiraSliderComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    ZELControl_StepForWheel(*this, *this, wheel);
    // The wheel goes on to the base handler, which passes it to the parent, only while the slider
    // is disabled or the wheel has no direction. An enabled slider therefore keeps the scroll from
    // any enclosing view.
    if (!isEnabled() || ZELControl_WheelDirection(wheel) == 0)
        juce::Component::mouseWheelMove(e, wheel);
}
