// PopupMenuSkin: every popup menu, the menu bar's among them.

#include "Sections.h"

namespace skingen
{
// The section has colours, a size and a font at section level. It has no widget schemas and no
// paint callback, so it adds no images to the package.
SkinSection popupMenuSection()
{
    // The font entry's third field names fontSize, the size attribute listed just above it.
    return { "PopupMenuSkin",
             {
                 { "menuBackgroundColor", AttrKind::Colour },
                 { "menuBorderColor", AttrKind::Colour },
                 { "fontHeaderColor", AttrKind::Colour },
                 { "fontColor", AttrKind::Colour },
                 { "itemHighlightedColor", AttrKind::Colour },
                 { "fontHighlightedColor", AttrKind::Colour },
                 { "fontSize", AttrKind::Size },
                 { "font", AttrKind::Font, "fontSize" },
             },
             {} };
}
} // namespace skingen
