#pragma once

#include "VantorReadout.h"

#include <memory>

class ZELSliderComponent;

// The slider's thumb: an image button that the user drags along the travel.
class ZELSliderButton : public juce::DrawableButton, public ZELResizableComponent
{
public:
    // With a valid normal image: that image normally and while disabled, the down image while
    // pressed, no mouse-over image; sized to the normal image at (x, y).
    ZELSliderButton(int x, int y, bool vertical, const juce::Image& normal, const juce::Image& down,
                    ZELSliderComponent* owner);

    void ChangeImages(const juce::Image& normal, const juce::Image& down);
    // Whether the thumb has been dragged since it was last pressed.
    bool IsDragging() const { return m_dragging; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

protected:
    void ScalingFactorChanged(bool apply) override { ApplyDefaultScaling(*this, apply); }

private:
    ZELSliderComponent* m_owner;
    int m_thumbWidth = 0, m_thumbHeight = 0;
    bool m_vertical;
    bool m_dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELSliderButton)
};

// A skinned linear control: a track image, a thumb moved by dragging or by a click on the track,
// and a value readout. It reports gestures as change codes (1 focus or readout click, 4 thumb
// moved, 5 to 8 wheel and arrow steps, 9 double-click, 10 a typed value); the owner writes the
// position and the text back.
class ZELSliderComponent : public juce::Component,
                           public juce::ChangeListener,
                           public ZELEffectParam,
                           public ZELResizableComponent
{
public:
    // Horizontal: the thumb's left edge travels from travelMinimum to travelMaximum; vertical:
    // its top edge, with position 1 at travelMinimum (the top).
    ZELSliderComponent(const juce::Rectangle<int>& boundsWithUnits, const juce::Rectangle<int>& boundsWithoutUnits,
                       int trackX, int trackY, int thumbX, int thumbY, int travelMinimum, int travelMaximum,
                       const juce::String& tooltip, bool vertical, const juce::Image& track, const juce::Image& thumb,
                       const juce::Image& thumbDown);
    ~ZELSliderComponent() override;

    // Replaces the readout: a new one at the bounds with this look, limited to 100 characters of
    // "0123456789.-".
    void SetReadoutInfo(const juce::Rectangle<int>& bounds, const juce::Image& background, const juce::Font* font,
                        float fontHeight, uint32_t colour, int justification, const juce::Rectangle<int>& textRect);
    // Moves the thumb to p (clamped to 0..1) of the travel; sends nothing.
    void SetKnobPositionPercent(float p);
    // The thumb's place in the travel, not clamped; 0 without a travel.
    float GetKnobPositionPercent() const;
    // The direct value becomes the text's number; the readout shows the text (with units).
    void SetReadoutText(const juce::String& text);
    // The readout shows the text; the direct value stays.
    void SetReadoutTextOnly(const juce::String& text);
    void SetValueDirect(const float& value) { m_valueDirect = value; }
    // The position on GetValue's scale, 0..65534.
    void SetValue(uint16_t value);
    // Moves the thumb's centre to the coordinate along the axis, held to the travel; true when
    // the thumb moved.
    bool MoveButtonPosition(int position);

    VantorReadout* GetReadout() const { return m_readout.get(); }
    ZELSliderButton* GetThumb() const { return m_thumb.get(); }
    const juce::Rectangle<int>& GetTrackRect() const { return m_trackRect; }
    bool IsVertical() const { return m_vertical; }

    // The click rule, for clicks on the slider and presses on its thumb (in slider coordinates).
    void ApplyClickRule(const juce::MouseEvent& e);
    // A drag or release of the thumb at the point (slider coordinates).
    void ThumbDraggedTo(juce::Point<int> position);

    // juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;

    // The readout's 1 is passed on, its 10 after the direct value has taken the typed number;
    // its 0 is not passed on.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // ZELEffectParam
    uint16_t GetValue() override;
    float GetValueDirect() override { return m_valueDirect; }
    uint16_t GetSecondaryValue() override { return 0; }
    void UpdateControl(uint16_t first, uint16_t second, const juce::String& text) override;
    bool IsReadoutEditing() override;
    void HideReadoutEditor() override;
    void ModifierStateChanged() override { repaint(); }
    void UnitsChanged() override;
    void MinMaxChanged() override;
    void HasModifierChanged() override { repaint(); }
    void MouseScrollingChanged() override {}

protected:
    void ScalingFactorChanged(bool apply) override;


private:
    int halfThumb() const;

    juce::Image m_trackImage, m_thumbImage, m_thumbDownImage;
    bool m_vertical;
    juce::Rectangle<int> m_boundsWithUnits, m_boundsWithoutUnits;
    float m_valueDirect = 0.0f;
    int m_travelMinimum, m_travelMaximum;
    int m_thumbX, m_thumbY;
    juce::Rectangle<int> m_trackRect;
    juce::String m_tooltip;
    std::unique_ptr<ZELSliderButton> m_thumb;
    ZELReadoutHost m_readout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELSliderComponent)
};
