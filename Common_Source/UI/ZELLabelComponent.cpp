/*
 * Builds the skin label. The constructor picks the font and seeds all six extended colours from
 * the starting colours. The mouse handlers track hover and call UpdateColors, and paint draws the
 * text itself in m_labelFont, dimmed while the label is disabled. When input limits are on,
 * createEditorComponent pairs a private Editor, which knows whether the current insertion is a
 * paste, with an InputFilter that trims characters and length. When a paste is trimmed, the filter
 * calls tellPasteCut, which shows a bubble on the editor's top-level component.
 */
#include "ZELLabelComponent.h"

#include "SkinManager.h"

#include "IRUtilities.h"
#include "ZELControlSupport.h"

// fontInStyle is called only for a non-empty font file; otherwise the framework font at fontSize
// is used.
ZELLabelComponent::ZELLabelComponent(SkinManager* skin, int x, int y, int width, int height,
                                     const juce::String& name, const juce::String& text,
                                     const juce::String& fontFile, float fontSize, uint32_t colour,
                                     int justificationFlags)
    : m_labelFont(fontFile.isEmpty() ? juce::Font(fontSize)
                                     : SkinManager::fontInStyle(skin, fontFile, fontSize, SkinManager::kStyleOfEntry)), m_fontSize(fontSize)
{
    setName(name);
    setText(text, juce::dontSendNotification);

    setColour(juce::Label::textColourId, juce::Colour(colour));
    // Reading the colours back through findColour picks up whatever the look-and-feel supplies, so
    // the normal pair matches what already shows.
    m_normalTextColour = findColour(juce::Label::textColourId).getARGB();
    m_normalBackgroundColour = findColour(juce::Label::backgroundColourId).getARGB();
    // Until SetExtendedColors, every pair equals the normal pair, and UpdateColors does nothing
    // while m_extendedColours is false.
    m_selectedTextColour = m_mouseOverTextColour = m_normalTextColour;
    m_selectedBackgroundColour = m_mouseOverBackgroundColour = m_normalBackgroundColour;

    // Sets the height again, so a skin font also ends up at fontSize.
    m_labelFont.setHeight(fontSize);
    setFont(m_labelFont);
    setJustificationType(juce::Justification(justificationFlags));
    setSize(width, height);
    setTopLeftPosition(x, y);
}

void ZELLabelComponent::UseAlpha(bool useAlpha)
{
    // An unchanged setting skips the repaint.
    if (useAlpha == m_useAlpha)
        return;
    m_useAlpha = useAlpha;
    repaint();
}

void ZELLabelComponent::SetExtendedColors(uint32_t normalText, uint32_t normalBackground, uint32_t selectedText,
                                          uint32_t selectedBackground, uint32_t mouseOverText,
                                          uint32_t mouseOverBackground)
{
    m_normalTextColour = normalText;
    m_normalBackgroundColour = normalBackground;
    m_selectedTextColour = selectedText;
    m_selectedBackgroundColour = selectedBackground;
    m_mouseOverTextColour = mouseOverText;
    m_mouseOverBackgroundColour = mouseOverBackground;
    // No code here clears the flag, so from now on hover changes the colours.
    m_extendedColours = true;
    UpdateColors();
    repaint();
}

void ZELLabelComponent::UpdateColors()
{
    if (!m_extendedColours)
        return;
    // m_mouseOver is only set while the label is enabled, so the hover pair needs an enabled label
    // under the pointer and the look switched on.
    const bool over = m_mouseOver && m_mouseOverLook;
    setColour(juce::Label::textColourId, juce::Colour(over ? m_mouseOverTextColour : m_normalTextColour));
    setColour(juce::Label::backgroundColourId,
              juce::Colour(over ? m_mouseOverBackgroundColour : m_normalBackgroundColour));
}

void ZELLabelComponent::SetMouseOverLook(bool on)
{
    if (on == m_mouseOverLook)
        return;
    m_mouseOverLook = on;
    UpdateColors();
    repaint();
}

