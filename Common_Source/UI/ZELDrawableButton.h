#pragma once

#include "ZELEffectParam.h"
#include "ZELResizableComponent.h"

#include <memory>

// The toolkit's image button: a framework drawable button with the skin's eight state images
// (up, over, down and disabled, each off and on), a filter of the mouse buttons that may press
// it, a dimmed look while disabled (its disabled image at the opacity of every disabled control,
// or the whole button at 0.3 when its owner asks for that) and an optional caption whose colour
// follows the mouse.
// Clicks reach the owner through the framework's button listener; it sends no change codes.
class ZELDrawableButton : public juce::DrawableButton, public ZELResizableComponent, public ZELEffectParam
{
public:
    ZELDrawableButton(const juce::String& name, juce::DrawableButton::ButtonStyle style);
    ~ZELDrawableButton() override;

    // Which mouse buttons may press the button (both by default).
    void SetMouseButtonButtonClick(bool left, bool right);
    // Whether an event with these raw modifier flags may press it.
    bool AllowMouseButton(int rawFlags) const;

    // With dim the alpha becomes 1.0 when enabling and 0.3 when disabling; then the button is
    // enabled or disabled.
    using juce::DrawableButton::setEnabled;
    void setEnabled(bool enabled, bool dim);

    // The caption: a label over the images at the rectangle (a width or height of 0 takes the
    // button's), in the font (null: the default font) at the height, all three colours set to
    // the colour. A second call moves and restyles the same label.
    void SetLabelInfo(const juce::Rectangle<int>& rect, int justification, const juce::Font* font, uint32_t colour,
                      float height);
    void SetTextColours(uint32_t normal, uint32_t over, uint32_t down);
    // The caption's text (the caption is empty until set).
    void SetLabelText(const juce::String& text);

    juce::Label* GetLabel() const { return m_label.get(); }
    const juce::Rectangle<int>& GetLabelRect() const { return m_labelRect; }
    float GetLabelFontHeight() const { return m_labelFontHeight; }
    juce::Colour GetTextColour(int index) const { return m_labelColours[index]; }
    bool IsLeftButtonAllowed() const { return m_leftAllowed; }
    bool IsRightButtonAllowed() const { return m_rightAllowed; }

    // juce::Button
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void focusGained(FocusChangeType cause) override;
    void buttonStateChanged() override;

    // ZELEffectParam
    uint16_t GetValue() override { return getState() != juce::Button::buttonNormal ? 1 : 0; }
    uint16_t GetSecondaryValue() override { return 0; }
    float GetValueDirect() override { return 0.0f; }
    void UpdateControl(uint16_t first, uint16_t, const juce::String&) override;
    void ModifierStateChanged() override {}
    void UnitsChanged() override {}
    void MinMaxChanged() override {}
    void HasModifierChanged() override {}
    void MouseScrollingChanged() override {}

protected:
    using juce::DrawableButton::clicked;
    void clicked(const juce::ModifierKeys& modifiers) override { juce::DrawableButton::clicked(modifiers); }
    void ScalingFactorChanged(bool apply) override { ApplyDefaultScaling(*this, apply); }

private:
    void setLabelColour(juce::Colour colour);

    bool m_leftAllowed = true;
    bool m_rightAllowed = true;
    std::unique_ptr<juce::Label> m_label;
    juce::Rectangle<int> m_labelRect;
    float m_labelFontHeight = 10.0f;
    juce::Colour m_labelColours[3] = { juce::Colours::black, juce::Colours::black, juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELDrawableButton)
};
