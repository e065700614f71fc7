#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

// A read-only, word-wrapped block of text in a skin typeface. Clicks neither place a caret nor
// select; the text still scrolls with the wheel.
class ZELMultiLineLabelComponent : public juce::TextEditor
{
public:
    // The typeface of the entry at the framework font's default height, or the default font
    // when there is no entry name or no skin.
    ZELMultiLineLabelComponent(SkinManager* skin, int x, int y, int width, int height, const juce::String& name,
                               const juce::String& text, juce::Colour background, juce::Colour textColour,
                               const juce::String& fontFile);

    const juce::Font& GetLabelFont() const { return m_font; }

    // Clicks, drags and double-clicks do nothing.
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseDoubleClick(const juce::MouseEvent&) override {}

private:
    int m_width, m_height;
    juce::Font m_font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELMultiLineLabelComponent)
};
