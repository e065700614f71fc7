#pragma once

#include "ZELEffectParam.h"
#include "ZELResizableComponent.h"

#include <memory>

// One line of text over a skin image that the user can retype in place. The readout owns the
// text; its owner decides what a typed text means. A click opens the editor (code 1); Return or
// Tab accept the typed text (code 10) when the readout's rules take it, Escape cancels (code 0),
// and a click elsewhere in the window accepts or drops it. The knob and the slider each hold one
// and pass its codes on.
class VantorReadout : public juce::Component,
                      public juce::KeyListener,
                      public juce::SettableTooltipClient,
                      public ZELResizableComponent,
                      public ZELEffectParam
{
public:
    // A clicked editor ignores clicks elsewhere for this long after it opened, so the click that
    // opened it does not close it again.
    static constexpr uint32_t kOpeningClickMs = 10;

    // A width or height of 0 takes the background's; a text rectangle width or height of 0
    // takes the readout's. A null font is the default font.
    VantorReadout(int x, int y, int width, int height, const juce::String& name, const juce::Image& background,
                  const juce::Font* font, float fontHeight, uint32_t colour, int justification,
                  const juce::Rectangle<int>& textRect);
    ~VantorReadout() override;

    // Shows the text; the units are appended after a blank unless the text holds them already.
    void setValue(const juce::String& text);
    // The text shown, units included.
    const juce::String& getValue() const { return m_valueText; }
    // The in-place editor, for owners that limit what can be typed or change its font.
    juce::TextEditor* getEditor() const;
    // What the editor takes (juce::TextEditor::setInputRestrictions), kept for when it is made.
    void setInputRestrictions(int maxLength, const juce::String& allowedCharacters);
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    bool isBeingEdited() const;
    // Opens the editor on the value text (units stripped when asked), all selected.
    void displayEditor(bool wantsKeyboardFocus);
    // Closes the editor without a code.
    void hideEditor();
    void SetTextEditorBounds(const juce::Rectangle<int>& rect);
    void GetTextRect(juce::Rectangle<int>& out) const { out = m_textRect; }
    void SetOverlayImage(const juce::Image& image, const juce::Rectangle<int>& rect);
    void SetMinHorizontalScaling(float scale);
    // A text of the units table sets the units by code; any other text becomes the units text.
    using ZELEffectParam::SetUnits;
    void SetUnits(const juce::String& unitsText);
    void StripUnitsFromEditString(bool strip) { m_stripUnitsInEditor = strip; }
    bool IsStrippingUnitsInEditor() const { return m_stripUnitsInEditor; }
    // With stripping on, only "0123456789.-" of the text (all of it when that leaves nothing).
    void StripUnitsFromString(const juce::String& in, juce::String& out) const;
    // The rules a typed text must pass when numericOnly is set, and the clamp applied to it.
    void ValidateNumericEntry(bool numericOnly, bool allowDecimal, bool allowSign, bool clampToRange, float minimum,
                              float maximum);
    // Whether the typed text passes the rules; a clamped number is written back into the text.
    bool ValidateEnteredText(juce::String& text) const;
    // Makes this a field for a number, as a knob's or a slider's readout is: a typed text is
    // taken when it is a number (a sign and a point allowed), or the word given, in any case,
    // which stands for wordValue ("OFF" for the bottom of a level). A text that is neither is
    // dropped and the field shows its value again; a text that says what the field showed when
    // the editor opened (the same text or the same number) commits nothing. Both close the
    // editor with code 0, as Escape does.
    void SetNumberField(const juce::String& word = {}, float wordValue = 0.0f);
    bool IsNumberField() const { return m_numberField; }

    const juce::Font& GetFont() const { return m_font; }
    float GetMinHorizontalScaling() const { return m_minHorizontalScale; }

    // juce::Component
    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void setTooltip(const juce::String& text) override { juce::SettableTooltipClient::setTooltip(text); }
    juce::String getTooltip() override { return juce::SettableTooltipClient::getTooltip(); }

    // juce::KeyListener, registered on the editor while it is open.
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    // ZELEffectParam
    uint16_t GetValue() override { return 0; }
    uint16_t GetSecondaryValue() override { return 0; }
    float GetValueDirect() override;
    void UpdateControl(uint16_t, uint16_t, const juce::String& text) override { setValue(text); }
    void HideReadoutEditor() override { hideEditor(); }
    bool IsReadoutEditing() override { return isBeingEdited(); }
    void ModifierStateChanged() override {}
    void UnitsChanged() override { m_stripUnitsInEditor = GetUnitsText().isNotEmpty(); }
    void MinMaxChanged() override {}
    void HasModifierChanged() override {}
    void MouseScrollingChanged() override {}

protected:
    void ScalingFactorChanged(bool apply) override;

private:
    enum class Typed
    {
        accepted,  // the value text has taken it
        unchanged, // a number field's text as it was opened
        refused,   // the rules do not take it
    };
    // Takes the typed text into the value text when the rules take it.
    Typed acceptTypedText();
    // A number field's reading of a text: the number, or the word's value; false for neither.
    bool readNumber(const juce::String& text, float& value) const;
    // Return, Tab or a click elsewhere: what was typed is taken or dropped, and the editor closes
    // unless a refused text on Return or Tab keeps it open (outside a number field).
    void commitTyped(bool byKey);

    juce::String m_valueText;
    juce::Font m_font;
    uint32_t m_colour;
    float m_fontHeight;
    juce::Image m_background;
    juce::Image m_overlayImage;
    juce::Rectangle<int> m_overlayRect;
    std::unique_ptr<juce::TextEditor> m_editor; // made by getEditor
    int m_maxLength = -1;                       // no restrictions given
    juce::String m_allowedCharacters;
    bool m_editable = true;
    int m_justification;
    juce::Rectangle<int> m_textRect;
    juce::Rectangle<int> m_editorRect;
    bool m_editorScaled = false; // the editor takes m_editorRect scaled
    bool m_stripUnitsInEditor = false;
    bool m_numericOnly = false;
    bool m_allowDecimal = true;
    bool m_allowSign = false;
    bool m_clampTyped = false;
    float m_minimum = 0.0f, m_maximum = 0.0f;
    uint32_t m_editorOpenedMs = 0;
    juce::String m_openedText; // the editor's text when it opened
    bool m_numberField = false;
    juce::String m_word;
    float m_wordValue = 0.0f;
    float m_minHorizontalScale = 1.0f;
    // Where the window-wide click listener was added: it is removed there, also after the
    // readout has moved to another window.
    juce::Component::SafePointer<juce::Component> m_clickWatchedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VantorReadout)
};

