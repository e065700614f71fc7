// IRCaptureSkin and IRCaptureModalCabSlotSelectSkin: the IR capture dialog (820 x 548) and the
// small box that asks for a user cab slot. The dialog's background (MainSkin's
// IRCaptureBackground) carries the two cards, the numbered steps and their captions; the two
// sample setups are drawn here as diagrams, one per capture method; the plot's background shows
// the first 500 samples of a capture (about 10.4 ms at 48 kHz) around a centred zero.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;
using paint::Look;

// The dialog's size; the background and the overlay are both painted at 820 x 548.
constexpr int kWidth = 820, kHeight = 548;
// The cards leave 12 pixels all round and between them: the steps card spans x 12 to 412, the
// setup card x 424 to 808 (820 - 12), both y 72 to 536 (548 - 12).
const juce::Rectangle<float> kStepsCard(12.0f, 72.0f, 400.0f, 464.0f);
const juce::Rectangle<float> kSetupCard(424.0f, 72.0f, 384.0f, 464.0f);
// At 360 wide, a diagram or the plot would leave 12 pixels either side inside the 384-wide setup
// card.
constexpr int kDiagramWidth = 360, kDiagramHeight = 180;
constexpr int kPlotWidth = 360, kPlotHeight = 200;
// 500 samples at 48 kHz span 500 / 48, about 10.4 ms, so plotBackground draws ten millisecond
// lines.
constexpr int kPlotSamples = 500;
constexpr double kSampleRate = 48000.0;

void caption(const Package& package, juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area,
             juce::uint32 colour = text2)
{
    auto font = package.font(11.0f, juce::Font::bold);
    // The kerning factor is a share of the font height, so 1/11 at 11 points adds one pixel
    // between letters.
    font.setExtraKerningFactor(1.0f / 11.0f);
    paint::text(g, font, s.toUpperCase(), area, colour, juce::Justification::centredLeft);
}

// A step's number in a ring, and its caption beside it.
void step(const Package& package, juce::Graphics& g, int number, const juce::String& title, float y)
{
    // The ring ends at x 42, so the caption at x 52 starts 10 pixels after it.
    const juce::Rectangle<float> ring(24.0f, y, 18.0f, 18.0f);
    g.setColour(juce::Colour(accent));
    g.fillEllipse(ring);
    // The bg1 circle 1.5 pixels inside the accent one leaves a 1.5-pixel accent ring around the
    // number.
    g.setColour(juce::Colour(bg1));
    g.fillEllipse(ring.reduced(1.5f));
    paint::text(g, package.font(11.0f, juce::Font::bold), juce::String(number), ring.translated(0.0f, 0.5f), accentText);
    caption(package, g, title, { 52.0f, y, 340.0f, 18.0f });
}

// The header band, the two cards, the six numbered steps and the setup card's caption are all
// painted into one image.
juce::Image background(const Package& package)
{
    auto image = paint::canvas(kWidth, kHeight);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(bg0));
    g.setColour(juce::Colour(bg2));
    // The header band is 60 pixels high, with a one-pixel rule at y 60; the cards start at y 72.
    g.fillRect(0, 0, kWidth, 60);
    g.setColour(juce::Colour(line));
    g.fillRect(0, 60, kWidth, 1);
    for (const auto& card : { kStepsCard, kSetupCard })
        paint::frame(g, card, bg1, line, 6.0f);

    // Each y is the top of an 18-pixel row; the gaps between steps are uneven (56, 86, 56, 60 and
    // 60 pixels).
    step(package, g, 1, "Connect a device", 84.0f);
    step(package, g, 2, "Mode and method", 140.0f);
    step(package, g, 3, "Name the IR", 226.0f);
    step(package, g, 4, "Test sweep", 282.0f);
    step(package, g, 5, "Capture", 342.0f);
    step(package, g, 6, "Keep the IR", 402.0f);
    caption(package, g, "Sample setup", { 436.0f, 84.0f, 300.0f, 18.0f });
    return image;
}

// ---------------------------------------------------------------- the setup diagrams
struct Box
{
    juce::Rectangle<float> area;
    juce::String title, note;
};

void drawBox(const Package& package, juce::Graphics& g, const Box& box, bool device)
{
    // Device boxes take the accent fill, ring and title colour; the rest use the control colours.
    paint::frame(g, box.area, device ? accentFill : ctl, device ? accent : lineStrong, 4.0f);
    // With a note, the title takes the top 60 % and the note the bottom half less 2 pixels: for
    // the 56-pixel device box, title y 0 to 33.6 and note y 28 to 54.
    const auto titleArea = box.note.isEmpty() ? box.area : box.area.withHeight(box.area.getHeight() * 0.6f);
    // Padded inside the frame; a title too wide for one line takes two.
    g.setColour(juce::Colour(device ? accentText : text1));
    g.setFont(package.font(12.0f, juce::Font::bold));
    // At most two lines, and a minimum horizontal scale of 1.0 keeps the glyphs from being
    // squeezed.
    g.drawFittedText(box.title, titleArea.reduced(6.0f, 2.0f).toNearestInt(), juce::Justification::centred, 2, 1.0f);
    if (box.note.isNotEmpty())
        paint::text(g, package.font(11.0f), box.note,
                    box.area.withTrimmedTop(box.area.getHeight() * 0.5f).withTrimmedBottom(2.0f), text2);
}

