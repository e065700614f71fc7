// ButtonSkin: the framework's text buttons (those of alert boxes among them).

#include "Sections.h"

namespace skingen
{
SkinSection buttonSection()
{
    return { "ButtonSkin",
             {
                 { "buttonColourId", AttrKind::Colour },
                 { "buttonCornerSize", AttrKind::Size },
                 { "borderThickness", AttrKind::Size },
                 { "borderNormalColor", AttrKind::Colour },
                 { "fillNormalColor1", AttrKind::Colour },
             },
             {} };
}
} // namespace skingen
