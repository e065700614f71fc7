#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SkinManager;

// Laid over other controls: either a skin image with a short text drawn over it, or a plain
// rectangle of one colour (which takes the clicks meant for what lies under it, also when fully
// transparent).
class ZELOverlay : public juce::Component
{
public:
    // An image overlay at (x, y) of the image's size (0 x 0 without a valid image), its text in
    // the typeface of the entry (the default font when there is no entry name or no skin) in
    // the rectangle.
    ZELOverlay(SkinManager* skin, const juce::String& name, const juce::Image& image, int x, int y,
               const juce::String& fontFile, uint32_t fontColour, float fontSize, int textX, int textY,
               int textWidth, int textHeight, int textJustification);

    // A colour overlay of width x height at (0, 0); note the height comes first.
    ZELOverlay(uint32_t colour, int height, int width);
    ~ZELOverlay() override;

    // Stores the text drawn over the image; the owner repaints.
    void setText(const juce::String& text) { m_text = text; }
    const juce::String& getText() const { return m_text; }

    const juce::Font* GetFont() const { return m_font.get(); }
    bool IsImageOverlay() const { return m_image.isValid(); }

    void paint(juce::Graphics& g) override;

private:
    juce::Image m_image;
    int m_x = 0, m_y = 0;
    juce::String m_fontFile;
    std::unique_ptr<juce::Font> m_font;
    uint32_t m_fontColour = 0;
    float m_fontSize = 0.0f;
    uint32_t m_colour = 0;
    int m_textX = 0, m_textY = 0, m_textWidth = 0, m_textHeight = 0;
    int m_textJustification = 0;
    juce::String m_text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELOverlay)
};
