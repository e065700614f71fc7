// IRSearchPathSkin: the IR search path editor, 640 x 452: the header with its title, the help
// text, the light list sheet of the folders with the buttons beside it, and OK and Cancel.

#include "Sections.h"
#include "ToolDialogSections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
// The list's place; skin/IRSearchPathSkin.xml repeats it.
const juce::Rectangle<int> kList(16, 188, 484, 204);

void paintIRSearchPath(Package& package)
{
    auto image = tooldialogs::background(640, 452, 44, {400});
    tooldialogs::listSheet(image, kList);
    package.addImage("irsearchpath/background.png", image);
}
} // namespace

SkinSection irSearchPathSkinSection()
{
    using namespace tooldialogs;
    const std::vector<Attr> multiLine = {
        {"positionX", AttrKind::Integer}, {"positionY", AttrKind::Integer},
        {"width", AttrKind::Integer},     {"height", AttrKind::Integer},
        {"text", AttrKind::Text},         {"backgroundColor", AttrKind::Colour},
        {"fontColor", AttrKind::Colour}};
    const auto list = std::vector<Attr>{{"bounds", AttrKind::Rectangle},
                                        {"outlineColor", AttrKind::Colour},
                                        {"backgroundColor", AttrKind::Colour}} +
                      gridListAttributes();
    return {"IRSearchPathSkin",
            {{"width", AttrKind::Integer}, {"height", AttrKind::Integer}},
            {
                {"dialogBackground", drawableButtonAttributes()},
                {"descriptionLabel", labelAttributes()},
                {"helpLabel", multiLine},
                {"addPath", drawableButtonAttributes()},
                {"removePath", drawableButtonAttributes()},
                {"movePathUp", drawableButtonAttributes()},
                {"movePathDown", drawableButtonAttributes()},
                {"editPath", drawableButtonAttributes()},
                {"scrollableList", list},
                {"OkayButton", drawableButtonAttributes()},
                {"CancelButton", drawableButtonAttributes()},
            },
            paintIRSearchPath};
}
} // namespace skingen
