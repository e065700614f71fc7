#pragma once

// The attributes that the widget factories read from a Widget element, for the sections whose
// widgets are built by them. A section adds its own attributes with operator+.

#include "SkinGen.h"

namespace skingen
{
std::vector<Attr> drawableButtonAttributes(); // CreateZelDrawableButton
std::vector<Attr> paintedButtonAttributes();  // CreatePaintedButton
std::vector<Attr> labelAttributes();          // CreateLabel
std::vector<Attr> ledAttributes();            // CreateSkinLED
std::vector<Attr> overlayAttributes();        // CreateOverlay
std::vector<Attr> toggleButtonAttributes();   // CreateToggleButton
std::vector<Attr> toggleButtonWithLabelAttributes(); // CreateToggleButtonWithLabel
std::vector<Attr> readOutAttributes();        // CreateReadOut
std::vector<Attr> rotaryKnobAttributes();     // ReadRotaryKnob
std::vector<Attr> imageAttributes();          // a plain image: icon and its place
std::vector<Attr> bubbleMessageAttributes();  // a panel's bubble style
std::vector<Attr> gridListAttributes();       // a grid list's fonts, cell size and colours
} // namespace skingen
