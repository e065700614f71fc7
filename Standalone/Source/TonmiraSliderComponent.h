#pragma once

#include "TonmiraSession.h"
#include "UI/ZELSliderComponent.h"

class TonmiraServices;

// The mixer strip's level slider: the readout shows the level in dB, "OFF" at the bottom of the
// range and "----" while the strip is disabled; it remembers the IR slot it belongs to and keeps
// the mouse wheel while enabled. It never takes the keyboard focus.
class TonmiraSliderComponent : public ZELSliderComponent
{
public:
    // The slot of a slider not yet given one.
    static constexpr IR_INDEX kNoIrIndex = static_cast<IR_INDEX>(0xFFFFFFFFu);

    // The text is kept as the thumb's tooltip. The services give the engine, the command bus
    // and the skin (all may be absent).
    TonmiraSliderComponent(TonmiraServices* services, const juce::Rectangle<int>& bounds,
                           const juce::Rectangle<int>& boundsWithoutUnits, int trackX, int trackY, int thumbX,
                           int thumbY, int travelStart, int travelEnd, const juce::String& text, bool vertical,
                           const juce::Image& track, const juce::Image& thumb, const juce::Image& thumbDown);

    void setIrIndex(IR_INDEX index) { m_irIndex = index; }
    IR_INDEX getIrIndex() const { return m_irIndex; }

    // Disabling first shows "----" (with the units while they are set); then the slider is
    // enabled or disabled.
    void setEnabled(bool enabled);

    // The base's readout, which also takes "OFF", typed in any case, for the bottom of the range.
    void SetReadoutInfo(const juce::Rectangle<int>& bounds, const juce::Image& background, const juce::Font* font,
                        float fontHeight, uint32_t colour, int justification, const juce::Rectangle<int>& textRect);

    // -68.00 shows "OFF" without units and sets the direct value to -68; any other text shows
    // with " dB" and sets the direct value to its number.
    void SetReadoutText(const juce::String& text);

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    TonmiraServices* getServices() const { return m_services; }
    TonmiraProcessing* getProcessing() const { return m_processing; }
    TonmiraCommandBus* getCommandTarget() const { return m_commandTarget; }
    SkinManager* getSkin() const { return m_skin; }

private:
    TonmiraServices* m_services;
    TonmiraProcessing* m_processing = nullptr;
    TonmiraCommandBus* m_commandTarget = nullptr;
    SkinManager* m_skin = nullptr;
    IR_INDEX m_irIndex = kNoIrIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraSliderComponent)
};
