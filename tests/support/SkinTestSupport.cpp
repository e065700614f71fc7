/*
 * Makes what the skin tests load: the built skin document found beside the test executable, and
 * zip archives, one-colour PNGs, typeface streams and UTF-8 text, each encoded into a memory
 * block.
 */
#include "SkinTestSupport.h"

#include "UI/SkinManager.h"

juce::File builtSkinDocument()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile("Skin/TM_v3.tovip");
}

bool loadBuiltSkin(SkinManager& skin) { return skin.loadSkin(builtSkinDocument().getFullPathName(), 3.0); }

juce::MemoryBlock makeZip(const ZipEntries& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : entries)
        builder.addEntry(new juce::MemoryInputStream(data, true), 6, name, juce::Time(2024, 0, 1, 0, 0, 0, 0, true));
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock makePng(int width, int height, juce::Colour colour)
{
    // The image starts uncleared (false); the clear below sets every pixel, alpha included, to the
    // colour.
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock makeTypefaceStream(const juce::String& family, bool bold, bool italic)
{
    juce::CustomTypeface typeface;
    typeface.setCharacteristics(family, 0.8f, bold, italic, ' ');
    // Bold glyphs advance 0.8 and others 0.5, so the two faces measure differently.
    const float width = bold ? 0.8f : 0.5f;
    for (juce::juce_wchar c = 'A'; c <= 'Z'; ++c)
    {
        juce::Path box;
        // A box inset 0.05 on each side and rising 0.7 above the baseline (negative y is up): for
        // bold, x runs from 0.05 to 0.75.
        box.addRectangle(0.05f, -0.7f, width - 0.1f, 0.7f);
        typeface.addGlyph(c, box, width);
    }
    // The space has no outline, only an advance of 0.3.
    typeface.addGlyph(' ', {}, 0.3f);
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    return out.getMemoryBlock();
}

// The block holds the UTF-8 bytes only, with no terminating zero.
juce::MemoryBlock toBlock(const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }
