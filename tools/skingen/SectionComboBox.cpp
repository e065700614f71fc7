// ComboBoxSkin: the framework's combo boxes.

#include "Sections.h"

namespace skingen
{
SkinSection comboBoxSection()
{
    return { "ComboBoxSkin",
             {
                 { "outlineColourId", AttrKind::Colour },
                 { "buttonColourId", AttrKind::Colour },
                 { "arrowColourId", AttrKind::Colour },
             },
             {} };
}
} // namespace skingen
