/*
 * Fills a bubble style from a skin widget and shows text in a juce BubbleMessageComponent with
 * that style; until readFromSkin runs, show uses the struct's defaults.
 */
#include "SkinBubbleStyle.h"

#include "SkinModel.h"

void BUBBLE_MSG::readFromSkin(const SkinValues& widget)
{
    const auto style = widget.integer("fontBold") != 0 ? juce::Font::bold : juce::Font::plain;
    fontHeight = widget.decimal("fontSize");
    font = widget.font("font", fontHeight, style);
    textColour = widget.colour("fontColor");
    backgroundColour = widget.colour("backgroundColor");
    popTimeMs = widget.integer("bubblePopTime");
}

void BUBBLE_MSG::show(juce::BubbleMessageComponent& bubble, juce::Component* target, const juce::String& text,
                      Look look) const
{
    juce::AttributedString message;
    bubble.setColour(juce::BubbleComponent::backgroundColourId, backgroundColour);
    if (look == Look::flat)
    {
        // Only the flat look sets the height again from fontHeight, so a font changed after
        // readFromSkin still shows at that height here.
        message.append(text, font.withHeight(fontHeight), textColour);
        message.setJustification(juce::Justification::centred);
        bubble.setColour(juce::BubbleComponent::outlineColourId, backgroundColour);
        bubble.toFront(false);
    }
    else
        message.append(text, font, textColour);
    // The last two arguments turn removal on a mouse click on and deletion of the bubble after use
    // off.
    bubble.showAt(target, message, popTimeMs, true, false);
}
