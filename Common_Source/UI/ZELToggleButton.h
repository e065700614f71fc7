#pragma once

#include "ZELEffectParam.h"
#include "ZELResizableComponent.h"

// An on/off switch drawn from an off image and an on image, with up to four text captions whose
// colour can follow the button's state. The state flips on the press (a click on the image,
// Return, Space, or an arrow towards the other state); it reports 1 on focus by click or Tab,
// 2 when toggled, 3 for a modifier menu and 9 for a double-click with no modifier key.
class ZELToggleButton : public juce::Component,
                        public juce::SettableTooltipClient,
                        public ZELEffectParam,
                        public ZELResizableComponent
{
public:
    // One caption.
    struct LABEL_PROPS
    {
        juce::Rectangle<int> rect;
        int justification = juce::Justification::centred;
        juce::Font font;
        juce::Colour colour = juce::Colours::black;
        float height = 12.0f;
        juce::String text;
        bool useStateColours = false;
        juce::Colour offColour = juce::Colours::black;
        juce::Colour overColour = juce::Colours::black;
        juce::Colour downColour = juce::Colours::black;
        juce::Colour onColour = juce::Colours::black;
    };

    static constexpr int kCaptionCount = 4;

    // An empty control rectangle is replaced, in the caller's rectangle too, by the off image's
    // bounds at the origin. The state image is drawn at (imageX, imageY) at the off image's size
    // (else the on image's, else the control's).
    ZELToggleButton(juce::Rectangle<int>& control, int imageX, int imageY, const juce::Image& offImage,
                    const juce::Image& onImage);

    // Fills the first caption; a width or height of 0 takes the control's. A null font keeps
    // the caption's font. No repaint.
    void SetLabelInfo(const juce::Rectangle<int>& rect, int justification, const juce::Font* font, uint32_t colour,
                      float height, const juce::String& text);
    void SetLabelText(const juce::String& text);
    // State colours of the first caption, copied to the second.
    void SetTextColours(uint32_t off, uint32_t over, uint32_t down, uint32_t on);

    // Stores a changed state, repaints and, when asked, sends code 2. The same state sends
    // nothing.
    void SetButtonState(bool on, bool broadcast);
    bool GetButtonState() const { return m_on; }

    // Acts as a press would (see the class comment); false only for a disabled button.
    bool ExecuteToggle(bool hit, bool context, bool setDefault);

    // Which keys may toggle the button.
    void AllowKeyboardToggle(bool arrows, bool space, bool returnKey);

    const LABEL_PROPS& GetCaption(int index) const { return m_captions[index]; }
    const juce::Rectangle<int>& GetImageRect() const { return m_imageRect; }
    // The colour the caption is drawn in now.
    juce::Colour CaptionColour(const LABEL_PROPS& caption) const;

    // juce::Component
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;

    // ZELEffectParam: the value is the state.
    uint16_t GetValue() override { return m_on ? 1 : 0; }
    uint16_t GetSecondaryValue() override { return 0; }
    float GetValueDirect() override { return m_on ? 1.0f : 0.0f; }
    void UpdateControl(uint16_t value, uint16_t, const juce::String&) override { SetButtonState(value != 0, false); }
    void ModifierStateChanged() override { repaint(); }
    void UnitsChanged() override {}
    void MinMaxChanged() override {}
    void HasModifierChanged() override { repaint(); }
    void MouseScrollingChanged() override {}

protected:
    void ScalingFactorChanged(bool apply) override { ApplyDefaultScaling(*this, apply); }

private:
    void DrawLabel(juce::Graphics& g, const LABEL_PROPS& caption) const;
    void repaintStateCaptions();

    LABEL_PROPS m_captions[kCaptionCount];
    bool m_mouseOver = false;
    bool m_down = false;
    bool m_on = false;
    juce::Rectangle<int> m_imageRect;
    juce::Image m_offImage, m_onImage;
    bool m_arrowsToggle = true;
    bool m_spaceToggles = true;
    bool m_returnToggles = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELToggleButton)
};