void ZELLabelComponent::setInputRestrictions(int maxLength, const juce::String& allowedCharacters)
{
    // A negative maxLength also enables the limits, but the filter then applies only the character
    // set, because it skips the length check when maxLength <= 0.
    m_inputRestrictions.enabled = maxLength != 0;
    m_inputRestrictions.maxLength = maxLength;
    m_inputRestrictions.allowedCharacters = allowedCharacters;
}

// The in-place editor of a label with limits: it knows a paste (its key or its menu's item) from
// typing, so that a paste cut to the limit is told whatever its length.
class ZELLabelComponent::Editor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    bool isPasting() const { return pasting; }

    bool keyPressed(const juce::KeyPress& key) override
    {
        // The flag is true only while the base keyPressed runs, which is when a paste inserts text
        // and the filter sees it. It reverts afterwards.
        const juce::ScopedValueSetter<bool> paste(pasting, isPasteKey(key));
        return juce::TextEditor::keyPressed(key);
    }

    void performPopupMenuAction(int item) override
    {
        const juce::ScopedValueSetter<bool> paste(pasting, item == juce::StandardApplicationCommandIDs::paste);
        juce::TextEditor::performPopupMenuAction(item);
    }

private:
    // The editor's own paste keys.
    static bool isPasteKey(const juce::KeyPress& key)
    {
        // commandModifier is Cmd on macOS and Ctrl elsewhere, so this matches Cmd+V or Ctrl+V, and
        // Shift+Insert.
        return key == juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0)
               || key == juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0);
    }

    bool pasting = false;
};

// The label's limits as the editor applies them: characters outside the set are left out, and
// what goes past the length is cut; a paste that was cut is told to the label.
class ZELLabelComponent::InputFilter : public juce::TextEditor::InputFilter
{
public:
    InputFilter(ZELLabelComponent& l, int max, const juce::String& allowed)
        : label(l), maxLength(max), allowedCharacters(allowed)
    {
    }

    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override
    {
        // An empty allowed set keeps every character.
        const auto kept = allowedCharacters.isEmpty() ? newInput : newInput.retainCharacters(allowedCharacters);
        if (maxLength <= 0)
            return kept;
        // Selected text counts as free room, because the input replaces it. With a limit of 10 and
        // 8 characters, 3 of them selected, room is 10 - (8 - 3) = 5. A paste of 7 kept characters
        // is then cut to 5. The jmax keeps room at 0 when the text is already over the limit.
        const int room = juce::jmax(0, maxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength()));
        if (kept.length() <= room)
            return kept;
        // Typing that overflows is cut without any notice. Only a paste flagged by Editor brings
        // up the bubble.
        if (auto* field = dynamic_cast<Editor*>(&editor); field != nullptr && field->isPasting())
            label.tellPasteCut(editor);
        return kept.substring(0, room);
    }

private:
    ZELLabelComponent& label;
    int maxLength;
    juce::String allowedCharacters;
};

ZELLabelComponent::~ZELLabelComponent()
{
    // The bubble sits in another component's child list, so it is detached before the member is
    // destroyed.
    if (auto* parent = m_pasteCutBubble.getParentComponent())
        parent->removeChildComponent(&m_pasteCutBubble);
}

juce::TextEditor* ZELLabelComponent::createEditorComponent()
{
    // Labels without limits get the framework's editor, so Editor and InputFilter are used only
    // with limits.
    if (!m_inputRestrictions.enabled)
        return juce::Label::createEditorComponent();
    // Set up as the framework's label sets up its own editor.
    auto* newEditor = new Editor(getName());
    newEditor->applyFontToAllText(getLookAndFeel().getLabelFont(*this));
    copyAllExplicitColoursTo(*newEditor);
    // Each editing colour is copied to the matching editor colour only when the label or its
    // look-and-feel sets it; unset colours keep the editor's defaults.
    const std::pair<int, int> whileEditing[] = { { textWhenEditingColourId, juce::TextEditor::textColourId },
                                                 { backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId },
                                                 { outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId } };
    for (const auto& [labelColour, editorColour] : whileEditing)
        if (isColourSpecified(labelColour) || getLookAndFeel().isColourSpecified(labelColour))
            newEditor->setColour(editorColour, findColour(labelColour));
    // true gives the editor ownership of the filter. The filter refers back to this label for
    // tellPasteCut.
    newEditor->setInputFilter(new InputFilter(*this, m_inputRestrictions.maxLength, m_inputRestrictions.allowedCharacters),
                              true);
    return newEditor;
}

