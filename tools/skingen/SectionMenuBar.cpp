// MenuBarSkin: the main window's menu bar: its place, font and text colours.

#include "Sections.h"

namespace skingen
{
SkinSection menuBarSection()
{
    return { "MenuBarSkin",
             {
                 { "topLevelTextColor", AttrKind::Colour },
                 { "topLevelTextColorSelected", AttrKind::Colour },
                 { "fontSize", AttrKind::Size },
                 { "font", AttrKind::Font, "fontSize" },
                 { "positionX", AttrKind::Integer },
                 { "positionY", AttrKind::Integer },
                 { "width", AttrKind::Integer },
                 { "height", AttrKind::Integer },
             },
             {} };
}
} // namespace skingen
