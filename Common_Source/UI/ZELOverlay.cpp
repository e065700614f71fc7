/*
 * Implements two kinds of overlay in one class. The image constructor keeps an image, a font and a
 * text rectangle; the colour constructor sets only a colour and a size. paint chooses between them
 * by whether the image is valid.
 */
#include "ZELOverlay.h"

#include "SkinManager.h"

#include "ZELControlSupport.h"

ZELOverlay::ZELOverlay(SkinManager* skin, const juce::String& name, const juce::Image& image, int x, int y,
                       const juce::String& fontFile, uint32_t fontColour, float fontSize, int textX, int textY,
                       int textWidth, int textHeight, int textJustification)
    : juce::Component(name),
      m_image(image.isValid() ? image : juce::Image()),
      m_x(x),
      m_y(y),
      m_fontFile(fontFile),
      m_font(std::make_unique<juce::Font>(
          fontFile.isEmpty() ? juce::Font(fontSize)
                             : SkinManager::fontInStyle(skin, fontFile, fontSize, SkinManager::kStyleOfEntry))),
      m_fontColour(fontColour),
      m_fontSize(fontSize),
      m_textX(textX),
      m_textY(textY),
      m_textWidth(textWidth),
      m_textHeight(textHeight),
      m_textJustification(textJustification)
{
    m_font->setHeight(fontSize);
    setBounds(m_image.getBounds().withPosition(x, y));
}

ZELOverlay::ZELOverlay(uint32_t colour, int height, int width) : m_colour(colour) { setSize(width, height); }

ZELOverlay::~ZELOverlay() = default;

void ZELOverlay::paint(juce::Graphics& g)
{
    // An invalid image takes the colour path. An image overlay built with an invalid image fills
    // with m_colour 0, which is transparent.
    if (!m_image.isValid())
    {
        g.fillAll(juce::Colour(m_colour));
        return;
    }
    g.drawImageAt(m_image, 0, 0);
    if (m_font != nullptr)
    {
        // The height is set to m_fontSize again before each draw.
        m_font->setHeight(m_fontSize);
        g.setFont(*m_font);
    }
    g.setColour(juce::Colour(m_fontColour));
    // false: text that does not fit is cut off rather than ended with an ellipsis.
    g.drawText(m_text, m_textX, m_textY, m_textWidth, m_textHeight, juce::Justification(m_textJustification), false);
}
