// SaveExportSkin: the export panel ("Mix Output") in its box at 640, 72 (378 x 568): the mix
// name on paper, the plot with its frequency and time buttons, the edit LED, the reference IR
// row, the send controls and the file save. The box image with the section captions is
// MainSkin's; the plot backgrounds, LED, help, drop-down and remove images are the controls'.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;

using paint::Look;

// A framed 24 x 24 icon button; the muted speaker is lit in the warning colours.
paint::ButtonLook iconLook(Look look, bool warn)
{
    // In the warning look the fill stays warningFill in every state. The border turns to a fixed
    // brighter colour only on hover, and the glyph drops to text3 only when disabled, so a
    // disabled muted speaker keeps its warning border.
    if (warn)
        return { warningFill, look == Look::Over ? 0xffffc857 : warning, look == Look::Disabled ? text3 : warning };
    // Every non-warning icon shares the common framed look, called with its second argument false.
    return paint::framedLook(look, false);
}

// Paints a 24 x 24 framed speaker: a cone polygon, then either a cross when muted or two sound
// arcs.
juce::Image speaker(Look look, bool muted)
{
    auto image = paint::canvas(24, 24);
    juce::Graphics g(image);
    const auto l = iconLook(look, muted);
    paint::frame(g, image.getBounds().toFloat(), l.fill, l.border, 4.0f);
    // s scales every offset from the point (cx, cy). With s = 12 the cone runs from x 5 to 11.6,
    // and its mouth spans y 6.6 to 17.4.
    const float cx = 11.0f, cy = 12.0f, s = 12.0f;
    juce::Path cone;
    cone.startNewSubPath(cx - s * 0.5f, cy - s * 0.18f);
    cone.lineTo(cx - s * 0.25f, cy - s * 0.18f);
    cone.lineTo(cx + s * 0.05f, cy - s * 0.45f);
    cone.lineTo(cx + s * 0.05f, cy + s * 0.45f);
    cone.lineTo(cx - s * 0.25f, cy + s * 0.18f);
    cone.lineTo(cx - s * 0.5f, cy + s * 0.18f);
    cone.closeSubPath();
    // setColour persists on the Graphics, so the arcs stroked below use this same glyph colour.
    g.setColour(juce::Colour(l.glyph));
    g.fillPath(cone);
    // The cross is centred at x 11 + 3.96 = 14.96, in front of the cone, with a size argument of
    // 3.6.
    if (muted)
        paint::cross(g, { cx + s * 0.33f, cy }, s * 0.3f, l.glyph, 1.3f);
    else
    {
        // Two arcs, of radius 3.6 and 6, are both centred on the cone's front edge at x 11.6.
        for (float r : { s * 0.3f, s * 0.5f })
        {
            juce::Path wave;
            // JUCE measures these angles clockwise from twelve o'clock, so pi/4 to 3pi/4 is the
            // right-facing quarter circle. The final true starts each arc as a new sub-path.
            wave.addCentredArc(cx + s * 0.05f, cy, r, r, 0.0f, juce::MathConstants<float>::pi * 0.25f,
                               juce::MathConstants<float>::pi * 0.75f, true);
            g.strokePath(wave, juce::PathStrokeType(1.3f));
        }
    }
    return image;
}

// Paints the remove button, a 24 x 24 framed cross. Only its down face leaves the shared framed
// look.
juce::Image removeBox(Look look)
{
    auto image = paint::canvas(24, 24);
    juce::Graphics g(image);
    auto l = iconLook(look, false);
    // When pressed, the button keeps the down fill and switches both border and cross to the error
    // colour.
    if (look == Look::Down)
        l = { ctlDown, error, error };
    paint::frame(g, image.getBounds().toFloat(), l.fill, l.border, 4.0f);
    // The cross is centred in the box with a size argument of 7.
    paint::cross(g, { 12.0f, 12.0f }, 7.0f, l.glyph, 1.5f);
    return image;
}

// The LED's caption, a static image under a read-only readout.
juce::Image editedCaption(const Package& package)
{
    // Paints a 52 x 16 caption. The kerning factor is a proportion of font height, so 0.6 / 11 at
    // size 11 adds about 0.6 px between letters.
    auto image = paint::canvas(52, 16);
    juce::Graphics g(image);
    auto font = package.font(11.0f, juce::Font::bold);
    font.setExtraKerningFactor(0.6f / 11.0f);
    paint::text(g, font, "EDITED", image.getBounds().toFloat(), text2, juce::Justification::centredLeft);
    return image;
}

