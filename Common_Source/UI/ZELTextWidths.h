#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

class ZELAsciiWidths;

// Measures many texts in one font exactly as juce::Font::getStringWidth measures each: the sum,
// in text order, of each character's advance before the one after it, then the font's extra
// kerning, height and horizontal scale. The advance of a pair of printable ASCII characters is
// asked of the typeface once and kept, so a list of 100,000 names costs a few table reads per
// character instead of a search of the typeface's kerning pairs; a text with any other
// character, or a typeface of another kind, is measured by the font itself.
//
// Threading: message thread only, since it asks the typeface and the font as it goes; what
// complete() gives is for any thread.
class ZELTextWidths
{
public:
    // The font must outlive this object.
    explicit ZELTextWidths(const juce::Font& f);

    // The width of text with the suffix character after it (none when 0), rounded up.
    int width(const juce::String& text, juce::juce_wchar suffix);

    // Asks the typeface for every pair of printable ASCII characters not yet kept, and gives the
    // measure of printable ASCII texts that any thread may then use. Null when the typeface is
    // not one with glyphs of its own (the font measures every text then).
    std::shared_ptr<const ZELAsciiWidths> complete();

private:
    float advance(juce::juce_wchar c, juce::juce_wchar next);
    float askTypeface(juce::juce_wchar c, juce::juce_wchar next) const;
    int measuredByFont(const juce::String& text, juce::juce_wchar suffix) const;

    const juce::Font& font;
    juce::Typeface::Ptr typeface;
    const bool glyphs;
    const float kerning, height, horizontalScale;
    std::vector<float> advances;
};

// The widths of texts of printable ASCII characters in one font, from the advances of every
// pair of them (ZELTextWidths::complete), as ZELTextWidths gives them.
//
// Threading: it never changes and asks neither the typeface nor the font, so any thread may
// measure with it: the grid list makes it on the message thread and the browser's scan measures
// the names it finds with it.
class ZELAsciiWidths
{
public:
    // advances: for each printable ASCII character c (0x20..0x7E), its advance before each
    // printable next character in turn, then before nothing: 95 rows of 96, in the typeface's
    // units.
    ZELAsciiWidths(std::vector<float> advances, float kerning, float height, float horizontalScale);

    // The width of text with the suffix character after it (none when 0), rounded up; -1 when
    // the text or the suffix has a character outside printable ASCII.
    int width(const juce::String& text, juce::juce_wchar suffix) const;

private:
    const std::vector<float> advances;
    const float kerning, height, horizontalScale;
};
