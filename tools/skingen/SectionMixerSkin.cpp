// MixerSkin: one mixer strip. A row of 64 pixels (the level slider and its field; mute, solo,
// phase and the tools button) over the 64-pixel band of its tools drawer (delay, low cut, high
// cut), which the next strip covers while the drawer is closed.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
// kWidth and kRow size both images that paintStrip adds: the background is 336 x 64, one row tall,
// and the divider is 336 wide.
constexpr int kWidth = 336, kRow = 64;

// This is the section's paint callback, passed as the last member of the returned section. It
// writes two images into the package, both under the strip/ prefix.
void paintStrip(Package& package)
{
    package.addImage("strip/background.png", paint::rowBackground(kWidth, kRow));
    package.addImage("strip/divider.png", paint::rowDivider(kWidth));
}
} // namespace

SkinSection mixerSkinSection()
{
    // The position pair is built once so that all three knob schemas get the same two integer
    // attributes.
    const std::vector<Attr> place = { { "positionX", AttrKind::Integer }, { "positionY", AttrKind::Integer } };
    // Each knob schema is the rotary knob attributes, then the position pair, then a text label.
    // The one vector serves delay, low cut and high cut, so editing it changes all three knobs.
    const std::vector<Attr> knob = rotaryKnobAttributes() + place + std::vector<Attr> { { "labelText", AttrKind::Text } };
    // The section is built from its name, an empty list of section-wide attributes, the widget
    // schemas in the order written, and paintStrip. The slider spells out its attributes inline
    // instead of using a helper. Its fieldFont entry carries as a third field the name of
    // fieldFontSize, the size attribute listed right after it.
    return { "MixerSkin",
             {},
             {
                 { "background", imageAttributes() },
                 { "divider", imageAttributes() },
                 { "slider",
                   { { "knob", AttrKind::Image },
                     { "background", AttrKind::Image },
                     { "fieldBackground", AttrKind::Image },
                     { "positionBackgroundX", AttrKind::Integer },
                     { "positionBackgroundY", AttrKind::Integer },
                     { "fieldPositionX", AttrKind::Integer },
                     { "fieldPositionY", AttrKind::Integer },
                     { "knobX", AttrKind::Integer },
                     { "knobY", AttrKind::Integer },
                     { "knobMinPosition", AttrKind::Integer },
                     { "knobMaxPosition", AttrKind::Integer },
                     { "controlWidth", AttrKind::Integer },
                     { "controlHeight", AttrKind::Integer },
                     { "controlWidthNoUnits", AttrKind::Integer },
                     { "controlHeightNoUnits", AttrKind::Integer },
                     { "fieldTextRect", AttrKind::Rectangle },
                     { "fieldFont", AttrKind::Font, "fieldFontSize" },
                     { "fieldFontColor", AttrKind::Colour },
                     { "fieldFontSize", AttrKind::Size },
                     { "fieldTextJustify", AttrKind::Justification },
                     { "positionX", AttrKind::Integer },
                     { "positionY", AttrKind::Integer } } },
                 { "muteButton", paintedButtonAttributes() },
                 { "soloButton", paintedButtonAttributes() },
                 { "toolsButtonOpen", drawableButtonAttributes() },
                 { "toolsButtonClosed", drawableButtonAttributes() },
                 { "enableStateOverlay", overlayAttributes() },
                 { "phaseInvertButtonOff", drawableButtonAttributes() },
                 { "phaseInvertButtonOn", drawableButtonAttributes() },
                 { "delayKnob", knob },
                 { "lowCutKnob", knob },
                 { "highCutKnob", knob },
             },
             paintStrip };
}
} // namespace skingen
