/*
 * Sets up a framework text editor as a fixed multi-line label, read-only, with no caret, a normal
 * cursor and word wrap.
 */
#include "ZELMultiLineLabelComponent.h"

#include "SkinManager.h"

#include "ZELControlSupport.h"

ZELMultiLineLabelComponent::ZELMultiLineLabelComponent(SkinManager* skin, int x, int y, int width, int height,
                                                       const juce::String& name, const juce::String& text,
                                                       juce::Colour background, juce::Colour textColour,
                                                       const juce::String& fontFile)
    : juce::TextEditor({}, 0), m_width(width), m_height(height),
      m_font(fontFile.isEmpty() ? juce::Font()
                                 : SkinManager::fontInStyle(skin, fontFile, juce::Font().getHeight(),
                                                            SkinManager::kStyleOfEntry))
{
    setColour(juce::TextEditor::textColourId, textColour);
    // Highlighted text uses the text colour and the highlight uses the background, so a selection
    // never shows.
    setColour(juce::TextEditor::highlightedTextColourId, textColour);
    setColour(juce::TextEditor::backgroundColourId, background);
    setColour(juce::TextEditor::shadowColourId, background);
    setColour(juce::TextEditor::highlightColourId, background);

    setName(name);
    setBounds(x, y, m_width, m_height);
    setMultiLine(true, true);
    setReadOnly(true);
    setCaretVisible(false);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    setFont(m_font);
    // false: setting the text sends no change message.
    setText(text, false);
}
