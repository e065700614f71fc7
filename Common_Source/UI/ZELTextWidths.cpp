#include "ZELTextWidths.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int kChars = 0x7F - 0x20;

bool printable(juce::juce_wchar c) { return c >= 0x20 && c < 0x7F; }

// The place of the advance of c before next (0: nothing follows) in a table of every pair.
size_t slotOf(juce::juce_wchar c, juce::juce_wchar next)
{
    return static_cast<size_t>((c - 0x20) * (kChars + 1) + (next == 0 ? kChars : next - 0x20));
}

// The width of text and suffix from the advances of their characters, summed in text order as
// the font sums them; -1 at the first character outside printable ASCII. The text's bytes: a
// printable ASCII character is one byte, and any other character starts with a byte outside
// that range.
template <typename Advance>
int asciiWidth(const juce::String& text, juce::juce_wchar suffix, float kerning, float height, float horizontalScale,
               Advance&& advance)
{
    if (suffix != 0 && !printable(suffix))
        return -1;
    float x = 0.0f;
    int length = 0;
    juce::juce_wchar previous = 0;
    for (auto* t = reinterpret_cast<const unsigned char*>(text.toRawUTF8()); *t != 0; ++t)
    {
        const juce::juce_wchar c = *t;
        if (!printable(c))
            return -1;
        if (length++ > 0)
            x += advance(previous, c);
        previous = c;
    }
    if (suffix != 0)
    {
        if (length++ > 0)
            x += advance(previous, suffix);
        previous = suffix;
    }
    if (length > 0)
        x += advance(previous, 0);
    if (kerning != 0.0f)
        x += kerning * static_cast<float>(length);
    return static_cast<int>(std::ceil(x * height * horizontalScale));
}
} // namespace

ZELTextWidths::ZELTextWidths(const juce::Font& f)
    : font(f), typeface(f.getTypefacePtr()), glyphs(dynamic_cast<juce::CustomTypeface*>(typeface.get()) != nullptr),
      kerning(f.getExtraKerningFactor()), height(f.getHeight()), horizontalScale(f.getHorizontalScale()),
      advances(kChars * (kChars + 1), std::numeric_limits<float>::quiet_NaN())
{
}

int ZELTextWidths::width(const juce::String& text, juce::juce_wchar suffix)
{
    if (!glyphs)
        return measuredByFont(text, suffix);
    const int w = asciiWidth(text, suffix, kerning, height, horizontalScale,
                             [this](juce::juce_wchar c, juce::juce_wchar next) { return advance(c, next); });
    return w >= 0 ? w : measuredByFont(text, suffix);
}

std::shared_ptr<const ZELAsciiWidths> ZELTextWidths::complete()
{
    if (!glyphs)
        return nullptr;
    for (juce::juce_wchar c = 0x20; c < 0x7F; ++c)
    {
        advance(c, 0);
        for (juce::juce_wchar next = 0x20; next < 0x7F; ++next)
            advance(c, next);
    }
    return std::make_shared<const ZELAsciiWidths>(advances, kerning, height, horizontalScale);
}

int ZELTextWidths::measuredByFont(const juce::String& text, juce::juce_wchar suffix) const
{
    return font.getStringWidth(suffix != 0 ? text + juce::String::charToString(suffix) : text);
}

// The typeface's advance of c when next follows it (0: nothing follows), in its own units.
float ZELTextWidths::advance(juce::juce_wchar c, juce::juce_wchar next)
{
    auto& slot = advances[slotOf(c, next)];
    if (std::isnan(slot))
        slot = askTypeface(c, next);
    return slot;
}

float ZELTextWidths::askTypeface(juce::juce_wchar c, juce::juce_wchar next) const
{
    // The first offset after the first glyph is that glyph's advance before the next.
    auto pair = juce::String::charToString(c);
    if (next != 0)
        pair += juce::String::charToString(next);
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    typeface->getGlyphPositions(pair, glyphNumbers, offsets);
    return offsets.size() > 1 ? offsets[1] : 0.0f;
}

//==============================================================================
ZELAsciiWidths::ZELAsciiWidths(std::vector<float> table, float k, float h, float scale)
    : advances(std::move(table)), kerning(k), height(h), horizontalScale(scale)
{
}

int ZELAsciiWidths::width(const juce::String& text, juce::juce_wchar suffix) const
{
    return asciiWidth(text, suffix, kerning, height, horizontalScale,
                      [this](juce::juce_wchar c, juce::juce_wchar next) { return advances[slotOf(c, next)]; });
}
