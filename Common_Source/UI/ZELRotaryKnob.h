#pragma once

#include "VantorReadout.h"

#include <memory>

// How a drag turns the knob: 0 up-and-right turns clockwise, 1 the pointer follows the mouse
// around the knob's centre. Holding Alt alone swaps them for that drag step.
enum KNOB_ROTATION : uint32_t
{
    eKnobRotationLinear = 0,
    eKnobRotationCircular = 1,
};

// A skinned rotary control: a face image with a pointer image drawn rotated over it, a caption
// and a value readout. It reports gestures as change codes (1 focus or readout click, 4 drag,
// 5 to 8 wheel and arrow steps, 9 double-click with no modifier key, 10 a typed value) and never
// computes a value itself: the owner writes the position and the text back.
class ZELRotaryKnob : public juce::Component,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public juce::SettableTooltipClient,
                      public ZELEffectParam,
                      public ZELResizableComponent
{
public:
    // The travel, about 137.5 degrees either side of the pointer image's own orientation.
    static constexpr float kMinimumAngle = -2.4f, kMaximumAngle = 2.4f;

    // The face and pointer rectangles are the images' bounds at the given points.
    ZELRotaryKnob(const juce::Rectangle<int>& bounds, const juce::Image& face, const juce::Image& pointer, int faceX,
                  int faceY, int pointerX, int pointerY);
    ~ZELRotaryKnob() override;

    // Replaces the readout: a new one at the bounds with this look, limited to 100 characters of
    // "0123456789.-".
    virtual void SetReadoutInfo(const juce::Rectangle<int>& bounds, const juce::Image& background,
                                const juce::Font* font, float fontHeight, uint32_t colour, int justification,
                                const juce::Rectangle<int>& textRect, float minHorizontalScale);
    // The caption: a width or height of 0 takes the knob's; a null font is the default font.
    void SetLabelInfo(const juce::Rectangle<int>& rect, int justification, const juce::Font* font, uint32_t colour,
                      float fontHeight);
    void SetLabelText(const juce::String& text);
    // The readout's text, units appended there.
    void SetReadoutText(const juce::String& text);
    // Sets the pointer to p (clamped to 0..1) of the travel; sends nothing.
    void SetKnobPositionPercent(float p);
    float GetKnobPositionPercent() const;
    void SetKnobRotation(KNOB_ROTATION rotation) { m_rotation = rotation; }
    // Opens the readout's editor with the keyboard focus; false without a readout.
    virtual bool ShowReadoutEditor();
    // The position on GetValue's scale, 0..65534.
    void SetValue(uint16_t value);

    VantorReadout* GetReadout() const { return m_readout.get(); }
    float GetAngle() const { return m_angle; }
    const juce::Rectangle<int>& GetPointerRect() const { return m_pointerRect; }
    const juce::String& GetLabelText() const { return m_captionText; }
    bool IsDragging() const { return m_dragging; }

    // juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;

    // ZELEffectParam
    void HideReadoutEditor() override;
    uint16_t GetValue() override;
    float GetValueDirect() override;
    uint16_t GetSecondaryValue() override { return 0; }
    void SetSecondaryValue(uint16_t) override {}
    void UpdateControl(uint16_t first, uint16_t second, const juce::String& text) override;
    bool IsReadoutEditing() override;
    void ModifierStateChanged() override { repaint(); }
    void UnitsChanged() override;
    void MinMaxChanged() override;
    void HasModifierChanged() override { repaint(); }
    void MouseScrollingChanged() override {}

    // The readout's 1 and 10 are passed on; its 0 is not.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button*) override {}

protected:
    void ScalingFactorChanged(bool apply) override;


private:
    juce::Image m_face, m_pointer;
    juce::Rectangle<int> m_faceRect, m_pointerRect;
    bool m_captionSet = false;
    std::unique_ptr<juce::Font> m_captionFont;
    juce::Colour m_captionColour;
    int m_captionJustification = juce::Justification::centred;
    float m_captionHeight = 0.0f;
    juce::Rectangle<int> m_captionRect;
    juce::String m_captionText;
    ZELReadoutHost m_readout;
    juce::Point<int> m_dragStart;
    float m_angle = 0.0f;
    float m_dragStartAngle = 0.0f;
    bool m_dragging = false;
    float m_minimumAngle = kMinimumAngle, m_maximumAngle = kMaximumAngle;
    KNOB_ROTATION m_rotation = eKnobRotationLinear;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELRotaryKnob)
};
