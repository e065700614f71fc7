#pragma once

#include "ZELEffectParam.h"
#include "ZELResizableComponent.h"

// A push button drawn with vector graphics: a rounded rectangle with a border, a plain or
// gradient fill and a text label, with a normal, a mouse-over and a down look. Momentary, or in
// toggle mode a two-state button whose state flips on every press. A press (mouse released
// inside, Return or Space) is reported as change code 2.
//
// In toggle mode state 1 shows the normal colours and state 0 the down colours, so a skin puts
// the lit look in the normal set.
class ZELPaintedButton : public juce::Component,
                         public juce::Timer,
                         public juce::SettableTooltipClient,
                         public ZELEffectParam,
                         public ZELResizableComponent
{
public:
    // 0 off, 1 on; any other value draws like 1 without opacity and like "down" with it.
    enum ToggleState : int
    {
        eToggleOff = 0,
        eToggleOn = 1,
    };

    // One look's fill: colour 1 is the plain colour and the gradient's top, colour 2 its bottom.
    struct Fill
    {
        bool gradient = false;
        uint32_t colour1 = 0xff113a2f;
        uint32_t colour2 = 0xff113a2f;
    };

    enum Look
    {
        eLookNormal = 0,
        eLookOver = 1,
        eLookDown = 2,
    };

    ZELPaintedButton(int x, int y, int width, int height);
    ~ZELPaintedButton() override;

    void SetCornerSize(float size);
    void SetBorderThickness(float thickness);
    void SetBorderColors(uint32_t normal, uint32_t down);
    // Switches the normal and down gradients off.
    void SetFillColors(uint32_t normal, uint32_t down);
    void SetLabelColors(uint32_t normal, uint32_t down);
    // Switches the over gradient off and the over look on.
    void SetOverColors(uint32_t border, uint32_t fill, uint32_t label);
    void SetNormalGradient(uint32_t colour1, uint32_t colour2);
    void SetDownGradient(uint32_t colour1, uint32_t colour2);
    // Does not switch the over look on.
    void SetOverGradient(uint32_t colour1, uint32_t colour2);
    void SetLabelFont(const juce::Font* font, float height, int justification);
    void SetLabelFontPrimary(const juce::Font* font);
    void SetLabelFontSecondary(const juce::Font* font);
    void SetLabelText(const juce::String& text);
    void SetToggleMode(bool toggleMode) { m_toggleMode = toggleMode; }
    // Sends no change code; repaints only in toggle mode.
    void SetToggleState(ToggleState state);
    void SetToggleState(bool on) { SetToggleState(on ? eToggleOn : eToggleOff); }
    ToggleState GetToggleState() const { return m_toggleState; }
    void SetOpacity(bool use, float normal, float down);
    // Takes effect at the next change of enablement.
    void SetAlpha(bool use, float enabled, float disabled);
    void EnableFocusRect(bool enable);

    // A press as by the mouse or a key: flips the state in toggle mode, sends code 2 and starts
    // the 100 ms timer that ends the down look of a mouse press.
    void ExecuteButtonPress();

    // Read back what the setters stored.
    float GetCornerSize() const { return m_cornerSize; }
    float GetBorderThickness() const { return m_borderThickness; }
    uint32_t GetBorderColor(Look look) const { return m_borderColours[look]; }
    const Fill& GetFill(Look look) const { return m_fills[look]; }
    uint32_t GetLabelColor(Look look) const { return m_labelColours[look]; }
    bool IsOverLookOn() const { return m_overLookOn; }
    const juce::String& GetLabelText() const { return m_labelText; }
    int GetJustification() const { return m_justification; }
    const juce::Font& GetLabelFont() const { return m_labelFont; }
    float GetFontHeight() const { return m_fontHeight; }
    bool IsToggleMode() const { return m_toggleMode; }
    bool IsPressed() const { return m_pressed; }
    bool IsMouseOver() const { return m_mouseOver; }
    bool IsFocusRectEnabled() const { return m_focusRect; }

    // The look and opacity the button draws with now (see paint).
    Look CurrentLook(float& opacity) const;

    // juce::Component
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override { repaint(); }
    void focusLost(FocusChangeType) override { repaint(); }

    // ZELEffectParam: the value is the toggle state.
    uint16_t GetValue() override { return static_cast<uint16_t>(m_toggleState); }
    uint16_t GetSecondaryValue() override { return 0; }
    float GetValueDirect() override { return static_cast<float>(m_toggleState); }
    void UpdateControl(uint16_t value, uint16_t, const juce::String&) override { SetToggleState(value != 0); }
    void ModifierStateChanged() override {}
    void UnitsChanged() override {}
    void MinMaxChanged() override {}
    void HasModifierChanged() override {}
    void MouseScrollingChanged() override {}

    // juce::Timer: ends the down look of a mouse press.
    void timerCallback() override;

protected:
    void ScalingFactorChanged(bool apply) override { ApplyDefaultScaling(*this, apply); }

private:
    struct Opacity
    {
        bool use = false;
        float normal = 1.0f;
        float down = 1.0f;
    };
    struct Alpha
    {
        bool use = false;
        float enabled = 1.0f;
        float disabled = 1.0f;
    };

    float m_cornerSize = 6.0f;
    float m_borderThickness = 2.0f;
    uint32_t m_borderColours[3] = { 0xff00674c, 0xff00674c, 0xff00674c };
    Fill m_fills[3];
    uint32_t m_labelColours[3] = { 0xfff5f5f5, 0xfff5f5f5, 0xfff5f5f5 };
    bool m_overLookOn = false;
    juce::String m_labelText = "<No Label>";
    int m_justification = juce::Justification::centred;
    juce::Font m_labelFont;
    juce::Font m_primaryFont, m_secondaryFont;
    float m_fontHeight = 12.0f;
    bool m_mouseOver = false;
    bool m_pressed = false;
    bool m_toggleMode = false;
    ToggleState m_toggleState = eToggleOff;
    Opacity m_opacity;
    Alpha m_alpha;
    bool m_focusRect = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELPaintedButton)
};
