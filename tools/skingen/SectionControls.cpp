// The painted families of the skinned controls, for the panels' sections to name: knob face and
// pointer, value fields, the level slider's track and thumb, LEDs, check boxes and switches,
// image-button sets, the two plot backgrounds and the badge overlay. Every image lies under
// "controls/".
//
// Image-button sets hold eight images named <kind>-<look>[-on].png, look being up, over, down
// or disabled: the off state, and with "-on" the lit state.

#include "Paint.h"
#include "Sections.h"

#include <cmath>

namespace skingen
{
namespace
{
using namespace palette;

// Grid colours for the two plots: minor lines, major lines, and the zero or decade lines, which
// are the brightest.
constexpr juce::uint32 gridMinor = 0xff171b20;
constexpr juce::uint32 gridMajor = 0xff232930;
constexpr juce::uint32 gridZero = 0xff343b44;
// Colours for the slider thumb at rest: the face, its edge and the grip line across its middle.
constexpr juce::uint32 thumbFill = 0xffc9cfd6;
constexpr juce::uint32 thumbEdge = 0xff8c96a1;
constexpr juce::uint32 thumbGrip = 0xff4a525c;
// The bright spot drawn up and left of centre on a lit LED.
constexpr juce::uint32 ledHighlight = 0xffffe7b0;

// ---------------------------------------------------------------- knob
// The travel of the knob: +-2.4 rad (about 137.5 degrees) either side of straight up.
constexpr float kKnobTravel = 2.4f;
// The face and the pointer are both this size, so the pointer can be laid over the face and
// rotated about the same centre.
constexpr int kKnobSize = 36;

// Angle runs clockwise from straight up, in radians. x uses sin and y subtracts cos because screen
// y grows downward. For example, angle 0 at radius 15 about (18, 18) gives (18, 3).
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
}

// Layers from the back: a well disc of radius r - 1 = 17, the travel arc at radius 15, tick marks
// at both ends from radius 17 in to 13, then a cap of radius 11.
juce::Image knobFace()
{
    auto image = paint::canvas(kKnobSize, kKnobSize);
    juce::Graphics g(image);
    const juce::Point<float> c(kKnobSize / 2.0f, kKnobSize / 2.0f);
    const float r = kKnobSize / 2.0f;
    g.setColour(juce::Colour(well));
    g.fillEllipse(juce::Rectangle<float>(2 * (r - 1), 2 * (r - 1)).withCentre(c));

    juce::Path arc;
    // addCentredArc measures angles clockwise from 12 o'clock, like onCircle, so the arc spans
    // exactly the pointer's travel.
    arc.addCentredArc(c.x, c.y, r - 3, r - 3, 0.0f, -kKnobTravel, kKnobTravel, true);
    g.setColour(juce::Colour(lineStrong));
    g.strokePath(arc, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour(juce::Colour(text3));
    for (float a : { -kKnobTravel, kKnobTravel })
        g.drawLine(juce::Line<float>(onCircle(c, r - 1, a), onCircle(c, r - 5, a)), 1.0f);

    // The cap is 22 pixels across. Its outline is drawn 0.5 inside so the 1-pixel stroke stays
    // within the filled disc.
    const auto cap = juce::Rectangle<float>(2 * (r - 7), 2 * (r - 7)).withCentre(c);
    g.setColour(juce::Colour(ctl));
    g.fillEllipse(cap);
    g.setColour(juce::Colour(lineStrong));
    g.drawEllipse(cap.reduced(0.5f), 1.0f);
    return image;
}

// The pointer at rest points straight up; the knob rotates the whole image about its centre,
// which is why it has the face's size.
juce::Image knobPointer()
{
    auto image = paint::canvas(kKnobSize, kKnobSize);
    juce::Graphics g(image);
    const juce::Point<float> c(kKnobSize / 2.0f, kKnobSize / 2.0f);
    const float r = kKnobSize / 2.0f;
    g.setColour(juce::Colour(accent));
    juce::Path line;
    // The stroke runs from radius 3 out to r - 9 = 9. The dot at r - 3 = 15 sits on the face's
    // travel arc.
    line.startNewSubPath(onCircle(c, 3.0f, 0.0f));
    line.lineTo(onCircle(c, r - 9, 0.0f));
    g.strokePath(line, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse(juce::Rectangle<float>(4.8f, 4.8f).withCentre(onCircle(c, r - 3, 0.0f)));
    return image;
}

// ---------------------------------------------------------------- fields
juce::Image field(int width, int height)
{
    // A plain well with a hairline border. The caller picks the size: 60 x 20 and 68 x 24 are used
    // below.
    auto image = paint::canvas(width, height);
    juce::Graphics g(image);
    paint::frame(g, image.getBounds().toFloat(), well, line, 4.0f);
    return image;
}

// ---------------------------------------------------------------- level slider
constexpr int kTrackWidth = 236, kTrackHeight = 24, kThumbWidth = 12, kThumbHeight = 20;

// Where the level taper puts 0 dB on the thumb's travel (of 0..1).
float zeroDecibelPosition()
{
    // The gain 10^(-12/20), about 0.251, goes through the taper log10((g + 0.0127) / 0.0127) /
    // 1.9. That gives log10(20.78) / 1.9, about 0.69.
    const double level = std::pow(10.0, -12.0 / 20.0);
    return static_cast<float>(std::log10((level + 0.0127) / 0.0127) / 1.9);
}

juce::Image sliderTrack()
{
    auto image = paint::canvas(kTrackWidth, kTrackHeight);
    juce::Graphics g(image);
    paint::frame(g, { 0.0f, 10.0f, float(kTrackWidth), 4.0f }, well, line, 2.0f);
    // The thumb's centre travels from 6 to 230, so the mark lands at about 6 + 0.69 x 224, roughly
    // 161. Marks go above and below the groove, which fills y 10 to 14.
    const float x = kThumbWidth / 2.0f + zeroDecibelPosition() * (kTrackWidth - kThumbWidth);
    g.setColour(juce::Colour(text3));
    g.fillRect(juce::Rectangle<float>(x - 1.0f, 3.0f, 1.0f, 4.0f));
    g.fillRect(juce::Rectangle<float>(x - 1.0f, 17.0f, 1.0f, 4.0f));
    return image;
}

juce::Image sliderThumb(bool down)
{
    auto image = paint::canvas(kThumbWidth, kThumbHeight);
    juce::Graphics g(image);
    // Pressed, the face turns to text1 with an accent edge.
    paint::frame(g, image.getBounds().toFloat(), down ? text1 : thumbFill, down ? accent : thumbEdge, 3.0f);
    g.setColour(juce::Colour(thumbGrip));
    // A 1-pixel grip line across the middle, inset 3 pixels on each side.
    g.fillRect(juce::Rectangle<float>(3.0f, 9.5f, kThumbWidth - 6.0f, 1.0f));
    return image;
}

// ---------------------------------------------------------------- LED
juce::Image led(bool on)
{
    auto image = paint::canvas(10, 10);
    juce::Graphics g(image);
    const juce::Point<float> c(5.0f, 5.0f);
    if (on)
    {
        // Lit: a 10-pixel halo at 24% alpha, an 8-pixel core, and a 3-pixel highlight moved up and
        // left by 1.
        g.setColour(juce::Colour(warning).withAlpha(0.24f));
        g.fillEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(c));
        g.setColour(juce::Colour(warning));
        g.fillEllipse(juce::Rectangle<float>(8.0f, 8.0f).withCentre(c));
        g.setColour(juce::Colour(ledHighlight));
        g.fillEllipse(juce::Rectangle<float>(3.0f, 3.0f).withCentre(c - juce::Point<float>(1.0f, 1.0f)));
    }
    else
    {
        // Unlit: a 9-pixel frame whose corner radius of 4.5 makes it a disc.
        paint::frame(g, juce::Rectangle<float>(9.0f, 9.0f).withCentre(c), ctl, lineStrong, 4.5f);
    }
    return image;
}

// ---------------------------------------------------------------- check box and switch
juce::Image checkBox(bool on)
{
    auto image = paint::canvas(16, 16);
    juce::Graphics g(image);
    // Checked, fill and border are both accent and the tick is drawn in onAccent over them.
    paint::frame(g, image.getBounds().toFloat(), on ? accent : ctl, on ? accent : lineStrong, 3.0f);
    if (on)
    {
        juce::Path tick;
        tick.startNewSubPath(4.0f, 8.5f);
        tick.lineTo(7.0f, 11.5f);
        tick.lineTo(12.5f, 5.0f);
        g.setColour(juce::Colour(onAccent));
        g.strokePath(tick, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return image;
}

juce::Image toggleSwitch(bool on)
{
    auto image = paint::canvas(28, 16);
    juce::Graphics g(image);
    // A corner radius of 8 on a 16-pixel height makes a pill.
    paint::frame(g, image.getBounds().toFloat(), on ? accentFill : ctl, on ? accent : lineStrong, 8.0f);
    // The 10-pixel knob is centred at x 8 or x 20, which leaves 3 pixels to the near edge of the
    // 28-pixel track either way.
    const juce::Point<float> knob(on ? 20.0f : 8.0f, 8.0f);
    g.setColour(juce::Colour(on ? accent : text2));
    g.fillEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(knob));
    return image;
}

// ---------------------------------------------------------------- image-button sets
using paint::ButtonLook;
using paint::framedLook;
using paint::Look;

void chevron(juce::Graphics& g, juce::Point<float> c, float size, juce::uint32 colour, bool up)
{
    // h is half the width and v a quarter of the size, negated for up. With size 8 pointing down,
    // the path runs (x-4, y-2), (x, y+2), (x+4, y-2), so the apex is below.
    const float h = size / 2.0f, v = size / 4.0f * (up ? -1.0f : 1.0f);
    juce::Path p;
    p.startNewSubPath(c.x - h, c.y - v);
    p.lineTo(c.x, c.y + v);
    p.lineTo(c.x + h, c.y - v);
    g.setColour(juce::Colour(colour));
    g.strokePath(p, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

using SetPainter = juce::Image (*)(const Package&, Look, bool);

// A framed button face of the size in the look, with the glyph drawn over it.
template <typename Glyph>
juce::Image framedButton(int width, int height, Look look, bool on, Glyph&& glyph)
{
    // The glyph callable receives the ButtonLook, so its colours follow the same look and lit
    // state as the frame.
    auto image = paint::canvas(width, height);
    juce::Graphics g(image);
    const auto l = framedLook(look, on);
    paint::frame(g, image.getBounds().toFloat(), l.fill, l.border, 4.0f);
    glyph(g, l);
    return image;
}

// A 16-pixel disc in the border colour with a 14-pixel fill disc on top leaves a 1-pixel ring. The
// "?" is nudged down half a pixel.
juce::Image helpButton(const Package& package, Look look, bool on)
{
    auto image = paint::canvas(20, 20);
    juce::Graphics g(image);
    const auto l = framedLook(look, on);
    g.setColour(juce::Colour(l.border));
    g.fillEllipse(2.0f, 2.0f, 16.0f, 16.0f);
    g.setColour(juce::Colour(l.fill));
    g.fillEllipse(3.0f, 3.0f, 14.0f, 14.0f);
    paint::text(g, package.font(11.0f, juce::Font::bold), "?", { 0.0f, 0.5f, 20.0f, 20.0f }, l.glyph);
    return image;
}

// The cross alone at rest; a box appears under the mouse, while pressed and when lit.
juce::Image removeButton(const Package&, Look look, bool on)
{
    auto image = paint::canvas(20, 20);
    juce::Graphics g(image);
    const auto l = framedLook(look, on);
    // Down swaps both the border and the cross to the error colour. Up and disabled while unlit
    // draw no frame.
    if (look == Look::Over || look == Look::Down || on)
        paint::frame(g, image.getBounds().toFloat(), l.fill, look == Look::Down ? error : l.border, 4.0f);
    paint::cross(g, { 10.0f, 10.0f }, 7.0f, look == Look::Down ? error : l.glyph, 1.5f);
    return image;
}

// Lit, the drawer it opens is open: the arrow points up.
juce::Image toolsButton(const Package& package, Look look, bool on)
{
    // The caption takes x 8 to 46 and the chevron is centred at 51. Passing on as up flips the
    // arrow when the drawer is open.
    return framedButton(64, 20, look, on, [&](juce::Graphics& g, const ButtonLook& l) {
        paint::text(g, package.font(12.0f), "Tools", { 8.0f, 0.0f, 38.0f, 20.0f }, l.glyph,
                    juce::Justification::centredLeft);
        chevron(g, { 51.0f, 10.0f }, 8.0f, l.glyph, on);
    });
}

juce::Image phaseButton(const Package& package, Look look, bool on)
{
    return framedButton(28, 20, look, on, [&](juce::Graphics& g, const ButtonLook& l) {
        // Character 0xd8 of the package font, bold, centred in the whole 28 x 20 face.
        paint::text(g, package.font(12.0f, juce::Font::bold), juce::String::charToString(0xd8),
                    { 0.0f, 0.0f, 28.0f, 20.0f }, l.glyph);
    });
}

// A drop-down's picture: the box and its arrow. The chosen text is a label laid over it.
template <int width, int height>
juce::Image dropdownButton(const Package&, Look look, bool on)
{
    // Each width and height pair is its own function, so every instance matches SetPainter and can
    // go to addButtonSet.
    return framedButton(width, height, look, on, [&](juce::Graphics& g, const ButtonLook& l) {
        // The arrow sits 12 pixels in from the right edge, vertically centred. A text1 glyph
        // colour is dimmed to text2; any other glyph colour passes through.
        chevron(g, { float(width - 12), float(height) / 2.0f }, 8.0f, l.glyph == text1 ? text2 : l.glyph, on);
    });
}

// A plain button face for an image button with a caption.
juce::Image boxButton(const Package&, Look look, bool on)
{
    // The empty glyph leaves only the 84 x 24 face; the caption comes from the widget.
    return framedButton(84, 24, look, on, [](juce::Graphics&, const ButtonLook&) {});
}

void addButtonSet(Package& package, const juce::String& kind, SetPainter painter)
{
    const struct
    {
        const char* name;
        Look look;
    } looks[] = { { "up", Look::Up }, { "over", Look::Over }, { "down", Look::Down }, { "disabled", Look::Disabled } };
    // Four looks times two states gives eight images per set, for example
    // "controls/tools-over-on.png". Each call passes the package so the painter can take fonts
    // from it.
    for (const auto& l : looks)
        for (bool on : { false, true })
            package.addImage("controls/" + kind + "-" + l.name + (on ? "-on" : "") + ".png", painter(package, l.look, on));
}

// ---------------------------------------------------------------- plots
constexpr int kPlotWidth = 354, kPlotHeight = 240;

void vline(juce::Graphics& g, float x, juce::Rectangle<float> area, juce::uint32 colour)
{
    g.setColour(juce::Colour(colour));
    // Flooring x puts the 1-pixel line on a whole pixel so it stays sharp. It covers the full
    // height of the area.
    g.fillRect(juce::Rectangle<float>(std::floor(x), area.getY(), 1.0f, area.getHeight()));
}

void hline(juce::Graphics& g, float y, juce::Rectangle<float> area, juce::uint32 colour)
{
    g.setColour(juce::Colour(colour));
    g.fillRect(juce::Rectangle<float>(area.getX(), std::floor(y), area.getWidth(), 1.0f));
}

// The frame and the drawable area inside it: inset by 1 on every side.
juce::Rectangle<float> plotFrame(juce::Graphics& g)
{
    // The frame is painted first. The returned area is 1 pixel inside it, so grid lines drawn
    // there leave the border alone.
    const juce::Rectangle<float> all(0.0f, 0.0f, float(kPlotWidth), float(kPlotHeight));
    paint::frame(g, all, well, line, 4.0f);
    return all.reduced(1.0f);
}

// Frequency: x = w log10(f / 20) / 3 over 20 Hz to 20 kHz; the top is 6 dB above the peak and
// the height spans 40 dB.
juce::Image frequencyPlot(const Package& package)
{
    auto image = paint::canvas(kPlotWidth, kPlotHeight);
    juce::Graphics g(image);
    const auto area = plotFrame(g);
    // log10(f / 20) / 3 is 0 at 20 Hz and 1 at 20 kHz. For 1 kHz, log10(50) / 3 is about 0.566,
    // giving x of about 1 + 352 x 0.566, roughly 200.
    auto fx = [&](double f) { return area.getX() + area.getWidth() * float(std::log10(f / 20.0) / 3.0); };
    for (double f : { 30, 40, 60, 70, 80, 90, 300, 400, 600, 700, 800, 900, 3000, 4000, 6000, 7000, 8000, 9000 })
        vline(g, fx(f), area, gridMinor);
    for (double f : { 50, 200, 500, 2000, 5000 })
        vline(g, fx(f), area, gridMajor);
    for (double f : { 100, 1000, 10000 })
        vline(g, fx(f), area, gridZero);
    const char* levels[] = { "0 dB", "-10", "-20", "-30" };
    const auto small = package.font(11.0f);
    for (int k = 0; k < 4; ++k)
    {
        // The line for k sits (6 + 10k) / 40 of the height down. With the 238-pixel area, 0 dB
        // lands at about y 36.7 and -30 at 36/40 of the height. Each label sits in the 13 pixels
        // just above its line.
        const float y = area.getY() + area.getHeight() * float(6 + 10 * k) / 40.0f;
        hline(g, y, area, k == 0 ? gridZero : gridMajor);
        paint::text(g, small, levels[k], { area.getX() + 4.0f, y - 14.0f, 40.0f, 13.0f }, text2,
                    juce::Justification::centredLeft);
    }
    const struct
    {
        double f;
        const char* text;
    } ticks[] = { { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" },
                  { 1000, "1k" }, { 2000, "2k" },   { 5000, "5k" },   { 10000, "10k" } };
    for (const auto& t : ticks)
        paint::text(g, small, t.text, { fx(t.f) - 20.0f, area.getBottom() - 15.0f, 40.0f, 13.0f }, text2);
    paint::text(g, small, "Hz", { area.getRight() - 26.0f, area.getBottom() - 15.0f, 22.0f, 13.0f }, text3,
                juce::Justification::centredRight);
    return image;
}

// Time: the zero line in the middle and a line per millisecond of 400 samples at 48 kHz.
juce::Image timePlot(const Package& package)
{
    auto image = paint::canvas(kPlotWidth, kPlotHeight);
    juce::Graphics g(image);
    const auto area = plotFrame(g);
    const auto small = package.font(11.0f);
    for (int k = 1; k <= 8; ++k)
    {
        // At 48 samples per millisecond, line k falls at sample 48k of indices 0 to 399. The
        // eighth line is at 384/399, about 0.96 of the width. Only even k, which are major lines,
        // get a label: 2, 4, 6 and 8 ms.
        const float x = area.getX() + area.getWidth() * float(48 * k) / 399.0f;
        vline(g, x, area, k % 2 == 0 ? gridMajor : gridMinor);
        if (k % 2 == 0)
            paint::text(g, small, juce::String(k) + " ms", { x - 20.0f, area.getBottom() - 15.0f, 40.0f, 13.0f },
                        text2);
    }
    // Minor lines at a quarter and three quarters of the height, with the zero line between them.
    for (float k : { 0.25f, 0.75f })
        hline(g, area.getY() + area.getHeight() * k, area, gridMinor);
    hline(g, area.getCentreY(), area, gridZero);
    return image;
}

// ---------------------------------------------------------------- overlay
// A badge for an image overlay; the overlay draws its text over it.
juce::Image badge()
{
    // A 176 x 20 face in warningFill with a warning border.
    auto image = paint::canvas(176, 20);
    juce::Graphics g(image);
    paint::frame(g, image.getBounds().toFloat(), warningFill, warning, 4.0f);
    return image;
}

void paintControls(Package& package)
{
    package.addImage("controls/knob-face.png", knobFace());
    package.addImage("controls/knob-pointer.png", knobPointer());
    package.addImage("controls/field-60x20.png", field(60, 20));
    package.addImage("controls/field-68x24.png", field(68, 24));
    package.addImage("controls/slider-track.png", sliderTrack());
    package.addImage("controls/slider-thumb.png", sliderThumb(false));
    package.addImage("controls/slider-thumb-down.png", sliderThumb(true));
    package.addImage("controls/led-on.png", led(true));
    package.addImage("controls/led-off.png", led(false));
    package.addImage("controls/check-on.png", checkBox(true));
    package.addImage("controls/check-off.png", checkBox(false));
    package.addImage("controls/switch-on.png", toggleSwitch(true));
    package.addImage("controls/switch-off.png", toggleSwitch(false));
    // Nine sets of eight images each add 72 images under "controls/".
    addButtonSet(package, "help", helpButton);
    addButtonSet(package, "remove", removeButton);
    addButtonSet(package, "tools", toolsButton);
    addButtonSet(package, "phase", phaseButton);
    addButtonSet(package, "dropdown", dropdownButton<120, 24>);
    addButtonSet(package, "dropdown-compact", dropdownButton<108, 20>); // in 20-pixel rows
    addButtonSet(package, "dropdown-wide", dropdownButton<184, 24>);
    addButtonSet(package, "dropdown-capture", dropdownButton<200, 24>); // the capture dialog
    addButtonSet(package, "box", boxButton);
    package.addImage("controls/graph-frequency.png", frequencyPlot(package));
    package.addImage("controls/graph-time.png", timePlot(package));
    package.addImage("controls/badge.png", badge());
}
} // namespace

// The section has no name, no attributes and no widgets, so it only adds the images painted by
// paintControls.
SkinSection controlImages() { return { nullptr, {}, {}, paintControls }; }
} // namespace skingen
