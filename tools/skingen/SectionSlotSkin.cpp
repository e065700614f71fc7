// SlotSkin: one IR slot. A row of 64 pixels (its number, the IR name, Browse, Send, remove, the
// Quelvar badge) over the 64-pixel band of its tools drawer (processing mode and dephase), which
// the next slot covers while the drawer is closed.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;

// The slot row is 268 wide and 64 tall, and paintSlot sizes its background and divider from these
// values.
constexpr int kWidth = 268, kRow = 64;

// Paints a 24 x 24 framed badge showing the number in bold 12 in text2. paint::text is called here
// with no justification argument.
juce::Image slotNumber(const Package& package, int number)
{
    auto image = paint::canvas(24, 24);
    juce::Graphics g(image);
    paint::frame(g, image.getBounds().toFloat(), ctl, lineStrong, 4.0f);
    paint::text(g, package.font(12.0f, juce::Font::bold), juce::String(number), image.getBounds().toFloat(), text2);
    return image;
}

void paintSlot(Package& package)
{
    package.addImage("slot/background.png", paint::rowBackground(kWidth, kRow));
    package.addImage("slot/divider.png", paint::rowDivider(kWidth));
    // The loop adds eight badges, slot/number-1.png through slot/number-8.png, one for each
    // SlotNumber widget added in slotSkinSection.
    for (int n = 1; n <= 8; ++n)
        package.addImage("slot/number-" + juce::String(n) + ".png", slotNumber(package, n));
}
} // namespace

SkinSection slotSkinSection()
{
    // These editor colours are added to IRName's label attributes. Unlike the mix name in
    // SaveExportSkin, the list has no backgroundColourId.
    const std::vector<Attr> editorColours = { { "outlineColourId", AttrKind::Colour },
                                              { "focusedOutlineColourId", AttrKind::Colour },
                                              { "textColourId", AttrKind::Colour },
                                              { "highlightColourId", AttrKind::Colour },
                                              { "highlightedTextColourId", AttrKind::Colour },
                                              { "caretColourId", AttrKind::Colour } };
    // The position pair is used only by dephaseKnob.
    const std::vector<Attr> place = { { "positionX", AttrKind::Integer }, { "positionY", AttrKind::Integer } };
    // The vector is not const because the loop below appends the eight badge widgets to it.
    std::vector<WidgetSchema> widgets = {
        { "background", imageAttributes() },
        { "divider", imageAttributes() },
        { "Browse", paintedButtonAttributes() },
        { "IRName", labelAttributes() + editorColours },
        { "RemoveIR", drawableButtonAttributes() },
        { "Send", paintedButtonAttributes() },
        { "QuelvarIcon", drawableButtonAttributes() },
        { "processingModeLabel", labelAttributes() },
        { "processingModeDropdown", drawableButtonAttributes() },
        { "processingModeDropdownLabel", labelAttributes() },
        { "dephaseKnob", rotaryKnobAttributes() + place + std::vector<Attr> { { "labelText", AttrKind::Text } } },
        { "bubbleMessage",
          { { "font", AttrKind::Font, "fontSize" },
            { "fontSize", AttrKind::Size },
            { "fontBold", AttrKind::Boolean },
            { "fontColor", AttrKind::Colour },
            { "backgroundColor", AttrKind::Colour },
            { "bubblePopTime", AttrKind::Integer } } },
    };
    // The badges are appended after bubbleMessage, so the schema list ends with SlotNumber1
    // through SlotNumber8 in that order.
    for (const char* name : { "SlotNumber1", "SlotNumber2", "SlotNumber3", "SlotNumber4", "SlotNumber5", "SlotNumber6",
                              "SlotNumber7", "SlotNumber8" })
        widgets.push_back({ name, imageAttributes() });
    // The section has no section-wide attributes, and paintSlot paints its images.
    return { "SlotSkin", {}, widgets, paintSlot };
}
} // namespace skingen