// The readout a knob or a slider holds as its child, and what both do with it.
class ZELReadoutHost
{
public:
    ZELReadoutHost() = default;
    ~ZELReadoutHost();

    VantorReadout* get() const { return m_readout.get(); }

    // Replaces the readout by a new one at the bounds in the parent, with this look, heard by the
    // listener and limited to 100 characters of "0123456789.-".
    VantorReadout& Replace(juce::Component& parent, juce::ChangeListener& listener, const juce::Rectangle<int>& bounds,
                           const juce::Image& background, const juce::Font* font, float fontHeight, uint32_t colour,
                           int justification, const juce::Rectangle<int>& textRect);
    void SetText(const juce::String& text);
    void HideEditor();
    bool IsEditing() const;
    // The owner's units: the readout appends them, and strips them for editing.
    void TakeUnits(const juce::String& unitsText);
    // The owner's range: typed text must be a number, signed and with a point allowed.
    void TakeRange(bool clampToRange, float minimum, float maximum);
    // The code the readout sent, when the broadcaster is the readout; -1 otherwise.
    int CodeFrom(juce::ChangeBroadcaster* source) const;

private:
    std::unique_ptr<VantorReadout> m_readout;

    JUCE_DECLARE_NON_COPYABLE(ZELReadoutHost)
};
