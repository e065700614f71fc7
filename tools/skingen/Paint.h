#pragma once

// Drawing helpers shared by the sections' painters.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skingen
{
class Package;
}

namespace skingen::paint
{
// A transparent image of the size, to paint into.
juce::Image canvas(int width, int height);

// A rounded box: the border colour, then the fill inset by the border width (the painted-button
// order, so the edge is exactly borderWidth wide).
void frame(juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 fill, juce::uint32 border, float radius,
           float borderWidth = 1.0f);

// A diagonal cross of the size (edge to edge) centred on the point.
void cross(juce::Graphics& g, juce::Point<float> centre, float size, juce::uint32 colour, float thickness);

// A horizontal bar centred on the point.
void bar(juce::Graphics& g, juce::Point<float> centre, float width, juce::uint32 colour, float thickness);

// A plus sign centred on the point.
void plus(juce::Graphics& g, juce::Point<float> centre, float size, juce::uint32 colour, float thickness);

// Text in the area with the justification.
void text(juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
          juce::uint32 colour, juce::Justification justification = juce::Justification::centred);

// The background of an IR slot or a mixer strip: the row of rowHeight pixels over its drawer's
// band of the same height, with the column's edges on both sides.
juce::Image rowBackground(int width, int rowHeight);

// The hairline between two rows, drawn at (1, 0) of every row but the first.
juce::Image rowDivider(int width);

// The four looks of an image button's images.
enum class Look { Up, Over, Down, Disabled };

struct ButtonLook
{
    juce::uint32 fill, border, glyph;
};

// The colours of a framed button in a look, lit or not. Disabled images keep their shape with
// the glyph in text3: the dimming is the button's own.
ButtonLook framedLook(Look look, bool on);

// A text button face of the size in a look: primary (the accent, bold text) or plain; the
// disabled look is the up look at 0.4 alpha.
juce::Image textButton(const Package& package, int width, int height, const juce::String& label, bool primary,
                       Look look);

// The colour a fraction t of the way from a to b.
juce::uint32 mix(juce::uint32 a, juce::uint32 b, float t);
} // namespace skingen::paint