// A cable along the points, with an arrow head at its end and its label at the label point.
void cable(const Package& package, juce::Graphics& g, std::initializer_list<juce::Point<float>> points,
           juce::uint32 colour, const juce::String& label = {}, juce::Point<float> labelAt = {})
{
    juce::Path p;
    bool first = true;
    juce::Point<float> last, beforeLast;
    for (const auto& pt : points)
    {
        if (first)
            p.startNewSubPath(pt);
        else
            p.lineTo(pt);
        // The last two points seen give the final segment, which alone sets the arrow head's
        // direction.
        beforeLast = last;
        last = pt;
        first = false;
    }
    g.setColour(juce::Colour(colour));
    g.strokePath(p, juce::PathStrokeType(1.5f));
    // The unit direction of the final segment; the floor of 0.001 avoids dividing by zero when its
    // two points coincide. For (124,32) to (150,32), dir is (1,0) and normal (0,1).
    const auto dir = (last - beforeLast) / juce::jmax(0.001f, last.getDistanceFrom(beforeLast));
    const juce::Point<float> normal(-dir.y, dir.x);
    juce::Path head;
    // A head 7 long and 7 wide with its tip on the end point: with dir (1,0) at (150,32) its base
    // corners are (143,35.5) and (143,28.5).
    head.addTriangle(last, last - dir * 7.0f + normal * 3.5f, last - dir * 7.0f - normal * 3.5f);
    g.fillPath(head);
    // The label goes in a 110 x 12 box centred on labelAt, in the cable's colour.
    if (label.isNotEmpty())
        paint::text(g, package.font(10.0f, juce::Font::bold), label,
                    juce::Rectangle<float>(110.0f, 12.0f).withCentre(labelAt), colour);
}

// A microphone whose head, at the point, faces right.
void microphone(juce::Graphics& g, juce::Point<float> at)
{
    g.setColour(juce::Colour(text1));
    // The body runs from 20 to 2 pixels left of the point and the 10-pixel head is centred 1 pixel
    // left of it, so at (274,90) the head spans x 268 to 278.
    g.fillRoundedRectangle(at.x - 20.0f, at.y - 4.0f, 18.0f, 8.0f, 3.0f);
    g.fillEllipse(at.x - 6.0f, at.y - 5.0f, 10.0f, 10.0f);
}

// A speaker cabinet: the box with a cone.
void cabinet(const Package& package, juce::Graphics& g, juce::Rectangle<float> area)
{
    paint::frame(g, area, ctl, lineStrong, 4.0f);
    // The cone's diameter is 62 % of the cabinet's height, centred 42 % down: for the 76-pixel
    // speaker, about 47 pixels centred at y 52 + 31.9.
    const auto cone = juce::Rectangle<float>(area.getHeight() * 0.62f, area.getHeight() * 0.62f)
                          .withCentre({ area.getCentreX(), area.getY() + area.getHeight() * 0.42f });
    g.setColour(juce::Colour(lineHover));
    g.drawEllipse(cone, 1.5f);
    // Shrinking by 30 % of the width on each side leaves an inner ring 40 % of the cone's
    // diameter.
    g.drawEllipse(cone.reduced(cone.getWidth() * 0.3f), 1.2f);
    paint::text(g, package.font(11.0f), "Speaker", area.withTrimmedTop(area.getHeight() * 0.76f), text2);
}

