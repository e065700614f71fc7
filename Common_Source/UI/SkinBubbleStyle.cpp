#include "SkinBubbleStyle.h"

#include "SkinManager.h"
#include "SkinWidgetFactories.h"

void BUBBLE_MSG::readFromSkin(const SkinManager* skin, const juce::XmlElement& widget)
{
    const auto style = widget.getIntAttribute("fontBold", 0) != 0 ? juce::Font::bold : juce::Font::plain;
    fontHeight = (float) widget.getDoubleAttribute("fontSize", 0.0);
    font = SkinManager::fontInStyle(skin, widget.getStringAttribute("font"), fontHeight, style);
    textColour = SkinColour(widget, "fontColor");
    backgroundColour = SkinColour(widget, "backgroundColor");
    popTimeMs = widget.getIntAttribute("bubblePopTime", 0);
}

void BUBBLE_MSG::show(juce::BubbleMessageComponent& bubble, juce::Component* target, const juce::String& text,
                      Look look) const
{
    juce::AttributedString message;
    bubble.setColour(juce::BubbleComponent::backgroundColourId, backgroundColour);
    if (look == Look::flat)
    {
        message.append(text, font.withHeight(fontHeight), textColour);
        message.setJustification(juce::Justification::centred);
        bubble.setColour(juce::BubbleComponent::outlineColourId, backgroundColour);
        bubble.toFront(false);
    }
    else
        message.append(text, font, textColour);
    bubble.showAt(target, message, popTimeMs, true, false);
}
