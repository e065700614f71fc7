// TitlebarSkin: the windows' title bars, their buttons and the connection state.

#include "Paint.h"
#include "Sections.h"

namespace skingen
{
namespace
{
using namespace palette;

// Each button image is 28 x 20, and the glyph functions draw around (14, 10), the image's centre.
// The connection icon is 12 x 12.
constexpr int kButtonWidth = 28, kButtonHeight = 20, kIconSize = 12;

// There are only three looks; per the note below, the down image also serves as the disabled one.
enum class Look { Up, Over, Down };

// The window shows the down image also as the disabled one, which is how the buttons of an
// inactive window look: so down is the glyph dimmed, without a fill, and a press reads as the
// hover fill going out.
juce::Image titleButton(Look look, void (*glyph)(juce::Graphics&, juce::uint32), bool closing)
{
    auto image = paint::canvas(kButtonWidth, kButtonHeight);
    juce::Graphics g(image);
    // The default glyph colour is text3 for down and text2 for up. The over branch below replaces
    // it.
    juce::uint32 colour = look == Look::Down ? text3 : text2;
    if (look == Look::Over)
    {
        // Closing warns in the error colour; the other buttons light like every control.
        g.setColour(juce::Colour(closing ? error : ctlHover));
        // The hover fill covers the whole image with corners of radius 4.
        g.fillRoundedRectangle({ 0.0f, 0.0f, float(kButtonWidth), float(kButtonHeight) }, 4.0f);
        // Over the error fill the glyph is white; over the hover fill it is text1.
        colour = closing ? 0xffffffff : text1;
    }
    // The glyph is drawn last so that it sits on top of any fill.
    glyph(g, colour);
    return image;
}

// The cross is centred on the image with a size argument of 8 and a stroke width of 1.4.
void closeGlyph(juce::Graphics& g, juce::uint32 colour) { paint::cross(g, { 14.0f, 10.0f }, 8.0f, colour, 1.4f); }
void minimiseGlyph(juce::Graphics& g, juce::uint32 colour) { paint::bar(g, { 14.0f, 10.0f }, 10.0f, colour, 1.5f); }

// The square spans x 9.5 to 18.5 and y 5.5 to 14.5, so it is centred on (14, 10). The half-pixel
// offsets place its lines on pixel centres.
void maximiseGlyph(juce::Graphics& g, juce::uint32 colour)
{
    g.setColour(juce::Colour(colour));
    g.drawRect(juce::Rectangle<float>(9.5f, 5.5f, 9.0f, 9.0f), 1.2f);
}

// While maximised: two overlapping windows, the back one showing only its top and right edges.
void restoreGlyph(juce::Graphics& g, juce::uint32 colour)
{
    // The back window's outline starts on the front square's top edge at (11.5, 7.5). It runs up
    // to y 4.5, across to x 18.5 and down to y 11.5, then ends on the front square's right edge at
    // x 16.5.
    juce::Path back;
    back.startNewSubPath(11.5f, 7.5f);
    back.lineTo(11.5f, 4.5f);
    back.lineTo(18.5f, 4.5f);
    back.lineTo(18.5f, 11.5f);
    back.lineTo(16.5f, 11.5f);
    g.setColour(juce::Colour(colour));
    g.strokePath(back, juce::PathStrokeType(1.2f));
    // The front square spans x 9.5 to 16.5 and y 7.5 to 14.5.
    g.drawRect(juce::Rectangle<float>(9.5f, 7.5f, 7.0f, 7.0f), 1.2f);
}

// When connected, the icon is a faint 10.5 ring at 35% alpha around a solid 8-pixel dot in the
// success colour. When disconnected, it is a hollow 8.5 ring in text3.
juce::Image connectionIcon(bool connected)
{
    auto image = paint::canvas(kIconSize, kIconSize);
    juce::Graphics g(image);
    const juce::Point<float> c(6.0f, 6.0f);
    if (connected)
    {
        g.setColour(juce::Colour(success).withAlpha(0.35f));
        g.drawEllipse(juce::Rectangle<float>(10.5f, 10.5f).withCentre(c), 1.0f);
        g.setColour(juce::Colour(success));
        g.fillEllipse(juce::Rectangle<float>(8.0f, 8.0f).withCentre(c));
    }
    else
    {
        g.setColour(juce::Colour(text3));
        g.drawEllipse(juce::Rectangle<float>(8.5f, 8.5f).withCentre(c), 1.5f);
    }
    return image;
}

// Three buttons times three looks, each with a base and an -on image, make 18 images, followed by
// the two connection icons. Close and minimise use the same glyph for both, so only maximise gets
// a different -on image.
void paintTitlebar(Package& package)
{
    const struct
    {
        const char* name;
        void (*glyph)(juce::Graphics&, juce::uint32);
        void (*glyphOn)(juce::Graphics&, juce::uint32);
        bool closing;
    } buttons[] = { { "close", closeGlyph, closeGlyph, true },
                    { "minimise", minimiseGlyph, minimiseGlyph, false },
                    { "maximise", maximiseGlyph, restoreGlyph, false } };
    const struct
    {
        const char* suffix;
        Look look;
    } looks[] = { { "up", Look::Up }, { "over", Look::Over }, { "down", Look::Down } };
    for (const auto& b : buttons)
        for (const auto& l : looks)
        {
            // For maximise in the over look the base is titlebar/maximise-over. That gives
            // maximise-over.png with the square and maximise-over-on.png with the restore glyph.
            const juce::String base = juce::String("titlebar/") + b.name + "-" + l.suffix;
            package.addImage(base + ".png", titleButton(l.look, b.glyph, b.closing));
            package.addImage(base + "-on.png", titleButton(l.look, b.glyphOn, b.closing));
        }
    package.addImage("titlebar/connected.png", connectionIcon(true));
    package.addImage("titlebar/disconnected.png", connectionIcon(false));
}

// The three title bar buttons share these attributes: six images (up, over and down, each with an
// On form), a tooltip and a position.
const std::vector<Attr> kButtonAttributes = {
    { "upImage", AttrKind::Image },        { "overImage", AttrKind::Image },  { "downImage", AttrKind::Image },
    { "upImageOn", AttrKind::Image },      { "overImageOn", AttrKind::Image }, { "downImageOn", AttrKind::Image },
    { "toolTip", AttrKind::Text },         { "positionX", AttrKind::Integer }, { "positionY", AttrKind::Integer },
};
} // namespace

SkinSection titlebarSection()
{
    // The section-wide attributes are the gradient, the height and the font. Only the close button
    // adds the positionXDialog and positionYDialog pair.
    return { "TitlebarSkin",
             {
                 { "gradientTop", AttrKind::Colour },
                 { "gradientBtm", AttrKind::Colour },
                 { "height", AttrKind::Integer },
                 { "font", AttrKind::Font, "fontSize" },
                 { "fontSize", AttrKind::Size },
                 { "fontColor", AttrKind::Colour },
             },
             {
                 { "closeButton",
                   kButtonAttributes + std::vector<Attr> { { "positionXDialog", AttrKind::Integer },
                                                           { "positionYDialog", AttrKind::Integer } } },
                 { "maximizeButton", kButtonAttributes },
                 { "minimizeButton", kButtonAttributes },
                 { "connectionStatusIcon",
                   { { "iconConnected", AttrKind::Image },
                     { "iconDisconnected", AttrKind::Image },
                     { "positionX", AttrKind::Integer },
                     { "positionY", AttrKind::Integer } } },
                 { "connectionStatus", { { "fontSize", AttrKind::Size } } },
             },
             paintTitlebar };
}
} // namespace skingen
