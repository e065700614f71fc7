// MainSkin: the main window's content: its background, the header row, the frames of the IR
// slot and mixer columns, the scrolling viewport of the two, the places of the panels and the
// images of the panels' boxes.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;

// The outer corner radius; inner shapes use one less so the one-pixel border keeps an even width
// around the curves.
constexpr float kCardRadius = 6.0f;

// A card's outline and fill, with the chosen corners rounded.
void card(juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 fill, bool roundTop, bool roundBottom)
{
    // The outer shape is filled with the line colour and the same shape one pixel smaller with the
    // fill, leaving a one-pixel border; the flags round the top corners, the bottom ones or both.
    juce::Path outer, inner;
    outer.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), kCardRadius, kCardRadius,
                              roundTop, roundTop, roundBottom, roundBottom);
    const auto in = area.reduced(1.0f);
    inner.addRoundedRectangle(in.getX(), in.getY(), in.getWidth(), in.getHeight(), kCardRadius - 1.0f,
                              kCardRadius - 1.0f, roundTop, roundTop, roundBottom, roundBottom);
    g.setColour(juce::Colour(line));
    g.fillPath(outer);
    g.setColour(juce::Colour(fill));
    g.fillPath(inner);
}

// A card title: bold capitals in the caption colour, spaced out.
void caption(const Package& package, juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area,
             float height = 12.0f)
{
    auto font = package.font(height, juce::Font::bold);
    // A factor of 1 / height adds one pixel between letters at any size.
    font.setExtraKerningFactor(1.0f / height);
    paint::text(g, font, s.toUpperCase(), area, text2, juce::Justification::centredLeft);
}

juce::Image background()
{
    // The 1026 x 648 window background: the base colour, a 64-pixel header band and a one-pixel
    // rule at y 64.
    auto image = paint::canvas(1026, 648);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(bg0));
    g.setColour(juce::Colour(bg2));
    g.fillRect(0, 0, 1026, 64);
    g.setColour(juce::Colour(line));
    g.fillRect(0, 64, 1026, 1);
    return image;
}

// The top of a column: the card's rounded top with its title; the rows continue below.
juce::Image frameTop(const Package& package, int width, const juce::String& title)
{
    auto image = paint::canvas(width, 28);
    juce::Graphics g(image);
    // The card is 36 high in a 28-high image, so its bottom edge is cut off and the sides run open
    // to the image's bottom.
    card(g, { 0.0f, 0.0f, float(width), 36.0f }, bg2, true, false);
    g.setColour(juce::Colour(line));
    // The rule under the 27-pixel title row, inset one pixel to keep the side borders.
    g.fillRect(1, 27, width - 2, 1);
    caption(package, g, title, { 12.0f, 0.0f, 160.0f, 27.0f });
    return image;
}

// The foot of a column: the card's rounded bottom under the last row.
juce::Image frameBottom(int width)
{
    auto image = paint::canvas(width, 28);
    juce::Graphics g(image);
    // Starting 8 pixels above the image cuts off the card's top edge; at 36 high it ends at y 28,
    // the image's bottom, showing only the sides and the rounded bottom.
    card(g, { 0.0f, -8.0f, float(width), 36.0f }, bg2, false, true);
    g.setColour(juce::Colour(line));
    // A one-pixel rule across the top, where the card's own top edge was cut off.
    g.fillRect(1, 0, width - 2, 1);
    return image;
}

// A panel's box: a card with a header band and its title.
juce::Image box(const Package& package, int width, int height, const juce::String& title)
{
    auto image = paint::canvas(width, height);
    juce::Graphics g(image);
    card(g, { 0.0f, 0.0f, float(width), float(height) }, bg1, true, true);
    juce::Path header;
    // The band sits inside the one-pixel border with the inner radius, 5, so it follows the card's
    // rounded top; it is 26 high, with the rule at y 27 below it.
    header.addRoundedRectangle(1.0f, 1.0f, float(width - 2), 26.0f, kCardRadius - 1.0f, kCardRadius - 1.0f, true,
                               true, false, false);
    g.setColour(juce::Colour(bg2));
    g.fillPath(header);
    g.setColour(juce::Colour(line));
    g.fillRect(1, 27, width - 2, 1);
    caption(package, g, title, { 12.0f, 0.0f, 300.0f, 27.0f });
    return image;
}

// The IR browser's box: the card, with the light sheet the list's dark names stand on.
juce::Image browserBox(const Package& package)
{
    auto image = box(package, 730, 568, "IR Browser");
    juce::Graphics g(image);
    // The sheet leaves 12 pixels either side in the 730-wide box (12 + 706 + 12) and ends at y
    // 556, 12 above the bottom.
    paint::frame(g, { 12.0f, 112.0f, 706.0f, 444.0f }, paper, paperLine, 2.0f);
    return image;
}

