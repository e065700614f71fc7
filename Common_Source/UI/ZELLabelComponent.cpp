#include "ZELLabelComponent.h"

#include "IRUtilities.h"
#include "ZELControlSupport.h"

ZELLabelComponent::ZELLabelComponent(SkinManager* skin, int x, int y, int width, int height,
                                     const juce::String& name, const juce::String& text,
                                     const juce::String& fontFile, float fontSize, uint32_t colour,
                                     int justificationFlags)
    : m_labelFont(ZELControl_Font(skin, fontFile, fontSize)), m_fontSize(fontSize)
{
    setName(name);
    setText(text, juce::dontSendNotification);

    setColour(juce::Label::textColourId, juce::Colour(colour));
    m_normalTextColour = findColour(juce::Label::textColourId).getARGB();
    m_normalBackgroundColour = findColour(juce::Label::backgroundColourId).getARGB();
    m_selectedTextColour = m_mouseOverTextColour = m_normalTextColour;
    m_selectedBackgroundColour = m_mouseOverBackgroundColour = m_normalBackgroundColour;

    m_labelFont.setHeight(fontSize);
    setFont(m_labelFont);
    setJustificationType(juce::Justification(justificationFlags));
    setSize(width, height);
    setTopLeftPosition(x, y);
}

void ZELLabelComponent::UseAlpha(bool useAlpha)
{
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
    m_extendedColours = true;
    UpdateColors();
    repaint();
}

void ZELLabelComponent::UpdateColors()
{
    if (!m_extendedColours)
        return;
    setColour(juce::Label::textColourId, juce::Colour(m_mouseOver ? m_mouseOverTextColour : m_normalTextColour));
    setColour(juce::Label::backgroundColourId,
              juce::Colour(m_mouseOver ? m_mouseOverBackgroundColour : m_normalBackgroundColour));
}

void ZELLabelComponent::setInputRestrictions(int maxLength, const juce::String& allowedCharacters)
{
    m_inputRestrictions.enabled = maxLength != 0;
    m_inputRestrictions.maxLength = maxLength;
    m_inputRestrictions.allowedCharacters = allowedCharacters;
}

juce::TextEditor* ZELLabelComponent::createEditorComponent()
{
    auto* newEditor = juce::Label::createEditorComponent();
    if (m_inputRestrictions.enabled)
        newEditor->setInputRestrictions(m_inputRestrictions.maxLength, m_inputRestrictions.allowedCharacters);
    return newEditor;
}

void ZELLabelComponent::ResizeWidthToText()
{
    setSize(juce::roundToInt(std::ceil(m_labelFont.getStringWidthFloat(getText() + "   "))), getHeight());
}

void ZELLabelComponent::mouseEnter(const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        m_mouseOver = true;
        UpdateColors();
    }
    juce::Label::mouseEnter(e);
}

void ZELLabelComponent::mouseExit(const juce::MouseEvent& e)
{
    m_mouseOver = false;
    UpdateColors();
    juce::Label::mouseExit(e);
}

void ZELLabelComponent::mouseDown(const juce::MouseEvent& e)
{
    if (isEnabled() && m_allowBroadcast)
        broadcastChangeCode(eParamFocused);
    juce::Label::mouseDown(e);
}

void ZELLabelComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::Label::backgroundColourId));

    juce::Colour outline;
    if (!isBeingEdited())
    {
        const float alpha = (!isEnabled() && m_useAlpha) ? m_labelDisabledAlpha : 1.0f;
        g.setColour(findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(m_labelFont);
        const auto area = getBorderSize().subtractedFrom(getLocalBounds());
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
    if (label == nullptr)
        return {};
    return padIrName(label->getText(), false);
}
