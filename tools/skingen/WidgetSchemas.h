#pragma once

// The attributes that the widget factories read from a Widget element, for the sections whose
// widgets are built by them. A section adds its own attributes with operator+.

#include "SkinGen.h"

namespace skingen
{
std::vector<Attr> drawableButtonAttributes(); // CreateZelDrawableButton
std::vector<Attr> paintedButtonAttributes();  // CreatePaintedButton
std::vector<Attr> labelAttributes();          // CreateLabel
std::vector<Attr> imageAttributes();          // a plain image: icon and its place
} // namespace skingen