enum class Look { Up, Over, Down, Disabled };
// Pairs each of the four looks with its file suffix; paintMain loops over all of them.
const struct
{
    const char* suffix;
    Look look;
} kLooks[] = { { "up", Look::Up }, { "over", Look::Over }, { "down", Look::Down }, { "disabled", Look::Disabled } };

// The glyph colour of an image button in each look.
juce::uint32 glyphColour(Look look)
{
    // Up breaks out and shares the final return.
    switch (look)
    {
        case Look::Over: return text1;
        case Look::Down: return accent;
        case Look::Disabled: return text3;
        case Look::Up: break;
    }
    return text2;
}

// Up and Disabled both get the plain control fill.
juce::uint32 controlFill(Look look) { return look == Look::Over ? ctlHover : look == Look::Down ? ctlDown : ctl; }

// downRing is the pressed ring: the help button passes accent, Clear all passes error.
juce::uint32 controlRing(Look look, juce::uint32 downRing)
{
    return look == Look::Over ? lineHover : look == Look::Down ? downRing : lineStrong;
}

// The wordmark that opens the About box: the name spaced out and the version badge.
juce::Image wordmark(const Package& package, Look look)
{
    auto image = paint::canvas(112, 20);
    juce::Graphics g(image);
    auto font = package.font(13.0f, juce::Font::bold);
    // 2.2/13 at 13 points puts 2.2 pixels between letters.
    font.setExtraKerningFactor(2.2f / 13.0f);
    const auto colour = look == Look::Disabled ? text3 : look == Look::Over ? 0xffffffff : text1;
    // Down overrides the colour chosen above; the name is right-aligned in the first 92 pixels,
    // ending 5 pixels before the badge at x 97.
    paint::text(g, font, "TONMIRA", { 0.0f, 0.0f, 92.0f, 20.0f }, look == Look::Down ? accentText : colour,
                juce::Justification::centredRight);
    const juce::Rectangle<float> badge(97.0f, 3.0f, 15.0f, 14.0f);
    g.setColour(juce::Colour(look == Look::Disabled ? text3 : look == Look::Down ? accentText : accent));
    g.fillRoundedRectangle(badge, 3.0f);
    paint::text(g, package.font(12.0f, juce::Font::bold), "3", badge, onAccent);
    return image;
}

// The round help button, 20 x 20.
juce::Image help(const Package& package, Look look)
{
    auto image = paint::canvas(20, 20);
    juce::Graphics g(image);
    // A 16-pixel ring inset 2 pixels in the 20-pixel image; the fill one pixel inside leaves a
    // one-pixel ring.
    const juce::Rectangle<float> ring(2.0f, 2.0f, 16.0f, 16.0f);
    g.setColour(juce::Colour(controlRing(look, accent)));
    g.fillEllipse(ring);
    g.setColour(juce::Colour(controlFill(look)));
    g.fillEllipse(ring.reduced(1.0f));
    paint::text(g, package.font(11.0f, juce::Font::bold), "?", ring.translated(0.0f, 0.5f), glyphColour(look));
    return image;
}

// "Clear all": removes every IR, 72 x 20.
juce::Image clearAll(const Package& package, Look look)
{
    auto image = paint::canvas(72, 20);
    juce::Graphics g(image);
    paint::frame(g, { 0.0f, 0.0f, 72.0f, 20.0f }, controlFill(look), controlRing(look, error), 4.0f);
    // The cross is centred at (11,10), left of the text at x 19; pressed, it takes the error
    // colour.
    paint::cross(g, { 11.0f, 10.0f }, 6.0f, look == Look::Down ? error : glyphColour(look), 1.4f);
    paint::text(g, package.font(12.0f), "Clear all", { 19.0f, 0.0f, 49.0f, 20.0f },
                look == Look::Disabled ? text3 : text1, juce::Justification::centredLeft);
    return image;
}

// The Quelvar badge, 16 x 16.
juce::Image quelvar(const Package& package, Look look)
{
    auto image = paint::canvas(16, 16);
    juce::Graphics g(image);
    const auto ring = look == Look::Disabled ? text3 : look == Look::Over ? accentText : accent;
    // Pressed swaps the accent fill for the pressed control fill; disabled greys the ring and
    // letter.
    paint::frame(g, { 0.0f, 0.0f, 16.0f, 16.0f }, look == Look::Down ? ctlDown : accentFill, ring, 3.0f);
    paint::text(g, package.font(11.0f, juce::Font::bold), "Q", { 0.0f, 0.5f, 16.0f, 16.0f },
                look == Look::Disabled ? text3 : accentText);
    return image;
}

