// QuelvarInfoSkin: the Quelvar information box, 400 x 168: the paragraph in the skin's face (its
// mark at code 209 after the format's name) and the OK button.

#include "Sections.h"
#include "ToolDialogSections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
void paintQuelvarInfo(Package& package)
{
    package.addImage("quelvarinfo/background.png", tooldialogs::background(400, 168, 0));
}
} // namespace

SkinSection quelvarInfoSkinSection()
{
    const std::vector<Attr> multiLine = {{"positionX", AttrKind::Integer},
                                         {"positionY", AttrKind::Integer},
                                         {"width", AttrKind::Integer},
                                         {"height", AttrKind::Integer},
                                         {"backgroundColor", AttrKind::Colour},
                                         {"fontColor", AttrKind::Colour},
                                         {"font", AttrKind::Font}};
    return {"QuelvarInfoSkin",
            {{"width", AttrKind::Integer}, {"height", AttrKind::Integer}},
            {
                {"dialogBackground", drawableButtonAttributes()},
                {"OkayButton", paintedButtonAttributes()},
                {"QuelvarInfoLabel", multiLine},
            },
            paintQuelvarInfo};
}
} // namespace skingen
