/*
 * Drawing helpers for the section painters. canvas() gives a cleared ARGB software image, and the
 * other functions draw boxes, strokes and text onto a juce::Graphics using packed ARGB colours.
 * Each drawing helper sets the colour it needs itself, so calls only have to follow a
 * back-to-front order. rowBackground, rowDivider and textButton build whole images from the
 * palette; textButton draws its label through Package::font, so the package's typefaces must be
 * added before it is called.
 */
#include "Paint.h"

#include "SkinGen.h"

namespace skingen::paint
{
juce::Image canvas(int width, int height)
{
    // Passing true clears the pixels, so the image starts fully transparent.
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

void frame(juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 fill, juce::uint32 border, float radius,
           float borderWidth)
{
    // The border is filled first as the whole rounded box, then the fill covers it inset by
    // borderWidth, so the border shows only as a ring. Example: radius 4 and width 1 give an inner
    // radius of 3; jmax holds the inner radius at 0 when the width exceeds the radius.
    g.setColour(juce::Colour(border));
    g.fillRoundedRectangle(area, radius);
    g.setColour(juce::Colour(fill));
    g.fillRoundedRectangle(area.reduced(borderWidth), juce::jmax(0.0f, radius - borderWidth));
}

void cross(juce::Graphics& g, juce::Point<float> centre, float size, juce::uint32 colour, float thickness)
{
    // h is half the size, so the two strokes join opposite corners of a size-by-size square around
    // the centre.
    const float h = size / 2.0f;
    juce::Path p;
    p.startNewSubPath(centre.x - h, centre.y - h);
    p.lineTo(centre.x + h, centre.y + h);
    p.startNewSubPath(centre.x - h, centre.y + h);
    p.lineTo(centre.x + h, centre.y - h);
    g.setColour(juce::Colour(colour));
    g.strokePath(p, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void bar(juce::Graphics& g, juce::Point<float> centre, float width, juce::uint32 colour, float thickness)
{
    g.setColour(juce::Colour(colour));
    g.fillRect(juce::Rectangle<float>(width, thickness).withCentre(centre));
}

void plus(juce::Graphics& g, juce::Point<float> centre, float size, juce::uint32 colour, float thickness)
{
    // bar also sets the colour, which the vertical stroke then reuses.
    bar(g, centre, size, colour, thickness);
    g.fillRect(juce::Rectangle<float>(thickness, size).withCentre(centre));
}

void text(juce::Graphics& g, const juce::Font& font, const juce::String& s, juce::Rectangle<float> area,
          juce::uint32 colour, juce::Justification justification)
{
    g.setColour(juce::Colour(colour));
    g.setFont(font);
    g.drawText(s, area, justification, false);
}

juce::uint32 mix(juce::uint32 a, juce::uint32 b, float t)
{
    // t = 0 gives a and t = 1 gives b; values in between blend every channel, alpha included.
    return juce::Colour(a).interpolatedWith(juce::Colour(b), t).getARGB();
}
juce::Image rowBackground(int width, int rowHeight)
{
    using namespace palette;
    // The image is two rows tall: the row on top and the drawer band below it.
    auto image = canvas(width, 2 * rowHeight);
    juce::Graphics g(image);
    // Everything is first painted in the line colour; the inner fills then leave one-pixel columns
    // at x = 0 and x = width - 1. For example, with width 200 the fills cover x = 1 to 198.
    g.fillAll(juce::Colour(line));
    g.setColour(juce::Colour(bg1));
    g.fillRect(1, 0, width - 2, rowHeight);
    g.setColour(juce::Colour(drawer));
    g.fillRect(1, rowHeight, width - 2, rowHeight);
    // The drawer lies under the row: a dark edge and a soft shadow below it.
    g.setColour(juce::Colour(0xff0a0c0e));
    // The dark edge is the drawer's first pixel row, and the shadow covers the three rows below
    // it.
    g.fillRect(1, rowHeight, width - 2, 1);
    g.setColour(juce::Colour(0x28000000));
    g.fillRect(1, rowHeight + 1, width - 2, 3);
    return image;
}

juce::Image rowDivider(int width)
{
    // Two pixels narrower than the row, so when drawn at x = 1 it spans only the space between the
    // side edges.
    auto image = canvas(width - 2, 1);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(palette::line));
    return image;
}

ButtonLook framedLook(Look look, bool on)
{
    using namespace palette;
    // A lit button takes the accent colours in every look; only its glyph changes when it is
    // disabled.
    if (on)
        return { accentFill, accent, look == Look::Disabled ? text3 : accentText };
    switch (look)
    {
        case Look::Over: return { ctlHover, lineHover, text1 };
        case Look::Down: return { ctlDown, accent, accent };
        case Look::Disabled: return { ctl, lineStrong, text3 };
        case Look::Up: break;
    }
    return { ctl, lineStrong, text2 };
}

juce::Image textButton(const Package& package, int width, int height, const juce::String& label, bool primary,
                       Look look)
{
    using namespace palette;
    constexpr juce::uint32 primaryOver = 0xff63b4ff, primaryDown = 0xff3a92e6, primaryEdge = 0xff2f7fcc;
    auto image = canvas(width, height);
    juce::Graphics g(image);
    // These defaults cover the plain up and disabled looks; the disabled look is dimmed after
    // drawing.
    juce::uint32 fill = ctl, border = lineStrong, colour = text1;
    if (primary)
    {
        fill = look == Look::Over ? primaryOver : look == Look::Down ? primaryDown : accent;
        // A primary button's border matches its fill, so a separate edge shows only in the down
        // look.
        border = look == Look::Down ? primaryEdge : fill;
        colour = onAccent;
    }
    else if (look == Look::Over)
    {
        fill = ctlHover;
        border = lineHover;
    }
    else if (look == Look::Down)
    {
        fill = ctlDown;
        border = accent;
    }
    frame(g, image.getBounds().toFloat(), fill, border, 4.0f);
    text(g, package.font(13.0f, primary ? juce::Font::bold : juce::Font::plain), label, image.getBounds().toFloat(),
         colour);
    if (look == Look::Disabled)
        image.multiplyAllAlphas(0.4f);
    return image;
}
} // namespace skingen::paint