// Mic Only (method 1): the device's output drives a flat power amp and the speaker; the mic's
// preamp returns to the device. Mic + DI (method 2) adds a load box between the amp's speaker
// output and the device's second input, so that any amp can be used.
juce::Image diagram(const Package& package, bool withDI)
{
    auto image = paint::canvas(kDiagramWidth, kDiagramHeight);
    juce::Graphics g(image);
    g.setColour(juce::Colour(well));
    g.fillRoundedRectangle(image.getBounds().toFloat(), 4.0f);

    // Coordinates are fixed to the 360 x 180 canvas: the device box spans x 12 to 98, the amp,
    // preamp and DI boxes x 150 to 242, the speaker x 282 to 346.
    const Box vantor { { 12.0f, 62.0f, 86.0f, 56.0f }, "Vantor", "OUT 2 / IN 2" };
    const Box amp { { 150.0f, 12.0f, 92.0f, 40.0f }, withDI ? "Any amp" : "Flat power amp", {} };
    const Box preamp { { 150.0f, 128.0f, 92.0f, 40.0f }, "Mic preamp", {} };
    const juce::Rectangle<float> speaker(282.0f, 52.0f, 64.0f, 76.0f);
    drawBox(package, g, vantor, true);
    drawBox(package, g, amp, false);
    drawBox(package, g, preamp, false);
    cabinet(package, g, speaker);
    microphone(g, { 274.0f, 90.0f });

    // The sweep out, the amp to the speaker, the mic to its preamp and back in.
    cable(package, g, { { 98.0f, 74.0f }, { 124.0f, 74.0f }, { 124.0f, 32.0f }, { 150.0f, 32.0f } }, accent,
          "OUTPUT 2 L", { 86.0f, 24.0f });
    // From the amp's right edge over to the speaker's centre x 314 and down onto its top at y 52.
    cable(package, g, { { 242.0f, 32.0f }, { 314.0f, 32.0f }, { 314.0f, 52.0f } }, text2);
    // From below the mic head down to y 148, the preamp's centre height (128 + 20), ending on its
    // right edge.
    cable(package, g, { { 268.0f, 94.0f }, { 268.0f, 148.0f }, { 242.0f, 148.0f } }, text2);
    cable(package, g, { { 150.0f, 148.0f }, { 114.0f, 148.0f }, { 114.0f, 106.0f }, { 98.0f, 106.0f } }, success,
          "INPUT 2 L", { 86.0f, 160.0f });
    if (withDI)
    {
        const Box di { { 150.0f, 70.0f, 92.0f, 40.0f }, "DI box", "speaker to line" };
        drawBox(package, g, di, false);
        // Taps the amp-to-speaker cable at x 256 and drops onto the DI box's top centre (196,70).
        cable(package, g, { { 256.0f, 32.0f }, { 256.0f, 60.0f }, { 196.0f, 60.0f }, { 196.0f, 70.0f } }, text2);
        // From the DI box's left edge at its centre height (70 + 20) straight into the device's
        // right edge.
        cable(package, g, { { 150.0f, 90.0f }, { 98.0f, 90.0f } }, success, "IN 2 R", { 124.0f, 82.0f });
    }
    return image;
}

// ---------------------------------------------------------------- the plot and the overlay
juce::Image plotBackground(const Package& package)
{
    auto image = paint::canvas(kPlotWidth, kPlotHeight);
    juce::Graphics g(image);
    const auto all = image.getBounds().toFloat();
    paint::frame(g, all, well, line, 4.0f);
    // Inside the one-pixel border: 358 x 198 at (1,1).
    const auto area = all.reduced(1.0f);
    // A line per millisecond, the even ones labelled.
    const float perMs = area.getWidth() * float(kSampleRate / 1000.0 / kPlotSamples);
    for (int ms = 1; area.getX() + static_cast<float>(ms) * perMs < area.getRight() - 1.0f; ++ms)
    {
        // Floored to a whole pixel so the one-pixel line stays sharp.
        const float x = std::floor(area.getX() + static_cast<float>(ms) * perMs);
        g.setColour(juce::Colour(ms % 2 == 0 ? 0xff232930u : 0xff171b20u));
        g.fillRect(juce::Rectangle<float>(x, area.getY(), 1.0f, area.getHeight()));
        // The last label stands left of its line, with the unit.
        const bool last = area.getX() + static_cast<float>(ms + 1) * perMs >= area.getRight() - 1.0f;
        if (ms % 2 == 0)
            paint::text(g, package.font(11.0f), juce::String(ms) + (last ? " ms" : ""),
                        last ? juce::Rectangle<float>(x - 43.0f, area.getBottom() - 16.0f, 40.0f, 14.0f)
                             : juce::Rectangle<float>(x + 3.0f, area.getBottom() - 16.0f, 40.0f, 14.0f),
                        text2, last ? juce::Justification::centredRight : juce::Justification::centredLeft);
    }
    g.setColour(juce::Colour(0xff343b44));
    // The zero line at floor(1 + 99) = 100, the middle of the inner area.
    g.fillRect(juce::Rectangle<float>(area.getX(), std::floor(area.getCentreY()), area.getWidth(), 1.0f));
    return image;
}

// Covers the dialog while the device captures: a scrim with a card for the text.
juce::Image overlay()
{
    auto image = paint::canvas(kWidth, kHeight);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xb2101215));
    // The card is centred: (820 - 300) / 2 = 260 and (548 - 100) / 2 = 224.
    paint::frame(g, { 260.0f, 224.0f, 300.0f, 100.0f }, bg1, accent, 6.0f);
    return image;
}