// The export panel's box, with the captions of its reference-IR and send sections.
juce::Image exportBox(const Package& package)
{
    auto image = box(package, 378, 568, "Mix Output");
    juce::Graphics g(image);
    // The section captions are 11 points, under the box title's 12.
    caption(package, g, "Reference IR", { 12.0f, 348.0f, 200.0f, 14.0f }, 11.0f);
    caption(package, g, "Send to Device", { 12.0f, 408.0f, 200.0f, 14.0f }, 11.0f);
    return image;
}

// The frame pieces come in two widths: 268 for the IR slot column, 336 for the mixer column.
void paintMain(Package& package)
{
    package.addImage("main/background.png", background());
    package.addImage("main/selector-frame-top.png", frameTop(package, 268, "IR Slots"));
    package.addImage("main/mixer-frame-top.png", frameTop(package, 336, "IR Mixer"));
    package.addImage("main/selector-frame-bottom.png", frameBottom(268));
    package.addImage("main/mixer-frame-bottom.png", frameBottom(336));
    package.addImage("main/save-export-box.png", exportBox(package));
    package.addImage("main/browser-box.png", browserBox(package));
    // Each of the four buttons gets an image per look, e.g. main/help-over.png: 16 images.
    for (const auto& l : kLooks)
    {
        const juce::String suffix = juce::String("-") + l.suffix + ".png";
        package.addImage("main/about" + suffix, wordmark(package, l.look));
        package.addImage("main/help" + suffix, help(package, l.look));
        package.addImage("main/clear-all" + suffix, clearAll(package, l.look));
        package.addImage("main/quelvar" + suffix, quelvar(package, l.look));
    }
}
} // namespace

SkinSection mainSkinSection()
{
    // One attribute list shared by SelectorBox, MixerBox, SaveExportBox and BrowserBox: an icon
    // image and its place and size.
    const std::vector<Attr> box = { { "icon", AttrKind::Image },
                                    { "positionX", AttrKind::Integer },
                                    { "positionY", AttrKind::Integer },
                                    { "width", AttrKind::Integer },
                                    { "height", AttrKind::Integer } };
    // MainSkin has no attributes of its own, only widgets.
    return { "MainSkin",
             {},
             {
                 { "TonmiraBackground", imageAttributes() },
                 { "TonmiraAbout", drawableButtonAttributes() },
                 { "mixerButton", paintedButtonAttributes() },
                 { "browserButton", paintedButtonAttributes() },
                 { "progressBar",
                   { { "bounds", AttrKind::Rectangle },
                     { "foregroundColor", AttrKind::Colour },
                     { "backgroundColor", AttrKind::Colour },
                     { "text", AttrKind::Text } } },
                 { "liveModeButton", paintedButtonAttributes() },
                 { "liveModeBypassButton", paintedButtonAttributes() },
                 { "liveModeHelp", drawableButtonAttributes() },
                 { "SelectorFrameTop", drawableButtonAttributes() },
                 { "XAll", drawableButtonAttributes() },
                 { "MixerFrameTop", drawableButtonAttributes() },
                 { "mixModeLabel", labelAttributes() },
                 { "parallelButton", paintedButtonAttributes() },
                 { "seriesButton", paintedButtonAttributes() },
                 { "mixModeHelp", drawableButtonAttributes() },
                 { "SelectorMixerViewport",
                   { { "positionX", AttrKind::Integer },
                     { "positionY", AttrKind::Integer },
                     { "height", AttrKind::Integer },
                     { "scrollBarPadding", AttrKind::Integer },
                     { "scrollBarThickness", AttrKind::Integer },
                     { "scrollBarBackgroundColor", AttrKind::Colour },
                     { "scrollBarThumbColor", AttrKind::Colour },
                     { "scrollBarTrackColor", AttrKind::Colour } } },
                 { "SelectorBox", box },
                 { "MixerBox", box },
                 { "SelectorFrameBottom", drawableButtonAttributes() },
                 { "QuelvarIcon", drawableButtonAttributes() },
                 { "QuelvarLabel", labelAttributes() },
                 { "MixerFrameBottom", drawableButtonAttributes() },
                 { "SaveExportBox", box },
                 { "BrowserBox", box },
                 { "IRCaptureBackground", imageAttributes() },
                 { "bubbleMessage", bubbleMessageAttributes() },
             },
             paintMain };
}
} // namespace skingen
