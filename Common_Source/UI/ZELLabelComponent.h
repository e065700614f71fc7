#pragma once

#include "ZELEffectParam.h"
#include "ZELResizableComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

class SkinManager;

// The system's text label: a framework label drawn in a skin typeface at a skin size, colour and
// justification, with optional hover colours, a dimmed look while disabled, a width that can
// follow its text and an in-place editor that can be limited in length and characters. It
// reports only a click, as change code 1, and only when its owner allows it.
class ZELLabelComponent : public juce::Label, public ZELResizableComponent, public ZELEffectParam
{
public:
    ZELLabelComponent(SkinManager* skin, int x, int y, int width, int height, const juce::String& name,
                      const juce::String& text, const juce::String& fontFile, float fontSize, uint32_t colour,
                      int justification);

    // Dim the text and outline while disabled (on by default).
    void UseAlpha(bool useAlpha);

    // Switches the extended colours on: the normal pair shows normally, the mouse-over pair while
    // the pointer is over the enabled label. The selected pair is kept but never shown.
    void SetExtendedColors(uint32_t normalText, uint32_t normalBackground, uint32_t selectedText,
                           uint32_t selectedBackground, uint32_t mouseOverText, uint32_t mouseOverBackground);

    // Applies the pair of the current mouse state when the extended colours are on.
    void UpdateColors();
    // Whether the mouse-over pair shows under the pointer (on by default); an owner turns it off
    // where the label takes no click.
    void SetMouseOverLook(bool on);
    bool HasMouseOverLook() const { return m_mouseOverLook; }

    // Limits editors created afterwards to maxLength characters of the set (empty: any
    // character); 0 switches the limit off. An editor already open keeps its limits. Typing
    // stops at the limit; a paste (the editor's paste key or menu item) that does not fit is cut
    // to it, and a bubble at the editor says so (kPasteCutText with the limit), however little
    // was cut.
    void setInputRestrictions(int maxLength, const juce::String& allowedCharacters);
    int getInputLengthLimit() const { return m_inputRestrictions.enabled ? m_inputRestrictions.maxLength : 0; }
    static constexpr const char* kPasteCutText = "The pasted text was cut to %d characters.";
    // The bubble that tells of a cut paste (hidden until one is cut).
    const juce::BubbleMessageComponent& getPasteCutBubble() const { return m_pasteCutBubble; }
    juce::String getPasteCutMessage() const { return m_pasteCutMessage; }

    // A mouse-down on the enabled label then sends change code 1.
    void AllowBroadcoast(bool allow) { m_allowBroadcast = allow; }

    // Width of the current text followed by three spaces; the height stays.
    void ResizeWidthToText();

    const juce::Font& GetLabelFont() const { return m_labelFont; }
    float GetFontSize() const { return m_fontSize; }
    bool IsMouseOver() const { return m_mouseOver; }
    bool HasExtendedColors() const { return m_extendedColours; }
    // The six colours in SetExtendedColors' order.
    std::array<uint32_t, 6> GetExtendedColors() const
    {
        return { m_normalTextColour,   m_normalBackgroundColour,   m_selectedTextColour,
                 m_selectedBackgroundColour, m_mouseOverTextColour, m_mouseOverBackgroundColour };
    }

    ~ZELLabelComponent() override;

    // juce::Label
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // ZELEffectParam: a label has no value.
    uint16_t GetValue() override { return 0; }
    uint16_t GetSecondaryValue() override { return 0; }
    float GetValueDirect() override { return 0.0f; }
    void UpdateControl(uint16_t, uint16_t, const juce::String&) override {}
    void ModifierStateChanged() override {}
    void UnitsChanged() override {}
    void MinMaxChanged() override {}
    void HasModifierChanged() override {}
    void MouseScrollingChanged() override {}

protected:
    juce::TextEditor* createEditorComponent() override;
    void ScalingFactorChanged(bool apply) override { ApplyDefaultScaling(*this, apply); }

private:
    struct InputRestrictions
    {
        bool enabled = false;
        int maxLength = 0;
        juce::String allowedCharacters;
    };
    class Editor;
    class InputFilter;
    void tellPasteCut(juce::TextEditor& field);

    juce::Font m_labelFont;
    float m_fontSize;
    InputRestrictions m_inputRestrictions;
    bool m_mouseOver = false;
    bool m_mouseOverLook = true;
    bool m_useAlpha = true;
    float m_labelDisabledAlpha = 0.5f;
    uint32_t m_normalTextColour = 0, m_normalBackgroundColour = 0;
    bool m_extendedColours = false;
    uint32_t m_selectedTextColour = 0, m_selectedBackgroundColour = 0;
    uint32_t m_mouseOverTextColour = 0, m_mouseOverBackgroundColour = 0;
    bool m_allowBroadcast = false;
    juce::BubbleMessageComponent m_pasteCutBubble { 150 };
    juce::String m_pasteCutMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELLabelComponent)
};

// The device IR name typed into an editable name label: its text padded with spaces to 32
// characters; an empty text (or no label) gives an empty name.
juce::String getNewIrName(ZELLabelComponent* label);