void paintCapture(Package& package)
{
    package.addImage("capture/background.png", background(package));
    package.addImage("capture/diagram-mic-only.png", diagram(package, false));
    package.addImage("capture/diagram-mic-di.png", diagram(package, true));
    package.addImage("capture/plot.png", plotBackground(package));
    package.addImage("capture/overlay.png", overlay());
    // The buttons dim themselves while disabled: their disabled image is the up image.
    const struct
    {
        const char* name;
        Look look;
    } looks[] = { { "up", Look::Up }, { "over", Look::Over }, { "down", Look::Down } };
    // Each of the six buttons gets an up, over and down image, e.g. capture/test-up.png: 18 in
    // all.
    for (const auto& l : looks)
    {
        const juce::String suffix = juce::String("-") + l.name + ".png";
        package.addImage("capture/test" + suffix, paint::textButton(package, 132, 28, "TEST", false, l.look));
        package.addImage("capture/capture" + suffix, paint::textButton(package, 132, 28, "CAPTURE", true, l.look));
        package.addImage("capture/send" + suffix,
                         paint::textButton(package, 168, 28, "SEND TO USER CAB", false, l.look));
        package.addImage("capture/save" + suffix, paint::textButton(package, 168, 28, "SAVE AS FILE", false, l.look));
        package.addImage("capture/slot-send" + suffix, paint::textButton(package, 84, 28, "Send", true, l.look));
        package.addImage("capture/slot-cancel" + suffix, paint::textButton(package, 84, 28, "Cancel", false, l.look));
    }
}
} // namespace

SkinSection irCaptureSkinSection()
{
    // Widgets enter the schema in push order: eleven labels, seventeen drawable buttons, then the
    // overlay, the two diagrams, the bubble and the plot.
    std::vector<WidgetSchema> widgets;
    for (const char* label :
         { "infoLabel1", "infoLabel2", "infoLabel3", "IRCaptureGuideLinkLabel", "deviceSelectLabel",
           "connectionStatusLabel", "IRCaptureModeLabel", "IRCaptureMethodSelectLabel", "capturedIRNameLabel",
           "unsavedIRLabel", "frequencyPlotLabel" })
        widgets.push_back({ label, labelAttributes() });
    for (const char* button :
         { "deviceSelect", "deviceSelectQuestion", "IRCaptureModeSelect", "IRCaptureModeQuestion",
           "IRCaptureMethodSelect", "IRCaptureMethodQuestion", "test", "testQuestion", "capture", "captureQuestion",
           "capturedIRNameQuestion", "sendToUserCab", "sendToUserCabQuestion", "saveAsFile", "saveAsFileQuestion",
           "sampleSetupDiagramQuestion", "frequencyPlotQuestion" })
        widgets.push_back({ button, drawableButtonAttributes() });
    widgets.push_back({ "irCaptureOverlay", overlayAttributes() });
    widgets.push_back({ "sampleSetupDiagramMethod1", imageAttributes() });
    widgets.push_back({ "sampleSetupDiagramMethod2", imageAttributes() });
    widgets.push_back({ "bubbleMessage", bubbleMessageAttributes() });
    widgets.push_back({ "frequencyPlot",
                        { { "background", AttrKind::Image },
                          { "positionX", AttrKind::Integer },
                          { "positionY", AttrKind::Integer },
                          { "drawableBounds", AttrKind::Rectangle },
                          { "lineColor", AttrKind::Colour },
                          { "lineThickness", AttrKind::Size },
                          { "centerYZero", AttrKind::Boolean } } });
    return { "IRCaptureSkin",
             { { "width", AttrKind::Integer }, { "height", AttrKind::Integer } },
             widgets,
             paintCapture };
}

// Only a schema: the null painter adds no images.
SkinSection irCaptureSlotBoxSection()
{
    return { "IRCaptureModalCabSlotSelectSkin",
             {},
             {
                 { "CabSlotSelectComponent", { { "width", AttrKind::Integer }, { "height", AttrKind::Integer } } },
                 { "footerLabel", labelAttributes() },
                 { "nameLabel", labelAttributes() },
                 { "infoLabel", labelAttributes() },
                 { "overwriteWarningLabel", labelAttributes() },
                 { "spinControlToggle",
                   { { "focusedOutlineColor", AttrKind::Colour },
                     { "buttonColor", AttrKind::Colour },
                     { "tickColor", AttrKind::Colour },
                     { "toggleRect", AttrKind::Rectangle } } },
                 { "spinControl",
                   { { "width", AttrKind::Integer },
                     { "minVal", AttrKind::Integer },
                     { "maxVal", AttrKind::Integer },
                     { "interval", AttrKind::Integer },
                     { "initialValue", AttrKind::Text },
                     { "spinControlRect", AttrKind::Rectangle } } },
                 { "CancelButton", drawableButtonAttributes() },
                 { "SendButton", drawableButtonAttributes() },
             },
             nullptr };
}
} // namespace skingen
