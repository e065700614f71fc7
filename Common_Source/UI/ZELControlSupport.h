#pragma once

// Small helpers the skinned controls share.

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

// The font of a skin typeface entry (with the skin's missing-font fallback) at the height, in
// the entry's own style: a bold entry gives a bold font. The framework's default font when the
// skin has no typeface at all.
juce::Font ZELControl_SkinFont(const SkinManager& skin, const juce::String& fileName, float height);

// As ZELControl_SkinFont, but the framework's default font at the height when there is no skin
// or no entry name.
juce::Font ZELControl_Font(const SkinManager* skin, const juce::String& fileName, float height);

// A copy of the font, or the framework's default font when there is none, at the height.
juce::Font ZELControl_FontOrDefault(const juce::Font* font, float height);
