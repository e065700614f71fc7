#include "ZELControlSupport.h"

#include "SkinManager.h"

juce::Font ZELControl_SkinFont(const SkinManager& skin, const juce::String& fileName, float height)
{
    int style = juce::Font::plain;
    if (const auto* typeface = skin.getTypefaceAssetByFileNameAndTest(fileName))
    {
        const auto name = typeface->getStyle();
        if (name.containsIgnoreCase("Bold"))
            style |= juce::Font::bold;
        if (name.containsIgnoreCase("Italic") || name.containsIgnoreCase("Oblique"))
            style |= juce::Font::italic;
    }
    return skin.getFont(fileName, height, style);
}

juce::Font ZELControl_Font(const SkinManager* skin, const juce::String& fileName, float height)
{
    if (skin == nullptr || fileName.isEmpty())
        return juce::Font(height);
    return ZELControl_SkinFont(*skin, fileName, height);
}

juce::Font ZELControl_FontOrDefault(const juce::Font* font, float height)
{
    juce::Font result = font != nullptr ? *font : juce::Font();
    result.setHeight(height);
    return result;
}