void ZELLabelComponent::tellPasteCut(juce::TextEditor& field)
{
    // With a limit of 10 this gives "The pasted text was cut to 10 characters."
    m_pasteCutMessage = juce::String::formatted(kPasteCutText, m_inputRestrictions.maxLength);
    // Told beside the editor, which keeps the keyboard focus and the text as cut.
    auto* top = field.getTopLevelComponent();
    if (top == nullptr)
        return;
    // The bubble is moved only when the top-level component differs from its current parent.
    // Always-on-top keeps it above that component's other children.
    if (m_pasteCutBubble.getParentComponent() != top)
    {
        if (auto* parent = m_pasteCutBubble.getParentComponent())
            parent->removeChildComponent(&m_pasteCutBubble);
        top->addChildComponent(m_pasteCutBubble);
        m_pasteCutBubble.setAlwaysOnTop(true);
    }
    juce::AttributedString text;
    // The label's typeface, but never below a height of 12.
    text.append(m_pasteCutMessage, m_labelFont.withHeight(juce::jmax(12.0f, m_fontSize)), juce::Colour(0xff111418));
    m_pasteCutBubble.setColour(juce::BubbleComponent::backgroundColourId, juce::Colour(0xffe6eaee));
    m_pasteCutBubble.setColour(juce::BubbleComponent::outlineColourId, juce::Colour(0xffa7b0ba));
    // Points at the editor and disappears after 3000 ms or on a mouse click. It does not delete
    // itself, because it is a member.
    m_pasteCutBubble.showAt(&field, text, 3000, true, false);
}

void ZELLabelComponent::ResizeWidthToText()
{
    // The three spaces add a margin. ceil rounds the fractional width up, so the last glyph is not
    // clipped.
    setSize(juce::roundToInt(std::ceil(m_labelFont.getStringWidthFloat(getText() + "   "))), getHeight());
}

void ZELLabelComponent::mouseEnter(const juce::MouseEvent& e)
{
    // A disabled label never enters the hover state.
    if (isEnabled())
    {
        m_mouseOver = true;
        UpdateColors();
    }
    juce::Label::mouseEnter(e);
}

void ZELLabelComponent::mouseExit(const juce::MouseEvent& e)
{
    // Cleared even when disabled, so disabling the label under the pointer cannot leave hover
    // stuck on.
    m_mouseOver = false;
    UpdateColors();
    juce::Label::mouseExit(e);
}

void ZELLabelComponent::mouseDown(const juce::MouseEvent& e)
{
    // Sends eParamFocused only for an enabled label whose owner allowed it.
    if (isEnabled() && m_allowBroadcast)
        broadcastChangeCode(eParamFocused);
    juce::Label::mouseDown(e);
}

void ZELLabelComponent::paint(juce::Graphics& g)
{
    // This replaces the framework's label drawing, so the look-and-feel's label painting is never
    // used.
    g.fillAll(findColour(juce::Label::backgroundColourId));

    juce::Colour outline;
    // While editing, the editor child shows the text, and only the outline is drawn here. A
    // disabled label being edited keeps the default outline colour, which is transparent.
    if (!isBeingEdited())
    {
        const float alpha = (!isEnabled() && m_useAlpha) ? m_labelDisabledAlpha : 1.0f;
        g.setColour(findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(m_labelFont);
        const auto area = getBorderSize().subtractedFrom(getLocalBounds());
        // Lines that fit: a 40-high area with a 14-high font gives 2. It stays at least 1 when the
        // font is taller than the area.
        const int lines = juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / m_labelFont.getHeight()));
        g.drawFittedText(getText(), area, getJustificationType(), lines, getMinimumHorizontalScale());
        outline = findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha);
    }
    else if (isEnabled())
    {
        outline = findColour(juce::Label::outlineColourId);
    }
    g.setColour(outline);
    g.drawRect(getLocalBounds());
}

juce::String getNewIrName(ZELLabelComponent* label)
{
    // No label gives an empty name.
    if (label == nullptr)
        return {};
    return padIrName(label->getText(), false);
}
