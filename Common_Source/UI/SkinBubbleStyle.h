#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class SkinValues;

// The style of a bubble message. Each panel that shows bubbles holds its own, set from the
// "bubbleMessage" widget of its skin section by readFromSkin.
struct BUBBLE_MSG
{
    juce::Font font;
    float fontHeight = 12.0f;
    juce::Colour textColour = juce::Colours::black;
    juce::Colour backgroundColour = juce::Colours::white;
    int popTimeMs = 2000;

    // Replaces every field from a "bubbleMessage" widget: font (an entry of the skin, bold when
    // fontBold is not 0) at fontSize, fontColor, backgroundColor and bubblePopTime, each 0 when
    // absent.
    void readFromSkin(const SkinValues& widget);

    // How a bubble is drawn.
    enum class Look
    {
        // The text centred in the font at fontHeight, the bubble outlined in its own background
        // and brought to the front: the panels' bubbles.
        flat,
        // The text in the font as it is, the outline the look-and-feel's: the IR slots' and the
        // rename box's bubbles.
        outlined,
    };

    // Shows the text in the bubble at the target, in this style, for the pop time; a click
    // removes it early.
    void show(juce::BubbleMessageComponent& bubble, juce::Component* target, const juce::String& text,
              Look look = Look::flat) const;
};