// Paints a 354 x 1 line filled entirely with the line colour.
juce::Image divider()
{
    auto image = paint::canvas(354, 1);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(line));
    return image;
}

// For each of the four looks this adds a speaker, a muted speaker and a remove box, 12 images in
// all, followed by the caption and the divider.
void paintSaveExport(Package& package)
{
    const struct
    {
        const char* name;
        Look look;
    } looks[] = { { "up", Look::Up }, { "over", Look::Over }, { "down", Look::Down }, { "disabled", Look::Disabled } };
    for (const auto& l : looks)
    {
        // For the over look the suffix is "-over.png", which gives saveexport/speaker-over.png and
        // saveexport/speaker-muted-over.png.
        const juce::String suffix = juce::String("-") + l.name + ".png";
        package.addImage("saveexport/speaker" + suffix, speaker(l.look, false));
        package.addImage("saveexport/speaker-muted" + suffix, speaker(l.look, true));
        package.addImage("saveexport/remove-box" + suffix, removeBox(l.look));
    }
    package.addImage("saveexport/edited.png", editedCaption(package));
    package.addImage("saveexport/divider.png", divider());
}
} // namespace

SkinSection saveExportSkinSection()
{
    // These text-editor colour ids are added to the mix name label's label attributes.
    const std::vector<Attr> nameColours = {
        { "backgroundColourId", AttrKind::Colour },      { "outlineColourId", AttrKind::Colour },
        { "textColourId", AttrKind::Colour },            { "focusedOutlineColourId", AttrKind::Colour },
        { "highlightColourId", AttrKind::Colour },       { "highlightedTextColourId", AttrKind::Colour },
        { "caretColourId", AttrKind::Colour },
    };
    // The plot schema holds two background images (frequency and time), a position, the drawing
    // rectangle, and the line's colour, thickness and centerYZero flag.
    const std::vector<Attr> plot = {
        { "backgroundFreq", AttrKind::Image },     { "backgroundTime", AttrKind::Image },
        { "positionX", AttrKind::Integer },        { "positionY", AttrKind::Integer },
        { "drawableBounds", AttrKind::Rectangle }, { "lineColor", AttrKind::Colour },
        { "lineThickness", AttrKind::Size },       { "centerYZero", AttrKind::Boolean },
    };
    // The section has no section-wide attributes, keeps its widgets in the listed order, and uses
    // paintSaveExport to supply the saveexport/ images.
    return { "SaveExportSkin",
             {},
             {
                 { "editLed", ledAttributes() },
                 { "editLabel", readOutAttributes() },
                 { "mixedIrNameLabel", labelAttributes() + nameColours },
                 { "irPlotLabel", labelAttributes() },
                 { "freqPlotButton", paintedButtonAttributes() },
                 { "timePlotButton", paintedButtonAttributes() },
                 { "irPlot", plot },
                 { "cabProcessingBypassedLabel", labelAttributes() },
                 { "referenceIRQuestion", drawableButtonAttributes() },
                 { "loadReferenceIR", paintedButtonAttributes() },
                 { "referenceIRLabel", labelAttributes() },
                 { "muteReferenceIR", drawableButtonAttributes() },
                 { "unmuteReferenceIR", drawableButtonAttributes() },
                 { "removeReferenceIR", drawableButtonAttributes() },
                 { "auditionToLabel", labelAttributes() },
                 { "scratchpadDropdown", drawableButtonAttributes() },
                 { "scratchpadLabel", labelAttributes() },
                 { "easyCabButton", paintedButtonAttributes() },
                 { "sendToScratchpad", paintedButtonAttributes() },
                 { "scratchpadQuestion", drawableButtonAttributes() },
                 { "sendToUserCab", paintedButtonAttributes() },
                 { "sendToUserCabQuestion", drawableButtonAttributes() },
                 { "divider", imageAttributes() },
                 { "saveAsFile", paintedButtonAttributes() },
                 { "saveAsFileQuestion", drawableButtonAttributes() },
                 { "bubbleMessage", bubbleMessageAttributes() },
             },
             paintSaveExport };
}
} // namespace skingen
